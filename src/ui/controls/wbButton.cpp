/*
 * Draws the button and turns Qt's mouse and key events into the signals its owners connect to.
 * Changes are stored first and drawn later, by paintEvent, from the stored state. Face, caption
 * and border each have a resting colour and a colour painted now; pressing, hovering and the space
 * bar change only the painted one, so ending them means copying the resting colour back. Mouse
 * presses and releases on the drawn face go through UserControl_MouseDown and UserControl_MouseUp.
 * In style 0 a QPushButton child covers the control, and the event filter turns its input into the
 * same signals.
 */
#include "ui/controls/wbButton.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include "ui/controls/ControlsLogic.h"
#include "ui/program/CommandGuard.h"

namespace mvr::controls {

// The standard button exists from the start, hidden, as a child that Qt deletes with the control,
// so Layout and the setters use standard_ without a null check.
wbButton::wbButton(QWidget* parent) : QWidget(parent), captionFont_(HostFont(this)), standard_(new QPushButton(this)) {
    // Without tracking, Qt sends moves only while a button is held, and mouseMoveEvent could not
    // notice the pointer hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    standard_->setObjectName("StandardButton");
    standard_->hide();
    standard_->installEventFilter(this);
    // The child's own click is what raises Click in style 0. For that reason KeyDownHandling
    // raises none for keys that come through the event filter.
    ConnectCommand(standard_, &QPushButton::clicked, this, [this] { Q_EMIT Click(); });
    Layout();
}

// ---- properties ---------------------------------------------------------------------------------

void wbButton::SetCaption(const QString& text) {
    // The same text again returns early and leaves the caption box where it is. For a new text the
    // left edge is worked out from the box width that the last Layout stored.
    if (text == caption_) return;
    caption_ = text;
    standard_->setText(text);
    captionTop_ = button::CaptionTop(height());
    captionLeft_ = button::CaptionLeftAfterSet(width(), captionWidth_);
    update();
}

void wbButton::SetWholeCaption(bool v) {
    wholeCaption_ = v;
    update();
}

// Works out the font and baseline origin for a whole caption and keeps them in fitted_. It runs
// from paintEvent, so setters that change the caption, the font or the size need only ask for a
// repaint.
void wbButton::FitCaption() {
    // Caption, base font and size are all that the result depends on; while the three match, the
    // earlier fit is reused.
    if (fitted_.Caption == caption_ && fitted_.Base == captionFont_ && fitted_.Size == size()) return;
    // A pixel clear of the one-pixel border on each side.
    const QRect room = rect().adjusted(2, 2, -2, -2);
    const QString& text = caption_;
    // Measures the ink of the glyphs rather than their advance widths, so blank space around the
    // letters does not force a smaller font.
    const auto fits = [&](const QFont& f) {
        const QRect ink = QFontMetrics(f).tightBoundingRect(text);
        return ink.width() <= room.width() && ink.height() <= room.height();
    };
    const QFont font = FittedFont(captionFont_, fits);
    const QRect ink = QFontMetrics(font).tightBoundingRect(text);
    // drawText takes a baseline origin, while the ink starts at ink.left() and ink.top() from it,
    // so both are subtracted. With a room 56 wide starting at 2, and ink 40 wide starting at 1, x
    // is 2 + 8 - 1 = 9, and the ink covers 10 to 49 with 8 pixels free on each side.
    const QPoint origin(room.left() + (room.width() - ink.width()) / 2 - ink.left(),
                        room.top() + (room.height() - ink.height()) / 2 - ink.top());
    fitted_ = {caption_, captionFont_, size(), font, origin};
}

// Sets the resting and the painted colour together, so a face lit by a press goes to the new
// colour at once.
void wbButton::SetBackColor(std::int32_t v) {
    backColor_ = v;
    faceColor_ = v;
    update();
}

void wbButton::SetForeColor(std::int32_t v) {
    foreColor_ = v;
    captionColor_ = v;
    update();
}

void wbButton::SetFont(const QFont& f) {
    captionFont_ = f;
    update();
}

// A fitted caption needs no reset here: the changed font no longer equals fitted_.Base, and the
// next paint fits it again.
void wbButton::SetFontBold(bool bold) {
    captionFont_.setBold(bold);
    update();
}

void wbButton::SetBackStyle(std::int16_t v) {
    backStyle_ = v;
    update();
}

// Only 0 and 1 switch the style, and both put the back style back to 1. Any other number leaves
// the style as it was.
void wbButton::SetStyle(std::int32_t v) {
    if (v == style_) return;
    if (v == 0) {
        backStyle_ = 1;
        standard_->setGeometry(0, 0, width(), height());
        standard_->show();
        standard_->raise();
        style_ = 0;
    } else if (v == 1) {
        backStyle_ = 1;
        standard_->hide();
        style_ = 1;
    }
    update();
}

void wbButton::SetBorderColor(std::int32_t v) {
    borderColor_ = v;
    currentBorder_ = v;
    update();
}

// Both widgets get the text, as the child covers the control in style 0. WriteProperties stores
// the control's own copy.
void wbButton::SetToolTipTextLabel(const QString& text) {
    setToolTip(text);
    standard_->setToolTip(text);
}

// The top comes before the left here, but the rectangle is stored left first: DRAWShape(2, 5, 10,
// 8) is kept as {5, 2, 10, 8}. Shapes and lines add up over the button's life, and every paint
// draws them all again.
void wbButton::DRAWShape(std::int32_t shapeTop, std::int32_t shapeLeft, std::int32_t shapeWidth,
                         std::int32_t shapeHeight) {
    extraRects_.push_back({shapeLeft, shapeTop, shapeWidth, shapeHeight});
    update();
}

void wbButton::DRAWLine(std::int32_t LineX1, std::int32_t LineY1, std::int32_t LineX2, std::int32_t LineY2) {
    extraLines_.push_back({LineX1, LineY1, LineX2, LineY2});
    update();
}

// The position depends on the size of the picture, so it is worked out again after each change of
// picture, centring or offset.
void wbButton::SetPicture(const QImage& picture) {
    picture_ = PictureFromImage(picture);
    PlacePicture();
}

void wbButton::SetCenterImage(bool v) {
    centerImage_ = v;
    PlacePicture();
}

void wbButton::SetImageTOP(std::int32_t v) {
    imageTop_ = v;
    PlacePicture();
}

void wbButton::SetImageLEFT(std::int32_t v) {
    imageLeft_ = v;
    PlacePicture();
}

// ---- layout and drawing -------------------------------------------------------------------------

void wbButton::Layout() {
    // Puts the caption box back to the full width at left 0, undoing any left edge that SetCaption
    // worked out. The constructor, each resize and Refresh come through here.
    captionLeft_ = 0;
    captionWidth_ = width();
    captionTop_ = button::CaptionTop(height());
    standard_->setGeometry(0, 0, width(), height());
    PlacePicture();
    update();
}

void wbButton::PlacePicture() {
    const auto p = button::PicturePlace(centerImage_, width(), height(), picture_.image.width(),
                                        picture_.image.height(), imageTop_, imageLeft_);
    picturePos_ = QPoint(p.x, p.y);
    update();
}

void wbButton::resizeEvent(QResizeEvent*) { Layout(); }

// Later steps paint over earlier ones: face, border, extra shapes and lines, picture, and the
// caption on top. With a back style other than 1 no face is filled, and what lies behind the
// control stays visible.
void wbButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int W = width(), H = height();
    // A disabled button is greyed as the other drawn controls are: its border,
    // lines, caption and picture in grey (the face keeps its colour).
    const bool enabled = isEnabled();
    const QColor grey = ToQColor(static_cast<std::uint32_t>(kSysGrayText));
    if (backStyle_ == 1) p.fillRect(0, 0, W, H, ToQColor(static_cast<std::uint32_t>(faceColor_)));
    DrawShape(p, kShapeRectangle, {0, 0, W, H}, enabled ? ToQColor(static_cast<std::uint32_t>(currentBorder_)) : grey,
              QColor());
    const QColor lines = enabled ? QColor(Qt::black) : grey;
    for (const Rect& r : extraRects_) DrawShape(p, kShapeRectangle, r, lines, QColor());
    p.setPen(lines);
    for (const Line& l : extraLines_) {
        for (const Pixel& px : LinePixels(l.x1, l.y1, l.x2, l.y2)) p.drawPoint(px.x, px.y);
    }
    if (!picture_.IsNull()) DrawControlPicture(p, picturePos_, picture_.image, enabled);
    p.setPen(enabled ? ToQColor(static_cast<std::uint32_t>(captionColor_)) : grey);
    if (wholeCaption_ && !caption_.isEmpty()) {
        // Fitting must come before the font and origin are read, as either may still belong to an
        // earlier caption or size.
        FitCaption();
        p.setFont(fitted_.Font);
        p.drawText(fitted_.Origin, caption_);
        return;
    }
    p.setFont(captionFont_);
    // The same 13 pixel high box that CaptionBox() reports.
    p.drawText(QRect(captionLeft_, captionTop_, captionWidth_, 13), Qt::AlignHCenter | Qt::AlignTop, caption_);
}

void wbButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange) return;
    // Disabled while hovered or held down, it rests: the pointer and the space
    // bar reach it no more, and nothing else would end either look.
    if (!isEnabled()) {
        // EndHover restores the caption and border; the face is reset separately, since a press or
        // the space bar may have lit it without hovering.
        EndHover();
        spaceHeld_ = false;
        faceColor_ = backColor_;
    }
    update();
}

// ---- mouse --------------------------------------------------------------------------------------

void wbButton::UserControl_MouseDown(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y) {
    // The signal goes first and passes its arguments by reference, so a directly connected handler
    // can change Button. The changed value is what gets remembered for the release and what
    // decides whether the face lights.
    Q_EMIT MouseDown(Button, Shift, X, Y);
    pressedButton_ = Button;
    if (button::ButtonPresses(Button, allowRightClick_)) {
        faceColor_ = hlColor_;
        update();
    }
}

void wbButton::UserControl_MouseUp(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y) {
    Q_EMIT MouseUp(Button, Shift, X, Y);
    // The face goes back to rest before Click is raised, so a handler that repaints or takes long
    // does not leave the button looking pressed.
    if (button::ButtonPresses(Button, allowRightClick_)) {
        faceColor_ = backColor_;
        update();
    }
    // pressedButton_ lets the test compare the release with the press before it. With
    // AcceptsDBLClick set no click comes from here, as mouseReleaseEvent raises it and one release
    // must not count twice.
    if (!AcceptsDBLClick && button::ReleaseClicks(Button, pressedButton_, allowRightClick_, X, Y, width(), height())) {
        Q_EMIT Click();
    }
}

