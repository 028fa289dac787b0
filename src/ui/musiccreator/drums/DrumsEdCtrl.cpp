#include "ui/musiccreator/drums/DrumsEdCtrl.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/controls/ControlSupport.h"

namespace mvr {

namespace {

QColor Colour(std::uint32_t Value) { return controls::PlainQColor(Value); }

// A line of the grid, as the drawing calls place them: the width grows to the
// right of (below) the given coordinate.
void VerticalLine(QPainter& p, std::int32_t X, std::int32_t Height, std::uint32_t Colour_, std::int32_t Width) {
    p.fillRect(QRect(X, 0, std::max(Width, 1), Height), Colour(Colour_));
}

void HorizontalLine(QPainter& p, std::int32_t Y, std::int32_t Width, std::uint32_t Colour_, std::int32_t LineWidth) {
    p.fillRect(QRect(0, Y, Width, std::max(LineWidth, 1)), Colour(Colour_));
}

// A rectangle's border of the given width, inside the rectangle.
void Border(QPainter& p, const QRect& R, std::uint32_t Colour_, std::int32_t Width) {
    const QColor c = Colour(Colour_);
    p.fillRect(QRect(R.left(), R.top(), R.width(), Width), c);
    p.fillRect(QRect(R.left(), R.bottom() - Width + 1, R.width(), Width), c);
    p.fillRect(QRect(R.left(), R.top(), Width, R.height()), c);
    p.fillRect(QRect(R.right() - Width + 1, R.top(), Width, R.height()), c);
}

void SetColours(QLabel* Box, std::uint32_t Back, std::uint32_t Caption) {
    QPalette pal = Box->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Window, Colour(Back));
        pal.setColor(g, QPalette::WindowText, Colour(Caption));
    }
    Box->setPalette(pal);
}

// A hit box: its back colour, a black single border and the caption centred.
class HitBoxLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        Border(p, rect(), kDrumFrameColor, 1);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

