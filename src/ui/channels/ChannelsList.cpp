/*
 * Paints the channel rows by hand and turns mouse, wheel and key events into calls on logic_ and
 * list_. Painting asks logic_.RowParts for a row's rectangles, colours and texts, and the mouse
 * handlers hit-test the same parts, so what is drawn and what is clicked agree. A left press on S,
 * M, the patch button or the volume bar is held in pressed_ and pressedRow_ until its release;
 * other presses go to logic_ as a possible drag or click. The list model reaches the widget
 * through its Display pointer, and ChannelsListChanged then copies the scroll state into the bar
 * and repaints.
 */
#include "ui/channels/ChannelsList.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStaticText>
#include <QStyle>
#include <QStyleFactory>
#include <QWheelEvent>
#include <vector>

#include "model/GlobalChannelsManager.h"
#include "model/ViewInterfaces.h"
#include "ui/channels/frmChannelWizard.h"
#include "ui/channels/frmPatchSelectionWin.h"
#include "ui/controls/ControlSupport.h"
#include "ui/controls/ControlsLogic.h"
#include "ui/controls/DrawnLogic.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

namespace {

QColor Q(const ListRgb& c) { return QColor(c.r, c.g, c.b); }
QRect Q(const ListRect& r) { return QRect(r.x, r.y, r.w, r.h); }
// The top of the volume scale. FillCount and ValueAt both take it, so the drawn fill and the value
// read from the pointer stay on one scale.
constexpr std::int32_t kBarMax = 100;

// The drawn bar's gradient columns for a pair of colours, painted once per pair
// into a strip that the rows copy their filled part from.
const QImage& BarStrip(const ListRgb& from, const ListRgb& to, std::int32_t W, std::int32_t H) {
    // One cached strip with its key: both colours and the size as asked for. Entries are kept for
    // the life of the program.
    struct Made {
        ListRgb from, to;
        std::int32_t W, H;
        QImage strip;
    };
    // The returned reference points into this vector, so it holds only until a later call adds a
    // strip and moves the elements. PaintBar uses it at once, within one draw call. There is no
    // lock, so calls belong on the GUI thread.
    static std::vector<Made> made;
    for (const Made& m : made)
        if (m.from == from && m.to == to && m.W == W && m.H == H) return m.strip;
    // A width or height of zero would give a null image that cannot be painted on, so each side is
    // at least 1. The key still keeps the sizes as asked for, so the lookup finds the entry again.
    QImage strip(std::max(W, 1), std::max(H, 1), QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    const std::vector<controls::Rgb> columns =
        controls::hbar::Columns(controls::Rgb{from.r, from.g, from.b}, controls::Rgb{to.r, to.g, to.b}, W);
    QPainter p(&strip);
    // Colour i lands at x = i + 1, because x = 0 lies under the bar's left border and stays
    // transparent. With W = 50 the last colour used is number 48, at x = 49.
    for (std::size_t i = 0; i < columns.size() && static_cast<std::int32_t>(i) + 1 < W; ++i)
        p.fillRect(static_cast<int>(i) + 1, 0, 1, H, QColor(columns[i].r, columns[i].g, columns[i].b));
    p.end();
    made.push_back({from, to, W, H, strip});
    return made.back().strip;
}

// The three fonts are built on first use and not at program start, since a QFont needs the
// application object to exist. Later calls return the same object, so painting a row builds no
// fonts.
const QFont& NumberFont() {
    static const QFont f = [] {
        QFont font(QStringLiteral("Times New Roman"));
        font.setPointSizeF(12.75);
        font.setBold(true);
        font.setItalic(true);
        return font;
    }();
    return f;
}
const QFont& NameFont() {
    static const QFont f = [] {
        QFont font(QStringLiteral("Times New Roman"));
        font.setPointSizeF(9.75);
        font.setBold(true);
        return font;
    }();
    return f;
}
const QFont& SmallFont() {
    static const QFont f = [] {
        QFont font;
        // A pixel size does not follow the screen's DPI, unlike the point sizes of the two fonts
        // above.
        font.setPixelSize(10);
        return font;
    }();
    return f;
}

}  // namespace

// Draws one of two hint boxes: N = 0 asks the user to add a channel, and any other N gives the
// recording hint. paintEvent calls it once for each and keeps the pictures.
QImage ChannelsListHintPicture(int N) {
    QImage image(189, 61, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 255, 225));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(128, 128, 128));
    // The outline's right and bottom edges fall at x = 188 and y = 60, the last column and row of
    // the 189 by 61 image.
    p.drawRect(0, 0, 188, 60);
    QFont font;
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(Qt::black);
    if (N == 0) {
        p.drawText(QRect(6, 4, 177, 53), Qt::AlignLeft | Qt::TextWordWrap,
                   QStringLiteral("A song needs a channel. Add one with the Edit menu's \"Add new channel\" item."));
    } else {
        const QString first = QStringLiteral("Press the record button");
        p.drawText(QRect(6, 4, 177, 16), Qt::AlignLeft, first);
        // The record button's red dot, after the words.
        p.setBrush(QColor(220, 0, 0));
        p.setPen(QColor(128, 0, 0));
        // The dot is placed from the measured text width, so it follows whatever font is in use.
        // If the words are 120 wide they end at 126 and the centre is at 135; with radius 5 the
        // dot starts at 130, four pixels after the text.
        p.drawEllipse(QPoint(6 + p.fontMetrics().horizontalAdvance(first) + 9, 4 + p.fontMetrics().ascent() / 2 + 2), 5, 5);
        p.setPen(Qt::black);
        p.drawText(QRect(6, 20, 177, 36), Qt::AlignLeft | Qt::TextWordWrap,
                   QStringLiteral("to record on the new channel."));
    }
    return image;
}

