/*
 * Joins a part box's logic to Qt. Mouse events go down to a PartBoxLogic, and the callbacks set in
 * Wire bring its results back as repaints, cursor changes, timer starts and the box's own ctrl
 * events. Painting has two passes: an at-rest picture, shared by boxes with equal keys and
 * stretched for wide ones, then a live pass that adds changing values and redraws the pressed or
 * hovered item over it. The menu helpers reset answer fields in a shared menu set, open a menu and
 * read the fields back in a callback that does nothing once the box is gone.
 */
#include "ui/musiccreator/parts/PartBoxWidget.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <cmath>
#include <unordered_map>

#include "ui/controls/ControlSupport.h"
#include "ui/musiccreator/parts/PartBoxPaint.h"
#include "ui/musiccreator/window/MCSharedMenus.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

namespace {

// Borrowed, not owned: whoever installs a set must keep it alive while it is installed and until
// its open menus have answered.
MCSharedMenus* installedMenus = nullptr;

constexpr int kCorner = 4;  // radius of the body's rounded corners

const QColor kFace(224, 224, 224);
const QColor kPressedFace(208, 208, 208);
const QColor kFaceOutline(128, 128, 128);
const QColor kLightGrey(192, 192, 192);
const QColor kHoverBlue(0, 0, 255);
const QColor kArrowRest(208, 210, 223);
const QColor kArrowHover(192, 192, 255);
const QColor kArrowPressed(224, 224, 255);
const QColor kFieldRest(228, 236, 241);
const QColor kTemplateYellow(255, 255, 0);

// A one-pixel outline over the pixels of r.
void Outline(QPainter& p, const QRect& r, const QColor& c) {
    p.setPen(c);
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen makes drawRect cover one pixel more than the width and height it is given,
    // so a 17-pixel side is passed as 16.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

void PaintPlayPicture(QPainter& p, const QPoint& at) {
    const QPointF tri[3] = {at + QPointF(5, 3), at + QPointF(12, 8), at + QPointF(5, 13)};
    p.setPen(QColor(0, 96, 0));
    p.setBrush(QColor(0, 160, 0));
    p.drawPolygon(tri, 3);
    // Clears the brush again, because the hover frame that PaintRaisedButton may draw next would
    // otherwise be filled with green.
    p.setBrush(Qt::NoBrush);
}

}  // namespace

// The fallback set is built only when a menu is wanted while none is installed. Installing one
// later affects the following calls, and installing null returns to the fallback.
MCSharedMenus& PartBoxMenus() {
    if (installedMenus != nullptr) return *installedMenus;
    static MCSharedMenus own;
    return own;
}

void SetPartBoxMenus(MCSharedMenus* Menus) { installedMenus = Menus; }

PartBoxWidget::PartBoxWidget(std::unique_ptr<PartBoxLogic> Logic, QColor Body, QColor Border, QColor FillOutline,
                             QWidget* Parent)
    : QWidget(Parent), logic_(std::move(Logic)), body_(Body), border_(Border), fillOutline_(FillOutline) {
    // Without tracking, Qt reports moves only while a button is held, and the logic could not
    // follow the hovered item.
    setMouseTracking(true);
    buttonClickedTimer_.setObjectName(QStringLiteral("ButtonClickedTimer"));
    buttonClickedTimer_.setInterval(PartBoxLogic::kButtonTimerMs);
    ConnectCommand(&buttonClickedTimer_, &QTimer::timeout, this, [this] { logic_->ButtonTimerTick(); });
    // The callbacks are in place before the first Resize, so whatever the logic reports from it is
    // heard.
    Wire();
    logic_->Resize(width(), height());
}

PartBoxWidget::~PartBoxWidget() = default;

// The handlers are looked up when an event fires, not here, so one set after construction is still
// reached and one left unset is skipped. The callbacks capture this, which holds because the box
// owns the logic that stores them.
void PartBoxWidget::Wire() {
    PartBoxLogic& l = *logic_;
    l.ctrlClicked = [this](std::int32_t Shift) {
        if (MCPartBox::ctrlClicked) MCPartBox::ctrlClicked(Shift);
    };
    l.ctrlMoveStart = [this](std::int32_t a, std::int32_t b) {
        if (MCPartBox::ctrlMoveStart) MCPartBox::ctrlMoveStart(a, b);
    };
    l.ctrlMoveUpdate = [this](std::int32_t Mode, std::int32_t X) {
        if (MCPartBox::ctrlMoveUpdate) MCPartBox::ctrlMoveUpdate(Mode, X);
    };
    l.ctrlMoveEnd = [this](std::int32_t Mode, std::int32_t X) {
        if (MCPartBox::ctrlMoveEnd) MCPartBox::ctrlMoveEnd(Mode, X);
    };
    l.ctrlMoveCancel = [this] {
        if (MCPartBox::ctrlMoveCancel) MCPartBox::ctrlMoveCancel();
    };
    l.ctrlRightClicked = [this] {
        if (MCPartBox::ctrlRightClicked) MCPartBox::ctrlRightClicked();
    };
    l.ctrlDataChanged = [this](const PartBlock& Block, const std::string& Caption) {
        // update() only queues a repaint, so the paint comes later and also shows what the handler
        // below changes.
        update();
        if (MCPartBox::ctrlDataChanged) MCPartBox::ctrlDataChanged(Block, Caption);
    };
    l.ItemAction = [this](std::int32_t Code) { RunItemAction(Code); };
    l.ButtonTimer = [this](bool Run) {
        if (Run)
            buttonClickedTimer_.start();
        else
            buttonClickedTimer_.stop();
    };
    l.LookChanged = [this] {
        // The logic may report many look changes during one mouse move; the cursor is set only
        // when the sizing state has really flipped, while a repaint is queued each time.
        if (sizingCursor_ != logic_->SizingPointer()) {
            sizingCursor_ = logic_->SizingPointer();
            setCursor(sizingCursor_ ? Qt::SizeHorCursor : Qt::ArrowCursor);
        }
        update();
    };
}

// --- Members ---------------------------------------------------------------------------

void PartBoxWidget::ctrlSelect() {
    // The logic works from its own copy of the mode. It is refreshed here and in UpdateView before
    // the call that follows, which would otherwise run with the mode from last time.
    logic_->PropertiesMode = special_CCEventPropertiesMode;
    logic_->ctrlSelect();
}

void PartBoxWidget::ctrlUnSelect() { logic_->ctrlUnSelect(); }

void PartBoxWidget::UserControl_Click() { logic_->Click(); }

void PartBoxWidget::UserControl_MouseDown(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) {
    logic_->MouseDown(Button, Shift, X, Y);
}

void PartBoxWidget::UserControl_MouseMove(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) {
    logic_->MouseMove(Button, Shift, X, Y);
}

void PartBoxWidget::UserControl_MouseUp(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) {
    logic_->MouseUp(Button, Shift, X, Y);
}

void PartBoxWidget::LoadData(const MCCtrlBlock& Block) { logic_->LoadData(Block); }

const MCCtrlBlock& PartBoxWidget::GetDataOffset() const { return logic_->Block(); }

void PartBoxWidget::UpdateView() {
    logic_->PropertiesMode = special_CCEventPropertiesMode;
    logic_->UpdateView();
    update();
}

void PartBoxWidget::SetKey(std::int32_t Root, std::int32_t Mode) { logic_->SetKey(Root, Mode); }

void PartBoxWidget::KeyChanged(std::int32_t Root, std::int32_t Mode) { logic_->KeyChanged(Root, Mode); }

void PartBoxWidget::LoadChordsInKey() { logic_->LoadChordsInKey(); }

void PartBoxWidget::IsTemplate(bool Template) { logic_->SetTemplate(Template); }

// The flat look wins over selection, and selection over the kind's own colour. The result is also
// part of the key of the still look, so a selected and an unselected box use different pictures.
QColor PartBoxWidget::BodyColour() const {
    if (logic_->FlatLook()) return controls::PlainQColor(special_CCEvent_BackColor);
    return logic_->Selected() ? QColor(255, 255, 255) : body_;
}

void PartBoxWidget::Play() {
    if (MCPartBox::ctrlPlayClicked) MCPartBox::ctrlPlayClicked();
}

// --- Qt events -----------------------------------------------------------------------

// (A resize repaints the whole box by itself.)
void PartBoxWidget::resizeEvent(QResizeEvent*) { logic_->Resize(width(), height()); }

void PartBoxWidget::mousePressEvent(QMouseEvent* e) {
    const QPointF at = e->position();
    logic_->MouseDown(controls::ButtonCode(e->button()), controls::ShiftCode(e->modifiers()), at.x(), at.y());
}

void PartBoxWidget::mouseMoveEvent(QMouseEvent* e) {
    const QPointF at = e->position();
    // A move event names no single button, so the set of held buttons is passed here, where press
    // and release pass the one that changed.
    logic_->MouseMove(controls::ButtonsCode(e->buttons()), controls::ShiftCode(e->modifiers()), at.x(), at.y());
}

// Qt sends the release to the box that got the press even when the pointer has left it, so the
// position is tested: a release at x = -3 gives MouseUp but no Click. MouseUp comes first, so the
// logic has ended the press when Click arrives.
void PartBoxWidget::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF at = e->position();
    logic_->MouseUp(controls::ButtonCode(e->button()), controls::ShiftCode(e->modifiers()), at.x(), at.y());
    // A click is a press and a release over the box.
    if (rect().contains(at.toPoint())) logic_->Click();
}

