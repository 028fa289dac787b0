#include "ui/audio/AudioEditorPictures.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/editors/events/EventsEditorCtrl.h"

namespace mvr {

namespace {

constexpr int kSize = 20;

// A small waveform between x0 and x1 around y, with the level following `level`.
template <class Level>
void Wave(QPainter& p, double x0, double x1, double y, Level level) {
    p.setPen(QPen(QColor(40, 60, 140), 1.0));
    for (double x = x0; x <= x1; x += 2.0) {
        const double h = level(x) * 6.0;
        p.drawLine(QPointF(x, y - h), QPointF(x, y + h));
    }
}

// A rising (in) or falling (out) ramp over a waveform.
void Fade(QPainter& p, bool in) {
    Wave(p, 3.5, 16.5, 10.0, [in](double x) { return in ? (x - 2.0) / 15.0 : (18.0 - x) / 15.0; });
    p.setPen(QPen(QColor(200, 90, 0), 1.6));
    if (in) p.drawLine(QPointF(2.5, 17), QPointF(17.5, 3));
    else p.drawLine(QPointF(2.5, 3), QPointF(17.5, 17));
}

}  // namespace

QImage AudioEditorToolbarPicture(std::int32_t Button) {
    // The events editor's pictures of the same commands.
    static constexpr std::int32_t kShared[16] = {-1, -1, -1, -1, -1, 3, 4, 5, 6, 7, 8, 9, -1, 10, 12, 13};
    if (Button >= 0 && Button < 16 && kShared[Button] >= 0) return EventsEditorCtrl::ToolbarPicture(kShared[Button]);

    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (Button) {
        case 0: {  // split: a clip cut in two by a line
            Wave(p, 2.5, 8.5, 10.0, [](double) { return 0.7; });
            Wave(p, 11.5, 17.5, 10.0, [](double) { return 0.7; });
            p.setPen(QPen(QColor(200, 20, 20), 1.6));
            p.drawLine(QPointF(10, 1.5), QPointF(10, 18.5));
            break;
        }
        case 1: Fade(p, true); break;
        case 2: Fade(p, false); break;
        case 3: {  // crossfade: two ramps crossing
            p.setPen(QPen(QColor(40, 60, 140), 1.6));
            p.drawLine(QPointF(2.5, 16.5), QPointF(17.5, 3.5));
            p.setPen(QPen(QColor(200, 90, 0), 1.6));
            p.drawLine(QPointF(2.5, 3.5), QPointF(17.5, 16.5));
            break;
        }
        case 4: {  // volume: a loudspeaker with waves
            QPainterPath body;
            body.moveTo(2.5, 7.5);
            body.lineTo(6.5, 7.5);
            body.lineTo(11.0, 3.5);
            body.lineTo(11.0, 16.5);
            body.lineTo(6.5, 12.5);
            body.lineTo(2.5, 12.5);
            body.closeSubpath();
            p.setPen(QPen(QColor(30, 30, 40), 1.0));
            p.setBrush(QColor(120, 130, 160));
            p.drawPath(body);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(30, 30, 40), 1.2));
            p.drawArc(QRectF(9.0, 6.0, 6.0, 8.0), -60 * 16, 120 * 16);
            p.drawArc(QRectF(9.0, 3.0, 9.0, 14.0), -60 * 16, 120 * 16);
            break;
        }
        case 12: {  // view grid: bar and beat lines
            p.setPen(QPen(QColor(99, 105, 114), 1.0));
            for (double x : {3.5, 15.5}) p.drawLine(QPointF(x, 2), QPointF(x, 18));
            p.setPen(QPen(QColor(170, 170, 180), 1.0));
            for (double x : {6.5, 9.5, 12.5}) p.drawLine(QPointF(x, 2), QPointF(x, 18));
            p.setPen(QPen(QColor(124, 146, 175), 1.0));
            p.drawLine(QPointF(2, 10.5), QPointF(18, 10.5));
            break;
        }
        default: break;
    }
    return image;
}

}  // namespace mvr
