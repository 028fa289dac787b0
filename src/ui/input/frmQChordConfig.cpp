/*
 * Builds the window that edits one QChord record and lets the user hear it. The edited values live
 * in logic_.C: handlers pass user input to logic_, and ShowState copies the values back to the
 * controls, with showing_ set so that those writes are not taken for input. Custom notes come from
 * a frmPianoLayout, during which this window is disabled. The test runs a chord player on its own
 * clock, polled by testTimer_, and StopTest ends it from whichever side it is stopped. Closing
 * ends the test, closes the piano and raises Closed once.
 */
#include "ui/input/frmQChordConfig.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "base/TextRoutines.h"
#include "input/QChordClass.h"
#include "ui/input/frmPianoLayout.h"
#include "model/ModelGlobals.h"
#include "output/GCM_Midi.h"
#include "platform/numeric/Rounding.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

namespace {

constexpr std::int32_t kTestTickMs = 10;
// Compared with the time elapsed on the test clock; at 120 beats a minute, eight beats last four
// seconds.
constexpr double kTestBeats = 8.0;
constexpr std::int16_t kTestOctave = 3;
constexpr std::int32_t kOffVelocity = 100;

QString Q(const std::string& s) { return QString::fromStdString(s); }

QLabel* Label(const char* caption, QWidget* parent, int x, int y, int w = 120) {
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    l->setGeometry(x, y, w, 16);
    return l;
}

}  // namespace