void PartBoxWidget::leaveEvent(QEvent*) { logic_->Leave(); }

// Accepting the event keeps it from going on to the parent widget; a right click is reported
// through ctrlRightClicked instead.
void PartBoxWidget::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

bool PartBoxWidget::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString tip = ToolTipAt(help->pos());
        if (tip.isEmpty()) {
            // Takes down a tip still showing for an item the pointer has left.
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(e);
}

// --- Painting ------------------------------------------------------------------------

namespace {

// Boxes up to this wide keep a still look of their own width; a wider box is
// the still look of this width with its right edge moved out and the body and
// border between copied from the column before the edge. No kind has an item
// at rest in the last kEdgeWidth + 1 columns of it.
constexpr int kStillWidth = 96;
// Wider than the corner radius of 4, so the rounding lies wholly in the strip that is moved, and
// the column copied before it crosses the top and bottom border where they are straight.
constexpr int kEdgeWidth = 6;
// Beyond this many kept still looks the store starts afresh.
constexpr std::size_t kMostStillLooks = 128;

struct StillKey {
    // Everything PaintStill depends on must be in this key, or a box would show another's picture.
    // The border and fill outline colours are not, so all boxes of one kind must be built with the
    // same two; what else a kind draws at rest has to show in StillState.
    const QMetaObject* Kind;
    int Width, Height, Ratio;
    QRgb Body, Extra;
    bool Template, Flat;
    bool operator==(const StillKey&) const = default;
};

struct StillHash {
    // The two flags are packed into one value from 0 to 3: template alone gives 2, flat alone 1.
    std::size_t operator()(const StillKey& k) const {
        return partpaint::MixHash(std::hash<const void*>()(k.Kind),
                                  {std::size_t(k.Width), std::size_t(k.Height), std::size_t(k.Ratio),
                                   std::size_t(k.Body), std::size_t(k.Extra),
                                   std::size_t(k.Template) * 2 + std::size_t(k.Flat)});
    }
};

}  // namespace

