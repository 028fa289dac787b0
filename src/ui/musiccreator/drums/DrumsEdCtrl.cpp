/*
 * Turns Qt mouse, key and timer events into calls on an editing object, and draws the state of
 * that object and of the grid model. Handlers advance the editing clock before they pass input on,
 * and adjust the hover timer afterwards. The editing object reaches back through Seams for the
 * pointer, the volume menu and dialog, notes and redraws. Hit boxes are child labels whose mouse
 * events an event filter takes, so a press on a box and one on the bare grid follow separate
 * paths. Refresh copies the model into the boxes, restacks them and puts the overlay back on top.
 */
#include "ui/musiccreator/drums/DrumsEdCtrl.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/ui/VirtualKeys.h"
#include "ui/channels/frmSetVol.h"
#include "ui/controls/ControlSupport.h"

namespace mvr {

namespace {

QColor Colour(std::uint32_t Value) { return controls::PlainQColor(Value); }

// A line of the grid, as the drawing calls place them: the width grows to the
// right of (below) the given coordinate.
void VerticalLine(QPainter& p, std::int32_t X, std::int32_t Height, std::uint32_t Colour_, std::int32_t Width) {
    // A width of 0 still gives a line one pixel thick.
    p.fillRect(QRect(X, 0, std::max(Width, 1), Height), Colour(Colour_));
}

void HorizontalLine(QPainter& p, std::int32_t Y, std::int32_t Width, std::uint32_t Colour_, std::int32_t LineWidth) {
    p.fillRect(QRect(0, Y, Width, std::max(LineWidth, 1)), Colour(Colour_));
}

// A rectangle's border of the given width, inside the rectangle.
void Border(QPainter& p, const QRect& R, std::uint32_t Colour_, std::int32_t Width) {
    const QColor c = Colour(Colour_);
    p.fillRect(QRect(R.left(), R.top(), R.width(), Width), c);
    // bottom() and right() are the last row and column inside the rectangle, hence the + 1: in a
    // box 15 high at top 0, a border 1 wide is painted at 14 - 1 + 1 = 14.
    p.fillRect(QRect(R.left(), R.bottom() - Width + 1, R.width(), Width), c);
    p.fillRect(QRect(R.left(), R.top(), Width, R.height()), c);
    p.fillRect(QRect(R.right() - Width + 1, R.top(), Width, R.height()), c);
}

// A hit box: its back colour, a black single border and the caption centred.
// It knows its slot, so that the grid finds it at once for every event.
class HitBoxLabel : public QLabel {
public:
    HitBoxLabel(QWidget* Parent, std::int32_t Slot) : QLabel(Parent), slot_(Slot) {}
    std::int32_t Slot() const { return slot_; }
    // Colours 0x00BBGGRR.
    void SetColours(std::uint32_t Back, std::uint32_t Caption) {
        // SyncBox calls this on every pass, so unchanged colours must not cause a repaint.
        if (Back == back_ && Caption == caption_) return;
        back_ = Back;
        caption_ = Caption;
        update();
    }

protected:
    // The base painting is not called, so the look comes from the two colours, the frame and the
    // text alone.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Colour(back_));
        Border(p, rect(), kDrumFrameColor, 1);
        p.setPen(Colour(caption_));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    std::int32_t slot_;
    std::uint32_t back_ = 0xFFFFFF;
    std::uint32_t caption_ = 0;
};

// For presses and releases, which concern one button. Buttons other than these three, such as side
// buttons, become 0.
std::int32_t ButtonOf(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return kDrumButtonLeft;
        case Qt::RightButton: return kDrumButtonRight;
        case Qt::MiddleButton: return kDrumButtonMiddle;
        default: return 0;
    }
}

// The buttons held during a move.
std::int32_t ButtonsOf(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? kDrumButtonLeft : 0) | (b & Qt::RightButton ? kDrumButtonRight : 0) |
           (b & Qt::MiddleButton ? kDrumButtonMiddle : 0);
}

std::int32_t ShiftOf(Qt::KeyboardModifiers m) { return ui::ShiftMaskFromQtModifiers(static_cast<int>(m)); }

// Relative to the widget that got the event: box coordinates for a hit box, grid coordinates for
// the control itself.
QPoint EventPos(const QMouseEvent* e) { return e->position().toPoint(); }

// The popup's percentages, "100%" (item 0) to "20%" (item 8).
constexpr std::int32_t kVolumePercents[kDrumVolumeItems] = {100, 90, 80, 70, 60, 50, 40, 30, 20};

}  // namespace

