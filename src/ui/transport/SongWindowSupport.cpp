/*
 * Fits a tool window around a wanted inside size and draws the button pictures. The sizing
 * measures what the frame takes instead of assuming it, so it holds for any title bar height. The
 * pictures are painted afresh at each call and keep no shared state.
 */
#include "ui/transport/SongWindowSupport.h"

#include <QLayout>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace mvr {

void ResizeInside(QMdiSubWindow* Window, QWidget* Content, const QSize& Inside) {
    // The layout places the inside at once, shown or not, so the frame's share
    // can be measured. The inside goes within the title bar and the borders (the
    // window's contents margins), never over them.
    const auto place = [Window] {
        if (QLayout* l = Window->layout()) {
            l->activate();
            l->setGeometry(Window->contentsRect());
        }
    };
    // A trial size, large enough to leave the inside some room while the frame is measured. For an
    // inside of 250 x 201 the window becomes 350 x 301; if Content then measures 342 x 270, the
    // frame takes 8 x 31 and the final window is 258 x 232.
    Window->resize(Inside + QSize(100, 100));
    place();
    const QSize frame = Window->size() - Content->size();
    Window->resize(Inside + frame);
    // Placed again so that Content already has its final size on return; SongListWindow reads that
    // size straight afterwards.
    place();
}

QImage ButtonPicture(ButtonGlyph Glyph, int Size) {
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double s = Size;
    // The margin grows with Size, while pen widths and the small offsets below are fixed in
    // pixels. At Size 12 the margin is 1.8 and the square shapes are 8.4 wide.
    const double m = s * 0.15;  // margin
    switch (Glyph) {
        case ButtonGlyph::Record:
            p.setPen(QColor(120, 0, 0));
            p.setBrush(QColor(220, 20, 20));
            p.drawEllipse(QRectF(m, m, s - 2 * m, s - 2 * m));
            break;
        case ButtonGlyph::Play: {
            QPainterPath tri;
            tri.moveTo(m + 1, m);
            tri.lineTo(s - m, s / 2);
            tri.lineTo(m + 1, s - m);
            tri.closeSubpath();
            p.setPen(QColor(0, 90, 0));
            p.setBrush(QColor(20, 170, 20));
            p.drawPath(tri);
            break;
        }
        case ButtonGlyph::Stop:
            p.setPen(QColor(20, 20, 20));
            p.setBrush(QColor(70, 70, 90));
            p.drawRect(QRectF(m, m, s - 2 * m, s - 2 * m));
            break;
        case ButtonGlyph::Load: {
            // An arrow into a bracket: the mark becomes the recording area.
            QPen pen(QColor(0, 70, 160), 1.6);
            p.setPen(pen);
            // At Size 12 the shaft runs from x = 1.8 to 8.2 and the upright stands at 10.2, which
            // leaves a gap before the arrow's tip.
            p.drawLine(QPointF(m, s / 2), QPointF(s - m - 2, s / 2));
            p.drawLine(QPointF(s / 2, s / 2 - 3), QPointF(s - m - 2, s / 2));
            p.drawLine(QPointF(s / 2, s / 2 + 3), QPointF(s - m - 2, s / 2));
            p.drawLine(QPointF(s - m, m), QPointF(s - m, s - m));
            break;
        }
        case ButtonGlyph::Save: {
            // A disk.
            p.setPen(QColor(30, 30, 90));
            p.setBrush(QColor(60, 90, 180));
            p.drawRect(QRectF(m, m, s - 2 * m, s - 2 * m));
            p.setBrush(Qt::white);
            // The white label starts at the disk's top edge and covers 40 percent of its height.
            p.drawRect(QRectF(m + 2, m, s - 2 * m - 4, (s - 2 * m) * 0.4));
            break;
        }
        case ButtonGlyph::Delete: {
            QPen pen(QColor(190, 20, 20), 2.0);
            p.setPen(pen);
            p.drawLine(QPointF(m, m), QPointF(s - m, s - m));
            p.drawLine(QPointF(s - m, m), QPointF(m, s - m));
            break;
        }
        case ButtonGlyph::Plus:
        case ButtonGlyph::Minus: {
            QPen pen(QColor(20, 20, 20), 2.0);
            p.setPen(pen);
            p.drawLine(QPointF(m, s / 2), QPointF(s - m, s / 2));
            // Both signs share the horizontal stroke; only the plus gets the vertical one.
            if (Glyph == ButtonGlyph::Plus) p.drawLine(QPointF(s / 2, m), QPointF(s / 2, s - m));
            break;
        }
        case ButtonGlyph::Up:
        case ButtonGlyph::Down: {
            // y grows downwards, so the upward tip has the smaller value: at Size 12, Up has its
            // tip at 2.8 and its base at 9.2, and Down swaps them.
            const double tip = Glyph == ButtonGlyph::Up ? m + 1 : s - m - 1;
            const double base = Glyph == ButtonGlyph::Up ? s - m - 1 : m + 1;
            QPainterPath tri;
            tri.moveTo(s / 2, tip);
            tri.lineTo(s - m, base);
            tri.lineTo(m, base);
            tri.closeSubpath();
            p.setPen(QColor(20, 20, 60));
            p.setBrush(QColor(60, 60, 140));
            p.drawPath(tri);
            break;
        }
    }
    return image;
}

}  // namespace mvr
