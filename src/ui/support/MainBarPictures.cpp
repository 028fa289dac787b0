#include "ui/support/MainBarPictures.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/transport/SongWindowSupport.h"

namespace mvr {

namespace {

QImage Blank(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void Triangle(QPainter& p, double tipX, double baseX, double mid, double half) {
    QPainterPath tri;
    tri.moveTo(tipX, mid);
    tri.lineTo(baseX, mid - half);
    tri.lineTo(baseX, mid + half);
    tri.closeSubpath();
    p.drawPath(tri);
}

// A curved arrow: to the left (undo) or to the right (redo).
QImage CurvedArrow(bool Left) {
    QImage image = Blank(20, 20);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (!Left) {
        p.translate(20, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(QColor(30, 60, 140), 2.0));
    QPainterPath arc;
    arc.moveTo(6, 8);
    arc.cubicTo(12, 4, 18, 8, 15, 15);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 60, 140));
    Triangle(p, 2, 8, 8, 4);
    return image;
}

}  // namespace

QImage MainToolbarPicture(int Index) {
    constexpr int kSize = 20;
    switch (Index) {
        case 0: {  // a blank page with a folded corner
            QImage image = Blank(kSize, kSize);
            QPainter p(&image);
            p.setPen(QColor(60, 60, 60));
            p.setBrush(Qt::white);
            QPainterPath page;
            page.moveTo(4, 2);
            page.lineTo(12, 2);
            page.lineTo(16, 6);
            page.lineTo(16, 18);
            page.lineTo(4, 18);
            page.closeSubpath();
            p.drawPath(page);
            p.drawLine(12, 2, 12, 6);
            p.drawLine(12, 6, 16, 6);
            return image;
        }
        case 1: {  // an open folder
            QImage image = Blank(kSize, kSize);
            QPainter p(&image);
            p.setPen(QColor(120, 90, 20));
            p.setBrush(QColor(240, 200, 90));
            p.drawRect(2, 5, 15, 11);
            p.setBrush(QColor(250, 220, 120));
            QPainterPath flap;
            flap.moveTo(2, 16);
            flap.lineTo(6, 9);
            flap.lineTo(19, 9);
            flap.lineTo(16, 16);
            flap.closeSubpath();
            p.drawPath(flap);
            return image;
        }
        case 2: return ButtonPicture(ButtonGlyph::Save, kSize);
        case 3: return ButtonPicture(ButtonGlyph::Record, kSize);
        case 4: return ButtonPicture(ButtonGlyph::Play, kSize);
        case 5: return ButtonPicture(ButtonGlyph::Stop, kSize);
        case 6:    // to the start: a bar and a triangle pointing left
        case 7:    // back: two triangles pointing left
        case 8: {  // forward: two triangles pointing right
            QImage image = Blank(kSize, kSize);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QColor(20, 20, 60));
            p.setBrush(QColor(60, 60, 140));
            if (Index == 6) {
                p.drawRect(QRectF(4, 5, 2, 10));
                Triangle(p, 7, 16, 10, 5);
            } else if (Index == 7) {
                Triangle(p, 2, 10, 10, 5);
                Triangle(p, 10, 18, 10, 5);
            } else {
                Triangle(p, 10, 2, 10, 5);
                Triangle(p, 18, 10, 10, 5);
            }
            return image;
        }
        case 9: {  // a metronome
            QImage image = Blank(kSize, kSize);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QColor(80, 40, 10));
            p.setBrush(QColor(190, 120, 50));
            QPainterPath body;
            body.moveTo(7, 2);
            body.lineTo(13, 2);
            body.lineTo(17, 18);
            body.lineTo(3, 18);
            body.closeSubpath();
            p.drawPath(body);
            p.setPen(QPen(QColor(20, 20, 20), 1.5));
            p.drawLine(QPointF(10, 15), QPointF(14, 4));
            return image;
        }
        case 14: return CurvedArrow(true);
        case 15: return CurvedArrow(false);
        default: return {};
    }
}