// Passes the editing object's requests on to the control. It holds a plain reference, so the
// control must outlive it, which holds because the control owns it.
class DrumsEdCtrl::Seams : public DrumGridEditingSeams {
public:
    explicit Seams(DrumsEdCtrl& Owner) : owner_(Owner) {}
    // Gives the place noted from the last mouse event instead of asking the cursor, so it agrees
    // with the event being handled. After the pointer has left it is far off screen.
    DrumPoint PointerScreenPos() override { return {owner_.pointer_.x(), owner_.pointer_.y()}; }
    DrumPoint ControlScreenOrigin() override {
        const QPoint o = owner_.mapToGlobal(QPoint(0, 0));
        return {o.x(), o.y()};
    }
    std::int32_t ShowVolumeMenu(std::int32_t CheckedItem) override { return owner_.ShowVolumeMenu(CheckedItem); }
    void ShowVolumeDialog(DrumPoint ScreenTopLeft, bool Grey, std::int32_t Value) override {
        owner_.ShowVolumeDialog(ScreenTopLeft, Grey, Value);
    }
    void Playnote(std::int32_t OptionalGroup, std::int32_t RowMinus1) override {
        Q_EMIT owner_.Playnote(OptionalGroup, RowMinus1);
    }
    void Redraw(std::int32_t What) override { owner_.Redraw(What); }

private:
    DrumsEdCtrl& owner_;
};