// A run of equal pixels down the column the stretch copies (box pixels).
struct PartBoxWidget::StillLook {
    struct Run {
        // Fractions are needed, because image rows are divided by a pixel ratio that need not be
        // whole.
        qreal Top, Height;
        QColor Colour;
    };
    QImage Image;
    // Filled only in looks of kStillWidth, the ones that are stretched.
    std::vector<Run> Middle;
};

const QFont& PartBoxWidget::CaptionFont() { return partpaint::Font(partpaint::BoxFont::Caption); }

const QFont& PartBoxWidget::LabelFont() { return partpaint::Font(partpaint::BoxFont::Label); }

const RaisedButtonLook& PartBoxWidget::RootButtonLook() {
    static const RaisedButtonLook look{QRect(7, 4, 41, 17), QRect(6, 4, 43, 17), QLine(8, 5, 46, 5),
                                       QLine(7, 19, 46, 19), QRect(9, 6, 37, 13), QPoint()};
    return look;
}

// The caption area is left empty, which is what makes PaintRaisedButton draw the play picture
// instead of a text. Inset moves the upper line one pixel to the right, from columns 4 to 27 to
// columns 5 to 28.
RaisedButtonLook PartBoxWidget::PlayButtonLook(int Top, bool Inset) {
    return {QRect(4, Top, 25, 17), QRect(3, Top, 27, 17), QLine(Inset ? 5 : 4, Top + 1, Inset ? 28 : 27, Top + 1),
            QLine(4, Top + 15, 28, Top + 15), QRect(), QPoint(8, Top)};
}

