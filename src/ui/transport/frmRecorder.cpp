/*
 * Lets the user run the transport and set the recording options, and shows the play position and
 * the channel in use. The buttons call the Transport_ functions directly, while an option box
 * sends a message and then shows whatever the option holds afterwards. In the other direction the
 * program reaches the window through Views().Recorder, which the constructor fills in last and the
 * destructor clears. channelID_ ties the title to one channel, so that renames of other channels
 * can be ignored.
 */
#include "ui/transport/frmRecorder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>

#include "model/GlobalChannelsManager.h"
#include "platform/text/Encoding.h"
#include "program/MsgManager.h"
#include "ui/program/WindowRoutines.h"
#include "transport/RunServices.h"
#include "transport/TransportCommands.h"
#include "ui/program/KeyPreview.h"
#include "ui/transport/SongWindowSupport.h"
#include "ui/controls/wbButton.h"
#include "ui/program/CommandGuard.h"

namespace mvr {
namespace {

constexpr int kWidth = 330;
constexpr const char* kDefaultCaption = "Recorder Controls";

QFont TimeFont() {
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(15.75);
    f.setBold(true);
    return f;
}

controls::wbButton* MakeButton(QWidget* parent, const char* name, const QRect& place, const char* tip) {
    auto* b = new controls::wbButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    b->SetToolTipTextLabel(QString::fromLatin1(tip));
    return b;
}

}  // namespace

frmRecorder::frmRecorder(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmRecorder"));
    setWindowTitle(QString::fromLatin1(kDefaultCaption));
    setFixedSize(kWidth, kMaxInsideHeight);

    // The time display: white text over a dark-grey copy of itself, its shadow.
    auto* display = new QFrame(this);
    display->setObjectName(QStringLiteral("TimeDisplay"));
    display->setGeometry(8, 8, kWidth - 16, 38);
    // Without this a child widget does not paint its palette's Window colour, and the display
    // would not be black.
    display->setAutoFillBackground(true);
    QPalette dark = display->palette();
    dark.setColor(QPalette::Window, Qt::black);
    display->setPalette(dark);
    const QString tip = QStringLiteral("Bar-Beats / Minutes-Seconds");
    // The shadow (1) is made first at 9, 5 and the white text (0) after it at 8, 4, because Qt
    // stacks later siblings on top. Both labels need the same font and size, or the shadow would
    // not match the text.
    for (int i = 1; i >= 0; --i) {
        QLabel* l = new QLabel(display);
        l->setObjectName(QStringLiteral("Label1_%1").arg(i));
        l->setFont(TimeFont());
        l->setGeometry(8 + i, 4 + i, display->width() - 16, 30);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, i == 0 ? QColor(Qt::white) : QColor(64, 64, 64));
        l->setPalette(p);
        l->setToolTip(tip);
        time_[i] = l;
    }
    time_[0]->raise();

    length_ = new QLabel(QStringLiteral("Length: 08:24"), this);
    length_->setObjectName(QStringLiteral("Label2"));
    length_->setGeometry(8, 50, kWidth - 16, 18);