// The layer above the hit boxes: the selection rectangle, the drag outlines and
// the frame. It takes no input; presses fall through to the boxes and the grid.
class DrumsEdCtrl::Overlay : public QWidget {
public:
    explicit Overlay(DrumsEdCtrl* Owner) : QWidget(Owner), owner_(Owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // With no background of its own, the layer leaves the grid and the boxes visible between
        // its lines.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override { owner_->PaintOverlay(this); }

private:
    DrumsEdCtrl* owner_;
};

// The editing object takes a reference to the seams and the model, so both must be constructed
// before it. The box vectors start with one entry because slots count from 1.
DrumsEdCtrl::DrumsEdCtrl(QWidget* parent)
    : QWidget(parent),
      boxes_(1, nullptr),
      boxFront_(1, 0),
      overlay_(new Overlay(this)),
      seams_(std::make_unique<Seams>(*this)),
      editing_(std::make_unique<DrumGridEditing>(model_, *seams_)),
      hoverTimer_(new QTimer(this)) {
    // The lambda shares ownership of the timer, which therefore lives as long as clock_ does.
    // Times are milliseconds since construction, not the time of day.
    auto steady = std::make_shared<QElapsedTimer>();
    steady->start();
    clock_ = [steady] { return steady->elapsed(); };
    // Ticking at half the hover time means that a period that has run out is noticed at most about
    // half a period late.
    hoverTimer_->setInterval(static_cast<int>(kDrumHoverTimerMs / 2));
    connect(hoverTimer_, &QTimer::timeout, this, &DrumsEdCtrl::TickClock);
    // paintEvent fills the whole area, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button held, or nothing could react to hovering.
    setMouseTracking(true);
    resize(kDrumGridWidth, kDrumGridHeight);
    // A hidden widget gets its resize event only when it is shown, so the overlay is sized here
    // rather than left to resizeEvent.
    overlay_->setGeometry(rect());
    overlay_->raise();
    QWidget::setEnabled(model_.Enabled());
}

// The dialog's parent is the window, so it can outlive this control. QObject would drop the
// connection by itself, but only after the members here are gone, and the handler uses editing_.
DrumsEdCtrl::~DrumsEdCtrl() {
    if (volumeDialog_) volumeDialog_->disconnect(this);
}

// One runner for all controls, returned by reference so that it can be replaced. The default runs
// the menu modally and returns the chosen action, or null when the menu is dismissed.
DrumsEdCtrl::MenuRunner& DrumsEdCtrl::VolumeMenuRunner() {
    static MenuRunner runner = [](QMenu& Menu, const QPoint& At) { return Menu.exec(At); };
    return runner;
}

void DrumsEdCtrl::SetBackColor(std::uint32_t Value) {
    model_.SetBackColor(Value);
    update();
}

void DrumsEdCtrl::SetStringColor(std::uint32_t Value) {
    model_.SetStringColor(Value);
    update();
}

void DrumsEdCtrl::SetEnabled(bool Value) {
    // The model is told first, so a change event sent by the next call finds model and widget
    // already in agreement.
    model_.SetEnabled(Value);
    QWidget::setEnabled(Value);
}

void DrumsEdCtrl::ReadProperties(std::uint32_t BackColorValue, std::uint32_t StringColorValue, bool EnabledValue) {
    model_.ReadProperties(BackColorValue, StringColorValue, EnabledValue);
    QWidget::setEnabled(EnabledValue);
    // Reading the properties lays out the rows, which can move boxes, so a repaint alone is not
    // enough.
    Refresh();
}

// The slot number comes from the model; the label for it is made or shown by the Refresh that
// follows.
std::int32_t DrumsEdCtrl::AddNewEvent(std::int32_t Xpos, std::int32_t OptionalGroup, std::int32_t Row) {
    const std::int32_t slot = model_.AddNewEvent(Xpos, OptionalGroup, Row);
    Refresh();
    return slot;
}

void DrumsEdCtrl::DeleteEvent(std::int32_t Slot) {
    model_.DeleteEvent(Slot);
    Refresh();
}

void DrumsEdCtrl::DeleteAllEvents() {
    model_.DeleteAllEvents();
    Refresh();
}

bool DrumsEdCtrl::LoadData(const std::string& FileName) {
    const bool ok = model_.LoadData(FileName);
    // Runs after a failed load too, so that the boxes match whatever the model then holds.
    Refresh();
    return ok;
}

bool DrumsEdCtrl::SaveData(const std::string& FileName) { return model_.SaveData(FileName); }

void DrumsEdCtrl::SetPlayPosLine(float Fraction) {
    model_.SetPlayPosLine(Fraction);
    // The line is painted by the grid itself, so no box has to be synced.
    update();
}

void DrumsEdCtrl::HidePlayPosLine() {
    model_.HidePlayPosLine();
    update();
}

// Lets hover periods run out while the pointer rests and no event arrives.
void DrumsEdCtrl::TickClock() {
    editing_->ClockTick(clock_());
    AfterInput();
}

// Runs the timer just while the editing object has periods pending. An active timer is left alone,
// because start() would begin its interval again and steady mouse movement could hold off the
// ticks.
void DrumsEdCtrl::AfterInput() {
    if (editing_->TimersRunning()) {
        if (!hoverTimer_->isActive()) hoverTimer_->start();
    } else {
        hoverTimer_->stop();
    }
}

// What is a set of flags. The boxes flag ends the work early because Refresh already syncs the
// boxes and repaints both the grid and the overlay.
void DrumsEdCtrl::Redraw(std::int32_t What) {
    if (What & kDrumRedrawBoxes) {
        Refresh();
        return;
    }
    // The hover colour may leave one box and enter another, so the boxes are synced together;
    // SyncBox skips slots without a created box.
    if (What & kDrumRedrawHoverCaption)
        for (std::int32_t slot = 1; slot <= model_.BoxCount(); ++slot) SyncBox(slot);
    if (What & kDrumRedrawHoverRow) update();
    if (What & (kDrumRedrawRectangle | kDrumRedrawOutlines)) overlay_->update();
}

// Must run before the event is passed on, since the editing object reads this screen position
// through PointerScreenPos.
void DrumsEdCtrl::TrackPointer(const QMouseEvent* Event) { pointer_ = Event->globalPosition().toPoint(); }

// Advancing the clock first lets periods that ended before the press take effect ahead of it. A
// double click on the bare grid also arrives here, because QWidget's default double click handler
// calls this one.
void DrumsEdCtrl::mousePressEvent(QMouseEvent* Event) {
    TrackPointer(Event);
    editing_->ClockTick(clock_());
    const QPoint p = EventPos(Event);
    editing_->MouseDownBackground(ButtonOf(Event->button()), ShiftOf(Event->modifiers()), p.x(), p.y());
    AfterInput();
}

void DrumsEdCtrl::mouseMoveEvent(QMouseEvent* Event) {
    TrackPointer(Event);
    editing_->ClockTick(clock_());
    const QPoint p = EventPos(Event);
    // Qt reports no single button for a move, so the set of held buttons is passed instead.
    editing_->MouseMoveBackground(ButtonsOf(Event->buttons()), ShiftOf(Event->modifiers()), p.x(), p.y());
    AfterInput();
}

void DrumsEdCtrl::mouseReleaseEvent(QMouseEvent* Event) {
    TrackPointer(Event);
    editing_->ClockTick(clock_());
    const QPoint p = EventPos(Event);
    editing_->MouseUpBackground(ButtonOf(Event->button()), ShiftOf(Event->modifiers()), p.x(), p.y());
    AfterInput();
}

void DrumsEdCtrl::leaveEvent(QEvent* Event) {
    // A place off any screen, kept until the next mouse event sets a real one.
    pointer_ = QPoint(-100000, -100000);
    QWidget::leaveEvent(Event);
}

// One key can cause two calls: KeyDown with the virtual key code, then KeyPress with the
// character. An arrow key has no text and so gets no KeyPress, and "é" (233) is dropped as not
// ASCII.
void DrumsEdCtrl::keyPressEvent(QKeyEvent* Event) {
    editing_->ClockTick(clock_());
    const bool keypad = (Event->modifiers() & Qt::KeypadModifier) != 0;
    const int code = ui::VirtualKeyFromQtKey(Event->key(), keypad);
    // The keypad flag has already gone into the key code, so it is kept out of the shift mask.
    if (code != 0) editing_->KeyDown(code, ShiftOf(Event->modifiers() & ~Qt::KeypadModifier));
    if (Event->key() == Qt::Key_Escape) {
        editing_->KeyPress(kDrumCharEsc);
    } else if (const QString text = Event->text(); text.size() == 1 && text[0].unicode() < 128) {
        editing_->KeyPress(static_cast<char>(text[0].unicode()));
    }
    AfterInput();
}

// Handles the mouse events of the hit boxes. Returning true ends the event there; otherwise a
// press on a box could travel up to the grid and be handled again as a background press.
bool DrumsEdCtrl::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type type = Event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease && type != QEvent::Leave)
        return QWidget::eventFilter(Watched, Event);
    const auto* box = dynamic_cast<const HitBoxLabel*>(Watched);
    // Slot 0 stands for anything that is not a hit box of this control.
    const std::int32_t slot = box != nullptr && box->parent() == this ? box->Slot() : 0;
    if (slot == 0) return QWidget::eventFilter(Watched, Event);
    switch (Event->type()) {
        case QEvent::MouseButtonPress:
        // Qt sends the second press of a double click as this type in place of a press, so both
        // must be handled or a fast second press would be lost.
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(Event);
            TrackPointer(e);
            // Keys are handled by the control, so it needs the focus after a press on one of its
            // boxes.
            setFocus(Qt::MouseFocusReason);
            editing_->ClockTick(clock_());
            // Qt keeps sending moves and the release to the box that took the press, so slot stays
            // the same during a drag even with the pointer elsewhere.
            pressedBox_ = slot;
            const QPoint p = EventPos(e);
            editing_->MouseDownHit(slot, ButtonOf(e->button()), ShiftOf(e->modifiers()), p.x(), p.y());
            AfterInput();
            return true;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(Event);
            TrackPointer(e);
            editing_->ClockTick(clock_());
            const QPoint p = EventPos(e);
            editing_->MouseMoveHit(slot, ButtonsOf(e->buttons()), ShiftOf(e->modifiers()), p.x(), p.y());
            AfterInput();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(Event);
            TrackPointer(e);
            editing_->ClockTick(clock_());
            // In box coordinates: on a box 21 wide, a release at x = 21 is already outside and
            // gives no click.
            const QPoint p = EventPos(e);
            editing_->MouseUpHit(slot, ButtonOf(e->button()), ShiftOf(e->modifiers()), p.x(), p.y());
            // The click that follows a release inside the box the press went to.
            const bool click = pressedBox_ == slot && QRect(QPoint(0, 0), box->size()).contains(p);
            pressedBox_ = 0;
            if (click) editing_->ClickHit(slot);
            AfterInput();
            return true;
        }
        // The place is noted and the event still goes on to the label.
        case QEvent::Leave: pointer_ = QPoint(-100000, -100000); break;
        default: break;
    }
    return QWidget::eventFilter(Watched, Event);
}

