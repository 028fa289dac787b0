/*
 * Paints a simple part box, turns mouse input into the host's callbacks and logs calls from the
 * host. Qt events become numeric button and shift codes for the UserControl methods, and a release
 * inside the box is followed by UserControl_Click. A left press on the play button leads to
 * ctrlPlayClicked through a timer; other left presses start a move or a resize. The box's data is
 * held in block_, and changes made here go out through ctrlDataChanged.
 */
#include "ui/musiccreator/window/MCTestPartBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/program/CommandGuard.h"

namespace mvr {

namespace {

// These two are byte offsets into block_; byte 0 holds the chord root.
constexpr std::uint8_t kInitialised = 2;
constexpr std::uint8_t kRecompute = 3;

// The remainder of a negative number is negative in C++, hence the second step: -2 gives -2, then
// 10.
std::int32_t PitchClass(std::int32_t n) { return ((n % 12) + 12) % 12; }
// The root of the relative major of a key.
std::int32_t Reference(std::int32_t Root, std::int32_t Mode) { return Mode == 0 ? Root : PitchClass(Root + 3); }

// The codes are bits that add up: left and right held together give 3.
std::int32_t ButtonCode(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}
std::int32_t ShiftCode(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

}  // namespace

MCTestPartBox::MCTestPartBox(QWidget* Parent) : QWidget(Parent) {
    // Moves must arrive with no button held, because that is when resizePointer_ is decided.
    setMouseTracking(true);
    buttonClickedTimer_.setObjectName(QStringLiteral("ButtonClickedTimer"));
    buttonClickedTimer_.setInterval(50);
    ConnectCommand(&buttonClickedTimer_, &QTimer::timeout, this, [this] { RunClickedItem(); });
}

void MCTestPartBox::ctrlSelect() {
    Calls.push_back("ctrlSelect");
    // The refused call is still logged, but the selection stays unchanged.
    if (special_CCEventPropertiesMode) return;
    selected_ = true;
    update();
}

void MCTestPartBox::ctrlUnSelect() {
    Calls.push_back("ctrlUnSelect");
    selected_ = false;
    update();
}

void MCTestPartBox::IsTemplate(bool Template) {
    Calls.push_back(std::string("IsTemplate ") + (Template ? "1" : "0"));
    template_ = Template;
    update();
}

void MCTestPartBox::LoadData(const MCCtrlBlock& Block) {
    Calls.push_back("LoadData " + std::to_string(Block[0]));
    block_ = Block;
}

void MCTestPartBox::ReportBlock() {
    if (ctrlDataChanged) ctrlDataChanged(block_, "");
}

void MCTestPartBox::UpdateView() {
    Calls.push_back("UpdateView");
    update();
    // A block with 0 here is marked once and reported, so the host can keep the mark. If the
    // recompute byte is 255 as well, two reports go out, the first still carrying that 255.
    if (block_[kInitialised] == 0) {
        block_[kInitialised] = 255;
        ReportBlock();
    }
    if (block_[kRecompute] == 255) {
        block_[kRecompute] = 0;
        ReportBlock();
    }
}

// Only stores the key; unlike KeyChanged it leaves the chord root alone.
void MCTestPartBox::SetKey(std::int32_t Root, std::int32_t Mode) {
    Calls.push_back("SetKey " + std::to_string(Root) + " " + std::to_string(Mode));
    keyRoot_ = Root;
    keyMode_ = Mode;
}

void MCTestPartBox::KeyChanged(std::int32_t Root, std::int32_t Mode) {
    Calls.push_back("KeyChanged " + std::to_string(Root) + " " + std::to_string(Mode));
    // The root moves by the distance between the relative majors, so the old key must still be
    // stored here. From key 0 major to 2 major, root 4 becomes 6; from 0 major to 9 minor both
    // references are 0 and the root stays.
    const std::int32_t shifted = Reference(Root, Mode) + block_[0] - Reference(keyRoot_, keyMode_);
    block_[0] = static_cast<std::uint8_t>(PitchClass(shifted));
    keyRoot_ = Root;
    keyMode_ = Mode;
    ReportBlock();
}

// Works from the stored key, so the key has to be set first. With root 9 and mode 1, entry 2 is 9
// + 3 = 12, folded to 0, with type 0.
void MCTestPartBox::LoadChordsInKey() {
    static constexpr std::int32_t kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
    static constexpr std::int32_t kMajorTypes[7] = {0, 1, 1, 0, 0, 1, 1};
    static constexpr std::int32_t kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
    static constexpr std::int32_t kMinorTypes[7] = {1, 1, 0, 1, 1, 0, 0};
    for (std::size_t i = 0; i < 7; ++i)
        ChordsInKey[i] = keyMode_ == 0 ? std::pair{PitchClass(keyRoot_ + kMajor[i]), kMajorTypes[i]}
                                       : std::pair{PitchClass(keyRoot_ + kMinor[i]), kMinorTypes[i]};
}

void MCTestPartBox::UserControl_MouseDown(std::int32_t Button, std::int32_t /*Shift*/, std::int32_t X, std::int32_t Y) {
    if (Button != 1) return;
    // The area is widened by one pixel to the right and below, so 4 to 20 counts as the button on
    // both axes.
    const bool onPlay = kPlayButton.adjusted(0, 0, 1, 1).contains(X, Y);
    // The resize edge wins over the play button where a narrow box makes them overlap.
    if (resizePointer_ || !onPlay) {
        pressedPlay_ = false;
        if (dragMode_ != -1 && ctrlMoveCancel) ctrlMoveCancel();
        pressX_ = X;
        dragMode_ = resizePointer_ ? 1 : 0;
        moves_ = 0;
        if (ctrlMoveStart) ctrlMoveStart(0, 0);
    } else {
        pressedPlay_ = true;
    }
}

void MCTestPartBox::UserControl_MouseMove(std::int32_t Button, std::int32_t /*Shift*/, std::int32_t X, std::int32_t /*Y*/) {
    // Decided only while no button is held, so a drag keeps the mode it began with. In a box 100
    // wide the edge starts at X = 95.
    if (Button == 0) resizePointer_ = X >= width() - 5;
    if ((Button & 1) != 0 && dragMode_ != -1 && !pressedPlay_) {
        ++moves_;
        // The first five move events are swallowed so that a slight shake during a click does not
        // drag; the sixth reports the full distance from the press.
        if (moves_ > 5 && ctrlMoveUpdate) ctrlMoveUpdate(dragMode_, X - pressX_);
    }
}

void MCTestPartBox::UserControl_MouseUp(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t /*Y*/) {
    if (Button == 1) {
        suppressClick_ = false;
        if (!pressedPlay_) {
            // This also runs for a plain click, with no updates before it; UserControl_Click then
            // follows if the release was inside the box.
            if (ctrlMoveEnd) ctrlMoveEnd(dragMode_, X - pressX_);
        } else {
            suppressClick_ = true;
            pressedPlay_ = false;
            clickedPlay_ = true;
            // The timer lets the release handler finish before the host's play callback runs.
            buttonClickedTimer_.start();
        }
    } else if (dragMode_ != -1 && ctrlMoveCancel) {
        ctrlMoveCancel();
    }
    // Kept for UserControl_Click, which receives no button or modifiers itself.
    lastButton_ = Button;
    lastShift_ = Shift;
}

void MCTestPartBox::UserControl_Click() {
    if (suppressClick_) return;
    if (lastButton_ == 1 && ctrlClicked)
        ctrlClicked(lastShift_);
    else if (lastButton_ == 2 && ctrlRightClicked)
        ctrlRightClicked();
}

void MCTestPartBox::RunClickedItem() {
    // The timer repeats by default, so it is stopped here to give one callback per click.
    buttonClickedTimer_.stop();
    if (!clickedPlay_) return;
    clickedPlay_ = false;
    if (ctrlPlayClicked) ctrlPlayClicked();
}

void MCTestPartBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor body = selected_ ? QColor(255, 255, 255) : QColor(220, 235, 248);
    p.fillRect(rect(), body);
    p.setPen(template_ ? QPen(QColor(255, 255, 0), 2) : QPen(QColor(0, 0, 64), 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.fillRect(kPlayButton, QColor(224, 224, 224));
    p.setPen(QColor(0, 0, 0));
    p.drawText(rect().adjusted(24, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(block_[0]));
}

void MCTestPartBox::mousePressEvent(QMouseEvent* e) {
    UserControl_MouseDown(ButtonCode(e->button()), ShiftCode(e->modifiers()), e->position().toPoint().x(),
                          e->position().toPoint().y());
}

void MCTestPartBox::mouseMoveEvent(QMouseEvent* e) {
    // A move passes all the buttons held, whereas press and release pass the one that changed.
    UserControl_MouseMove(ButtonCode(e->buttons()), ShiftCode(e->modifiers()), e->position().toPoint().x(),
                          e->position().toPoint().y());
}

void MCTestPartBox::mouseReleaseEvent(QMouseEvent* e) {
    UserControl_MouseUp(ButtonCode(e->button()), ShiftCode(e->modifiers()), e->position().toPoint().x(),
                        e->position().toPoint().y());
    // Must come after UserControl_MouseUp, which sets the button, modifiers and suppression the
    // click reads.
    if (rect().contains(e->position().toPoint())) UserControl_Click();
}

}  // namespace mvr
