/*
 * Draws a six-octave piano from child widgets and turns mouse clicks on it into a note selection.
 * The selection and its rules live in logic_; the widgets hold no state of their own, so each
 * change goes into logic_ first and Redraw then copies it to the keys, letters, headers and
 * frames. Mouse input arrives through eventFilter, which is installed on keys and letters alike.
 * Two kinds of sound are tracked apart, the timed test and the note held by the right button, and
 * both are ended on closing and on destruction. A caller learns the outcome from Closed.
 */
#include "ui/input/frmPianoLayout.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include "base/NoteNames.h"
#include "base/TextRoutines.h"
#include "output/GCM_Midi.h"
#include "platform/numeric/Rounding.h"
#include "platform/ui/Ui.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

namespace {

constexpr int kLeft = 8;
constexpr int kKeysTop = 22;
constexpr int kWhiteWidth = 14;
constexpr int kWhiteHeight = 66;
constexpr int kBlackWidth = 9;
constexpr int kBlackHeight = 40;
// Six octaves of seven white keys give 42 * 14 = 588 pixels; with the margin of 8 on both sides
// the window is 604 wide.
constexpr int kPianoWidth = 42 * kWhiteWidth;
constexpr std::int32_t kTestMs = 2000;
// Also the velocity of the Note Offs here, and the test's fallback when the volume bar stands at
// 0.
constexpr std::int32_t kKeyVelocity = 110;

// The lowest byte is red and the third is blue, the reverse of the usual RRGGBB: 0xFF0000 comes
// out as blue.
QColor FromBgr(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Counts white keys from the left. A black key gets the index of the white key just below it: key
// 30 is 30 / 12 * 7 = 14 plus 3 for pitch 6, so 17, the same as key 29.
int WhiteIndexOf(int key) {
    static constexpr int kWhiteOfPitch[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    return key / 12 * 7 + kWhiteOfPitch[key % 12];
}

// One key: its colour comes from the window's logic.
class PianoKey final : public QWidget {
public:
    PianoKey(const PianoLayoutLogic& logic, std::int32_t key, QWidget* parent)
        : QWidget(parent), logic_(logic), key_(key) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), FromBgr(logic_.Colour(key_)));
        p.setPen(Qt::black);
        // The one-pixel outline is drawn one pixel beyond the rectangle's width and height, so
        // without the shrink its right and bottom edges would be clipped.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    // Held by reference, so a repaint reads the current state and a plain update() is enough after
    // a change.
    const PianoLayoutLogic& logic_;
    std::int32_t key_;
};

}  // namespace