void wbButton::mousePressEvent(QMouseEvent* event) {
    std::int16_t button = ButtonCode(event->button());
    std::int16_t shift = ShiftCode(event->modifiers());
    float x = static_cast<float>(event->position().x()), y = static_cast<float>(event->position().y());
    // Remembers whether the press missed the picture; only the click test for AcceptsDBLClick in
    // mouseReleaseEvent reads it.
    pressInside_ = !OnPicture(event->position());
    UserControl_MouseDown(button, shift, x, y);
}

void wbButton::mouseDoubleClickEvent(QMouseEvent* event) {
    if (AcceptsDBLClick) {
        // The platform reports the second press as a double click, and its release clicks nothing.
        pressInside_ = false;
        if (!OnPicture(event->position())) Q_EMIT DblClick();
        return;
    }
    // Without double clicks the second press is an ordinary press.
    mousePressEvent(event);
}

void wbButton::mouseReleaseEvent(QMouseEvent* event) {
    std::int16_t button = ButtonCode(event->button());
    std::int16_t shift = ShiftCode(event->modifiers());
    float x = static_cast<float>(event->position().x()), y = static_cast<float>(event->position().y());
    UserControl_MouseUp(button, shift, x, y);
    // With double clicks the platform's click counts: a left press and release on the face or the caption.
    if (AcceptsDBLClick && button == kLeftButton && pressInside_ && rect().contains(event->position().toPoint()) &&
        !OnPicture(event->position())) {
        Q_EMIT Click();
    }
}

// Takes a point in the control's coordinates, the same ones picturePos_ uses. Without a picture no
// point is on it.
bool wbButton::OnPicture(const QPointF& p) const {
    if (picture_.IsNull()) return false;
    return QRectF(picturePos_, picture_.image.size()).contains(p);
}