    const char* positionCaptions[4] = {"|<", "<<", ">>", ">|"};
    const char* positionTips[4] = {"Go to start", "Back 8 beats", "Forward 8 beats", "Go to end"};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "wbButton1_" + std::to_string(i);
        // The buttons start at 8, 38, 68 and 98. Their index is also the number handed to
        // Transport_MovePlayPos, so the order of the captions and tips must stay in step with what
        // that function does for 0 to 3.
        auto* position = MakeButton(this, name.c_str(), QRect(8 + i * 30, 72, 28, 26), positionTips[i]);
        position->SetCaption(QString::fromLatin1(positionCaptions[i]));
        position->SetFontBold(true);
        ConnectCommand(position, &controls::wbButton::Click, this,
                [this, i] { wbButton1_Click(static_cast<std::int16_t>(i)); });
    }
    rec_ = MakeButton(this, "wbButton2", QRect(140, 72, 40, 26), "Rec");
    play_ = MakeButton(this, "wbButton3", QRect(184, 72, 40, 26), "Play");
    auto* stop = MakeButton(this, "wbButton4", QRect(228, 72, 40, 26), "Stop");
    const ButtonGlyph glyphs[3] = {ButtonGlyph::Record, ButtonGlyph::Play, ButtonGlyph::Stop};
    controls::wbButton* runButtons[3] = {rec_, play_, stop};
    for (int i = 0; i < 3; ++i) {
        runButtons[i]->SetPicture(ButtonPicture(glyphs[i], 16));
        runButtons[i]->SetCenterImage(true);
    }
    ConnectCommand(rec_, &controls::wbButton::Click, this, [this] { Button_Rec(); });
    // check3_ is read when the button is clicked, not here, so it does not matter that the box is
    // made further down.
    ConnectCommand(play_, &controls::wbButton::Click, this, [this] { Button_Play(check3_->isChecked()); });
    ConnectCommand(stop, &controls::wbButton::Click, this, [this] { Button_Stop(); });
    auto* help = MakeButton(this, "wbButton10", QRect(kWidth - 36, 72, 28, 26), "Help");
    help->SetCaption(QStringLiteral("?"));
    ConnectCommand(help, &controls::wbButton::Click, this, [] { ShowHelpPage("recorderwindow"); });

    check2_ = MakeCheck("Check2", "Overwrite data", 8, 104, 150);
    check4_ = MakeCheck("Check4", "Use Metronome", 170, 104, 150);
    check3_ = MakeCheck("Check3", "View Piano layout on Playback", 8, 126, kWidth - 16);
    check1_ = MakeCheck("Check1", "Scroll events editor", 8, 148, kWidth - 16);

    // The boxes show the options as they are (the scroll box is ticked at load).
    const RecordingOptionState& o = RecordingOptions();
    // The boxes are connected to clicked, which setChecked does not emit. Ticking them from code
    // therefore sends no message; with toggled, each such call would send one back to the program.
    check1_->setChecked(o.ScrollEventsEditor);
    check2_->setChecked(o.OverwriteData);
    check3_->setChecked(o.ViewPianoLayout);
    check4_->setChecked(o.UseMetronome);
    ConnectCommand(check1_, &QCheckBox::clicked, this, [this] { OptionClicked(RecorderOption::ScrollEventsEditor, check1_); });
    ConnectCommand(check2_, &QCheckBox::clicked, this, [this] { OptionClicked(RecorderOption::OverwriteData, check2_); });
    ConnectCommand(check3_, &QCheckBox::clicked, this, [this] { OptionClicked(RecorderOption::ViewPianoLayout, check3_); });
    ConnectCommand(check4_, &QCheckBox::clicked, this, [this] { OptionClicked(RecorderOption::UseMetronome, check4_); });

    // TimeShown has no target yet, so this first text goes to the two labels only.
    UpdateTimeDisplay(PlayPos);
    new KeyPreview(this);
    Views().Recorder = this;
}

frmRecorder::~frmRecorder() {
    if (Views().Recorder == this) Views().Recorder = nullptr;
}

QCheckBox* frmRecorder::MakeCheck(const char* Name, const char* Caption, int X, int Y, int W) {
    auto* box = new QCheckBox(QString::fromLatin1(Caption), this);
    box->setObjectName(QString::fromLatin1(Name));
    box->setGeometry(X, Y, W, 20);
    return box;
}

void frmRecorder::OptionClicked(RecorderOption Option, QCheckBox* Box) {
    const std::int32_t value = Box->isChecked() ? 1 : 0;
    // This must refer to the live options and not to a copy, since the second switch reads through
    // it what the message has changed. If "Overwrite data" is ticked, 1 is sent; if the option is
    // still false afterwards, the box is unticked again.
    const RecordingOptionState& o = RecordingOptions();
    switch (Option) {
        case RecorderOption::ScrollEventsEditor: SendMsg(Msg_SetScrollEditor, value); break;
        case RecorderOption::OverwriteData: SendMsg(Msg_SetOverwriteRecord, value); break;
        case RecorderOption::ViewPianoLayout: SendMsg(Msg_SetShowPianoLayout, value); break;
        case RecorderOption::UseMetronome: SendMsg(Msg_SetMetronome, value); break;
    }
    // A message the dispatcher dropped leaves the box as the option stands.
    bool now = false;
    switch (Option) {
        case RecorderOption::ScrollEventsEditor: now = o.ScrollEventsEditor; break;
        case RecorderOption::OverwriteData: now = o.OverwriteData; break;
        case RecorderOption::ViewPianoLayout: now = o.ViewPianoLayout; break;
        case RecorderOption::UseMetronome: now = o.UseMetronome; break;
    }
    Box->setChecked(now);
}

