/*
 * Draws one 20 x 20 toolbar picture for a button index. Two switches on the same index follow each
 * other: the first hands five buttons over to picture functions shared with other windows and
 * returns at once, the second paints the remaining ones onto a transparent image. Wave and Fade
 * are strokes that several clip pictures share. Coordinates are plain pixels with y growing
 * downwards, and nothing is kept between calls, so a caller that wants a picture again has to
 * store it.
 */
#include "ui/audio/AudioEditorPictures.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/support/MainBarPictures.h"
#include "ui/transport/SongWindowSupport.h"

namespace mvr {

namespace {

// The coordinates below are written out for this size and are not scaled, so another size needs
// new drawing code too.
constexpr int kSize = 20;

// A small waveform between x0 and x1 around y, with the level following `level`.
template <class Level>
void Wave(QPainter& p, double x0, double x1, double y, Level level) {
    p.setPen(QPen(QColor(40, 60, 140), 1.0));
    // Steps of two leave a gap between the bars: from 2.5 to 8.5 there are four, at 2.5, 4.5, 6.5
    // and 8.5. The painter keeps this pen afterwards, so a caller sets its own before drawing on.
    for (double x = x0; x <= x1; x += 2.0) {
        // A level of 0.7 gives 4.2, so around y 10 the bar runs from 5.8 to 14.2.
        const double h = level(x) * 6.0;
        p.drawLine(QPointF(x, y - h), QPointF(x, y + h));
    }
}

// A rising (in) or falling (out) ramp over a waveform.
void Fade(QPainter& p, bool in) {
    // Rising, the level is 0.1 at 3.5 and 0.9 at 15.5, the last bar; falling, it goes from about
    // 0.97 down to 0.17. It stays between 0 and 1 for these ends.
    Wave(p, 3.5, 16.5, 10.0, [in](double x) { return in ? (x - 2.0) / 15.0 : (18.0 - x) / 15.0; });
    p.setPen(QPen(QColor(200, 90, 0), 1.6));
    if (in) p.drawLine(QPointF(2.5, 17), QPointF(17.5, 3));
    else p.drawLine(QPointF(2.5, 3), QPointF(17.5, 17));
}

}  // namespace

QImage AudioEditorToolbarPicture(std::int32_t Button) {
    // The transport's and undo's pictures are the program's own.
    switch (Button) {
        case 9: return ButtonPicture(ButtonGlyph::Record, kSize);
        case 10: return ButtonPicture(ButtonGlyph::Play, kSize);
        case 11: return ButtonPicture(ButtonGlyph::Stop, kSize);
        case 14:
        case 15: return MainToolbarPicture(Button);
        default: break;
    }
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. A button without a case below comes back as this empty,
    // transparent picture.
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Half-pixel coordinates go with this: an upright line one wide at x 3.5 covers exactly column
    // 3 instead of blurring over two.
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
            // Angles are in sixteenths of a degree, counted from three o'clock: it starts at -60
            // and spans 120 degrees, so the arc bulges to the right, away from the loudspeaker.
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
        case 5: {  // cut: a clip with a dashed cut and a blade
            Wave(p, 2.5, 17.5, 13.0, [](double) { return 0.5; });
            p.setPen(QPen(QColor(110, 110, 120), 1.4, Qt::DashLine));
            p.drawLine(QPointF(10, 1.5), QPointF(10, 18.5));
            p.setPen(QPen(QColor(30, 30, 40), 1.6));
            p.drawLine(QPointF(5, 2), QPointF(15, 8));
            break;
        }
        case 6: {  // copy: two clips, one over the other
            p.setPen(QPen(QColor(30, 30, 40), 1.0));
            p.setBrush(QColor(177, 183, 220));
            p.drawRect(QRectF(1.5, 3.5, 11, 8));
            p.setBrush(QColor(235, 238, 250));
            p.drawRect(QRectF(7.5, 8.5, 11, 8));
            break;
        }
        case 7: {  // paste: a clip dropping into a lane
            p.setPen(QPen(QColor(99, 105, 114), 1.0));
            p.drawLine(QPointF(1, 17.5), QPointF(19, 17.5));
            p.setPen(QPen(QColor(30, 30, 40), 1.0));
            p.setBrush(QColor(235, 238, 250));
            p.drawRect(QRectF(4.5, 9.5, 11, 7));
            QPainterPath arrow;
            arrow.moveTo(10, 8);
            arrow.lineTo(6.5, 3.5);
            arrow.lineTo(13.5, 3.5);
            arrow.closeSubpath();
            p.setBrush(QColor(20, 120, 40));
            p.setPen(Qt::NoPen);
            p.drawPath(arrow);
            break;
        }
        case 8: {  // delete: a clip crossed out
            p.setPen(QPen(QColor(30, 30, 40), 1.0));
            p.setBrush(QColor(177, 183, 220));
            p.drawRect(QRectF(2.5, 5.5, 15, 9));
            p.setPen(QPen(QColor(200, 20, 20), 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 3), QPointF(16, 17));
            p.drawLine(QPointF(16, 3), QPointF(4, 17));
            break;
        }
        case 13: {  // align to grid: a clip's edge on a grid line, a magnet's arrow
            p.setPen(QPen(QColor(99, 105, 114), 1.0));
            // The left line shares x 4.5 with the clip drawn next, whose left edge thus lies on
            // it.
            for (double x : {4.5, 12.5}) p.drawLine(QPointF(x, 2), QPointF(x, 18));
            p.setPen(QPen(QColor(30, 30, 40), 1.0));
            p.setBrush(QColor(177, 183, 220));
            p.drawRect(QRectF(4.5, 11.5, 10, 6));
            p.setPen(QPen(QColor(200, 90, 0), 1.4));
            p.drawLine(QPointF(16, 6), QPointF(7, 6));
            p.drawLine(QPointF(7, 6), QPointF(10, 3.5));
            p.drawLine(QPointF(7, 6), QPointF(10, 8.5));
            break;
        }
        default: break;
    }
    return image;
}

}  // namespace mvr
