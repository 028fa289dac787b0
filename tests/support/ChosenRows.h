#pragma once
// Which rows of a list look chosen, read from the list's painted picture, and
// the focus moved to a list with the Tab key. A row looks chosen when it is
// drawn with the selection's fill or with the focus frame of the keyboard
// cursor, both in the style's highlight colours. A row that does not shows its
// text on the list's background only, in colours between the two (the text's
// smoothed edges, grey on the offscreen platform), so any pixel of the row off
// that line of colours marks the row as drawn chosen: the frame of the cursor
// is a pale tint of the highlight, a few units off the line.

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QTest>
#include <cmath>
#include <vector>

namespace mvr::test {

// How far (in RGB units) a colour lies from the segment between A and B.
inline double DistanceFromColourLine(QColor c, QColor a, QColor b) {
    const double ax = a.red(), ay = a.green(), az = a.blue();
    const double dx = b.red() - ax, dy = b.green() - ay, dz = b.blue() - az;
    const double px = c.red() - ax, py = c.green() - ay, pz = c.blue() - az;
    const double len2 = dx * dx + dy * dy + dz * dz;
    double t = len2 > 0 ? (px * dx + py * dy + pz * dz) / len2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double ex = px - t * dx, ey = py - t * dy, ez = pz - t * dz;
    return std::sqrt(ex * ex + ey * ey + ez * ez);
}

// How far off the line of text colours a pixel is a highlight's tint.
inline constexpr double kOffTheTextColours = 8.0;

// The rows (model rows of column 0) that List draws as chosen now.
inline std::vector<int> RowsDrawnChosen(QAbstractItemView* List) {
    std::vector<int> rows;
    const QImage picture = List->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = picture.devicePixelRatio();
    const QColor base = List->palette().color(QPalette::Base);
    const QColor text = List->palette().color(QPalette::Text);
    const int count = List->model() != nullptr ? List->model()->rowCount(List->rootIndex()) : 0;
    for (int row = 0; row < count; ++row) {
        const QRect r = List->visualRect(List->model()->index(row, 0, List->rootIndex())) & List->viewport()->rect();
        bool chosen = false;
        for (int y = r.top(); y <= r.bottom() && !chosen; ++y)
            for (int x = r.left(); x <= r.right() && !chosen; ++x)
                chosen = DistanceFromColourLine(picture.pixelColor(int(x * ratio), int(y * ratio)), base, text) > kOffTheTextColours;
        if (chosen) rows.push_back(row);
    }
    return rows;
}

// Moves the focus with the Tab key, as a user does, until Target has it (at
// most a round of 20 stops); whether it got there.
inline bool TabTo(QWidget* Target) {
    for (int i = 0; i < 20 && !Target->hasFocus(); ++i) {
        QWidget* at = QApplication::focusWidget();
        if (at == nullptr) return false;
        QTest::keyClick(at, Qt::Key_Tab);
    }
    return Target->hasFocus();
}

}  // namespace mvr::test