// Builds a fresh popup and waits for the choice. The result is the position in items: 0 to 8 for
// the percentages, 9 for "...". A dismissed menu yields null, which matches no item, so
// kDrumNoMenuItem is returned.
std::int32_t DrumsEdCtrl::ShowVolumeMenu(std::int32_t CheckedItem) {
    QMenu popup(this);
    popup.setObjectName(QStringLiteral("mnuPopup"));
    QMenu* volume = popup.addMenu(QStringLiteral("Volume:"));
    volume->setObjectName(QStringLiteral("mnuVolume"));
    std::vector<QAction*> items;
    for (std::int32_t i = 0; i < kDrumVolumeItems; ++i) {
        QAction* a = volume->addAction(QStringLiteral("%1%").arg(kVolumePercents[i]));
        a->setCheckable(true);
        // A CheckedItem outside the list leaves every percentage unchecked.
        a->setChecked(i == CheckedItem);
        items.push_back(a);
    }
    volume->addSeparator();
    items.push_back(volume->addAction(QStringLiteral("...")));
    QAction* chosen = VolumeMenuRunner()(popup, pointer_);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == chosen) return static_cast<std::int32_t>(i);
    return kDrumNoMenuItem;
}

// Does not wait: show() returns at once and the value arrives later through Closed. A dialog still
// open is closed first.
void DrumsEdCtrl::ShowVolumeDialog(DrumPoint ScreenTopLeft, bool Grey, std::int32_t Value) {
    if (volumeDialog_) volumeDialog_->close();
    auto* dialog = new frmSetVol(window());
    volumeDialog_ = dialog;
    // Captures this dialog rather than reading volumeDialog_, so the value comes from the dialog
    // that closed even if another has taken its place.
    connect(dialog, &frmSetVol::Closed, this, [this, dialog](int Exitvalue) {
        editing_->frmSetVolObj_Closed(Exitvalue, dialog->Curvalue());
        AfterInput();
    });
    dialog->move(ScreenTopLeft.X, ScreenTopLeft.Y);
    // With Grey set, Value is not used.
    if (Grey) dialog->GreyValue();
    else dialog->SetValue(Value);
    dialog->show();
}