// With Left 10 and Width 60 the outline covers columns 10 to 69, and the arrow square of 17 covers
// 10 to 26. The field starts on the arrow's last column, 26, where the divider is drawn, and is 43
// wide, ending at 68, one inside the outline.
SelectorLook PartBoxWidget::SelectorAt(int Left, int Top, int Width, QColor Outline, QColor Arrow, QColor Triangle) {
    SelectorLook s;
    s.Outline = QRect(Left, Top, Width, 17);
    s.SecondOutline = QRect(Left + 1, Top + 1, Width, 17);
    s.OutlineColour = Outline;
    s.SecondColour = kFaceOutline;
    s.ArrowOutline = Arrow;
    s.Triangle = Triangle;
    s.TriangleAt = QPoint(Left + 4, Top + 5);
    s.Divider = QColor(128, 64, 0);
    s.Field = QRect(Left + 16, Top + 1, Width - 17, 15);
    return s;
}

// Finds or paints the at-rest picture for a box of this width. The reference points into the store
// and lasts only until a later call empties it, so use it before asking for another look.
const PartBoxWidget::StillLook& PartBoxWidget::StillLookAt(int Width, qreal Ratio) {
    static std::unordered_map<StillKey, StillLook, StillHash> kept;
    const StillKey key{metaObject(),         Width, height(), static_cast<int>(std::lround(Ratio * 100)),
                       BodyColour().rgba(), StillState(),     logic_->Template(), logic_->FlatLook()};
    if (const auto it = kept.find(key); it != kept.end()) return it->second;
    if (kept.size() >= kMostStillLooks) kept.clear();
    StillLook look;
    look.Image = QImage((QSizeF(Width, height()) * Ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    look.Image.setDevicePixelRatio(Ratio);
    look.Image.fill(Qt::transparent);
    {
        // The block ends this painter before the pixels are read below.
        QPainter p(&look.Image);
        PaintStill(p, QRect(0, 0, Width, height()));
    }
    // A narrower look is shown as it is and needs no runs. The column read is 96 - 6 - 1 = 89 at
    // ratio 1 and 178 at ratio 2.
    if (Width == kStillWidth) {
        // The column the stretch of a wider box copies, as runs of equal pixels.
        const int x = static_cast<int>(std::lround((kStillWidth - kEdgeWidth - 1) * Ratio));
        const int rows = look.Image.height();
        // Each pass handles one run and jumps to the row after it, so the runs cover the column
        // from top to bottom without gaps.
        for (int y = 0; y < rows;) {
            const QRgb px = look.Image.pixel(x, y);
            int end = y + 1;
            while (end < rows && look.Image.pixel(x, end) == px) ++end;
            // Image rows turn into box pixels: at ratio 2, equal rows 4 to 9 give Top 2 and Height
            // 3. fromRgba keeps the alpha, which a plain fromRgb would drop.
            look.Middle.push_back({y / Ratio, (end - y) / Ratio, QColor::fromRgba(px)});
            y = end;
        }
    }
    return kept.emplace(key, std::move(look)).first->second;
}

void PartBoxWidget::PaintStill(QPainter& p, const QRect& box) {
    // Set half a pixel in, a one-pixel pen lies exactly on the outermost pixels instead of being
    // smeared over two by the antialiasing.
    const QRectF whole = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool flat = logic_->FlatLook();
    // The fill, at the bottom.
    if (flat) {
        p.fillRect(box, BodyColour());
    } else {
        p.setRenderHint(QPainter::Antialiasing, true);
        // The fill's outline shows only around the template's inset border:
        // the kind's border is drawn over the same line otherwise.
        p.setPen(logic_->Template() ? QPen(fillOutline_) : QPen(Qt::NoPen));
        p.setBrush(BodyColour());
        p.drawRoundedRect(whole, kCorner, kCorner);
        // Antialiasing serves only the rounded shapes; the items are made of straight lines that
        // must stay sharp.
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    p.setBrush(Qt::NoBrush);
    // The items come between fill and border. They must leave the brush empty and antialiasing
    // off, since a brush left set would make the border's rounded rectangle paint over them.
    PaintItems(p, PaintLayer::Still);
    // The border, on top.
    if (!flat) {
        p.setRenderHint(QPainter::Antialiasing, true);
        if (logic_->Template()) {
            // Two pixels wide and set one pixel in, so along the straight sides the line fills the
            // two outermost pixels.
            p.setPen(QPen(kTemplateYellow, 2));
            p.drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), kCorner, kCorner);
        } else {
            p.setPen(border_);
            p.drawRoundedRect(whole, kCorner, kCorner);
        }
    }
}

// A box 200 wide takes columns 0 to 89 from the still look, fills 90 to 193 from the runs and puts
// the 6-pixel edge at 194. The narrowest stretched box, at 97, has a single filled column. The
// still part depends on neither hover nor press, so moving the mouse costs only the live pass.
void PartBoxWidget::paintEvent(QPaintEvent*) {
    const int w = width();
    if (w <= 0 || height() <= 0) return;
    const qreal ratio = devicePixelRatioF();
    QPainter p(this);
    if (w <= kStillWidth) {
        p.drawImage(QPoint(0, 0), StillLookAt(w, ratio).Image);
    } else {
        const StillLook& still = StillLookAt(kStillWidth, ratio);
        const int open = kStillWidth - kEdgeWidth;
        // Source rectangles are in image pixels and targets in box pixels, hence the ratio on one
        // side only.
        const qreal rows = still.Image.height();
        p.drawImage(QPointF(0, 0), still.Image, QRectF(0, 0, open * ratio, rows));
        for (const StillLook::Run& r : still.Middle)
            p.fillRect(QRectF(open, r.Top, w - kEdgeWidth - open, r.Height), r.Colour);
        p.drawImage(QPointF(w - kEdgeWidth, 0), still.Image, QRectF(open * ratio, 0, kEdgeWidth * ratio, rows));
    }
    PaintItems(p, PaintLayer::Live);
}

bool PartBoxWidget::ItemActive(std::int32_t Code) const {
    return logic_->PressedItem() == Code || logic_->HoverItem() == Code;
}

// Still paints the button at rest, Whole paints it in its present state, and Live repaints the
// face only while it is pressed or hovered, as the still look already shows the rest. A fixed
// caption belongs to the still look; one that changes is left out of it and drawn on each live
// pass.
void PartBoxWidget::PaintRaisedButton(QPainter& p, PaintLayer Layer, std::int32_t Code, const RaisedButtonLook& Look,
                                      std::string_view Caption, bool CaptionCentred, bool FixedCaption) {
    const bool still = Layer == PaintLayer::Still;
    const bool pressed = !still && logic_->PressedItem() == Code;
    const bool hovered = !still && logic_->HoverItem() == Code;
    const bool whole = still || Layer == PaintLayer::Whole || pressed || hovered;
    if (whole) {
        p.fillRect(Look.Face, pressed ? kPressedFace : kFace);
        Outline(p, Look.Face, kFaceOutline);
        // A pressed button swaps the light and dark lines, so it looks sunken, and its caption or
        // picture moves by one pixel each way.
        p.setPen(pressed ? kLightGrey : QColor(255, 255, 255));
        p.drawLine(Look.Highlight);
        p.setPen(pressed ? QColor(255, 255, 255) : kLightGrey);
        p.drawLine(Look.Shadow);
    }
    const QPoint shift = pressed ? QPoint(1, 1) : QPoint(0, 0);
    if (Look.Caption.isEmpty()) {
        if (whole) PaintPlayPicture(p, Look.Picture + shift);
    } else if (still ? FixedCaption : (!FixedCaption || Layer == PaintLayer::Whole || pressed || hovered)) {
        const int align = (CaptionCentred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
        partpaint::DrawText(p, Look.Caption.translated(shift), align, Caption, partpaint::BoxFont::Caption,
                            QColor(0, 0, 0));
    }
    if (hovered) {
        // Drawn last, so it lies over the outline. The frame has no fill, because Outline and
        // PaintPlayPicture both leave the brush empty.
        p.setPen(kHoverBlue);
        p.drawRoundedRect(Look.HoverFrame.adjusted(0, 0, -1, -1), 2, 2);
    }
}

// Follows the layers as PaintRaisedButton does, but the value is never part of the still look:
// boxes with different values share that picture, and the live pass writes each value over it.
void PartBoxWidget::PaintSelector(QPainter& p, PaintLayer Layer, std::int32_t Code, const SelectorLook& Look,
                                  std::string_view Value) {
    const bool still = Layer == PaintLayer::Still;
    const bool pressed = !still && logic_->PressedItem() == Code;
    const bool hovered = !still && logic_->HoverItem() == Code;
    const QRect field = ValueArea(Look);
    if (still || Layer == PaintLayer::Whole || pressed || hovered) {
        // The second outline goes first, so the main outline stays on top where the two cross.
        if (!Look.SecondOutline.isEmpty()) Outline(p, Look.SecondOutline, Look.SecondColour);
        Outline(p, Look.Outline, Look.OutlineColour);
        const QRect arrow(Look.Outline.topLeft(), QSize(17, 17));
        p.fillRect(arrow.adjusted(1, 1, -1, -1), pressed ? kArrowPressed : hovered ? kArrowHover : kArrowRest);
        Outline(p, arrow, Look.ArrowOutline);
        const QPoint t = Look.TriangleAt;
        p.setPen(Look.Triangle);
        p.drawLine(t, t + QPoint(8, 0));
        p.drawLine(t + QPoint(8, 0), t + QPoint(4, 7));
        p.drawLine(t + QPoint(4, 7), t + QPoint(0, 1));
        p.setPen(Look.Divider);
        p.drawLine(Look.Field.left(), Look.Outline.top(), Look.Field.left(), Look.Outline.bottom());
        p.fillRect(field, pressed || hovered ? QColor(255, 255, 255) : kFieldRest);
    }
    if (!still) PaintValue(p, field, Value);
}

QRect PartBoxWidget::ShownPart(const QRect& Area) const {
    // Leaves out the last column, where the border runs. In a box 60 wide an area over columns 26
    // to 85 shrinks to 26 to 58; one wholly outside becomes empty, so nothing is drawn and no tip
    // is found there.
    return Area.intersected(QRect(0, 0, width() - 1, height()));
}

void PartBoxWidget::PaintValue(QPainter& p, const QRect& Area, std::string_view Value) {
    partpaint::DrawFittedText(p, ShownPart(Area), Value, partpaint::BoxFont::Caption, QColor(0, 0, 0));
}

// Gives the full text of the value under the pointer when the box shows it cut, else an empty
// string. It must measure the same area with the same font as PaintValue, so that the tip matches
// what is drawn. The first field holding the point decides; a value that was only shrunk gets no
// tip.
QString PartBoxWidget::CutValueTip(const QPoint& At, std::initializer_list<ValueField> Fields) const {
    for (const ValueField& f : Fields) {
        const QRect shown = ShownPart(f.Area);
        if (!shown.contains(At)) continue;
        if (!partpaint::FitText(f.Value, partpaint::BoxFont::Caption, shown.width()).Cut) return {};
        return QString::fromUtf8(f.Value.data(), static_cast<qsizetype>(f.Value.size())).trimmed();
    }
    return {};
}

void PartBoxWidget::PaintLabel(QPainter& p, PaintLayer Layer, const QPoint& At, const QString& Text,
                               const QColor& Colour, const QColor& Ground) {
    // Labels do not change with hover or press, so the still look already holds them.
    if (Layer == PaintLayer::Live) return;
    const QFontMetrics& m = partpaint::Metrics(partpaint::BoxFont::Label);
    const QRect r(At, QSize(m.horizontalAdvance(Text), m.height()));
    // A default-made colour is not valid and means no ground behind the text.
    if (Ground.isValid()) p.fillRect(r, Ground);
    p.setFont(LabelFont());
    p.setPen(Colour);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop, Text);
}

// --- Menus ---------------------------------------------------------------------------

void PartBoxWidget::PopupChordMenu(std::function<void(std::int32_t, std::int32_t)> Answered) {
    MCSharedMenus& menus = PartBoxMenus();
    menus.mnu_SelectedChordType = -1;
    menus.mnu_SelectedNote = -1;
    QPointer<PartBoxWidget> self(this);
    menus.PopupChordMenu(QCursor::pos(), logic_->InKeyChordNames(), [self, &menus, Answered = std::move(Answered)] {
        if (self) Answered(menus.mnu_SelectedNote, menus.mnu_SelectedChordType);
    });
}

// Works as PopupChordMenu does and passes its answer in the same order, but offers the root names
// of the key.
void PartBoxWidget::PopupNoteMenu(std::function<void(std::int32_t, std::int32_t)> Answered) {
    MCSharedMenus& menus = PartBoxMenus();
    menus.mnu_SelectedChordType = -1;
    menus.mnu_SelectedNote = -1;
    QPointer<PartBoxWidget> self(this);
    menus.PopupNoteMenu(QCursor::pos(), logic_->InKeyRootNames(), [self, &menus, Answered = std::move(Answered)] {
        if (self) Answered(menus.mnu_SelectedNote, menus.mnu_SelectedChordType);
    });
}

// Answered gets the index held in the shared field, or -1 if no choice was stored.
void PartBoxWidget::PopupListMenu(const std::vector<std::string>& Captions,
                                  std::function<void(std::int32_t)> Answered) {
    MCSharedMenus& menus = PartBoxMenus();
    menus.mnu_SharedClickedI = -1;
    QPointer<PartBoxWidget> self(this);
    menus.PopupListMenu(QCursor::pos(), Captions, [self, &menus, Answered = std::move(Answered)] {
        if (self) Answered(menus.mnu_SharedClickedI);
    });
}

void PartBoxWidget::PopupPatternMenu(
    std::function<void(std::int32_t, std::int32_t, const std::string&, std::int32_t)> Answered) {
    MCSharedMenus& menus = PartBoxMenus();
    // Only the index is reset. Group, caption and tag may still hold an earlier choice, so
    // Answered must check the index for -1 before using them.
    menus.mnu_SharedSubGrp_ClickedI = -1;
    QPointer<PartBoxWidget> self(this);
    menus.PopupPatternMenu(QCursor::pos(), [self, &menus, Answered = std::move(Answered)] {
        if (self)
            Answered(menus.mnu_SharedSubGrp_ClickedI, menus.mnu_SharedSubGrp_ClickedGroup,
                     menus.mnu_SharedSubGrp_ClickedCaption, menus.mnu_SharedSubGrp_ClickedTAG);
    });
}

}  // namespace mvr
