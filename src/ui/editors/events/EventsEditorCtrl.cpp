/*
 * Draws the item lists that the editor's logic keeps, and turns Qt's mouse, key, timer and scroll
 * events into calls on that logic. The lists in Items are the shared ground: painting, tooltips
 * and hit tests read them pane by pane through PaneOrigin. Scroll values go both ways, and
 * mirroring_ marks the copy from logic to widgets so that it does not come back as user input. A
 * press captures either a label, by its record's tag, or the empty note area, and the capture
 * lasts until the buttons are up. Once an event has been handled, FollowDragState looks at what it
 * changed.
 */
#include "ui/editors/events/EventsEditorCtrl.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "base/NoteNames.h"
#include "input/KeyAccessTable.h"
#include "platform/ui/VirtualKeys.h"
#include "ui/controls/ControlSupport.h"
#include "ui/controls/LongScrollbar.h"
#include "ui/input/HotKeyWindows.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/ControlKeys.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

namespace {

QColor ToColor(const Rgb& c) { return QColor(c.R, c.G, c.B); }

// The fonts are made once: a redraw sets them for every caption.
const QFont& FontOf(DrawnFont f) {
    // Being local statics, the fonts are made on the first call, when the application object that
    // fonts need already exists, rather than during program start.
    static const QFont label = controls::LabelSansFont();
    static const QFont bold = controls::BoldLabelSansFont();
    static const QFont mark = controls::MarkSerifFont();
    switch (f) {
        case DrawnFont::BoldLabel: return bold;
        case DrawnFont::Mark: return mark;
        case DrawnFont::Label:
        case DrawnFont::None: break;
    }
    return label;
}

// Whether anything of the item may show in `visible` (pane pixels). Lines are
// widened by their pen, captions by a margin for text that leaves its rectangle.
bool MayShow(const DrawnItem& item, const QRect& visible) {
    // A quick rejection before drawing. Letting through an item that turns out to be hidden costs
    // a little time, while rejecting a visible one would leave a hole, so the margins lean to the
    // generous side.
    constexpr int kCaptionMargin = 64;
    int pad = 0;
    switch (item.Style) {
        case DrawnStyle::Line:
        case DrawnStyle::InvertLine: pad = std::max(1, item.LineWidth) + 1; break;
        case DrawnStyle::Text: pad = kCaptionMargin; break;
        case DrawnStyle::Filled:
        case DrawnStyle::Hatched: pad = item.Caption.empty() ? 1 : kCaptionMargin; break;
    }
    // A line may run left or up with a negative W or H, hence the min and max. X 100, W -40 and a
    // pen of 2 give a pad of 3 and the span 57 to 103.
    const int left = std::min(item.X, item.X + item.W) - pad, right = std::max(item.X, item.X + item.W) + pad;
    const int top = std::min(item.Y, item.Y + item.H) - pad, bottom = std::max(item.Y, item.Y + item.H) + pad;
    return right >= visible.left() && left <= visible.right() && bottom >= visible.top() && top <= visible.bottom();
}

Qt::Alignment AlignmentOf(std::int8_t align) {
    if (align < 0) return Qt::AlignLeft | Qt::AlignVCenter;
    if (align > 0) return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignCenter;
}

void DrawCaption(QPainter& p, const DrawnItem& item, const QRect& r) {
    if (item.Caption.empty()) return;
    p.setFont(FontOf(item.Font));
    p.setPen(ToColor(item.Text));
    p.drawText(r, AlignmentOf(item.Align) | Qt::TextSingleLine, QString::fromStdString(item.Caption));
}

// The one-pixel border just inside r (what a one-pixel pen draws around
// r.adjusted(0, 0, -1, -1)), filled edge by edge: no pen to set for each item.
void FillBorder(QPainter& p, const QRect& r, const QColor& c) {
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    p.fillRect(x, y, w, 1, c);
    // The conditions keep low or narrow rectangles from being filled twice or with negative sizes.
    // A 10 by 5 rectangle at 0,0 fills rows 0 and 4 whole, then columns 0 and 9 in rows 1 to 3; a
    // height of 1 gets the top row alone.
    if (h > 1) p.fillRect(x, y + h - 1, w, 1, c);
    if (h > 2) {
        p.fillRect(x, y + 1, 1, h - 2, c);
        if (w > 1) p.fillRect(x + w - 1, y + 1, 1, h - 2, c);
    }
}

// One item in its pane's pixels.
void DrawItem(QPainter& p, const DrawnItem& item) {
    const QRect r(item.X, item.Y, item.W, item.H);
    switch (item.Style) {
        case DrawnStyle::Filled:
            // Empty rectangles are skipped whole, their caption included, unlike the Text style
            // below, which still draws its caption without a size.
            if (item.W <= 0 || item.H <= 0) return;
            // An item that is not opaque (an outline, a mark's frame) is its border only.
            if (item.Opaque) p.fillRect(r, ToColor(item.Fill));
            if (item.Bordered) FillBorder(p, r, ToColor(item.Border));
            DrawCaption(p, item, r);
            return;
        case DrawnStyle::Line:
            // The flat cap ends the line at its end points; a square cap would lengthen it by half
            // the pen's width at both ends.
            p.setPen(QPen(ToColor(item.Border), std::max(1, item.LineWidth), Qt::SolidLine, Qt::FlatCap));
            p.drawLine(item.X, item.Y, item.X + item.W, item.Y + item.H);
            return;
        case DrawnStyle::Hatched:
            if (item.W <= 0 || item.H <= 0) return;
            p.fillRect(r, QBrush(ToColor(item.Fill), Qt::DiagCrossPattern));
            p.setPen(QPen(ToColor(item.Border), 1));
            p.setBrush(Qt::NoBrush);
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is
            // shrunk by one to stay on the item's own pixels.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            return;
        case DrawnStyle::Text:
            if (item.Opaque && item.W > 0 && item.H > 0) p.fillRect(r, ToColor(item.Fill));
            DrawCaption(p, item, r);
            return;
        case DrawnStyle::InvertLine: {
            // Not-xor with the line's colour: on white the line shows in its own
            // colour, over a label in a colour that still stands out.
            p.save();
            // Worked on one colour channel: a line of 200 over white (255) gives 200, and over
            // black (0) gives 55. The save and restore around it keep this mode from spreading to
            // the items drawn next.
            p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
            p.setPen(QPen(ToColor(item.Border), std::max(1, item.LineWidth), Qt::SolidLine, Qt::FlatCap));
            p.drawLine(item.X, item.Y, item.X + item.W, item.Y + item.H);
            p.restore();
            return;
        }
    }
}

}  // namespace