void wbButton::mouseMoveEvent(QMouseEvent* event) {
    std::int16_t buttons = ButtonsCode(event->buttons());
    std::int16_t shift = ShiftCode(event->modifiers());
    float x = static_cast<float>(event->position().x()), y = static_cast<float>(event->position().y());
    Q_EMIT MouseMove(buttons, shift, x, y);
    // hovering_ lets the colours change once per visit instead of on every move. The hover look
    // belongs to style 1 only, and leaveEvent ends it.
    if (HMouseover && style_ == 1 && !hovering_) {
        hovering_ = true;
        captionColor_ = hForeColor_;
        currentBorder_ = hBorderColor_;
        update();
    }
}

void wbButton::leaveEvent(QEvent*) {
    // Qt reports the pointer leaving: no need to poll the pointer for it.
    EndHover();
}

void wbButton::EndHover() {
    if (!hovering_) return;
    hovering_ = false;
    captionColor_ = foreColor_;
    currentBorder_ = borderColor_;
    update();
}

// ---- keyboard -----------------------------------------------------------------------------------

void wbButton::KeyDownHandling(QKeyEvent* event, bool drawnStyle) {
    // Serves both faces. drawnStyle is true for keys sent to the control itself, where the space
    // bar lights the face and clicks, and false for keys of the standard button, which does both
    // on its own.
    std::int16_t code = KeyCodeOf(event->key());
    std::int16_t shift = ShiftCode(event->modifiers());
    // Auto-repeat sends further presses while the bar is down; spaceHeld_ keeps them from lighting
    // the face again, and tells the release that there is a look to end.
    if (drawnStyle && code == 32 && !spaceHeld_) {
        faceColor_ = hlColor_;
        spaceHeld_ = true;
        update();
    }
    Q_EMIT KeyDown(code, shift);
    const QString text = event->text();
    // Keys that produce no text, such as the arrows, raise KeyDown but no KeyPress.
    if (text.isEmpty()) return;
    std::int16_t ascii = static_cast<std::int16_t>(text.at(0).unicode());
    Q_EMIT KeyPress(ascii);
    // Tested after KeyPress, whose argument is a reference: a directly connected handler that sets
    // it to 0 stops the click. Changing the code in KeyDown does not, as ascii is taken from the
    // event's text.
    if (drawnStyle && ascii == 32) Q_EMIT Click();
}

void wbButton::keyPressEvent(QKeyEvent* event) { KeyDownHandling(event, true); }

void wbButton::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;  // a held key is released once, at the end
    std::int16_t code = KeyCodeOf(event->key());
    std::int16_t shift = ShiftCode(event->modifiers());
    if (code == 32 && spaceHeld_) {
        faceColor_ = backColor_;
        spaceHeld_ = false;
        update();
    }
    Q_EMIT KeyUp(code, shift);
}

void wbButton::focusOutEvent(QFocusEvent*) {
    // Once the focus is gone the release of the space bar goes to another widget, so the pressed
    // look has to end here.
    if (!spaceHeld_) return;
    faceColor_ = backColor_;
    spaceHeld_ = false;
    update();
}

bool wbButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched != standard_) return QWidget::eventFilter(watched, event);
    // The standard button clicks itself; its key and mouse messages are passed on as they are.
    switch (event->type()) {
        // False keeps the space bar from raising Click here as well as through the child's clicked
        // signal.
        case QEvent::KeyPress: KeyDownHandling(static_cast<QKeyEvent*>(event), false); break;
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->isAutoRepeat()) break;
            std::int16_t code = KeyCodeOf(k->key()), shift = ShiftCode(k->modifiers());
            Q_EMIT KeyUp(code, shift);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(event);
            std::int16_t b = event->type() == QEvent::MouseMove ? ButtonsCode(m->buttons()) : ButtonCode(m->button());
            std::int16_t shift = ShiftCode(m->modifiers());
            // Layout keeps the child at 0, 0 with the control's full size, so its positions are
            // valid for the control without conversion.
            float x = static_cast<float>(m->position().x()), y = static_cast<float>(m->position().y());
            if (event->type() == QEvent::MouseButtonPress) Q_EMIT MouseDown(b, shift, x, y);
            else if (event->type() == QEvent::MouseButtonRelease) Q_EMIT MouseUp(b, shift, x, y);
            else Q_EMIT MouseMove(b, shift, x, y);
            break;
        }
        default: break;
    }
    // Returning false lets the standard button handle the event too; otherwise it would neither
    // sink nor click.
    return false;
}

// ---- design -------------------------------------------------------------------------------------