// The base class gets no parent, so the owner does not delete this window; WA_DeleteOnClose does
// when it closes. The owner serves for placing the window and is handed on to the piano. Handlers
// are connected only after the controls have their first values, so the setup triggers none of
// them.
frmQChordConfig::frmQChordConfig(QWidget* owner)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      owner_(owner) {
    setObjectName(QStringLiteral("frmQChordConfig"));
    setWindowTitle(QStringLiteral("QChord Config"));
    setAttribute(Qt::WA_DeleteOnClose);

    // The chord: root, chord type, caption and voicing.
    Label("Note:", this, 8, 8);
    list1_ = new QListWidget(this);
    list1_->setObjectName(QStringLiteral("List1"));
    list1_->setGeometry(8, 26, 70, 150);
    for (const std::string& row : QChordConfigLogic::NoteListEntries()) list1_->addItem(Q(row));
    Label("Chord Type:", this, 86, 8);
    list2_ = new QListWidget(this);
    list2_->setObjectName(QStringLiteral("List2"));
    list2_->setGeometry(86, 26, 170, 150);
    for (const std::string& row : QChordConfigLogic::ChordTypeListEntries()) list2_->addItem(Q(row));
    Label("Caption:", this, 8, 186, 50);
    text3_ = new QLineEdit(this);
    text3_->setObjectName(QStringLiteral("Text3"));
    text3_->setMaxLength(10);
    text3_->setGeometry(62, 183, 100, 22);

    auto* voicing = new QButtonGroup(this);
    // The index becomes the button's id, which is cast to Voicing and also used by ShowState to
    // find the button, so the captions must stay in the order of that enum.
    const char* voicings[3] = {"Piano chord", "Guitar chord", "Custom chord"};
    int voicingWidth = 0;
    for (int i = 0; i < 3; ++i) {
        option1_[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(voicings[i]), this);
        option1_[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        voicingWidth = std::max(voicingWidth, option1_[static_cast<std::size_t>(i)]->sizeHint().width());
        voicing->addButton(option1_[static_cast<std::size_t>(i)], i);
    }
    option1_[0]->setChecked(true);
    auto* pianoFrame = new QGroupBox(QStringLiteral("Piano chords settings:"), this);
    Label("Octave:", pianoFrame, 8, 22, 60);
    combo1_ = new QComboBox(pianoFrame);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setGeometry(8, 38, 124, 22);
    // The octave box shows each of its rows whole ("Use Active Octave" the
    // widest), beside the voicing options' whole captions: where the font makes
    // them wider than the design's, the left column grows by as much, and the
    // picking frame and the buttons move right with it.
    int octaveWidth = combo1_->width();
    // Measured from the row texts because the box itself is still empty; FillOctaveList fills it
    // at the end of the constructor.
    for (const std::string& row : QChordConfigLogic::OctaveListEntries(true))
        octaveWidth = std::max(octaveWidth, WidthForText(combo1_, Q(row)));
    const int pianoFrameWidth = octaveWidth + 16;
    // With the box at its minimum of 124 the frame is 140 wide, which leaves 106 for the captions.
    // Captions of 90 give grow 0; captions of 120 give 8 + 120 + 2 + 140 - 256 = 14, the frame
    // then starts at 130 and the options get exactly 120.
    const int grow = std::max(0, 8 + voicingWidth + 2 + pianoFrameWidth - 256);
    const int pianoFrameLeft = 256 + grow - pianoFrameWidth;
    for (int i = 0; i < 3; ++i)
        option1_[static_cast<std::size_t>(i)]->setGeometry(8, 212 + i * 20, pianoFrameLeft - 8 - 2, 20);
    pianoFrame->setGeometry(pianoFrameLeft, 208, pianoFrameWidth, 68);
    combo1_->resize(octaveWidth, combo1_->height());
    list2_->resize(list2_->width() + grow, list2_->height());

    auto* customFrame = new QGroupBox(QStringLiteral("Custom Chord settings:"), this);
    customFrame->setGeometry(8, 282, 248 + grow, 58);
    label7_ = Label("Notes:", customFrame, 8, 28, 176 + grow);
    label7_->setObjectName(QStringLiteral("Label7"));
    auto* command3 = new QPushButton(QStringLiteral("Edit"), customFrame);
    command3->setObjectName(QStringLiteral("Command3"));
    command3->setGeometry(188 + grow, 24, 52, 24);

    auto* volumeFrame = new QGroupBox(QStringLiteral("Volume"), this);
    volumeFrame->setGeometry(8, 346, 248 + grow, 56);
    vScroll1_ = new QScrollBar(Qt::Horizontal, volumeFrame);
    vScroll1_->setObjectName(QStringLiteral("VScroll1"));
    vScroll1_->setRange(0, 127);
    vScroll1_->setPageStep(10);
    vScroll1_->setGeometry(8, 26, 170 + grow, 18);
    vScroll1_->setValue(100);
    text4_ = new QLineEdit(QStringLiteral("100"), volumeFrame);
    text4_->setObjectName(QStringLiteral("Text4"));
    text4_->setGeometry(186 + grow, 24, 52, 22);

    // The picking style.
    auto* pickFrame = new QGroupBox(QStringLiteral("       Use picking style:"), this);
    pickFrame->setGeometry(266 + grow, 8, 256, 332);
    check1_ = new QCheckBox(pickFrame);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setGeometry(8, 0, 20, 18);
    Label("Picking speed (Beats):", pickFrame, 8, 26, 180);
    // A group of its own, so that choosing a speed does not clear the voicing option. The ids 0 to
    // 4 are stored as SpeedOption.
    auto* speeds = new QButtonGroup(this);
    const char* speedCaptions[5] = {"1/1", "1/2", "1/4", "1/8", "1/16"};
    for (int i = 0; i < 5; ++i) {
        auto* o = new QRadioButton(QString::fromLatin1(speedCaptions[i]), pickFrame);
        o->setObjectName(QStringLiteral("Option2_%1").arg(i));
        o->setGeometry(8 + i * 48, 44, 48, 20);
        speeds->addButton(o, i);
        option2_[static_cast<std::size_t>(i)] = o;
    }
    option2_[0]->setChecked(true);
    Label("Picking Pattern:", pickFrame, 8, 72, 180);
    text2_ = new QLineEdit(QStringLiteral("1 2 3 4 5"), pickFrame);
    text2_->setObjectName(QStringLiteral("Text2"));
    text2_->setGeometry(8, 90, 238, 22);
    list3_ = new QListWidget(pickFrame);
    list3_->setObjectName(QStringLiteral("List3"));
    list3_->setGeometry(8, 118, 238, 100);
    for (const std::string& row : QChordConfigLogic::PatternListEntries()) list3_->addItem(Q(row));
    check2_ = new QCheckBox(QStringLiteral("Repeat"), pickFrame);
    check2_->setObjectName(QStringLiteral("Check2"));
    check2_->setGeometry(8, 224, 120, 20);
    auto* label4 = new QLabel(QStringLiteral("If use picking style is not selected, all notes are hit simultaneously."),
                              pickFrame);
    label4->setObjectName(QStringLiteral("Label4"));
    label4->setWordWrap(true);
    label4->setGeometry(8, 250, 238, 40);
    // The millisecond picking delay, never shown.
    check3_ = new QCheckBox(Q(QChordConfigLogic::UseBeatsCaption()), pickFrame);
    check3_->setObjectName(QStringLiteral("Check3"));
    check3_->setChecked(true);
    check3_->setGeometry(8, 296, 150, 20);
    check3_->hide();
    text1_ = new QLineEdit(QStringLiteral("300"), pickFrame);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setMaxLength(5);
    text1_->setGeometry(150, 296, 44, 22);
    text1_->hide();
    auto* label9 = Label("ms", pickFrame, 196, 298, 18);
    label9->setObjectName(QStringLiteral("Label9"));
    label9->hide();
    std::array<QPushButton*, 2> command4{};
    for (int i = 0; i < 2; ++i) {
        command4[static_cast<std::size_t>(i)] = new QPushButton(i == 0 ? QStringLiteral("+") : QStringLiteral("-"), pickFrame);
        command4[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("Command4_%1").arg(i));
        command4[static_cast<std::size_t>(i)]->setGeometry(214 + i * 20, 296, 20, 22);
        command4[static_cast<std::size_t>(i)]->hide();
    }

    const auto button = [this, grow](const char* name, const char* caption, int x) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x + grow, 372, 80, 26);
        b->setAutoDefault(false);
        return b;
    };
    // Kept as a member, unlike the other two, because its caption changes while a test runs.
    command5_ = button("Command5", "Test chord", 266);
    auto* command1 = button("Command1", "Ok", 354);
    auto* command2 = button("Command2", "Cancel", 442);

    // The handlers; none runs while the controls are being set.
    // A row of the note or chord-type list chosen (by click or by key), or double-clicked.
    const auto listClicks = [this](QListWidget* list, void (QChordConfigLogic::*click)(std::int32_t)) {
        ConnectCommand(list, &QListWidget::currentRowChanged, this, [this, click](int row) {
            // Row -1 means that the list lost its current row, which is no choice by the user.
            if (showing_ || row < 0) return;
            (logic_.*click)(row);
            ShowState();
        });
        ConnectCommand(list, &QListWidget::itemClicked, this, [this, list, click](QListWidgetItem* item) {
            if (showing_) return;
            (logic_.*click)(list->row(item));
            ShowState();
        });
        ConnectCommand(list, &QListWidget::itemDoubleClicked, this, [this] { Command1_Click(); });
    };
    listClicks(list1_, &QChordConfigLogic::ClickNoteList);
    listClicks(list2_, &QChordConfigLogic::ClickChordTypeList);
    ConnectCommand(combo1_, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (showing_) return;
        logic_.ChangeOctave(row);
        ShowState();
    });
    ConnectCommand(voicing, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // A change of option raises this twice, once for the button going off and once for the one
        // going on; only the latter is a choice.
        if (showing_ || !on) return;
        logic_.ChooseVoicing(static_cast<QChordConfigLogic::Voicing>(id));
        ShowState();
    });
    // The speed and the check boxes below go straight into C without ShowState, so changing them
    // refreshes nothing else on the window.
    ConnectCommand(speeds, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!showing_ && on) logic_.C.SpeedOption = id;
    });
    ConnectCommand(check1_, &QCheckBox::toggled, this, [this](bool on) {
        if (!showing_) logic_.C.Picking = on;
    });
    ConnectCommand(check2_, &QCheckBox::toggled, this, [this](bool on) {
        if (!showing_) logic_.C.Repeat = on;
    });
    ConnectCommand(check3_, &QCheckBox::toggled, this, [this](bool on) {
        if (!showing_) logic_.C.UseBeats = on;
    });
    // textChanged also reports setText, which is how the + and - buttons below reach DelayText;
    // textEdited would miss them.
    ConnectCommand(text1_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!showing_) logic_.C.DelayText = t.toStdString();
    });
    for (int i = 0; i < 2; ++i) {
        ConnectCommand(command4[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] {
            // Button 0 adds 50 and button 1 takes 50 off, held within 10 to 9000: 300 becomes 350
            // or 250, and 20 less 50 ends at 10.
            const double ms = RoundHalfEven(LeadingNumber(text1_->text().toStdString())) + (i == 0 ? 50 : -50);
            text1_->setText(QString::number(static_cast<int>(std::clamp(ms, 10.0, 9000.0))));
        });
    }
    ConnectCommand(text2_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!showing_) logic_.C.PatternText = t.toStdString();
    });
    // A double click takes the row's text as the pattern; a single click only selects the row.
    ConnectCommand(list3_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        logic_.ChoosePattern(item->text().toStdString());
        ShowState();
    });
    ConnectCommand(text3_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!showing_) logic_.C.Caption = t.toStdString();
    });
    ConnectCommand(vScroll1_, &QScrollBar::valueChanged, this, [this](int v) {
        if (showing_) return;
        logic_.MoveVolumeBar(v);
        ShowState();
    });
    // Typing moves the bar under showing_, so the bar's handler does not run and MoveVolumeBar is
    // not called. ShowState is avoided here because it could replace the text while it is being
    // typed.
    ConnectCommand(text4_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (showing_) return;
        logic_.TypeVolume(t.toStdString());
        showing_ = true;
        vScroll1_->setValue(logic_.C.Volume);
        showing_ = false;
    });
    ConnectCommand(command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    ConnectCommand(command5_, &QPushButton::clicked, this, [this] { Command5_Click(); });
    ConnectCommand(command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    ConnectCommand(command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    // The window sees the keys first: Enter is "Ok", Esc "Cancel".
    new KeyPreview(this, [this] { Command1_Click(); }, [this] { Command2_Click(); });
    testTimer_.setInterval(kTestTickMs);
    ConnectCommand(&testTimer_, &QTimer::timeout, this, [this] { TestTimer_Timer(); });

    FillOctaveList();
    // Matches the first voicing option, which was checked before any handler was connected and so
    // never reached the logic.
    logic_.C.Voice = QChordConfigLogic::Voicing::Piano;
    // The picking frame and the Cancel button both end at 522 + grow, which leaves a margin of 8
    // on the right.
    setFixedSize(530 + grow, 408);
}

// StopTest also sets a button's caption, which works here because Qt deletes the child widgets
// only later, in the base destructor. After a normal close it finds no chord and sends nothing.
frmQChordConfig::~frmQChordConfig() { StopTest(); }

// Refilling leaves the octave box without a chosen row until the next ShowState, so call this
// before Load_WorkStruct.
void frmQChordConfig::SetAllowVariableOctave(bool Allow) {
    logic_.AllowVariableOctave = Allow;
    FillOctaveList();
}

void frmQChordConfig::Disable_VariableOctave() {
    logic_.Disable_VariableOctave();
    FillOctaveList();
}

// Adding the first row to an empty box makes Qt select it, which without showing_ would reach the
// logic as a choice of octave 0. The flag is a plain bool and is cleared at the end, so this must
// not be called from within ShowState.
void frmQChordConfig::FillOctaveList() {
    showing_ = true;
    combo1_->clear();
    for (const std::string& row : logic_.OctaveListEntries()) combo1_->addItem(Q(row));
    combo1_->setCurrentIndex(-1);
    showing_ = false;
}

// The record goes through the logic, which sets up its control values; the window never reads the
// record itself.
void frmQChordConfig::Load_WorkStruct(const QChordData& Record) {
    logic_.Load_WorkStruct(Record);
    ShowState();
}

// Brings every control into line with logic_.C. While showing_ is set the change handlers return
// at once; otherwise each write would come back as input and call this method again.
void frmQChordConfig::ShowState() {
    showing_ = true;
    const QChordConfigLogic::Controls& c = logic_.C;
    // Rows outside the list mean no choice. Both calls are made so that neither a current row nor
    // a highlight is left over.
    const auto setRow = [](QListWidget* list, std::int32_t row) {
        if (row < 0 || row >= list->count()) {
            list->setCurrentRow(-1);
            list->clearSelection();
        } else {
            list->setCurrentRow(row);
        }
    };
    setRow(list1_, c.NoteRow);
    setRow(list2_, c.ChordTypeRow);
    // A row beyond the present list, as can happen when the list has become shorter, shows an
    // empty box.
    combo1_->setCurrentIndex(c.OctaveRow < combo1_->count() ? c.OctaveRow : -1);
    option1_[static_cast<std::size_t>(c.Voice)]->setChecked(true);
    // setText moves the cursor to the end and drops the undo history, so a box that already holds
    // the text is left alone.
    if (text3_->text() != Q(c.Caption)) text3_->setText(Q(c.Caption));
    check1_->setChecked(c.Picking);
    // Any other value leaves the previous button checked, as an exclusive group always keeps one
    // on.
    if (c.SpeedOption >= 0 && c.SpeedOption < 5) option2_[static_cast<std::size_t>(c.SpeedOption)]->setChecked(true);
    if (text2_->text() != Q(c.PatternText)) text2_->setText(Q(c.PatternText));
    check2_->setChecked(c.Repeat);
    label7_->setText(Q(c.NotesLabel));
    vScroll1_->setValue(c.Volume);
    if (text4_->text() != Q(c.VolumeText)) text4_->setText(Q(c.VolumeText));
    check3_->setChecked(c.UseBeats);
    if (text1_->text() != Q(c.DelayText)) text1_->setText(Q(c.DelayText));
    showing_ = false;
}

void frmQChordConfig::Show() { ShowCentredOver(this, owner_); }

// When the logic refuses, the window stays open with its entries. Otherwise closeEvent reports the
// exit value held by the logic.
void frmQChordConfig::Command1_Click() {
    if (logic_.Ok()) close();
}

void frmQChordConfig::Command2_Click() { close(); }

// Opens the piano with the current notes. This window is disabled meanwhile, so no second piano
// can be opened and the chord cannot change underneath; frmPianoLayoutObj_Closed enables it again.
// SetMode is not called, so the piano's volume group stays hidden.
void frmQChordConfig::Command3_Click() {
    logic_.BeginCustomEdit();
    ShowState();
    setEnabled(false);
    pianoLayout_ = new frmPianoLayout(owner_ ? owner_.data() : this);
    pianoLayout_->TestOutputChannel = TestOutputChannel;
    PianoLayoutLogic::ChordArray chord{};
    // Element 0 holds the count, so the notes move up by one: 60, 64, 67 become {3, 60, 64, 67}.
    // Notes beyond kMaxChosen are left out.
    chord[0] = std::min<std::uint8_t>(logic_.Work.Count, PianoLayoutLogic::kMaxChosen);
    for (std::size_t i = 0; i < chord[0]; ++i) chord[i + 1] = logic_.Work.Notes[i];
    pianoLayout_->SetChord(chord.data());
    ConnectCommand(pianoLayout_, &frmPianoLayout::Closed, this,
            [this](std::int32_t exitValue, std::int32_t variable) { frmPianoLayoutObj_Closed(exitValue, variable); });
    pianoLayout_->Show();
}

// Takes over the notes only for exit value 1. The piano must still exist at this point, since its
// chord is read from it. Enabling comes after that on every path, and before activateWindow and
// setFocus, because a disabled window cannot take the focus.
void frmQChordConfig::frmPianoLayoutObj_Closed(std::int32_t ExitValue, std::int32_t) {
    if (ExitValue == 1 && pianoLayout_) {
        PianoLayoutLogic::ChordArray chord{};
        pianoLayout_->GetChord(chord);
        logic_.SetCustomNotes(chord[0], chord.data() + 1);
        ShowState();
    }
    setEnabled(true);
    activateWindow();
    setFocus();
}

// The same button starts and stops the test; a running timer is what marks a test as running. If
// PrepareTest refuses, nothing has been created yet.
void frmQChordConfig::Command5_Click() {
    if (testTimer_.isActive()) {
        stopFlag_ = true;
        StopTest();
        return;
    }
    if (!logic_.PrepareTest()) return;
    ShowState();
    command5_->setText(QStringLiteral("Stop"));
    stopFlag_ = false;
    // The test gets a clock of its own with an empty callback. It takes SongBPM once, so a later
    // change of the song's tempo does not reach a running test.
    testClock_ = std::make_unique<VGetTickCount>(TestClockSource, nullptr,
                                                 [](float, std::int32_t, double, std::int32_t, double) {});
    testClock_->CurBPM = SongBPM;
    testClock_->Factor = 1.0f;
    testClock_->AddValue = 0.0;
    testClock_->Reset();
    // Read after Reset, as both the chord's start and the length of the test are counted from it.
    testStart_ = testClock_->GetTime();
    testChord_ = std::make_unique<QChordClass>();
    testChord_->WorkClock = &SharedSongClock;
    testChord_->SetQchordData(logic_.Work, kTestOctave, testStart_);
    // Decided once at the start; a test that does not end by itself runs until the button is
    // pressed or the window closes.
    testEnds_ = logic_.TestEndsByItself();
    testTimer_.start();
}

// Polls the chord player and sends whatever is due at the present time. The result is the index of
// the last message, not a count, hence the inclusive loop: 2 means three messages, and a negative
// result sends nothing. Entries that are neither Note On nor Note Off are skipped.
void frmQChordConfig::TestTimer_Timer() {
    if (!testChord_ || stopFlag_) {
        StopTest();
        return;
    }
    const double t = testClock_->GetTime();
    QChordPlayer::NoteArray notes{}, msg{};
    const std::int32_t last = testChord_->GetMsg_On_Time(t, notes, msg);
    for (std::int32_t i = 0; i <= last && i < QChordPlayer::kMaxMessages; ++i) {
        const auto n = static_cast<std::size_t>(i);
        if (msg[n] == QChordPlayer::kMsgNoteOn)
            Channel_NoteOn(TestOutputChannel, notes[n], testChord_->NotesVolume, false);
        else if (msg[n] == QChordPlayer::kMsgNoteOff)
            Channel_NoteOff(TestOutputChannel, notes[n], kOffVelocity, false);
    }
    // Has to come last, because StopTest destroys the chord and the clock used above.
    if (testEnds_ && t - testStart_ > kTestBeats) StopTest();
}

// The timer stops first, as its handler uses the clock destroyed below. Repeated calls are
// expected, from the button, the timer, closing and the destructor; once testChord_ is gone they
// send no notes.
void frmQChordConfig::StopTest() {
    testTimer_.stop();
    if (testChord_) {
        QChordPlayer::NoteArray notes{}, msg{};
        // Every note returned for time -1.0 gets a Note Off, whatever its message entry says. They
        // go to TestOutputChannel as it is now, so it must not change during a test.
        const std::int32_t last = testChord_->GetMsg_On_Time(-1.0, notes, msg);
        for (std::int32_t i = 0; i <= last && i < QChordPlayer::kMaxMessages; ++i)
            Channel_NoteOff(TestOutputChannel, notes[static_cast<std::size_t>(i)], kOffVelocity, false);
        testChord_.reset();
    }
    testClock_.reset();
    command5_->setText(QStringLiteral("Test chord"));
}

// The test ends and the piano closes before Closed is raised, so the receiver finds nothing still
// sounding from here. closed_ keeps a second close() from raising the signal again.
void frmQChordConfig::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        closed_ = true;
        stopFlag_ = true;
        StopTest();
        if (pianoLayout_) pianoLayout_->close();
        MarkDialogClosed();
        Q_EMIT Closed(logic_.ExitValue);
    }
    event->accept();
}

}  // namespace mvr