// The child widgets must all exist before the first resize event, because PlaceControls uses them
// without checking for null.
EventsEditorCtrl::EventsEditorCtrl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EventsEditorCtrl1"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is down, and the read-out and the
    // labels' hover handling would stand still.
    setMouseTracking(true);
    // Tells Qt not to clear the background first, so paintEvent has to fill the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // (Both boxes become editable in ReadyBoxes.)
    combo2_ = new QComboBox(this);
    combo2_->setObjectName(QStringLiteral("Combo2"));
    combo2_->move(388, 2);
    combo2_->resize(80, 20);
    referenceLabel_ = new QLabel(QStringLiteral("Time: Note:"), this);
    referenceLabel_->setObjectName(QStringLiteral("referenceLabel"));
    referenceLabel_->move(472, 6);
    referenceLabel_->adjustSize();  // its height; its width is the room the row leaves it
    combo1_ = new QComboBox(this);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->resize(69, 20);

    vscroll_ = new QScrollBar(Qt::Vertical, this);
    vscroll_->setObjectName(QStringLiteral("VScroll1"));
    hscroll_ = new controls::LongScrollbar(this);
    hscroll_->setObjectName(QStringLiteral("HScroll1"));
    command1_ = new QToolButton(this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setText(QStringLiteral("v"));
    command1_->resize(kScrollBarSize, kScrollBarSize);

    // The user's scrolling reaches the logic; the logic's own changes are
    // mirrored back without coming round again.
    ConnectCommand(vscroll_, &QScrollBar::valueChanged, this, [this](int v) {
        // MirrorScrollBars sets the bar's value, which raises this same signal; without the check
        // the logic would take its own change for the user's scrolling.
        if (mirroring_) return;
        // The bar counts down from the top in positive numbers and the logic in negative ones, so
        // a bar value of 12 becomes -12.
        VScroll1.Value = -v;
        VScroll1_Change();
        update();
    });
    ConnectCommand(hscroll_, &controls::LongScrollbar::Change, this, [this] {
        if (mirroring_) return;
        HScroll1.Value = hscroll_->Value();
        HScroll1_Change();
        // The logic may settle on other scroll values than the ones it was given, so they are
        // copied back to the bars.
        MirrorScrollBars();
        update();
    });
    resizeTimer_.setObjectName(QStringLiteral("ResizeTimer"));
    resizeTimer_.setInterval(100);
    // Started by resizeEvent and repeated every 100 ms until the logic no longer has a redraw
    // pending.
    ConnectCommand(&resizeTimer_, &QTimer::timeout, this, [this] {
        ResizeTimerTick();
        if (!ResizeRedrawPending) resizeTimer_.stop();
        MirrorScrollBars();
        update();
    });
    SetUpDragTimers();
    timerPump_.setObjectName(QStringLiteral("EditorTimers"));
    timerPump_.setInterval(10);
    // One fast timer serves the logic's timers: RunDueTimers works out which of them are due.
    // TimersChanged starts and stops it, so it does not tick while none is running.
    ConnectCommand(&timerPump_, &QTimer::timeout, this, [this] {
        RunDueTimers();
        update();
    });

    BuildToolbar();
    resize(533, 320);
}

