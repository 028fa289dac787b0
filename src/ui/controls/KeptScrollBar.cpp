#include "ui/controls/KeptScrollBar.h"

#include <QImage>
#include <QPainter>

namespace mvr::controls {

void KeptScrollBar::paintEvent(QPaintEvent* event) {
    if (underMouse() || isSliderDown() || mouseGrabber() == this) {
        kept_ = QImage();
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = QStyle::SC_None;
    const qreal ratio = devicePixelRatioF();
    const Look now{opt.rect,          opt.state,          opt.direction,  opt.palette.cacheKey(),
                   style(),           ratio,              opt.minimum,    opt.maximum,
                   opt.sliderPosition, opt.sliderValue,   opt.singleStep, opt.pageStep,
                   opt.orientation,   opt.upsideDown};
    if (kept_.isNull() || !(now == look_)) {
        QImage picture((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        // On the background the bar stands on (its parent's, which it shares),
        // so that the picture is opaque and the style's soft edges blend as on
        // the window itself.
        picture.fill(palette().color(backgroundRole()));
        QPainter p(&picture);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
        p.end();
        kept_ = picture;
        look_ = now;
    }
    QPainter p(this);
    p.drawImage(0, 0, kept_);
}

}  // namespace mvr::controls
