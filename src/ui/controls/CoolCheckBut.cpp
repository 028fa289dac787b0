/*
 * Draws the check box and turns mouse and space-bar input into toggles. The checked state, pressed
 * flags and caption size live in one layout, from which both painting and hit testing take their
 * rectangles, so what is drawn and what is hit stay in step. A press remembers its element and may
 * shift it; the release restores it and, if it counts as a click, goes through CheckClicked, which
 * toggles and signals. Setters and property loading change state and repaint without raising
 * Clicked.
 */
#include "ui/controls/CoolCheckBut.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/controls/ControlSupport.h"

namespace mvr::controls {
namespace {

constexpr std::int32_t kBoxColour = 0x707070;
constexpr std::int32_t kShadowColour = 0xBABABA;

QRect ToQRect(const Rect& r) { return QRect(r.x, r.y, r.width, r.height); }

}  // namespace

CoolCheckBut::CoolCheckBut(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt not to clear the background first, so paintEvent must cover the whole widget
    // itself; its opening fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    MeasureCaption();
}

// Built once on the first call and then shared; returning a QImage by value copies no pixels until
// someone changes it.
QImage CoolCheckBut::CheckPicture() {
    static const QImage picture = [] {
        QImage img(16, 16, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it must be cleared before the tick is drawn.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        QPen pen(QColor(0x10, 0x60, 0x10));
        pen.setWidthF(2.2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        QPainterPath tick;
        tick.moveTo(4.5, 8.5);
        tick.lineTo(7.5, 11.5);
        tick.lineTo(13.5, 3.5);
        p.drawPath(tick);
        return img;
    }();
    return picture;
}

// The size feeds the caption and shadow rectangles, and so also the area where a press counts as
// on the caption. It has to be renewed whenever the text changes, before the next paint or hit
// test.
void CoolCheckBut::MeasureCaption() {
    const QFontMetrics fm(font());
    layout_.captionWidth = fm.horizontalAdvance(caption_);
    layout_.captionHeight = fm.height();
}

void CoolCheckBut::CheckClicked() {
    // The state changes before the signal, so a slot that reads Checked gets the new value.
    layout_.checked = !layout_.checked;
    update();
    Q_EMIT Clicked();
}

void CoolCheckBut::SetBackColor(std::int32_t v) {
    backColor_ = v;
    update();
}

void CoolCheckBut::SetBorderColor(std::int32_t v) {
    borderColor_ = v;
    update();
}

void CoolCheckBut::SetForeColor(std::int32_t v) {
    foreColor_ = v;
    update();
}

// Raises no Clicked, so a slot connected to that signal can call this without starting a loop.
void CoolCheckBut::SetChecked(bool v) {
    layout_.checked = v;
    update();
}

void CoolCheckBut::SetCaption(const QString& text) {
    caption_ = text;  // the shadow always shows the same text
    MeasureCaption();
    update();
}

void CoolCheckBut::SetDropShadow(bool v) {
    dropShadow_ = v;
    update();
}

std::int16_t CoolCheckBut::LastRelease(checkbox::Element e) const {
    switch (e) {
        case checkbox::Element::Caption: return releaseCaption_;
        case checkbox::Element::Picture: return releasePicture_;
        default: return releaseBackground_;
    }
}

// Order matters: the shadow goes under the caption, and the tick is drawn after the box so that it
// lies on top of its outline.
void CoolCheckBut::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(static_cast<std::uint32_t>(backColor_)));
    // The invalid QColor leaves the box unfilled, so the background colour shows through.
    DrawShape(p, kShapeRoundedRectangle, checkbox::BoxRect(layout_), PlainQColor(kBoxColour), QColor());
    p.setFont(font());
    if (dropShadow_) {
        p.setPen(PlainQColor(kShadowColour));
        p.drawText(ToQRect(checkbox::ShadowRect(layout_)), Qt::AlignLeft | Qt::AlignTop, caption_);
    }
    p.setPen(ToQColor(static_cast<std::uint32_t>(foreColor_)));
    p.drawText(ToQRect(checkbox::CaptionRect(layout_)), Qt::AlignLeft | Qt::AlignTop, caption_);
    if (layout_.checked) p.drawImage(ToQRect(checkbox::PictureRect(layout_)).topLeft(), CheckPicture());
    if (hasFocus()) {
        QPen pen(ToQColor(static_cast<std::uint32_t>(borderColor_)));
        pen.setStyle(Qt::DotLine);
        // Width 0 is Qt's cosmetic pen, one pixel wide at any scale.
        pen.setWidth(0);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // An outline covers one pixel more than its rectangle's width and height, hence the
        // subtractions: height 18 paints rows 0 to 18.
        p.drawRoundedRect(QRect(0, 0, width() - 1, 19 - 1), 3, 3);
    }
}

void CoolCheckBut::mousePressEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    pressedOn_ = checkbox::HitElement(layout_, pt.x(), pt.y());
    anyPress_ = true;
    // Other buttons move nothing, but their element is already remembered above, so their release
    // is still recorded.
    if (event->button() != Qt::LeftButton) return;
    switch (pressedOn_) {
        case checkbox::Element::Caption:
            layout_.captionPressed = true;
            captionFlag_ = true;
            break;
        case checkbox::Element::Picture: layout_.picturePressed = true; break;
        case checkbox::Element::Background:
            // A background press beside the box shifts nothing, yet it remains a press whose
            // release can toggle.
            if (checkbox::PressMovesBox(layout_, pt.x(), pt.y())) layout_.boxPressed = true;
            break;
    }
    update();
}