EventsEditorCtrl::~EventsEditorCtrl() {
    resizeTimer_.stop();
    timerPump_.stop();
    // Released by its owner: the window that holds it goes too.
    if (host_.Released) {
        // The callback is moved out and the host emptied before the call, because the call takes
        // the holding window down. Whatever that sets off finds no host callbacks left, and
        // Released cannot run twice.
        auto released = std::move(host_.Released);
        host_ = Host{};
        released();
    }
}

// --- Window calls ---------------------------------------------------------------------------

void EventsEditorCtrl::SetCaption(const std::string& Caption) {
    EventsEditorModel::SetCaption(Caption);
    // Without a host the control may be a window by itself, so it takes the caption as its own
    // title.
    if (host_.SetCaption) host_.SetCaption(Caption);
    else setWindowTitle(QString::fromStdString(Caption));
}

void EventsEditorCtrl::ShowEditor() {
    EventsEditorModel::ShowEditor();
    if (host_.Show) {
        host_.Show();
        return;
    }
    show();
    setFocus(Qt::OtherFocusReason);
}

bool EventsEditorCtrl::IsVisible() const { return host_.IsVisible ? host_.IsVisible() : isVisible(); }

void EventsEditorCtrl::ItemsChanged() {
    PlaceMarkerItems();
    MirrorScrollBars();
    MirrorBoxes();
    // update() merely asks for a paint, so several changes within one event are drawn together.
    update();
}

void EventsEditorCtrl::ExtChannelEventClicked(double pCurZoom, std::int32_t pVScrollValue, std::int32_t pCurPosX,
                                              std::int32_t pChannelID) {
    EventsEditorModel::ExtChannelEventClicked(pCurZoom, pVScrollValue, pCurPosX, pChannelID);
    if (host_.ExtChannelEventClicked) host_.ExtChannelEventClicked(pCurZoom, pVScrollValue, pCurPosX, pChannelID);
}

// --- Layout ------------------------------------------------------------------------------------

QRect EventsEditorCtrl::ContainerRect() const {
    // Below 100 pixels the layout stays that of 100. resizeEvent passes the logic the same lower
    // bound, and the two must agree or items and panes would drift apart.
    const int w = std::max(width(), 100), h = std::max(height(), 100);
    return QRect(0, kToolbarHeight, w - kScrollBarSize, h - kToolbarHeight - kScrollBarSize);
}

// NoteAreaTop moves this pane vertically, while the rules and the marks strip are placed from the
// container and stay where they are.
QPoint EventsEditorCtrl::NoteAreaOrigin() const { return QPoint(0, kToolbarHeight + NoteAreaTop); }

// Item positions are relative to their pane: painting adds this origin and the hit tests subtract
// it, so both must use this function. The panes all start at x 0, which means horizontal scrolling
// has to be in the items' own X.
QPoint EventsEditorCtrl::PaneOrigin(DrawnPane pane) const {
    const QRect c = ContainerRect();
    switch (pane) {
        case DrawnPane::NoteArea: return NoteAreaOrigin();
        case DrawnPane::TimeRule: return QPoint(0, c.top() + kTimeRuleTop);
        case DrawnPane::BarRule: return QPoint(0, c.top() + kBarRuleTop);
        // The extra pixel puts the strip's last row just below the container, where the clipping
        // removes it.
        case DrawnPane::MarksStrip: return QPoint(0, c.top() + c.height() - kMarksStripHeight + 1);
        case DrawnPane::Container: break;
    }
    return c.topLeft();
}

