/*
 * Draws a small piano and an optional staff from one RecPianoLayoutLogic and, during a run, passes
 * typed keys on to the program. ShowNote and HideNote change the logic and then repaint both
 * pictures, which hold only a reference to it and read it while painting. ShowFor sets RecMode
 * from the stop text, and RecMode decides whether keys are swallowed and what a close means. Every
 * fallback key sent down is remembered until its release has been sent, so losing the focus,
 * deactivation and closing all end in ReleaseFallbackKeys. Unload sets a flag first so that
 * closeEvent can tell it from the user's close.
 */
#include "ui/input/frmREC_PianoLayout.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "base/Settings.h"
#include "input/InputHandler.h"
#include "program/MsgManager.h"
#include "ui/program/WindowRoutines.h"
#include "transport/RecorderClass.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

namespace {

constexpr int kWhiteWidth = 12;
// Six octaves of seven white keys; 42 times 12 gives a piano 504 pixels wide, which is also the
// fixed width of the window.
constexpr int kWhiteKeys = 42;
constexpr int kBlackWidth = 8;
constexpr int kTop = 18;           // the octave numbers and frames above the keys
constexpr int kWhiteHeight = 60;
constexpr int kBlackHeight = 38;
constexpr int kPianoWidth = kWhiteKeys * kWhiteWidth;
// The extra pixel holds the lower outline of the white keys, which is drawn one row below their
// boxes.
constexpr int kPianoHeight = kTop + kWhiteHeight + 1;
constexpr int kStaffWidth = 158;   // the piano moves this far left while the staff shows
constexpr double kPlaceStep = 4.5;
constexpr int kBottomRow = 24;

QColor FromBGR(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The white key index of a note's box, and for a black key the white key left of it.
int WhiteIndexOf(std::int32_t note) {
    // Indexed by the semitone within the octave; a black key shares the entry of the white key
    // before it. For 13 semitones above the lowest note the result is 1 * 7 + 0 = 7, the first
    // white key of the second octave. The note must not lie below kLowestNote, because a negative
    // remainder would index in front of the table.
    static constexpr int kWhiteOfPitch[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    const int rel = note - RecPianoLayoutLogic::kLowestNote;
    return rel / 12 * 7 + kWhiteOfPitch[rel % 12];
}

class PianoPicture final : public QWidget {
public:
    PianoPicture(const RecPianoLayoutLogic& logic, QWidget* parent) : QWidget(parent), logic_(logic) {
        setObjectName(QStringLiteral("Picture1"));
        setFixedSize(kPianoWidth, kPianoHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        QFont letters(QStringLiteral("Times New Roman"));
        letters.setPointSizeF(8.25);
        static constexpr char kNames[] = "CDEFGAB";
        // The white keys are painted in a pass of their own before the black ones, which overlap
        // them; in a single pass the next white key would cover half of a black key.
        for (std::int32_t note = RecPianoLayoutLogic::kLowestNote; note <= RecPianoLayoutLogic::kHighestShownNote;
             ++note) {
            if (RecPianoLayoutLogic::IsBlackKey(note)) continue;
            const QRect box(WhiteIndexOf(note) * kWhiteWidth, kTop, kWhiteWidth, kWhiteHeight);
            p.fillRect(box, FromBGR(logic_.KeyColour(note)));
            p.setPen(Qt::black);
            p.drawRect(box.adjusted(0, 0, -1, 0));
            p.setFont(letters);
            p.setPen(QColor(0, 128, 128));
            const int white = WhiteIndexOf(note) % 7;
            p.drawText(box.adjusted(0, 0, 0, -3), Qt::AlignHCenter | Qt::AlignBottom, QString(QChar(kNames[white])));
        }
        for (std::int32_t note = RecPianoLayoutLogic::kLowestNote; note <= RecPianoLayoutLogic::kHighestShownNote;
             ++note) {
            if (!RecPianoLayoutLogic::IsBlackKey(note)) continue;
            // A black key is centred on the border between two white keys. The first one has white
            // index 0, so it starts at 1 * 12 - 4 = 8 and covers 8 to 15 around the border at 12.
            const QRect box((WhiteIndexOf(note) + 1) * kWhiteWidth - kBlackWidth / 2, kTop, kBlackWidth, kBlackHeight);
            p.fillRect(box, FromBGR(logic_.KeyColour(note)));
            p.setPen(Qt::black);
            p.drawRect(box.adjusted(0, 0, -1, -1));
        }
        // Above each octave its number and a green frame with curved corners.
        QPen frame(QColor(0, 128, 0));
        frame.setWidth(2);
        for (int octave = 0; octave < 6; ++octave) {
            const QRect span(octave * 7 * kWhiteWidth + 1, 1, 7 * kWhiteWidth - 2, kTop + kWhiteHeight - 1);
            p.setPen(frame);
            p.drawRoundedRect(span, 5, 5);
            p.setPen(Qt::black);
            p.drawText(QRect(span.x(), 2, span.width(), kTop - 4), Qt::AlignCenter, QString::number(octave + 1));
        }
    }

private:
    const RecPianoLayoutLogic& logic_;
};

class StaffPicture final : public QWidget {
public:
    StaffPicture(const RecPianoLayoutLogic& logic, QWidget* parent) : QWidget(parent), logic_(logic) {
        setObjectName(QStringLiteral("Picture2"));
        setFixedSize(kStaffWidth, kPianoHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QPen(QColor(0, 0, 255), 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
        p.setPen(Qt::black);
        // The treble staff's lines: E4 (place 12) to F5 (place 20), every other place.
        for (int place = 12; place <= 20; place += 2) {
            const int y = static_cast<int>(PlaceY(place));
            p.drawLine(20, y, width() - 10, y);
        }
        p.setRenderHint(QPainter::Antialiasing);
        for (int place = 0; place < RecPianoLayoutLogic::kStaffPlaces; ++place) {
            const RecPianoLayoutLogic::Figure f = logic_.FigureAt(place);
            if (f == RecPianoLayoutLogic::Figure::None) continue;
            const double y = PlaceY(place);
            // Odd places stand 14 pixels to the right of even ones. Two notes on neighbouring
            // places would otherwise overlap, as a note head is 10 pixels wide.
            const double x = 70 + (place % 2) * 14;
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(x, y), 5.0, 3.5);
            if (f == RecPianoLayoutLogic::Figure::Sharp) p.drawText(QPointF(x - 18, y + 4), QStringLiteral("#"));
            if (f == RecPianoLayoutLogic::Figure::Flat) p.drawText(QPointF(x - 18, y + 4), QStringLiteral("b"));
        }
    }

private:
    double PlaceY(int place) const { return height() - 6 - place * kPlaceStep / 1.25 - 2; }
    const RecPianoLayoutLogic& logic_;
};

}  // namespace

frmREC_PianoLayout::frmREC_PianoLayout(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmREC_PianoLayout"));
    setWindowTitle(QStringLiteral("Piano layout (Rec)"));
    setFocusPolicy(Qt::StrongFocus);
    piano_ = new PianoPicture(logic_, this);
    staff_ = new StaffPicture(logic_, this);
    // The staff takes the right-hand 158 pixels of the window, from x = 346. It is created after
    // the piano and so lies above it.
    staff_->move(kPianoWidth - kStaffWidth, 0);
    staff_->hide();
    check1_ = new QCheckBox(QStringLiteral("View Staff"), this);
    check1_->setObjectName(QStringLiteral("Check1"));
    // Without focus on the box the keys keep going to the window; the event filter covers key
    // events that reach the box all the same.
    check1_->setFocusPolicy(Qt::NoFocus);
    check1_->installEventFilter(this);
    check1_->adjustSize();
    check1_->move(kPianoWidth - check1_->width() - 6, kPianoHeight + 3);
    label1_ = new QLabel(QStringLiteral("Press ESC to stop recording."), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->adjustSize();
    label1_->move(4, kPianoHeight + 4);
    setFixedSize(kPianoWidth, kPianoHeight + kBottomRow);
    ConnectCommand(check1_, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    // setChecked does not emit clicked, so the handler is called by hand to bring the pictures in
    // line with the stored setting.
    check1_->setChecked(Global_PianoLayout_ShowStaff != 0);
    Check1_Click();
}

frmREC_PianoLayout::~frmREC_PianoLayout() {
    // Cleared only while it still points here, so that a view registered later by another window
    // survives this destructor.
    if (RunViews().RecordingKeyboard == this) RunViews().RecordingKeyboard = nullptr;
}

std::int32_t frmREC_PianoLayout::VirtualKeyOf(int QtKey) {
    if (QtKey == Qt::Key_Escape) return 27;
    // Each range maps by its offset from the first key, so Key_F3 gives 112 + 2 = 114 and Key_C
    // gives 'A' + 2 = 67.
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F12) return 112 + (QtKey - Qt::Key_F1);
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) return '0' + (QtKey - Qt::Key_0);
    if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) return 'A' + (QtKey - Qt::Key_A);
    return 0;
}

void frmREC_PianoLayout::Check1_Click() {
    const bool on = check1_->isChecked();
    staff_->setVisible(on);
    // The window keeps its size: the piano slides left under the window's edge, hiding its lowest
    // 158 pixels, and its right end then meets the staff at x = 346.
    piano_->move(on ? -kStaffWidth : 0, 0);
    Global_PianoLayout_ShowStaff = on ? 1 : 0;
}

void frmREC_PianoLayout::ShowFor(const std::string& Caption, const std::string& StopText) {
    // Loading the window again draws every key in its own colour.
    logic_.RedrawNormal();
    setWindowTitle(QString::fromStdString(Caption));
    // An empty stop text means a display without a run: keys are then left to Qt, and the focus is
    // not asked for.
    RecMode = !StopText.empty();
    label1_->setText(QString::fromStdString(StopText));
    label1_->adjustSize();
    label1_->setVisible(RecMode);
    // Reset on every show, so that a mark left by an earlier Unload cannot make the user's next
    // close pass for the program's.
    unloading_ = false;
    show();
    raise();
    piano_->update();
    staff_->update();
    if (RecMode) {
        activateWindow();
        setFocus();
    }
}

void frmREC_PianoLayout::Unload() {
    unloading_ = true;
    close();
}

void frmREC_PianoLayout::ShowNote(std::int32_t NoteN) {
    logic_.ShowNote(NoteN);
    piano_->update();
    staff_->update();
}

void frmREC_PianoLayout::HideNote(std::int32_t NoteN) {
    logic_.HideNote(NoteN);
    piano_->update();
    staff_->update();
}

bool frmREC_PianoLayout::HandleKey(QKeyEvent* event, bool down) {
    if (!RecMode) return false;
    // Auto-repeats are swallowed but not passed on, so a held key counts as one press. With
    // DirectInputReady set nothing is forwarded from here, since the key would otherwise arrive
    // twice.
    if (!event->isAutoRepeat() && !DirectInputReady) {
        // A key without a code, for which VirtualKeyOf gives 0, is not forwarded, yet it is still
        // swallowed below.
        if (const std::int32_t vk = VirtualKeyOf(event->key())) {
            Input_FallbackKey(vk, down);
            if (down)
                fallbackDown_.insert(vk);
            else
                fallbackDown_.erase(vk);
        }
    }
    event->accept();  // a recording swallows every key
    return true;
}

void frmREC_PianoLayout::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(event, true)) QWidget::keyPressEvent(event);
}

void frmREC_PianoLayout::keyReleaseEvent(QKeyEvent* event) {
    if (!HandleKey(event, false)) QWidget::keyReleaseEvent(event);
}

bool frmREC_PianoLayout::eventFilter(QObject* watched, QEvent* event) {
    // The window sees the keys before its controls do.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleKey(key, event->type() == QEvent::KeyPress)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmREC_PianoLayout::ReleaseFallbackKeys() {
    // A key let go while another window has the focus sends its release there:
    // without this its note would sound on.
    const std::set<std::int32_t> held = std::move(fallbackDown_);
    // A moved-from set has no specified content, so it is emptied explicitly. This happens before
    // the releases are sent, so that a nested call finds nothing to release a second time.
    fallbackDown_.clear();
    for (std::int32_t vk : held) Input_FallbackKey(vk, false);
}

void frmREC_PianoLayout::focusOutEvent(QFocusEvent* event) {
    ReleaseFallbackKeys();
    QWidget::focusOutEvent(event);
}

void frmREC_PianoLayout::changeEvent(QEvent* event) {
    // This event comes on activation as well as on deactivation; only the loss of activation
    // releases the keys.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) ReleaseFallbackKeys();
    QWidget::changeEvent(event);
}

void frmREC_PianoLayout::closeEvent(QCloseEvent* event) {
    // Unload has set unloading_, so the program's own close skips this block. RecMode must still
    // hold its value here, as it chooses between ending the run and switching the display off; it
    // is cleared further down.
    if (!unloading_) {
        if (RecMode) {
            // The user's close stops the run as Esc would.
            KeyboardReader().SetKeyState(kKeyEsc, KeyboardClass::kDown);
            RecLayoutClosed = true;
        } else {
            SendMsg(Msg_SetShowPianoLayout, 0);
        }
    }
    ReleaseFallbackKeys();
    unloading_ = false;
    RecMode = false;
    event->accept();
    FocusMainPane();
}

}  // namespace mvr
