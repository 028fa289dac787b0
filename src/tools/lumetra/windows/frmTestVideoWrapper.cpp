/*
 * Runs a timeline of its own over the given script and media control, so that it can be played,
 * paused and moved by hand. Timer1 carries the position from the timeline to the label and the
 * slider, while the user's slider moves go the other way through JumpToPos; SettingSlider keeps
 * the first path from setting off the second. Trace lines come in through DebugLog and DebugLog2,
 * one for each text box, and the left box also shows the list of absolute times.
 */
#include "tools/lumetra/windows/frmTestVideoWrapper.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <climits>
#include <cmath>
#include <cstdio>

#include "base/TextRoutines.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "tools/lumetra/windows/ClockedTimer.h"

namespace mvr::lumetra {
namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* text, QRect place) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    return b;
}

QLabel* Label(QWidget* parent, const char* name, const char* text, QPoint at) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(at);
    // No layout manages these labels, so each must be sized to its text here, and again whenever
    // the text changes, as Timer1_Timer does.
    l->adjustSize();
    return l;
}

QPlainTextEdit* LogBox(QWidget* parent, const char* name, QRect place) {
    auto* t = new QPlainTextEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setGeometry(place);
    t->setReadOnly(true);
    return t;
}

void Append(QPlainTextEdit* box, const std::string& line) {
    // Writes through a separate cursor, so text the user has selected in the box is not replaced.
    // Read-only stops typing but not changes made through the document.
    QTextCursor c(box->document());
    c.movePosition(QTextCursor::End);
    c.insertText(QString::fromStdString(line) + QLatin1Char('\n'));
}

}  // namespace

std::string AbsTimeText(double value) { return (value < 0 ? "" : " ") + NumberText(value); }

frmTestVideoWrapper::frmTestVideoWrapper(ScriptModel& script, ActiveMovieControl& media, QWidget* parent)
    : QWidget(parent), script_(script) {
    setObjectName(QStringLiteral("frmTestVideoWrapper"));
    setWindowTitle(QStringLiteral("Debug Form"));
    // Created before the signals and the timer are set up, as their handlers use wrapper_ without
    // a test.
    wrapper_ = std::make_unique<VideoPosWrapperClass>(script, media, [] { return TimerClock::NowSeconds(); }, this);

    Label(this, "Label1", "Video Length:", {8, 8});
    Text1 = new QLineEdit(QStringLiteral("100"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(80, 4, 53, 19);
    Text1->setAlignment(Qt::AlignCenter);
    auto* set = Button(this, "Command1", "Set (Update video length)", {148, 4, 157, 21});
    auto* abs = Button(this, "Command13", "debug show absolute time", {312, 4, 121, 25});
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setGeometry(4, 36, 313, 21);
    HScroll1->setPageStep(10);
    // The slider cannot move until Command1_Click gives it a maximum; the 100 in Text1 has no
    // effect before that.
    HScroll1->setRange(0, 0);
    Label2 = Label(this, "Label2", "Pos: ", {328, 40});
    auto* play = Button(this, "Command2", "Play", {4, 68, 65, 21});
    auto* pause = Button(this, "Command3", "Pause", {76, 68, 61, 21});
    Label(this, "Label3", "Debug:", {4, 108});
    auto* clear1 = Button(this, "Command4", "Clear", {84, 104, 45, 17});
    Label(this, "Label4", "Debug:", {280, 108});
    auto* clear2 = Button(this, "Command5", "Clear", {360, 104, 45, 17});
    dbgText = LogBox(this, "dbgText", {4, 124, 269, 157});
    dbgText2 = LogBox(this, "dbgText2", {280, 124, 173, 157});
    setFixedSize(457, 285);

    connect(set, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(abs, &QPushButton::clicked, this, [this] { Command13_Click(); });
    connect(play, &QPushButton::clicked, this, [this] { wrapper_->Play(); });
    connect(pause, &QPushButton::clicked, this, [this] { wrapper_->Pause(); });
    connect(clear1, &QPushButton::clicked, dbgText, &QPlainTextEdit::clear);
    connect(clear2, &QPushButton::clicked, dbgText2, &QPlainTextEdit::clear);
    // valueChanged fires for changes made by the program as well as by the user, and only the
    // user's may move the timeline.
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) {
        if (!SettingSlider) wrapper_->JumpToPos(v);
    });
    Timer1 = new ClockedTimer(50, [this] { Timer1_Timer(); }, this);
    Timer1->Start();
}

frmTestVideoWrapper::~frmTestVideoWrapper() = default;

void frmTestVideoWrapper::DebugLog(const std::string& line) { Append(dbgText, line); }
void frmTestVideoWrapper::DebugLog2(const std::string& line) { Append(dbgText2, line); }

void frmTestVideoWrapper::Command1_Click() {
    // The slider holds whole seconds up to the largest int.
    const double length = LeadingNumber(text::TrimBlanks(Text1->text().toStdString()));
    const double whole = RoundHalfEven(length);
    // The limits are tested before the cast because converting a double outside int's range is
    // undefined. 99.6 has been rounded to 100, 3e9 gives INT_MAX, and zero or a negative number
    // gives 0. Only the slider's range comes from the typed number; UpdateVideoLength is passed
    // nothing from it.
    HScroll1->setMaximum(whole >= INT_MAX ? INT_MAX : (whole > 0 ? static_cast<int>(whole) : 0));
    wrapper_->UpdateVideoLength();
    // Has to come last: a maximum below the slider's value moves the slider, which already causes
    // a jump. With the slider at 80 and a new maximum of 50, the timeline is first sent to 50.
    wrapper_->JumpToPos(0);
}

void frmTestVideoWrapper::Command13_Click() {
    const std::string warnings = script_.ValidateTimeline();
    // Warnings do not stop the listing; it follows once the message is closed.
    if (!warnings.empty()) ui::MsgBox(warnings, ui::Buttons::OK, ui::Icon::None, kLumetraTitle);
    std::string lines;
    // The slots are indexes into Events, so the times are listed in the script's order, not in
    // storage order.
    for (const std::int32_t slot : script_.OrderedSlots())
        lines += AbsTimeText(script_.Events[static_cast<std::size_t>(slot)].AbsTime) + "\n";
    // Replaces whatever trace lines the left box held, whereas DebugLog adds to them.
    dbgText->setPlainText(QString::fromStdString(lines));
}

void frmTestVideoWrapper::Timer1_Timer() {
    const double pos = wrapper_->GetCurTimePos();
    Label2->setText(QString::fromStdString(TraceNumber(pos) + " / " + TraceNumber(wrapper_->GetVideoLength())));
    Label2->adjustSize();
    // The label is refreshed even while paused, so a jump shows at once, but the slider is then
    // left where the user put it.
    if (wrapper_->IsPaused()) return;
    // setValue calls the valueChanged handler before it returns. Without the flag, a position of
    // 7.9 would set the slider to 7 and send the timeline back to 7.
    SettingSlider = true;
    HScroll1->setValue(pos >= INT_MAX ? INT_MAX : static_cast<int>(std::floor(pos)));
    SettingSlider = false;
}

void frmTestVideoWrapper::closeEvent(QCloseEvent* event) {
    event->accept();
    if (onUserClose) onUserClose();
}

}  // namespace mvr::lumetra