void EventsEditorCtrl::PlaceControls() {
    const QRect c = ContainerRect();
    // QRect's right() is the last pixel inside, so one is added to reach the first pixel beyond: a
    // container 517 wide ends at 516 and the bar starts at 517.
    vscroll_->setGeometry(c.right() + 1, c.top(), kScrollBarSize, c.height());
    hscroll_->setGeometry(0, c.bottom() + 1, c.width(), kScrollBarSize);
    command1_->move(c.right() + 1, c.bottom() + 1);
    // The zoom box at the right edge, never over the marks box; the read-out
    // takes the room between them.
    const int zoomLeft = std::max(std::max(width(), 100) - combo1_->width(), combo2_->geometry().right() + 5);
    // With the constructor's box sizes, a width of 800 puts the zoom box at 731. At 533 the right
    // edge would ask for 464, but the marks box ends at 467, so the five-pixel step past it wins
    // with 472.
    combo1_->move(zoomLeft, 2);
    // In a narrow window the room left can be negative (472 - 2 - 472 gives -2), and the read-out
    // then shrinks to nothing.
    referenceLabel_->resize(std::max(0, zoomLeft - 2 - referenceLabel_->x()), referenceLabel_->height());
}

int EventsEditorCtrl::TopRowWidth() const {
    // The read-out's caption, and a reading at bar 999 on the widest note name.
    int readout = WidthForText(referenceLabel_, referenceLabel_->text());
    for (std::int32_t note = 0; note < 128; ++note)
        readout = std::max(readout, WidthForText(referenceLabel_, QString::fromStdString(
                                                                       "999:4.75 - " + NoteName(note, false))));
    // The gap of 2 is the one PlaceControls leaves between the read-out and the zoom box; change
    // both together.
    return referenceLabel_->x() + readout + 2 + Combo1()->width();
}

void EventsEditorCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RunGuarded(QStringLiteral("the events editor"), [this] {
        // The logic takes the new size first, as the scroll values copied to the bars two steps
        // later are its own.
        Resize(std::max(width(), 100), std::max(height(), 100));
        PlaceControls();
        MirrorScrollBars();
        // Starting a running timer would begin its wait afresh, and a steady stream of resize
        // events could then hold the redraw off for as long as the user drags.
        if (ResizeRedrawPending && !resizeTimer_.isActive()) resizeTimer_.start();
    });
}

void EventsEditorCtrl::showEvent(QShowEvent* event) {
    ReadyBoxes();
    CatchUp();
    QWidget::showEvent(event);
}

void EventsEditorCtrl::MirrorScrollBars() {
    mirroring_ = true;
    // The logic's vertical values run from 0 at the top down to its negative
    // maximum; the bar runs from 0 at the top to the positive one.
    vscroll_->setEnabled(VScroll1.Enabled);
    // A logic range of 0 to -50 becomes 0 to 50 on the bar, and a value of -12 becomes 12. The
    // range is set before the value because Qt forces a value into the range in force at that
    // moment.
    vscroll_->setRange(std::min(0, -VScroll1.Min), std::max(0, -VScroll1.Max));
    // Steps are at least 1, since a step of zero would leave the arrows and the trough without
    // effect.
    vscroll_->setSingleStep(std::max(1, VScroll1.SmallChange));
    vscroll_->setPageStep(std::max(1, VScroll1.LargeChange));
    vscroll_->setValue(-VScroll1.Value);
    hscroll_->SetMin(HScroll1.Min);
    hscroll_->SetMax(HScroll1.Max);
    hscroll_->SetSmallChange(std::max(1, HScroll1.SmallChange));
    hscroll_->SetLargeChange(std::max(1, HScroll1.LargeChange));
    hscroll_->SetValue(HScroll1.Value);
    hscroll_->SetEnabled(HScroll1.Enabled);
    mirroring_ = false;
}

// --- Painting ----------------------------------------------------------------------------------