// Keeps a reference to List, which must outlive the widget, because the destructor still reads it.
// The callbacks given to logic_ capture this widget.
ChannelsList::ChannelsList(ChannelsListModel& List, QWidget* parent)
    : QWidget(parent), list_(List), logic_(List) {
    setObjectName(QStringLiteral("ChannelsList1"));
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(false);
    vscroll_ = new QScrollBar(Qt::Vertical, this);
    vscroll_->setObjectName(QStringLiteral("VScroll1"));
    // The plain bar of the classic look: it draws without the gradients and the
    // cached pictures of the desktop style, so a scroll repaints quickly.
    static QStyle* const plain = QStyleFactory::create(QStringLiteral("Windows"));
    // setStyle takes no ownership, so one style object serves each list and is never deleted with
    // one. If the factory does not know the style it returns null, and the bar keeps the
    // application's style.
    if (plain) vscroll_->setStyle(plain);
    vscroll_->hide();
    ConnectCommand(vscroll_, &QScrollBar::valueChanged, this, [this](int v) {
        // ChannelsListChanged moves the bar itself with syncing_ set. Without this test the
        // model's own update would come back as a user scroll and end an open rename.
        if (syncing_) return;
        EndRename();  // a scroll ends the edit as leaving the box does
        list_.SetScrollOffset(v);
    });
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->hide();
    // Enter, Escape, key releases and loss of focus in the rename box are handled in eventFilter.
    text1_->installEventFilter(this);
    BuildMenus();
    logic_.ChannelClicked = [this](std::int32_t id) { Q_EMIT ChannelClicked(id); };
    logic_.ChannelDblClicked = [this](std::int32_t id) { Q_EMIT ChannelDblClicked(id); };
    logic_.UpdatePropertiesWindow = [this](std::int32_t id) { Q_EMIT UpdatePropertiesWindow(id); };
    // "Use template..." opens the new-channel wizard; a patch button the shared
    // patch picker, which finds the channel's list and patch itself.
    logic_.ShowAddChannelTemplate = [] { mvr::ShowAddChannelTemplate(); };
    logic_.ShowPatchPicker = [](std::int32_t id, bool, std::int32_t) { ShowChannelPatchSelection(id); };
    // Registered last, when the scroll bar, rename box, menus and callbacks exist, so a call
    // through Display finds them ready.
    list_.Display = this;
}