void CoolCheckBut::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a quick double click toggles again, as a press does.
    mousePressEvent(event);
}

void CoolCheckBut::mouseReleaseEvent(QMouseEvent* event) {
    if (!anyPress_) return;
    const QPoint pt = event->position().toPoint();
    const std::int16_t button = ButtonCode(event->button());
    // The release belongs to the element that took the press; it is a click when it
    // comes up over that element.
    const bool click = checkbox::HitElement(layout_, pt.x(), pt.y()) == pressedOn_;
    // The pressed flags are cleared only after the hit test above, which therefore uses the
    // rectangles as they were drawn during the hold.
    switch (pressedOn_) {
        case checkbox::Element::Caption:
            releaseCaption_ = button;
            layout_.captionPressed = false;
            captionFlag_ = false;
            break;
        case checkbox::Element::Picture:
            releasePicture_ = button;
            layout_.picturePressed = false;
            break;
        case checkbox::Element::Background:
            releaseBackground_ = button;
            layout_.boxPressed = false;
            break;
    }
    // On a release, buttons() no longer includes the one that came up, so the press ends only when
    // the last held button is up.
    if (event->buttons() == Qt::NoButton) anyPress_ = false;
    update();
    // LastRelease returns the code stored a moment ago, so only a left release toggles. This comes
    // last because slots run inside the call and should find the pressed state already settled.
    if (click && LastRelease(pressedOn_) == kLeftButton) CheckClicked();
}

void CoolCheckBut::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) {
        // Keys other than space go to the base class, which lets a parent handle them.
        QWidget::keyPressEvent(event);
        return;
    }
    // The caption looks pressed while the space bar is held (key repeats leave it there);
    // the caption-pressed flag belongs to the mouse.
    if (!captionFlag_) {
        layout_.captionPressed = true;
        update();
    }
}

void CoolCheckBut::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // A held key can send repeated releases; without this test each would toggle the box.
    if (event->isAutoRepeat()) return;
    if (captionFlag_) return;  // the left button still holds the caption down
    layout_.captionPressed = false;
    // Recorded as a left release on the caption, so LastRelease reports a space-bar click as it
    // does a mouse click.
    releaseCaption_ = kLeftButton;
    update();
    CheckClicked();
}

// The dotted frame depends on hasFocus at paint time, so each focus change needs a repaint.
void CoolCheckBut::focusInEvent(QFocusEvent*) { update(); }
void CoolCheckBut::focusOutEvent(QFocusEvent*) { update(); }

// These defaults must match those in WriteProperties, which leaves out values equal to them: a
// default changed on one side only would alter saved designs when they are loaded. The caption
// goes through its setter so that it is measured again.
void CoolCheckBut::ReadProperties(const DesignStore& s) {
    backColor_ = s.ReadLong("BackColor", 0xE0E0E0);
    borderColor_ = s.ReadLong("BorderColor", 0x808080);
    foreColor_ = s.ReadLong("ForeColor", kSysButtonText);
    layout_.checked = s.ReadBool("Checked", false);
    SetCaption(QString::fromStdString(s.ReadText("Caption", "Check 1")));
    dropShadow_ = s.ReadBool("DropShadow", true);
    update();
}

void CoolCheckBut::WriteProperties(DesignStore& s) const {
    s.WriteUnlessDefault("BackColor", backColor_, std::int32_t{0xE0E0E0});
    s.WriteUnlessDefault("BorderColor", borderColor_, std::int32_t{0x808080});
    s.WriteUnlessDefault("ForeColor", foreColor_, kSysButtonText);
    s.WriteUnlessDefault("Checked", layout_.checked, false);
    s.WriteUnlessDefault("Caption", caption_.toStdString(), std::string("Check 1"));
    s.WriteUnlessDefault("DropShadow", dropShadow_, true);
}

}  // namespace mvr::controls