void EventsEditorCtrl::paintEvent(QPaintEvent*) {
    RunGuarded(QStringLiteral("the events editor"), [this] {
        QPainter p(this);
        const QRect c = ContainerRect();
        // Each pixel filled once: the frame around the container, the container
        // where the note area does not cover it, then the panes.
        const QRect noteArea = QRect(PaneOrigin(DrawnPane::NoteArea), QSize(c.width() + 2, kNoteAreaHeight)).intersected(c);
        // The region's subtraction gives the strips around the container, so the frame is painted
        // without touching pixels that are filled again below.
        for (const QRect& r : QRegion(rect()).subtracted(c)) p.fillRect(r, palette().color(QPalette::Button));
        p.setClipRect(c);
        for (const QRect& r : QRegion(c).subtracted(noteArea)) p.fillRect(r, Qt::white);

        struct PaneLook {
            DrawnPane Pane;
            int Height;  // 0: the pane's full height
            QColor Back;
        };
        const PaneLook panes[] = {
            {DrawnPane::NoteArea, kNoteAreaHeight, palette().color(QPalette::Base)},
            {DrawnPane::TimeRule, kTimeRuleHeight, QColor(192, 192, 192)},
            {DrawnPane::BarRule, kBarRuleHeight, QColor(224, 224, 224)},
            {DrawnPane::MarksStrip, kMarksStripHeight, QColor(208, 210, 223)},
            {DrawnPane::Container, 0, QColor()},
        };
        // The table's order is the stacking order: the note area lies at the back and the
        // container's own items come last, on top. The tooltip search in event() goes through the
        // panes the other way round and has to be kept in step.
        for (const PaneLook& look : panes) {
            const QPoint o = PaneOrigin(look.Pane);
            const QRect paneRect = look.Height > 0 ? QRect(o, QSize(c.width() + 2, look.Height)) : c;
            p.save();
            p.setClipRect(paneRect.intersected(c));
            // The container's entry has no valid colour on purpose: filling it here would wipe out
            // the panes already drawn.
            if (look.Back.isValid()) p.fillRect(paneRect, look.Back);
            p.translate(o);
            // The clip turned into pane pixels, so that it compares directly with item positions.
            // With the note area scrolled up by 200, its visible part starts at row 200.
            const QRect visible = paneRect.intersected(c).translated(-o);
            for (const DrawnItem& item : Items[look.Pane])
                if (MayShow(item, visible)) DrawItem(p, item);
            // Drawn after the labels but before the next panes, so dragged shapes cover the labels
            // and pass beneath the rules.
            if (look.Pane == DrawnPane::NoteArea) PaintDragShapes(p);
            p.restore();
        }
    });
}

bool EventsEditorCtrl::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        QString tip;
        RunGuarded(QStringLiteral("the events editor"), [&] {
            const QPoint pos = help->pos();
            const QRect c = ContainerRect();
            // This leaves the lambda alone: the tip stays empty and the code after it hides a
            // tooltip still on show.
            if (!c.contains(pos)) return;
            // The topmost item under the pointer with a tooltip, panes from the front.
            for (DrawnPane pane : {DrawnPane::Container, DrawnPane::MarksStrip, DrawnPane::BarRule,
                                   DrawnPane::TimeRule, DrawnPane::NoteArea}) {
                const QPoint local = pos - PaneOrigin(pane);
                const DrawnList& list = Items[pane];
                // Later items are painted over earlier ones, so the search runs from the end.
                // Items without a tooltip are passed over and let those beneath answer.
                for (auto it = list.rbegin(); it != list.rend(); ++it)
                    if (!it->Tooltip.empty() && QRect(it->X, it->Y, it->W, it->H).contains(local)) {
                        tip = QString::fromStdString(it->Tooltip);
                        return;
                    }
            }
            const QPoint timeRule = PaneOrigin(DrawnPane::TimeRule), barRule = PaneOrigin(DrawnPane::BarRule);
            // Reached when no item under the pointer has a tooltip of its own; the rule itself is
            // then named.
            if (pos.y() >= timeRule.y() && pos.y() < timeRule.y() + kTimeRuleHeight) tip = QStringLiteral("Time Rule");
            else if (pos.y() >= barRule.y() && pos.y() < barRule.y() + kBarRuleHeight)
                tip = QStringLiteral("Bar Rule");
        });
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), tip, this);
        // The event counts as handled even without a tip, which keeps QWidget from showing a
        // tooltip of its own.
        return true;
    }
    // The handlers below run inside this call, so the drag state is looked at once they have
    // finished.
    const bool used = QWidget::event(e);
    // A mouse or key event may have started or ended a drag's timers, or armed a resize.
    FollowDragState(e);
    return used;
}

// --- The label mouse ---------------------------------------------------------------------------