QImage RecordOptionPicture(int Index, bool On) {
    const int size = On ? 20 : 22;
    QImage image = Blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (On) {
        // Lit: a framed, pale yellow ground.
        p.setPen(QColor(90, 90, 40));
        p.setBrush(QColor(255, 240, 170));
        p.drawRect(QRectF(0.5, 0.5, size - 1, size - 1));
    }
    const QColor ink = On ? QColor(20, 20, 20) : QColor(110, 110, 110);
    const double o = On ? 0 : 1;  // the off look is a pixel larger all round
    p.setPen(QPen(ink, 1.4));
    switch (Index) {
        case 0: {  // metronome
            QPainterPath body;
            body.moveTo(o + 8, o + 3);
            body.lineTo(o + 12, o + 3);
            body.lineTo(o + 16, o + 17);
            body.lineTo(o + 4, o + 17);
            body.closeSubpath();
            p.drawPath(body);
            p.drawLine(QPointF(o + 10, o + 14), QPointF(o + 14, o + 5));
            break;
        }
        case 1:  // overwrite: a pencil line over a bar
            p.drawRect(QRectF(o + 3, o + 11, 14, 5));
            p.drawLine(QPointF(o + 4, o + 9), QPointF(o + 16, o + 3));
            break;
        case 2:  // piano layout: keys
            p.drawRect(QRectF(o + 3, o + 4, 14, 12));
            for (int k = 1; k < 4; ++k) p.drawLine(QPointF(o + 3 + 3.5 * k, o + 4), QPointF(o + 3 + 3.5 * k, o + 16));
            p.setBrush(ink);
            for (int k = 0; k < 3; ++k) p.drawRect(QRectF(o + 5 + 3.5 * k, o + 4, 2, 6));
            break;
        default:  // editor scrolling: a page and an arrow to the right
            p.drawRect(QRectF(o + 3, o + 4, 10, 12));
            p.drawLine(QPointF(o + 8, o + 10), QPointF(o + 17, o + 10));
            p.drawLine(QPointF(o + 14, o + 7), QPointF(o + 17, o + 10));
            p.drawLine(QPointF(o + 14, o + 13), QPointF(o + 17, o + 10));
            break;
    }
    return image;
}

QImage SetButtonPicture() {
    // "Set" in letters of whole pixels, five high: crisp at this size, and no
    // font of its own to load for three letters. The word keeps two pixels from
    // each side edge, so that it stands a pixel clear of the button's outline.
    static constexpr const char* kLetters[5] = {
        ".###......#.",
        "#.....##.###",
        ".##..####.#.",
        "...#.#....#.",
        "###...###..#",
    };
    QImage image = Blank(16, 18);
    const QRgb ink = qRgb(20, 20, 20);
    for (int row = 0; row < 5; ++row)
        for (int column = 0; kLetters[row][column] != '\0'; ++column)
            if (kLetters[row][column] == '#') image.setPixel(2 + column, 6 + row, ink);
    return image;
}

QImage MusicCreatorButtonPicture() {
    QImage image = Blank(40, 40);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Four bars of a chord ruler over two lanes of event boxes.
    p.setPen(QColor(40, 40, 80));
    p.setBrush(QColor(230, 230, 245));
    p.drawRect(QRectF(2, 4, 36, 9));
    for (int b = 1; b < 4; ++b) p.drawLine(QPointF(2 + 9 * b, 4), QPointF(2 + 9 * b, 13));
    p.setBrush(QColor(90, 150, 220));
    p.drawRect(QRectF(4, 18, 14, 7));
    p.drawRect(QRectF(22, 18, 14, 7));
    p.setBrush(QColor(230, 140, 60));
    p.drawRect(QRectF(4, 29, 23, 7));
    return image;
}

}  // namespace mvr