ChannelsList::~ChannelsList() {
    // Cleared only if it still points here; another list may have registered itself on the same
    // model since.
    if (list_.Display == this) list_.Display = nullptr;
}

// Builds both menus once. Each popup only adjusts which items are enabled or visible, in
// mouseReleaseEvent, before it shows the menu.
void ChannelsList::BuildMenus() {
    addMenu_ = new QMenu(this);
    addMenu_->setObjectName(QStringLiteral("AddChannelMenu"));
    addSubmenu_ = addMenu_->addMenu(QStringLiteral("Add new channel"));
    addSubmenu_->setObjectName(QStringLiteral("mnu_Add_new_channel"));
    for (int i = 0; i < kAddMenuItems; ++i) {
        const QString text = QString::fromLatin1(AddMenuText(i));
        QAction* a = text == QStringLiteral("-") ? addSubmenu_->addSeparator() : addSubmenu_->addAction(text);
        a->setObjectName(QStringLiteral("mnu_AddChannel_%1").arg(i));
        // A separator takes up an index too, so the i passed to AddMenuClick is the item's place
        // in the AddMenuText table, separators counted.
        addItems_[static_cast<std::size_t>(i)] = a;
        if (text != QStringLiteral("-"))
            ConnectCommand(a, &QAction::triggered, this, [this, i] { logic_.AddMenuClick(i); });
    }
    rowMenu_ = new QMenu(this);
    rowMenu_->setObjectName(QStringLiteral("ChannelPropertiesMenu"));
    const auto item = [this](RowMenuItem which, const char* name, const char* text) {
        QAction* a = rowMenu_->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        // Stored under the enum's own value, so the order of the item calls below sets only the
        // order on screen.
        rowItems_[static_cast<std::size_t>(which)] = a;
        ConnectCommand(a, &QAction::triggered, this, [this, which] { logic_.RowMenuClick(which); });
    };
    item(RowMenuItem::EventsEditor, "mnu_EventsEditor", "Open Events Editor");
    item(RowMenuItem::Properties, "Mnu_Properties", "Select channel   (View Properties)");
    rowMenu_->addSeparator()->setObjectName(QStringLiteral("mnuspc1"));
    item(RowMenuItem::VolMap, "mnuVolMap", "View Volume Map");
    item(RowMenuItem::PanMap, "mnuPanMap", "View Pan Map");
    rowMenu_->addSeparator()->setObjectName(QStringLiteral("mnuspc2"));
    item(RowMenuItem::Delete, "Mnu_DeleteChannel", "Delete");
    item(RowMenuItem::ViewEventList, "mnuViewEventList", "View event List");
    // Hidden until a row menu opens; mouseReleaseEvent then sets it from ViewEventListVisible.
    RowMenuAction(RowMenuItem::ViewEventList)->setVisible(false);
}

// The volume to draw for a row. While its bar is held this is the local barValue_, since logic_
// hears of the new volume only at the release; otherwise it is the row's own Vol.
std::int32_t ChannelsList::BarValue(int Row) const {
    if (pressed_ == Pressed::Bar && pressedRow_ == Row) return barValue_;
    return logic_.RowParts(Row).Vol;
}

std::int32_t ChannelsList::BarFillCount(int Row) const {
    return controls::hbar::FillCount(logic_.RowParts(Row).VolBar.w, kBarMax, BarValue(Row));
}

void ChannelsList::ChannelsListChanged() {
    syncing_ = true;
    // The range goes first because setValue clamps to it: with an old maximum of 3 and a new
    // offset of 8, setting the value first would leave the bar at 3.
    vscroll_->setRange(0, list_.ScrollMax);
    vscroll_->setValue(list_.ScrollOffset);
    vscroll_->setVisible(list_.ScrollBarVisible);
    syncing_ = false;
    update();
}