QLabel* DrumsEdCtrl::HitBox(std::int32_t Slot) const {
    if (Slot < 1 || Slot >= static_cast<std::int32_t>(boxes_.size())) return nullptr;
    return boxes_[static_cast<std::size_t>(Slot)];
}

// Boxes may overlap, so each one is tried and the highest front order wins. The test for best == 0
// lets the first match in even when its front order is 0.
std::int32_t DrumsEdCtrl::SlotAt(const QPoint& Point) const {
    std::int32_t best = 0;
    std::uint64_t bestFront = 0;
    for (std::int32_t slot = 1; slot < static_cast<std::int32_t>(boxes_.size()); ++slot) {
        const QLabel* box = boxes_[static_cast<std::size_t>(slot)];
        // isVisibleTo asks whether the box is shown within the control, so the answer holds even
        // while the window itself is hidden.
        if (box == nullptr || !box->isVisibleTo(this) || !box->geometry().contains(Point)) continue;
        const std::uint64_t front = model_.Box(slot).FrontOrder;
        if (best == 0 || front > bestFront) {
            best = slot;
            bestFront = front;
        }
    }
    return best;
}

// Copies one slot's state to its label, making the label on first use. Slots out of range or not
// yet created are left alone.
void DrumsEdCtrl::SyncBox(std::int32_t Slot) {
    if (Slot < 1 || Slot > model_.BoxCount()) return;
    const DrumHitBox& state = model_.Box(Slot);
    if (!state.Created) return;
    const auto index = static_cast<std::size_t>(Slot);
    if (index >= boxes_.size()) {
        // Growing can leave null entries between: from size 1, slot 3 makes the size 4 and entries
        // 1 and 2 stay null until their own slots are created.
        boxes_.resize(index + 1, nullptr);
        boxFront_.resize(index + 1, 0);
    }
    // Taken after the resize, which may move the entries. Being a reference, it stores the new
    // label in the vector.
    QLabel*& box = boxes_[index];
    if (box == nullptr) {
        box = new HitBoxLabel(this, Slot);
        box->setObjectName(QStringLiteral("Label1_%1").arg(Slot));
        box->setAlignment(Qt::AlignCenter);
        box->setMouseTracking(true);
        box->installEventFilter(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->hide();
    }
    // Rounds to the nearest pixel: 10.6 becomes 11, where a cast alone would give 10.
    box->setGeometry(static_cast<int>(std::lround(state.Left)), static_cast<int>(std::lround(state.Top)),
                     kDrumHitBoxWidth, kDrumHitBoxHeight);
    const QString caption = QString::fromStdString(state.Caption);
    if (box->text() != caption) box->setText(caption);
    static_cast<HitBoxLabel*>(box)->SetColours(state.BackColor, editing_->CaptionColor(Slot));
    box->setVisible(state.Visible);
}

// Raises just the boxes whose front order changed since they were last raised. Going from low to
// high leaves the highest on top: slots 2 and 5 with orders 8 and 7 are raised 5 first, then 2.
void DrumsEdCtrl::Refresh() {
    std::vector<std::int32_t> raised;
    for (std::int32_t slot = 1; slot <= model_.BoxCount(); ++slot) {
        SyncBox(slot);
        const auto index = static_cast<std::size_t>(slot);
        if (index < boxes_.size() && boxes_[index] != nullptr && boxFront_[index] != model_.Box(slot).FrontOrder)
            raised.push_back(slot);
    }
    // Boxes brought to the front since the last refresh, in the order they came.
    std::sort(raised.begin(), raised.end(),
              [this](std::int32_t a, std::int32_t b) { return model_.Box(a).FrontOrder < model_.Box(b).FrontOrder; });
    for (std::int32_t slot : raised) {
        const auto index = static_cast<std::size_t>(slot);
        boxes_[index]->raise();
        boxFront_[index] = model_.Box(slot).FrontOrder;
    }
    // A raised or newly made box lies above its siblings, the overlay included, so this must
    // follow the loop.
    overlay_->raise();
    update();
    overlay_->update();
}

void DrumsEdCtrl::resizeEvent(QResizeEvent*) {
    // The model needs the new size before Refresh places the boxes from it.
    model_.Resize(width(), height());
    overlay_->setGeometry(rect());
    Refresh();
}

// Keeps the model in step when the state changes by another way than SetEnabled, for example when
// the parent is disabled.
void DrumsEdCtrl::changeEvent(QEvent* Event) {
    if (Event->type() == QEvent::EnabledChange && model_.Enabled() != isEnabled()) model_.SetEnabled(isEnabled());
    QWidget::changeEvent(Event);
}

void DrumsEdCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const std::int32_t w = width();
    const std::int32_t h = height();
    p.fillRect(rect(), controls::ToQColor(model_.BackColor()));

    // The end zone, behind everything: from its left edge over the rest of the control.
    const auto endLeft = static_cast<std::int32_t>(std::lround(model_.EndZoneLeft()));
    // The width w reaches past the control and is clipped: with w = 300 and endLeft = 280 the
    // right border falls at column 579, so the zone shows no line at the control's edge.
    const QRect endZone(endLeft, 0, w, h);
    p.fillRect(endZone, Colour(kDrumEndZoneFill));
    Border(p, endZone, kDrumEndZoneBorder, 1);

    // Beat lines 0..16; the bar's quarters (0, 4, 8, 12, 16) are wider and darker.
    for (std::int32_t i = 0; i < kDrumBeatLines; ++i)
        VerticalLine(p, static_cast<std::int32_t>(std::lround(model_.BeatLineX(i))), h, DrumGridModel::BeatLineColor(i),
                     DrumGridModel::BeatLineWidth(i));

    // Row lines, each with its separator below it.
    for (std::int32_t r = 1; r <= model_.RowCount(); ++r) {
        HorizontalLine(p, static_cast<std::int32_t>(std::lround(model_.RowY(r))), w, model_.RowLineColor(r, editing_->HoverRow()),
                       model_.RowLineWidth(r, editing_->HoverRow()));
        HorizontalLine(p, static_cast<std::int32_t>(std::lround(model_.SeparatorY(r))), w, kDrumSeparatorColor, 1);
    }

    // Drawn last to cover the grid lines, yet still under the boxes, since children paint over
    // their parent.
    if (model_.PlayLineVisible()) VerticalLine(p, model_.PlayLineX(), h, kDrumPlayLineColor, 1);
}

void DrumsEdCtrl::PaintOverlay(QWidget* Target) {
    QPainter p(Target);
    if (editing_->SelectionRectVisible()) {
        const DrumRect r = editing_->SelectionRect();
        // The corners may come in any order; a drag from (50, 40) to (20, 10) would give a
        // negative size without normalized().
        Border(p, QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)).normalized(), kDrumSelectionRectColor, 1);
    }
    for (const DrumOutline& o : editing_->Outlines())
        Border(p,
               QRect(static_cast<int>(std::lround(o.Left)), static_cast<int>(std::lround(o.Top)), o.Width, o.Height),
               kDrumFrameColor, 2);
    // Painted after the outlines so that a box dragged to the edge cannot cover the frame.
    Border(p, Target->rect(), kDrumFrameColor, model_.FrameBorderWidth());
}

}  // namespace mvr