// The layer above the hit boxes: the selection rectangle, the drag outlines and
// the frame. It takes no input; presses fall through to the boxes and the grid.
class DrumsEdCtrl::Overlay : public QWidget {
public:
    explicit Overlay(DrumsEdCtrl* Owner) : QWidget(Owner), owner_(Owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override { owner_->PaintOverlay(this); }

private:
    DrumsEdCtrl* owner_;
};

DrumsEdCtrl::DrumsEdCtrl(QWidget* parent)
    : QWidget(parent), boxes_(1, nullptr), boxFront_(1, 0), overlay_(new Overlay(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    resize(kDrumGridWidth, kDrumGridHeight);
    overlay_->setGeometry(rect());
    overlay_->raise();
    QWidget::setEnabled(model_.Enabled());
}

DrumsEdCtrl::~DrumsEdCtrl() = default;

void DrumsEdCtrl::SetBackColor(std::uint32_t Value) {
    model_.SetBackColor(Value);
    update();
}

void DrumsEdCtrl::SetStringColor(std::uint32_t Value) {
    model_.SetStringColor(Value);
    update();
}

void DrumsEdCtrl::SetEnabled(bool Value) {
    model_.SetEnabled(Value);
    QWidget::setEnabled(Value);
}

void DrumsEdCtrl::ReadProperties(std::uint32_t BackColorValue, std::uint32_t StringColorValue, bool EnabledValue) {
    model_.ReadProperties(BackColorValue, StringColorValue, EnabledValue);
    QWidget::setEnabled(EnabledValue);
    Refresh();
}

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
    Refresh();
    return ok;
}

bool DrumsEdCtrl::SaveData(const std::string& FileName) { return model_.SaveData(FileName); }

void DrumsEdCtrl::SetPlayPosLine(float Fraction) {
    model_.SetPlayPosLine(Fraction);
    update();
}

void DrumsEdCtrl::HidePlayPosLine() {
    model_.HidePlayPosLine();
    update();
}

void DrumsEdCtrl::SetHoverRow(std::int32_t Row) {
    if (Row == hoverRow_) return;
    hoverRow_ = Row;
    update();
}

void DrumsEdCtrl::SetHoverHit(std::int32_t Slot) {
    if (Slot == hoverHit_) return;
    const std::int32_t old = hoverHit_;
    hoverHit_ = Slot;
    SyncBox(old);
    SyncBox(Slot);
}

void DrumsEdCtrl::ShowSelectionRect(const QRect& Rect) {
    selRect_ = Rect;
    overlay_->update();
}

void DrumsEdCtrl::HideSelectionRect() {
    selRect_.reset();
    overlay_->update();
}

void DrumsEdCtrl::ShowDragOutlines(const std::vector<QRect>& Outlines) {
    outlines_ = Outlines;
    overlay_->update();
}

void DrumsEdCtrl::HideDragOutlines() {
    outlines_.clear();
    overlay_->update();
}

QLabel* DrumsEdCtrl::HitBox(std::int32_t Slot) const {
    if (Slot < 1 || Slot >= static_cast<std::int32_t>(boxes_.size())) return nullptr;
    return boxes_[static_cast<std::size_t>(Slot)];
}

std::int32_t DrumsEdCtrl::SlotAt(const QPoint& Point) const {
    std::int32_t best = 0;
    std::uint64_t bestFront = 0;
    for (std::int32_t slot = 1; slot < static_cast<std::int32_t>(boxes_.size()); ++slot) {
        const QLabel* box = boxes_[static_cast<std::size_t>(slot)];
        if (box == nullptr || !box->isVisibleTo(this) || !box->geometry().contains(Point)) continue;
        const std::uint64_t front = model_.Box(slot).FrontOrder;
        if (best == 0 || front > bestFront) {
            best = slot;
            bestFront = front;
        }
    }
    return best;
}

void DrumsEdCtrl::SyncBox(std::int32_t Slot) {
    if (Slot < 1 || Slot > model_.BoxCount()) return;
    const DrumHitBox& state = model_.Box(Slot);
    if (!state.Created) return;
    const auto index = static_cast<std::size_t>(Slot);
    if (index >= boxes_.size()) {
        boxes_.resize(index + 1, nullptr);
        boxFront_.resize(index + 1, 0);
    }
    QLabel*& box = boxes_[index];
    if (box == nullptr) {
        box = new HitBoxLabel(this);
        box->setObjectName(QStringLiteral("Label1_%1").arg(Slot));
        box->setAlignment(Qt::AlignCenter);
        box->setMouseTracking(true);
        box->setContentsMargins(0, 0, 0, 0);
        box->hide();
    }
    box->setGeometry(static_cast<int>(std::lround(state.Left)), static_cast<int>(std::lround(state.Top)),
                     kDrumHitBoxWidth, kDrumHitBoxHeight);
    const QString caption = QString::fromStdString(state.Caption);
    if (box->text() != caption) box->setText(caption);
    SetColours(box, state.BackColor, Slot == hoverHit_ ? kDrumHoverCaptionColor : kDrumCaptionColor);
    box->setVisible(state.Visible);
}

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
    overlay_->raise();
    update();
    overlay_->update();
}

void DrumsEdCtrl::resizeEvent(QResizeEvent*) {
    model_.Resize(width(), height());
    overlay_->setGeometry(rect());
    Refresh();
}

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
    const QRect endZone(endLeft, 0, w, h);
    p.fillRect(endZone, Colour(kDrumEndZoneFill));
    Border(p, endZone, kDrumEndZoneBorder, 1);

    // Beat lines 0..16; the bar's quarters (0, 4, 8, 12, 16) are wider and darker.
    for (std::int32_t i = 0; i < kDrumBeatLines; ++i)
        VerticalLine(p, static_cast<std::int32_t>(std::lround(model_.BeatLineX(i))), h, DrumGridModel::BeatLineColor(i),
                     DrumGridModel::BeatLineWidth(i));

    // Row lines, each with its separator below it.
    for (std::int32_t r = 1; r <= model_.RowCount(); ++r) {
        HorizontalLine(p, static_cast<std::int32_t>(std::lround(model_.RowY(r))), w, model_.RowLineColor(r, hoverRow_),
                       model_.RowLineWidth(r, hoverRow_));
        HorizontalLine(p, static_cast<std::int32_t>(std::lround(model_.SeparatorY(r))), w, kDrumSeparatorColor, 1);
    }

    if (model_.PlayLineVisible()) VerticalLine(p, model_.PlayLineX(), h, kDrumPlayLineColor, 1);
}

void DrumsEdCtrl::PaintOverlay(QWidget* Target) {
    QPainter p(Target);
    if (selRect_) Border(p, selRect_->normalized(), kDrumSelectionRectColor, 1);
    for (const QRect& r : outlines_) Border(p, r, kDrumFrameColor, 2);
    Border(p, Target->rect(), kDrumFrameColor, model_.FrameBorderWidth());
}

}  // namespace mvr