frmPianoLayout::frmPianoLayout(QWidget* owner)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      owner_(owner) {
    setObjectName(QStringLiteral("frmPianoLayout"));
    setWindowTitle(QStringLiteral("Piano layout"));
    setAttribute(Qt::WA_DeleteOnClose);

    // Indexed by pitch within the octave; the blanks stand at the black keys, which get no letter.
    static constexpr char kLetters[] = "C D EF G A B";
    for (std::int32_t k = 0; k < PianoLayoutLogic::kKeys; ++k) {
        auto* key = new PianoKey(logic_, k, this);
        key->setObjectName(QStringLiteral("Picture1_%1").arg(k));
        const auto pitch = static_cast<std::size_t>(k % 12);
        key->setToolTip(QString::fromStdString(NoteNameTable[CurrentNotation()][pitch]));
        const int white = WhiteIndexOf(k);
        if (PianoLayoutLogic::IsWhiteKey(k)) {
            key->setGeometry(kLeft + white * kWhiteWidth, kKeysTop, kWhiteWidth, kWhiteHeight);
            auto* letter = new QLabel(QString(QChar(kLetters[pitch])), this);
            letter->setObjectName(QStringLiteral("Label4_%1").arg(k));
            letter->setAlignment(Qt::AlignCenter);
            letter->setGeometry(kLeft + white * kWhiteWidth + 1, kKeysTop + kWhiteHeight - 16, kWhiteWidth - 2, 14);
            letter->setToolTip(key->toolTip());
            // The letter covers part of its key, so it needs the filter too, or clicks on it would
            // miss the key.
            letter->installEventFilter(this);
            letters_[static_cast<std::size_t>(k)] = letter;
        } else {
            // Centred on the border between two white keys. Key 1 has white index 0, so its left
            // edge is 8 + 14 - 4 = 18 and its 9 pixels straddle the border at 22.
            key->setGeometry(kLeft + (white + 1) * kWhiteWidth - kBlackWidth / 2, kKeysTop, kBlackWidth, kBlackHeight);
        }
        key->installEventFilter(this);
        keys_[static_cast<std::size_t>(k)] = key;
    }
    // Black keys over the white ones, the letters over their keys.
    for (std::int32_t k = 0; k < PianoLayoutLogic::kKeys; ++k)
        if (letters_[static_cast<std::size_t>(k)]) letters_[static_cast<std::size_t>(k)]->raise();
    // Siblings stack in order of creation, so a white key made after a black one would otherwise
    // cover its right half.
    for (std::int32_t k = 0; k < PianoLayoutLogic::kKeys; ++k)
        if (!PianoLayoutLogic::IsWhiteKey(k)) keys_[static_cast<std::size_t>(k)]->raise();
    for (std::int32_t o = 0; o < PianoLayoutLogic::kOctaves; ++o) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("Shape1_%1").arg(o));
        frame->setFrameShape(QFrame::Box);
        frame->setStyleSheet(QStringLiteral("QFrame { border: 1px solid #008000; border-radius: 4px; }"));
        frame->setGeometry(kLeft + o * 7 * kWhiteWidth, 2, 7 * kWhiteWidth, kKeysTop + kWhiteHeight);
        // The frame spans a whole octave; it must neither hide the keys nor take their clicks.
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        frame->lower();
        frames_[static_cast<std::size_t>(o)] = frame;
        auto* header = new QLabel(this);
        header->setObjectName(QStringLiteral("Label3_%1").arg(o));
        header->setAlignment(Qt::AlignCenter);
        header->setGeometry(kLeft + o * 7 * kWhiteWidth, 4, 7 * kWhiteWidth, 15);
        headers_[static_cast<std::size_t>(o)] = header;
    }

    const int below = kKeysTop + kWhiteHeight + 8;
    auto* hint1 = new QLabel(QStringLiteral("- Left click on a note to check it."), this);
    hint1->setGeometry(kLeft, below, 260, 16);
    auto* hint2 = new QLabel(QStringLiteral("- Right click on a note to play it."), this);
    hint2->setGeometry(kLeft, below + 16, 260, 16);
    check1_ = new QCheckBox(QStringLiteral("Variable Octave"), this);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setGeometry(kLeft, below + 38, 130, 20);
    check1_->hide();
    ConnectCommand(check1_, &QCheckBox::toggled, this, [this] { Check1_Click(); });

    volumeGroup_ = new QFrame(this);
    volumeGroup_->setObjectName(QStringLiteral("Frame1"));
    volumeGroup_->setGeometry(kLeft + 270, below, 200, 54);
    static_cast<QFrame*>(volumeGroup_)->setFrameShape(QFrame::StyledPanel);
    auto* volumeLabel = new QLabel(QStringLiteral("Volume:"), volumeGroup_);
    volumeLabel->setGeometry(8, 6, 60, 16);
    hScroll1_ = new QScrollBar(Qt::Horizontal, volumeGroup_);
    hScroll1_->setObjectName(QStringLiteral("HScroll1"));
    hScroll1_->setRange(0, 127);
    hScroll1_->setPageStep(10);
    hScroll1_->setGeometry(8, 26, 130, 18);
    text1_ = new QLineEdit(QStringLiteral("100"), volumeGroup_);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(146, 24, 44, 22);
    hScroll1_->setValue(100);
    volumeGroup_->hide();
    ConnectCommand(hScroll1_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!typing_) text1_->setText(QString::number(v));
    });
    // setValue raises valueChanged before it returns, and that handler would rewrite the box under
    // the user's cursor; typing_ holds it off meanwhile. A number outside 0 to 127 leaves the bar,
    // and so GetVolume, unchanged.
    ConnectCommand(text1_, &QLineEdit::textEdited, this, [this](const QString& t) {
        const double v = RoundHalfEven(LeadingNumber(t.toStdString()));
        if (v >= 0.0 && v <= 127.0) {
            typing_ = true;
            hScroll1_->setValue(static_cast<int>(v));
            typing_ = false;
        }
    });

    const auto button = [this](const char* name, const char* caption, int x) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, kKeysTop + kWhiteHeight + 70, 76, 24);
        b->setAutoDefault(false);
        return b;
    };
    ConnectCommand(button("cmdTest", "Test", kLeft), &QPushButton::clicked, this, [this] { Test_Click(); });
    ConnectCommand(button("cmdOK", "Ok", kLeft + kPianoWidth - 160), &QPushButton::clicked, this, [this] { Ok_Click(); });
    ConnectCommand(button("cmdCancel", "Cancel", kLeft + kPianoWidth - 78), &QPushButton::clicked, this,
            [this] { Cancel_Click(); });
    // The window sees the keys first: Enter is "Ok", Esc "Cancel".
    new KeyPreview(this, [this] { Ok_Click(); }, [this] { Cancel_Click(); });

    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setSingleShot(true);
    timer1_.setInterval(kTestMs);
    ConnectCommand(&timer1_, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    setFixedSize(kPianoWidth + 2 * kLeft, kKeysTop + kWhiteHeight + 102);
    Redraw();
}

