/*
 * Edits the tempo, click note and click volume through three rows, each a text box and a scroll
 * bar kept in step. Row 0 is the tempo, 1 the note and 2 the volume, in the widget arrays and in
 * logic_ alike. A change in either widget goes through logic_, whose Scroll positions are the
 * state that the values are read from, and is then written to the other widget under a guard flag.
 * The globals and the project tempo change only in Set, while the test plays straight from logic_,
 * so settings can be heard before they are taken.
 */
#include "ui/output/frmMetronomeSetup.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/UndoModule.h"
#include "output/GCM_Midi.h"
#include "platform/time/Clock.h"
#include "program/MsgManager.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

frmMetronomeSetup::frmMetronomeSetup(QWidget* owner) : UnloadingDialog(owner) {
    setObjectName(QStringLiteral("frmMetronomeSetup"));
    setWindowTitle(QStringLiteral("Metronome setup"));

    for (int i = 0; i < 3; ++i) {
        const MetronomeRow& r = kMetronomeRows[static_cast<std::size_t>(i)];
        Text1_[static_cast<std::size_t>(i)] = new QLineEdit(this);
        Text1_[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1_[static_cast<std::size_t>(i)]->setFixedWidth(44);
        auto* bar = new QScrollBar(Qt::Horizontal, this);
        bar->setObjectName(QStringLiteral("HScroll1_%1").arg(i));
        // Bars count from 0; logic_.Value and logic_.ScrollText turn a position into the row's
        // value and text.
        bar->setRange(0, r.Max);
        bar->setPageStep(r.LargeStep);
        bar->setMinimumWidth(150);
        HScroll1_[static_cast<std::size_t>(i)] = bar;
    }
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("BPM:"), this), 0, 0);
    top->addWidget(Text1_[0], 0, 1);
    top->addWidget(new QLabel(QStringLiteral("(Project speed)"), this), 0, 2);
    top->addWidget(HScroll1_[0], 1, 0, 1, 3);

    auto* frame = new QGroupBox(QStringLiteral("Metronome"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* inner = new QGridLayout(frame);
    inner->addWidget(new QLabel(QStringLiteral("Note: (Sound)"), frame), 0, 0);
    Text1_[1]->setParent(frame);
    inner->addWidget(Text1_[1], 0, 1);
    HScroll1_[1]->setParent(frame);
    inner->addWidget(HScroll1_[1], 1, 0, 1, 3);
    inner->addWidget(new QLabel(QStringLiteral("Volume:"), frame), 2, 0);
    Text1_[2]->setParent(frame);
    inner->addWidget(Text1_[2], 2, 1);
    inner->addWidget(new QLabel(QStringLiteral("%"), frame), 2, 2);
    HScroll1_[2]->setParent(frame);
    inner->addWidget(HScroll1_[2], 3, 0, 1, 3);

    auto* set = new QPushButton(QStringLiteral("Set"), this);
    set->setObjectName(QStringLiteral("Command1"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    Command3_ = new QPushButton(QStringLiteral("Test Metronome"), this);
    Command3_->setObjectName(QStringLiteral("Command3"));
    for (QPushButton* b : {set, cancel, Command3_}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command3_);
    buttons->addStretch();
    buttons->addWidget(set);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // Ties the window to the size its layout asks for, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (int i = 0; i < 3; ++i) {
        ConnectCommand(Text1_[static_cast<std::size_t>(i)], &QLineEdit::textChanged, this, [this, i] { RowTextChanged(i); });
        ConnectCommand(HScroll1_[static_cast<std::size_t>(i)], &QScrollBar::valueChanged, this, [this, i] { RowScrolled(i); });
    }
    ConnectCommand(set, &QPushButton::clicked, this, [this] { Set(); });
    ConnectCommand(cancel, &QPushButton::clicked, this, [this] { close(); });
    ConnectCommand(Command3_, &QPushButton::clicked, this, [this] { ToggleTest(); });
    // The timer only polls; TestTick decides by the clock whether a click is due. A new tempo
    // therefore takes effect without restarting the timer.
    testTimer_.setInterval(1);
    ConnectCommand(&testTimer_, &QTimer::timeout, this, [this] { TestTick(false); });
    new KeyPreview(this, [this] { Set(); }, [this] { close(); });

    // Filled in after the connections above, so that each text runs RowTextChanged and brings
    // logic_ and the scroll bar to the opening values.
    const auto texts = MetronomeSetupLogic::OpeningTexts(SongBPM, MetronomeNote, MetronomeVolume);
    for (int i = 0; i < 3; ++i) Text1_[static_cast<std::size_t>(i)]->setText(QString::fromStdString(texts[static_cast<std::size_t>(i)]));
}

frmMetronomeSetup::~frmMetronomeSetup() { testTimer_.stop(); }

void frmMetronomeSetup::RowTextChanged(int row) {
    if (scrollWriting_) return;
    QLineEdit* box = Text1_[static_cast<std::size_t>(row)];
    const std::string replace = logic_.TextChanged(row, box->text().toStdString());
    // Both writes below emit change signals. Without the flag the bar would call RowScrolled,
    // which rewrites the box while the user is typing in it.
    scrollWriting_ = true;
    HScroll1_[static_cast<std::size_t>(row)]->setValue(logic_.Scroll[static_cast<std::size_t>(row)]);
    if (!replace.empty()) box->setText(QString::fromStdString(replace));
    scrollWriting_ = false;
    // A running test clicks at once on each change, so a new note or volume is heard without
    // waiting for the beat.
    if (testing_) TestTick(true);
}

// The reverse path: the bar's position goes into logic_ first, because ScrollText builds the text
// from it.
void frmMetronomeSetup::RowScrolled(int row) {
    if (scrollWriting_) return;
    logic_.Scroll[static_cast<std::size_t>(row)] = HScroll1_[static_cast<std::size_t>(row)]->value();
    scrollWriting_ = true;
    Text1_[static_cast<std::size_t>(row)]->setText(QString::fromStdString(logic_.ScrollText(row)));
    scrollWriting_ = false;
    if (testing_) TestTick(true);
}

// Takes over the three values and closes the window; the Set button and the KeyPreview handler
// both lead here.
void frmMetronomeSetup::Set() {
    logic_.PrepareSet();
    // Not guarded by scrollWriting_: if PrepareSet changed the tempo position, RowScrolled runs
    // and the text box follows.
    HScroll1_[0]->setValue(logic_.Scroll[0]);
    const std::int32_t tempo = logic_.Value(0);
    // The metronome's sound is kept with the project (the tempo message marks the tempo).
    if (logic_.Value(1) != MetronomeNote || logic_.Value(2) != MetronomeVolume) ProjectChanged = true;
    // Must stay after the comparison above; assigned earlier, the values would compare equal and
    // the project would not be marked as changed.
    MetronomeNote = logic_.Value(1);
    MetronomeVolume = logic_.Value(2);
    SendMsg(Msg_SetTempo, tempo);
    close();
}

// Starts or stops the test. The forced tick gives the first click immediately instead of after a
// full interval.
void frmMetronomeSetup::ToggleTest() {
    if (testing_) {
        StopTest();
        return;
    }
    testing_ = true;
    Command3_->setText(QStringLiteral("Stop"));
    TestTick(true);
    testTimer_.start();
}

// Also runs from Closing when no test is active, where it merely sets the idle state again.
void frmMetronomeSetup::StopTest() {
    testing_ = false;
    testTimer_.stop();
    Command3_->setText(QStringLiteral("Test Metronome"));
}

// Sends a click when the interval has passed since the last one, or at once if forced. With an
// interval of 500 ms and the last click at 1000, a tick at 1499 does nothing and one at 1500
// clicks. Time is counted from the actual click: after a tick at 1507 the next is due at 2007.
void frmMetronomeSetup::TestTick(bool force) {
    const std::int64_t now = clock::MonotonicMs();
    if (!force && now - lastClick_ < MetronomeIntervalMs(logic_.Value(0))) return;
    lastClick_ = now;
    ++clicks_;
    Midi_NoteOn(kDrumOutput, logic_.Value(1), MetronomeVelocity(logic_.Value(2)));
}

// Reached from Set, Cancel and the window's own close, so the test can't go on clicking after the
// window has gone.
void frmMetronomeSetup::Closing() {
    StopTest();
    ReturnToMainWindows();
}

// Callers must expect nullptr, which is the answer while IsBusy() holds.
frmMetronomeSetup* ShowMetronomeDialog() {
    if (IsBusy()) return nullptr;
    auto* window = new frmMetronomeSetup(MainWindowWidget());
    window->ShowApplicationModal();
    return window;
}

}  // namespace mvr