QRect EventsEditorCtrl::LabelRect(const DrawnItem& item) const {
    return QRect(NoteAreaOrigin() + QPoint(item.X, item.Y), QSize(item.W, item.H));
}

// Finds the topmost label of a record. The pointer goes into the item list and is good until the
// list next changes, so callers take the rectangle from it at once and do not keep it.
const DrawnItem* EventsEditorCtrl::LabelOfRecord(std::int32_t Tag) const {
    const DrawnList& list = Items[DrawnPane::NoteArea];
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->Kind == DrawnKind::EventLabel && it->Tag == Tag) return &*it;
    return nullptr;
}

// Gives the index of the topmost label under a control position, or -1 outside the container, on a
// rule, on the marks strip or on empty ground. The index holds until the list is rebuilt; what
// must last through a drag is the label's tag.
int EventsEditorCtrl::LabelItemAt(const QPoint& pos) const {
    const QRect c = ContainerRect();
    if (!c.contains(pos)) return -1;
    // The rules and the marks strip lie over the note area.
    for (DrawnPane pane : {DrawnPane::TimeRule, DrawnPane::BarRule, DrawnPane::MarksStrip}) {
        const int h = pane == DrawnPane::TimeRule ? kTimeRuleHeight
                      : pane == DrawnPane::BarRule ? kBarRuleHeight
                                                   : kMarksStripHeight;
        const int top = PaneOrigin(pane).y();
        if (pos.y() >= top && pos.y() < top + h) return -1;
    }
    const DrawnList& list = Items[DrawnPane::NoteArea];
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        const DrawnItem& item = list[static_cast<std::size_t>(i)];
        if (item.Kind == DrawnKind::EventLabel && LabelRect(item).contains(pos)) return i;
    }
    return -1;
}

// The mouse handlers call this first, so that the logic has the pointer and the note area in
// screen pixels before its own handlers run.
void EventsEditorCtrl::SeePointer(const QPointF& global) {
    // Rounds down rather than towards zero: -0.5 gives -1, which keeps positions even on a screen
    // left of or above the main one.
    PointerScreenX = static_cast<std::int32_t>(std::floor(global.x()));
    PointerScreenY = static_cast<std::int32_t>(std::floor(global.y()));
    const QPoint origin = mapToGlobal(NoteAreaOrigin());
    NoteAreaScreenX = origin.x();
    NoteAreaScreenY = origin.y();
}

void EventsEditorCtrl::mousePressEvent(QMouseEvent* e) {
    RunGuarded(QStringLiteral("the events editor"), [&] {
        SeePointer(e->globalPosition());
        const QPoint pos = e->position().toPoint();
        doubleClickRelease_ = false;
        // While a label is held, a press of another button goes to that same label, wherever the
        // pointer is.
        if (pressedTag_ < 0) {
            const int i = areaPressed_ ? -1 : LabelItemAt(pos);
            if (i < 0) {
                // With the area already held, a further press is accepted even outside it; a first
                // press has to land inside.
                if (!areaPressed_ && !InNoteArea(pos)) return;
                areaPressed_ = true;
                const QPoint p = NoteAreaPoint(pos);
                Picture1_MouseDown(controls::ButtonCode(e->button()), controls::ShiftCode(e->modifiers()), p.x(),
                                   p.y());
                return;
            }
            const DrawnItem& item = Items[DrawnPane::NoteArea][static_cast<std::size_t>(i)];
            // The tag is kept instead of the index because the list may be rebuilt during the drag
            // and its positions with it. The rectangle is kept for the case that the label has
            // gone from the list.
            pressedTag_ = item.Tag;
            pressedRect_ = LabelRect(item);
        }
        const QPoint local = pos - pressedRect_.topLeft();
        LastDown = {'D', pressedTag_, controls::ButtonCode(e->button()), controls::ShiftCode(e->modifiers()),
                    local.x(), local.y()};
        Label1_MouseDown(LastDown.Index, LastDown.Button, LastDown.Shift, LastDown.X, LastDown.Y);
    });
    update();
}