void ChannelsList::resizeEvent(QResizeEvent*) {
    // The list is told its new height before ChannelsListChanged reads the scroll limits and
    // visibility back from it.
    list_.SetListHeight(height());
    vscroll_->setGeometry(207, 0, 15, std::max(height() - 4, 0));
    ChannelsListChanged();
}

// Paints from back to front, so each step may cover the ones before it; the marker and the
// selection frame come last and lie over the controls.
void ChannelsList::PaintRow(QPainter& p, const ChannelsListRowParts& parts) {
    const QRect frame = Q(parts.Frame);
    p.fillRect(Q(parts.Background), Q(parts.BackgroundFill));
    // Sixteen stripes, each two pixels wide, cover x = 0 to 31.
    for (int k = 0; k < 16; ++k)
        p.fillRect(QRect(2 * k, frame.top(), 2, parts.GradientHeight), Q(parts.Gradient[static_cast<std::size_t>(k)]));
    p.fillRect(Q(parts.NameBar), Q(parts.NameBarFill));
    p.setPen(Q(parts.FrameBorder));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are cut
    // by one. A frame at x = 5 with width 20 is drawn with width 19 and covers 5 to 24. The other
    // outlines here do the same.
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(Qt::white);
    p.drawLine(frame.left() + 1, frame.top() + 1, frame.right() - 1, frame.top() + 1);
    p.drawLine(frame.right() - 1, frame.top() + 1, frame.right() - 1, frame.bottom() - 1);
    const QRect box = Q(parts.NumberBox);
    p.fillRect(box, QColor(224, 224, 224));
    p.setPen(QColor(128, 128, 128));
    // These two lines lie just outside the box, one pixel below and one to the right, as its
    // shadow.
    p.drawLine(box.left() + 1, box.bottom() + 1, box.right() + 1, box.bottom() + 1);
    p.drawLine(box.right() + 1, box.top() + 1, box.right() + 1, box.bottom() + 1);
    p.setPen(Qt::black);
    p.setFont(NumberFont());
    p.drawText(Q(parts.Number), Qt::AlignCenter, QString::fromStdString(parts.NumberText));
    p.setFont(NameFont());
    p.drawText(Q(parts.Name), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(parts.NameText));
    // The fixed texts are laid out once.
    static const QStaticText solo(QStringLiteral("S")), mute(QStringLiteral("M")), vol(QStringLiteral("Vol:")),
        patchLabel(QStringLiteral("Patch:")), audioLabel(QStringLiteral("Audio channel"));
    p.setFont(SmallFont());
    for (const auto& [rect, fill, text] : {std::tuple{parts.Solo, parts.SoloFill, &solo}, {parts.Mute, parts.MuteFill, &mute}}) {
        p.fillRect(Q(rect), Q(fill));
        p.setPen(QColor(128, 128, 128));
        p.drawRect(Q(rect).adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.drawStaticText(rect.x + 3, rect.y, *text);
    }
    p.drawStaticText(parts.VolLabel.x, parts.VolLabel.y, vol);
    PaintBar(p, parts);
    if (parts.PatchShown) {
        const QRect patch = Q(parts.Patch);
        p.setPen(QColor(128, 128, 128));
        p.drawRect(patch.adjusted(0, 0, -1, -1));
        p.setPen(parts.PatchEnabled ? Qt::black : QColor(128, 128, 128));
        p.drawText(patch, Qt::AlignHCenter | Qt::AlignVCenter, QString::fromStdString(parts.PatchText));
        p.setPen(Qt::black);
    }
    // The label's text only chooses between two texts laid out beforehand. Any other text draws
    // nothing, so a new label needs its own QStaticText and branch here.
    if (parts.PatchLabelText == "Patch:") p.drawStaticText(parts.PatchLabel.x, parts.PatchLabel.y, patchLabel);
    else if (parts.PatchLabelText == "Audio channel") p.drawStaticText(parts.PatchLabel.x, parts.PatchLabel.y, audioLabel);
    if (parts.MarkerShown) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QColor(128, 0, 0));
        p.setBrush(QColor(255, 128, 128));
        // The half-pixel inset centres the thin pen on whole pixels, which keeps the straight
        // sides sharp under antialiasing.
        p.drawRoundedRect(QRectF(Q(parts.Marker)).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.setRenderHint(QPainter::Antialiasing, false);
        // The selection frame below is drawn with drawRect, which would fill the whole row if the
        // marker's brush were still set.
        p.setBrush(Qt::NoBrush);
    }
    if (parts.SelectionShown) {
        QPen pen(QColor(0, 112, 0), 3);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        // A pen three pixels wide reaches 1.5 to each side of its line, so this inset keeps the
        // frame within the selection rectangle.
        p.drawRect(QRectF(Q(parts.Selection)).adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

void ChannelsList::PaintBar(QPainter& p, const ChannelsListRowParts& parts) {
    // As the drawn bar paints itself: the gradient's first n columns inside a
    // one-pixel border, the rest in the back colour.
    const QRect bar = Q(parts.VolBar);
    const QColor back(128, 128, 128);
    p.fillRect(bar, back);
    const std::int32_t n = controls::hbar::FillCount(bar.width(), kBarMax, BarValue(parts.Row));
    // One column more than n is copied, because the strip's column 0 is the empty one under the
    // border. With n = 30 the source covers x = 0 to 30, of which 1 to 30 carry colour. The width
    // caps this for a full bar, and n = 0 draws no gradient.
    if (n > 0)
        p.drawImage(QPoint(bar.left(), bar.top()), BarStrip(parts.BarStart, parts.BarEnd, bar.width(), bar.height()),
                    QRect(0, 0, std::min(n + 1, bar.width()), bar.height()));
    p.setPen(Qt::black);
    p.drawRect(bar.adjusted(0, 0, -1, -1));
}

void ChannelsList::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), palette().window());
    for (int r = 0; r < list_.VisibleRows; ++r) {
        // The band starts two pixels above the row's pitch line and ends at the next one, so
        // neighbouring bands overlap by two pixels.
        const QRect band(0, r * ChannelsListLogic::kPitch - 2, width(), ChannelsListLogic::kPitch + 2);
        // Rows outside the damaged area are skipped before their parts are worked out, so dragging
        // a volume bar, which updates only that bar's rectangle, stays cheap.
        if (!event->rect().intersects(band)) continue;
        const ChannelsListRowParts parts = logic_.RowParts(r);
        if (parts.Visible) PaintRow(p, parts);
    }
    // Drawn after the rows so that the drop place lies over them during a drag.
    if (logic_.PlaceholderShown()) {
        const QRect place = Q(logic_.PlaceholderRect());
        p.fillRect(place, Q(logic_.PlaceholderFill()));
        p.fillRect(place, QBrush(Qt::black, Qt::BDiagPattern));
        const QRect marker = Q(logic_.DropMarkerRect());
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(marker).adjusted(1, 1, -1, -1), 8, 8);
        p.setRenderHint(QPainter::Antialiasing, false);
        QFont bold = NameFont();
        p.setFont(bold);
        p.drawText(QRect(marker.left(), marker.top() + 24, marker.width(), 16), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Move Here"));
    }
    if (list_.InfoVisible) {
        // Both pictures are made at the first showing and kept. Any InfoCaptionN other than 1
        // shows picture 0, so the index stays in range.
        static const QImage pictures[2] = {ChannelsListHintPicture(0), ChannelsListHintPicture(1)};
        p.drawImage(HintRect().topLeft(), pictures[list_.InfoCaptionN == 1 ? 1 : 0]);
    }
}