void wbButton::InitProperties() {
    // Gives a new button its starting look. The border colour 0x400000 differs from the 0 that
    // ReadProperties falls back to, so WriteProperties sees it as a changed value.
    SetStyle(1);
    hlColor_ = 0xFFE0E0;
    SetBorderColor(0x400000);
    allowRightClick_ = false;
    centerImage_ = false;
    imageTop_ = 0;
    imageLeft_ = 0;
    SetCaption("Button 1");
    // SetCaption may have moved the left edge of the caption box; this puts it back.
    Layout();
}

void wbButton::ReadProperties(const DesignStore& s) {
    const QString caption = QString::fromStdString(s.ReadText("Caption", "Button 1"));
    // Written straight to the field, without the placing SetCaption does, as Layout below sets the
    // caption box anyway.
    caption_ = caption;
    standard_->setText(caption);
    SetBackColor(s.ReadLong("BackColor", 0xFFC0C0));
    SetForeColor(s.ReadLong("ForeColor", kSysButtonText));
    setEnabled(s.ReadBool("Enabled", true));
    const auto f = s.ReadFont("Font");
    captionFont_ = f ? ToQFont(*f) : HostFont(this);
    backStyle_ = static_cast<std::int16_t>(s.ReadLong("BackStyle", 1));
    hlColor_ = s.ReadLong("HLColor", 0xFFE0E0);
    // A stored Style only sets the number: the drawn face stays.
    style_ = s.ReadLong("Style", 1);
    HMouseover = s.ReadBool("HMouseover", false);
    hBorderColor_ = s.ReadLong("HBordercol", 0xFFFFFF);
    hForeColor_ = s.ReadLong("HForeCol", 0xFFFFFF);
    SetBorderColor(s.ReadLong("BorderColor", 0));
    Layout();
    SetToolTipTextLabel(QString::fromStdString(s.ReadText("ToolTipText", "")));
    // A design without a picture clears the one held before, so reading into a used button leaves
    // nothing behind.
    if (auto p = s.ReadPicture("Picture")) picture_ = PictureFromDesign(*p);
    else picture_ = {};
    centerImage_ = s.ReadBool("CenterImage", false);
    imageTop_ = s.ReadLong("ImageTOP", 0);
    imageLeft_ = s.ReadLong("ImageLEFT", 0);
    // Layout above placed the picture from the old image and offsets, so it is placed again now
    // that all of them are read.
    PlacePicture();
    allowRightClick_ = s.ReadBool("AllowRightClick", false);
}

// The defaults given here must stay equal to those in ReadProperties. If one side changed alone, a
// value equal to the default on this side would come back as something else.
void wbButton::WriteProperties(DesignStore& s) const {
    s.WriteUnlessDefault("Caption", caption_.toStdString(), std::string("Button 1"));
    s.WriteUnlessDefault("BackColor", backColor_, std::int32_t{0xFFC0C0});
    s.WriteUnlessDefault("ForeColor", foreColor_, kSysButtonText);
    s.WriteUnlessDefault("Enabled", isEnabled(), true);
    s.WriteUnlessDefault("Font", ToFontDescription(captionFont_), ToFontDescription(HostFont(this)));
    s.WriteUnlessDefault("BackStyle", std::int32_t{backStyle_}, std::int32_t{1});
    s.WriteUnlessDefault("HLColor", hlColor_, std::int32_t{0xFFE0E0});
    s.WriteUnlessDefault("Style", style_, std::int32_t{1});
    s.WriteUnlessDefault("HMouseover", HMouseover, false);
    s.WriteUnlessDefault("HBordercol", hBorderColor_, std::int32_t{0xFFFFFF});
    s.WriteUnlessDefault("HForeCol", hForeColor_, std::int32_t{0xFFFFFF});
    s.WriteUnlessDefault("BorderColor", borderColor_, std::int32_t{0});
    s.WriteUnlessDefault("ToolTipText", toolTip().toStdString(), std::string());
    if (!picture_.IsNull()) s.Write("Picture", picture_.Stored());
    else s.Remove("Picture");
    s.WriteUnlessDefault("CenterImage", centerImage_, false);
    s.WriteUnlessDefault("ImageTOP", imageTop_, std::int32_t{0});
    s.WriteUnlessDefault("ImageLEFT", imageLeft_, std::int32_t{0});
    s.WriteUnlessDefault("AllowRightClick", allowRightClick_, false);
}

}  // namespace mvr::controls