void EventsEditorCtrl::mouseMoveEvent(QMouseEvent* e) {
    RunGuarded(QStringLiteral("the events editor"), [&] {
        SeePointer(e->globalPosition());
        const QPoint pos = e->position().toPoint();
        std::int32_t tag = pressedTag_;
        QRect r = pressedRect_;
        if (areaPressed_ || (tag < 0 && LabelItemAt(pos) < 0 && InNoteArea(pos))) {
            // The empty note area: the rubber band, or the read-out alone.
            unsetCursor();
            const QPoint p = NoteAreaPoint(pos);
            // A hover is reported with no buttons; the held ones are passed on once the press
            // began in the area.
            Picture1_MouseMove(areaPressed_ ? controls::ButtonsCode(e->buttons()) : 0,
                               controls::ShiftCode(e->modifiers()), p.x(), p.y());
            referenceLabel_->setText(QString::fromStdString(ReferenceCaption));
            // Leaves the lambda only, so the repaint request at the end still follows.
            return;
        }
        if (tag >= 0) {
            // A pressed label keeps the mouse until the buttons are up.
            if (const DrawnItem* item = LabelOfRecord(tag)) r = LabelRect(*item);
        } else {
            const int i = LabelItemAt(pos);
            if (i < 0) {
                unsetCursor();
                return;
            }
            const DrawnItem& item = Items[DrawnPane::NoteArea][static_cast<std::size_t>(i)];
            tag = item.Tag;
            r = LabelRect(item);
        }
        // Measured from where the label stands now, not from where it was pressed, so the offset
        // stays true while the label moves with the drag.
        const QPoint local = pos - r.topLeft();
        LastMove = {'M', tag, controls::ButtonsCode(e->buttons()), controls::ShiftCode(e->modifiers()), local.x(),
                    local.y()};
        Label1_MouseMove(LastMove.Index, LastMove.Button, LastMove.Shift, LastMove.X, LastMove.Y);
    });
    update();
}

void EventsEditorCtrl::mouseReleaseEvent(QMouseEvent* e) {
    RunGuarded(QStringLiteral("the events editor"), [&] {
        SeePointer(e->globalPosition());
        // A menu is offered the release first, but not while a label is held, whose release must
        // reach the label.
        if (pressedTag_ < 0 && MenuMouseRelease(e)) return;
        // Copied before the flag is cleared, since the tests for the click further down still need
        // it.
        const bool afterDoubleClick = doubleClickRelease_;
        if (e->buttons() == Qt::NoButton) doubleClickRelease_ = false;
        if (areaPressed_) {
            // With two buttons down, releasing the first keeps the area captured; the capture ends
            // with the last.
            if (e->buttons() == Qt::NoButton) areaPressed_ = false;
            const QPoint p = NoteAreaPoint(e->position().toPoint());
            Picture1_MouseUp(controls::ButtonCode(e->button()), controls::ShiftCode(e->modifiers()), p.x(), p.y());
            if (!afterDoubleClick) Picture1_Click();
            return;
        }
        if (pressedTag_ < 0) return;
        const std::int32_t tag = pressedTag_;
        QRect r = pressedRect_;
        if (const DrawnItem* item = LabelOfRecord(tag)) r = LabelRect(*item);
        // The capture ends before the logic is told, and the rectangle has been fetched already,
        // because Label1_MouseUp may change the list it came from.
        if (e->buttons() == Qt::NoButton) pressedTag_ = -1;
        const QPoint pos = e->position().toPoint();
        const QPoint local = pos - r.topLeft();
        LastUp = {'U', tag, controls::ButtonCode(e->button()), controls::ShiftCode(e->modifiers()), local.x(),
                  local.y()};
        Label1_MouseUp(LastUp.Index, LastUp.Button, LastUp.Shift, LastUp.X, LastUp.Y);
        // The click follows a release over the label the button went down on.
        if (!afterDoubleClick && (r.contains(pos) || pressedRect_.contains(pos))) {
            // Either rectangle counts, the label's place before this release or its place at the
            // press, so a label that moved in between still gets its click.
            LastClick = {'C', tag, LastUp.Button, LastUp.Shift, LastUp.X, LastUp.Y};
            Label1_Click(tag);
        }
    });
    update();
}

void EventsEditorCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
    RunGuarded(QStringLiteral("the events editor"), [&] {
        SeePointer(e->globalPosition());
        const QPoint pos = e->position().toPoint();
        // Qt sends this event in place of the second press. While another button already holds a
        // label or the area, that capture stays as it is.
        if (pressedTag_ >= 0 || areaPressed_) return;
        // The second press raises the double click alone; its release follows.
        const int i = LabelItemAt(pos);
        if (i >= 0) {
            const DrawnItem& item = Items[DrawnPane::NoteArea][static_cast<std::size_t>(i)];
            pressedTag_ = item.Tag;
            pressedRect_ = LabelRect(item);
            // Makes the release that follows raise the mouse-up but no further click. The capture
            // is set before the logic is called, so that this release finds its target.
            doubleClickRelease_ = true;
            Label1_DblClick(item.Tag);
            return;
        }
        if (!InNoteArea(pos)) return;
        areaPressed_ = true;
        doubleClickRelease_ = true;
        Picture1_DblClick();
    });
    update();
}