namespace {
// The button codes logic_ expects: 1 left, 2 right, 4 middle, and 0 for any other button.
std::int32_t ButtonCode(Qt::MouseButton b) {
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0;
}
}  // namespace

// Decides who owns the press. A left press on a row's control is kept here and logic_ never hears
// of it, so it cannot start a drag. Everything else, including a right press on a control, goes to
// logic_.MouseDown.
void ChannelsList::mousePressEvent(QMouseEvent* event) {
    RunGuarded(QStringLiteral("the channel list"), [&] {
        const QPoint pos = event->position().toPoint();
        // Drops whatever an earlier press or double click left behind, so this press starts from a
        // clean state.
        pressedRow_ = -1;
        pressed_ = Pressed::None;
        afterDoubleClick_ = false;
        const std::int32_t r = logic_.RowAt(static_cast<float>(pos.y()));
        if (event->button() == Qt::LeftButton && r >= 0) {
            // The row's own controls take their presses; the rest of the row starts a drag.
            const ChannelsListRowParts parts = logic_.RowParts(r);
            if (Q(parts.Solo).contains(pos)) pressed_ = Pressed::Solo;
            else if (Q(parts.Mute).contains(pos)) pressed_ = Pressed::Mute;
            else if (parts.PatchShown && parts.PatchEnabled && Q(parts.Patch).contains(pos)) pressed_ = Pressed::Patch;
            else if (Q(parts.VolBar).contains(pos)) pressed_ = Pressed::Bar;
            if (pressed_ != Pressed::None) {
                pressedRow_ = r;
                if (pressed_ == Pressed::Bar) {
                    // Only the local value changes here; VolumeReleased passes it on when the
                    // button comes up.
                    barValue_ = controls::hbar::ValueAt(pos.x() - parts.VolBar.x, parts.VolBar.w, kBarMax);
                    update(Q(parts.VolBar));
                }
                return;
            }
        }
        logic_.MouseDown(ButtonCode(event->button()), static_cast<float>(event->position().y()));
    });
}