// --- What the dispatcher tells the window --------------------------------------------------

void frmRecorder::SetLengthText(const std::string& Text) { length_->setText(QString::fromStdString(Text)); }

// Both labels get the text, as the shadow would otherwise show an older time. The same string goes
// on to TimeShown when a target is set.
void frmRecorder::UpdateTimeDisplay(double Msec) {
    const std::string shown = TimeDisplayText(Msec);
    const QString text = QString::fromStdString(shown);
    time_[0]->setText(text);
    time_[1]->setText(text);
    if (TimeShown) TimeShown(shown);
}

QString frmRecorder::TimeText() const { return time_[0]->text(); }

// Makes nChannelID the window's channel and puts its trimmed name in the title. -1 is ignored and
// leaves title and channel as they are; UnselectChannel is the way to clear them. An ID without a
// slot in ChannelTable is still kept, with the title "Recorder []".
void frmRecorder::UpdateTitle(std::int32_t nChannelID) {
    if (nChannelID == -1) return;
    channelID_ = nChannelID;
    const std::int32_t slot = GetChannelIndex(nChannelID);
    const std::string name = slot >= 0 ? text::TrimBlanks(ChannelTable[static_cast<std::size_t>(slot)].Name) : "";
    setWindowTitle(QString::fromStdString("Recorder [" + name + "]"));
}

void frmRecorder::NameChanged(std::int32_t wChannelID) {
    // The title is built from ChannelTable again, so the new name must be in the table before this
    // is called.
    if (wChannelID == channelID_) UpdateTitle(wChannelID);
}

void frmRecorder::ChannelDeleted(std::int32_t ID) {
    if (ID == channelID_) channelID_ = -1;
    setWindowTitle(QString::fromLatin1(kDefaultCaption));
}

void frmRecorder::UnselectChannel() {
    setWindowTitle(QString::fromLatin1(kDefaultCaption));
    channelID_ = -1;
}

void frmRecorder::SetOptionCheck(RecorderOption Option, std::int32_t Value) {
    QCheckBox* box = nullptr;
    switch (Option) {
        case RecorderOption::UseMetronome: box = check4_; break;
        case RecorderOption::ViewPianoLayout: box = check3_; break;
        case RecorderOption::OverwriteData: box = check2_; break;
        case RecorderOption::ScrollEventsEditor: box = check1_; break;
    }
    // Any value but 0 ticks the box. As setChecked emits no clicked signal, OptionClicked does not
    // run and the option is not sent round again.
    if (box) box->setChecked(Value != 0);
}

// --- The buttons -------------------------------------------------------------------------------------

void frmRecorder::Button_Rec() { Transport_Record(); }

void frmRecorder::Button_Stop() { Transport_Stop(); }

void frmRecorder::Button_Play(bool ShowPianoLayout) { Transport_Play(ShowPianoLayout); }

void frmRecorder::wbButton1_Click(std::int16_t Index) { Transport_MovePlayPos(Index); }

// Stop, the position buttons and the other three options stay usable during a run, so Stop needs
// no member of its own.
void frmRecorder::SetRunControlsEnabled(bool Enabled) {
    rec_->SetEnabled(Enabled);
    play_->SetEnabled(Enabled);
    check1_->setEnabled(Enabled);
}

// --- The window ----------------------------------------------------------------------------------------

void frmRecorder::closeEvent(QCloseEvent* event) {
    // While the program closes, the event must be accepted, because an ignored one makes Qt treat
    // the close as refused.
    if (ProgramClosing()) {
        event->accept();
        return;
    }
    // The user's close only hides the window; it keeps its channel and options.
    event->ignore();
    hide();
}

void frmRecorder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The inner resize may bring a second resize event, but the height is then 172 and the test
    // fails, so this does not repeat.
    if (height() > kMaxInsideHeight) resize(width(), kMaxInsideHeight);
}

}  // namespace mvr