// Also true over a label, as it looks at the panes alone; callers that need empty ground test
// LabelItemAt first.
bool EventsEditorCtrl::InNoteArea(const QPoint& pos) const {
    const QRect c = ContainerRect();
    if (!c.contains(pos)) return false;
    for (DrawnPane pane : {DrawnPane::TimeRule, DrawnPane::BarRule, DrawnPane::MarksStrip}) {
        const int h = pane == DrawnPane::TimeRule ? kTimeRuleHeight
                      : pane == DrawnPane::BarRule ? kBarRuleHeight
                                                   : kMarksStripHeight;
        const int top = PaneOrigin(pane).y();
        if (pos.y() >= top && pos.y() < top + h) return false;
    }
    return true;
}

// --- Timers --------------------------------------------------------------------------------------


void EventsEditorCtrl::TimersChanged() {
    // A pump already running is left alone, as starting it again would put off its next tick at
    // every change.
    if (!TimersRunning()) timerPump_.stop();
    else if (!timerPump_.isActive()) timerPump_.start();
}

void EventsEditorCtrl::StopMainHotKeyTimer() {
    EventsEditorModel::StopMainHotKeyTimer();
    StopHotKeyTimer();
}

void EventsEditorCtrl::RunMainHotKey() {
    EventsEditorModel::RunMainHotKey();
    // The key the editor held back, whatever was released after it.
    KeyAccessRequest.KeyCode = PendingKeyCode;
    // The request is filled in completely before the handler is called, and the handler is called
    // directly instead of waiting for a timer to fire.
    KeyAccessRequest.Shift = PendingShift;
    KeyAccessRequest.EntryI = -1;
    GlobalKeyPressTimer_Timer();
}

// --- Keys --------------------------------------------------------------------------------------

void EventsEditorCtrl::keyPressEvent(QKeyEvent* e) {
    bool used = false;
    RunGuarded(QStringLiteral("the events editor"), [&] {
        if (RepeatsLastRelease(e))
            Control_KeyRepeated(ui::VirtualKeyFromQtKey(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0));
        const std::int32_t shift = controls::ShiftCode(e->modifiers());
        used = Drag_KeyDown(controls::KeyCodeOf(e->key()), shift);
        const QString text = e->text();
        // The call stands before the "or" so that the character is delivered even when the
        // key-down was already used; the other way round it would be skipped. Text of more than
        // one character or beyond ASCII is not passed on.
        if (text.size() == 1 && text.at(0).unicode() < 128) used = Drag_KeyPress(text.at(0).unicode()) || used;
    });
    update();
    // QWidget's handler ignores the key, which lets Qt offer it to the parent widget.
    if (!used) QWidget::keyPressEvent(e);
}

void EventsEditorCtrl::keyReleaseEvent(QKeyEvent* e) {
    bool used = false;
    RunGuarded(QStringLiteral("the events editor"), [&] {
        const std::int32_t shift = controls::ShiftCode(e->modifiers());
        // A running drag has the first say over a release; what it uses does not become a hot key.
        used = Drag_KeyUp(controls::KeyCodeOf(e->key()), shift);
        // A key that played in a run is the performance's, and the letter of a
        // window shortcut (the P of Ctrl+P) is the shortcut's, its press never
        // here: no shortcut, no hot key.
        if (!used && (KeyPlayedInRun(e) || ReleaseWithoutItsPress(e))) used = true;
        // A held key can produce a string of releases marked as repeats; they are kept out so that
        // the hot key follows the real release alone.
        if (!used && !e->isAutoRepeat()) {
            Control_KeyUp(ui::VirtualKeyFromQtKey(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0),
                          ModifiersHeldWith(e));
            // Counts as used whatever the hot key does with it, so that the parent widget is not
            // handed the same release again.
            used = true;
        }
    });
    update();
    if (!used) QWidget::keyReleaseEvent(e);
}

}  // namespace mvr