// Mouse tracking is off, so moves arrive only while a button is held. They go to the held volume
// bar or, when no control is held, to the row drag in logic_.
void ChannelsList::mouseMoveEvent(QMouseEvent* event) {
    RunGuarded(QStringLiteral("the channel list"), [&] {
        if (pressed_ == Pressed::Bar) {
            if (!(event->buttons() & Qt::LeftButton)) return;
            // The row is the one pressed, not the one under the pointer, so the bar keeps
            // following x when the pointer drifts above or below it.
            const ChannelsListRowParts parts = logic_.RowParts(pressedRow_);
            barValue_ = controls::hbar::ValueAt(event->position().x() - parts.VolBar.x, parts.VolBar.w, kBarMax);
            update(Q(parts.VolBar));
            return;
        }
        // A press held on S, M or the patch button must not turn into a row drag.
        if (pressed_ != Pressed::None) return;
        // The held buttons are added up here: left and right together give 3.
        const std::int32_t buttons =
            (event->buttons() & Qt::LeftButton ? 1 : 0) | (event->buttons() & Qt::RightButton ? 2 : 0);
        const std::int32_t before = logic_.DragRow;
        logic_.MouseMove(buttons, static_cast<float>(event->position().y()));
        // A full repaint is needed only when a drag starts, ends or changes its row.
        if (logic_.DragRow != before) update();
    });
}