// After a normal close both kinds of note are already ended and this sends nothing; it matters
// when the window is destroyed without being closed.
frmPianoLayout::~frmPianoLayout() {
    // Nothing the window sounded stays on.
    EndTest();
    if (rightNote_ >= 0) Midi_NoteOff(0, rightNote_, kKeyVelocity);
}

// Chord must not be null, as its count is read at once: {3, 60, 64, 67} is passed on as 3 and a
// pointer to 60.
void frmPianoLayout::SetChord(const std::uint8_t* Chord) {
    logic_.SetChord(Chord[0], Chord + 1);
    Redraw();
}

// Out-of-range values are clamped, 200 to 127. The text box follows through the bar's
// valueChanged.
void frmPianoLayout::SetVolume(std::int32_t Volume) { hScroll1_->setValue(std::clamp(Volume, 0, 127)); }

std::int32_t frmPianoLayout::GetVolume() const { return hScroll1_->value(); }

// Only reveals controls and never hides them again. AllowVariableOctave is read here, so it has to
// be set before this call.
void frmPianoLayout::SetMode(std::int32_t Mode) {
    logic_.Mode = Mode;
    if (Mode != PianoLayoutLogic::kChordMode) {
        volumeGroup_->show();
        if (AllowVariableOctave) check1_->show();
    }
}

void frmPianoLayout::Show() { ShowCentredOver(this, owner_); }

void frmPianoLayout::Check1_Click() {
    logic_.SetVariableOctave(check1_->isChecked());
    Redraw();
}

// Must follow every change to logic_ that affects the keys. Colours are not copied: update()
// schedules a repaint, and each key asks for its colour then.
void frmPianoLayout::Redraw() {
    for (std::int32_t k = 0; k < PianoLayoutLogic::kKeys; ++k) {
        const auto i = static_cast<std::size_t>(k);
        keys_[i]->setEnabled(logic_.Enabled(k));
        keys_[i]->setProperty("Tag", QString::fromStdString(logic_.Tag(k)));
        keys_[i]->update();
        if (letters_[i]) letters_[i]->setEnabled(logic_.Enabled(k));
    }
    for (std::int32_t o = 0; o < PianoLayoutLogic::kOctaves; ++o) {
        headers_[static_cast<std::size_t>(o)]->setText(QString::fromStdString(logic_.Header(o)));
        frames_[static_cast<std::size_t>(o)]->setVisible(logic_.FrameShown(o));
    }
}