// Finishes a held control first, if there is one. Otherwise it runs MouseUp and then Click on
// logic_, and opens the menu that Click asks for.
void ChannelsList::mouseReleaseEvent(QMouseEvent* event) {
    RunGuarded(QStringLiteral("the channel list"), [&] {
        const QPoint pos = event->position().toPoint();
        if (pressed_ != Pressed::None) {
            // The press is copied and cleared before anything acts on it. BarValue then reads the
            // model again, so the repaint after VolumeReleased shows the volume the row really
            // has.
            const int row = pressedRow_;
            const Pressed which = pressed_;
            pressedRow_ = -1;
            pressed_ = Pressed::None;
            // Letting go of another button ends the press without carrying it out.
            if (event->button() != Qt::LeftButton) return;
            const ChannelsListRowParts parts = logic_.RowParts(row);
            // The row may have gone while the button was held.
            if (!parts.Visible) return;
            switch (which) {
            case Pressed::Bar:
                barValue_ = controls::hbar::ValueAt(pos.x() - parts.VolBar.x, parts.VolBar.w, kBarMax);
                logic_.VolumeReleased(row, barValue_);
                update(Q(parts.VolBar));
                break;
            case Pressed::Solo:
                // As with an ordinary button, sliding off before the release cancels the click.
                // The volume bar has no such test and takes its value wherever the release
                // happens.
                if (Q(parts.Solo).contains(pos)) logic_.SoloClicked(row);
                break;
            case Pressed::Mute:
                if (Q(parts.Mute).contains(pos)) logic_.MuteClicked(row);
                break;
            case Pressed::Patch:
                if (Q(parts.Patch).contains(pos)) logic_.PatchClicked(row);
                break;
            case Pressed::None: break;
            }
            return;
        }
        logic_.MouseUp(ButtonCode(event->button()), static_cast<float>(event->position().y()));
        update();
        if (afterDoubleClick_) {  // the release that ends a double click makes no click
            afterDoubleClick_ = false;
            return;
        }
        switch (logic_.Click()) {
        case ChannelsListLogic::Popup::AddMenu:
            addSubmenu_->menuAction()->setEnabled(logic_.AddMenuEnabled);
            // popup returns at once; the choice arrives later through the triggered connections
            // made in BuildMenus.
            addMenu_->popup(mapToGlobal(pos));
            break;
        case ChannelsListLogic::Popup::RowMenu: {
            addSubmenu_->menuAction()->setEnabled(logic_.AddMenuEnabled);
            // The editors and maps open through the view factory; without it they wait.
            const bool editors = Views().Factory != nullptr;
            for (RowMenuItem i : {RowMenuItem::EventsEditor, RowMenuItem::VolMap, RowMenuItem::PanMap})
                RowMenuAction(i)->setEnabled(editors);
            RowMenuAction(RowMenuItem::Delete)->setEnabled(logic_.DeleteEnabled);
            RowMenuAction(RowMenuItem::ViewEventList)->setVisible(logic_.ViewEventListVisible);
            rowMenu_->popup(mapToGlobal(pos));
            break;
        }
        case ChannelsListLogic::Popup::None: break;
        }
    });
}

// Qt sends this event in place of the second press, and a release still follows it. The flag set
// here stops that release from counting as another click.
void ChannelsList::mouseDoubleClickEvent(QMouseEvent* event) {
    RunGuarded(QStringLiteral("the channel list"), [&] {
        afterDoubleClick_ = true;
        if (event->button() != Qt::LeftButton) return;
        const QPoint pos = event->position().toPoint();
        const std::int32_t r = logic_.RowAt(static_cast<float>(pos.y()));
        if (r >= 0) {
            const ChannelsListRowParts parts = logic_.RowParts(r);
            // A second click on S, M or the patch button is a click of its own.
            if (Q(parts.Solo).contains(pos) || Q(parts.Mute).contains(pos) ||
                (parts.PatchShown && parts.PatchEnabled && Q(parts.Patch).contains(pos)) ||
                Q(parts.VolBar).contains(pos)) {
                afterDoubleClick_ = false;
                // Without this made-up press, a quick second click on a control would be lost.
                // With it, two fast clicks on M count as two clicks.
                QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->globalPosition(), event->button(),
                                  event->buttons(), event->modifiers());
                mousePressEvent(&press);
                return;
            }
            std::string name;
            // BeginRename may refuse; when it agrees it fills name with the text to edit. The box
            // needs the focus as well, since losing it is what ends the edit.
            if (Q(parts.Name).contains(pos) && logic_.BeginRename(r, name)) {
                text1_->setGeometry(28, parts.Name.y + 1, 135, 17);
                text1_->setText(QString::fromStdString(name));
                text1_->raise();
                text1_->show();
                text1_->selectAll();
                text1_->setFocus(Qt::MouseFocusReason);
                return;
            }
        }
        // Reached when no control or rename took the double click, including one below the last
        // row.
        if (logic_.ClickValid) logic_.DblClick();
    });
}

// Gives up the edit without storing the text. Each user scroll calls it too, so RenameCancel must
// accept a call when no rename is open.
void ChannelsList::EndRename() {
    logic_.RenameCancel();
    if (text1_->isVisible()) text1_->hide();
}

bool ChannelsList::eventFilter(QObject* watched, QEvent* event) {
    if (watched != text1_) return QWidget::eventFilter(watched, event);
    // Carries the filter's answer out of the guarded lambda, which returns nothing itself.
    bool handled = false;
    RunGuarded(QStringLiteral("the channel list's rename box"), [&] {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                MarkDialogClosed();
                const std::string textTyped = text1_->text().toStdString();
                // The name is stored before the box is hidden. Hiding takes the focus away, and
                // the FocusOut that follows runs EndRename, which cancels whatever edit is still
                // open.
                logic_.RenameEnter(textTyped);
                text1_->hide();
                handled = true;
            } else if (key == Qt::Key_Escape) {
                MarkDialogClosed();
                EndRename();
                handled = true;
            }
            break;
        }
        case QEvent::KeyRelease:
            // Typing a name runs no hot key.
            StopHotKeyTimer();
            // A release the box left unhandled would pass up to this widget, whose keyReleaseEvent
            // posts a hot key request.
            handled = true;
            break;
        // Not marked as handled, so the box still gets its own focus-out work done.
        case QEvent::FocusOut: EndRename(); break;
        default: break;
        }
    });
    return handled;
}

// Returns an empty text where there is no tip, which makes event() hide the one showing. The patch
// tip depends only on PatchShown, so it appears over a disabled button too.
QString ChannelsList::ToolTipAt(const QPoint& pos) const {
    const std::int32_t r = logic_.RowAt(static_cast<float>(pos.y()));
    if (r < 0) return {};
    const ChannelsListRowParts parts = logic_.RowParts(r);
    if (Q(parts.Name).contains(pos)) return QStringLiteral("Double Click to change.");
    if (Q(parts.Solo).contains(pos)) return QStringLiteral("Solo");
    if (Q(parts.Mute).contains(pos)) return QStringLiteral("Mute");
    if (Q(parts.VolBar).contains(pos)) return QStringLiteral("Volume");
    if (parts.PatchShown && Q(parts.Patch).contains(pos)) return QStringLiteral("Click here to change the patch");
    return {};
}

bool ChannelsList::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString tip = ToolTipAt(help->pos());
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), tip, this);
        // Answered here even when the tip is empty, so QWidget does not go on to its own tooltip
        // handling.
        return true;
    }
    return QWidget::event(e);
}

void ChannelsList::keyReleaseEvent(QKeyEvent* event) {
    RunGuarded(QStringLiteral("the channel list"), [&] { PostHotKeyRequest(event, this); });
}

void ChannelsList::wheelEvent(QWheelEvent* event) {
    RunGuarded(QStringLiteral("the channel list"), [&] {
        if (!list_.ScrollBarVisible) return;
        // One wheel notch is 120 units, and turning towards the user is negative: -240 gives -2
        // steps and moves the bar down by two rows' worth of value. A delta smaller than one notch
        // gives 0 and does nothing.
        const int steps = event->angleDelta().y() / 120;
        // Going through the bar clamps the value to its range and runs the valueChanged handler,
        // which ends a rename and sets the list's offset.
        if (steps != 0) vscroll_->setValue(vscroll_->value() - steps);
    });
}

}  // namespace mvr