// Maps a key or its letter to the key's index, and any other widget to -1. The null test is there
// because black keys have no letter.
std::int32_t frmPianoLayout::KeyOf(QObject* widget) const {
    for (std::int32_t k = 0; k < PianoLayoutLogic::kKeys; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (widget == keys_[i] || (letters_[i] && widget == letters_[i])) return k;
    }
    return -1;
}

bool frmPianoLayout::eventFilter(QObject* watched, QEvent* event) {
    const std::int32_t k = KeyOf(watched);
    if (k < 0) return QWidget::eventFilter(watched, event);
    // Qt sends a double click in place of the second press, so it must count as one for a quick
    // second right click to sound. The rightNote_ test keeps a note that is still on from being
    // overwritten, which would lose its Note Off.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && rightNote_ < 0) {
            // The key sounds while the right button is held.
            rightNote_ = PianoLayoutLogic::NoteOfKey(k);
            Midi_NoteOn(0, rightNote_, kKeyVelocity);
        }
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The stored note is ended rather than the one under the pointer. A left click counts only
        // on release inside the widget, so dragging off the key cancels it.
        if (mouse->button() == Qt::RightButton) {
            if (rightNote_ >= 0) Midi_NoteOff(0, rightNote_, kKeyVelocity);
            rightNote_ = -1;
        } else if (mouse->button() == Qt::LeftButton &&
                   static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint())) {
            logic_.Click(k);
            Redraw();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmPianoLayout::Test_Click() {
    // The old notes must end before testSlot_ changes, or their Note Offs would go to the new
    // channel.
    if (timer1_.isActive()) EndTest();
    testSlot_ = TestOutputChannel;
    // In MIDI a Note On with velocity 0 means Note Off, so a bar at 0 would make the test silent.
    const std::int32_t velocity = hScroll1_->value() > 0 ? hScroll1_->value() : kKeyVelocity;
    // Every sounded note is remembered, however many keys are selected.
    for (std::int32_t note : logic_.SelectedNotes()) {
        Channel_NoteOn(testSlot_, note, velocity, false);
        testNotes_.push_back(note);
    }
    timer1_.start();
}

void frmPianoLayout::Timer1_Timer() { EndTest(); }

// Works from the remembered notes and channel, since the selection and TestOutputChannel may have
// changed while the test sounded. With no test running the list is empty and nothing is sent.
void frmPianoLayout::EndTest() {
    for (std::int32_t note : testNotes_) Channel_NoteOff(testSlot_, note, kKeyVelocity, false);
    testNotes_.clear();
    timer1_.stop();
}

// Only Done closes the window; the other results show a message and leave the selection open for
// correction.
void frmPianoLayout::Ok_Click() {
    switch (logic_.Ok()) {
        case PianoLayoutLogic::OkResult::TooManyNotes:
            ui::MsgBox("Chord must have less than 7 notes", ui::Buttons::OK, ui::Icon::Warning);
            return;
        case PianoLayoutLogic::OkResult::NoNote:
            ui::MsgBox("You must select a note");
            return;
        case PianoLayoutLogic::OkResult::FewerThanTwo:
            ui::MsgBox("You must select two notes");
            return;
        case PianoLayoutLogic::OkResult::Done:
            close();
            return;
    }
}

void frmPianoLayout::Cancel_Click() { close(); }

// close() can arrive again before the deferred deletion, so closed_ lets Closed out once. The
// signal goes out while the window still exists, so a directly connected receiver can read
// GetChord and GetVolume. Clearing rightNote_ keeps the destructor from sending a second Note Off.
void frmPianoLayout::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        closed_ = true;
        EndTest();
        if (rightNote_ >= 0) Midi_NoteOff(0, rightNote_, kKeyVelocity);
        rightNote_ = -1;
        MarkDialogClosed();
        Q_EMIT Closed(logic_.ExitValue, check1_->isChecked() ? 1 : 0);
    }
    event->accept();
}

}  // namespace mvr
