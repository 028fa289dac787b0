#pragma once
// A standard scroll bar that keeps the picture of its last look. A repaint in
// the same state (size, range, position, steps, enabled, palette, style) copies
// the kept picture instead of having the style draw the groove, arrows and
// thumb again, which for a tall bar costs as much as a window full of labels.
// Under the pointer or while pressed it draws as usual: the hover and press
// looks are the style's own. It stands on a background of its palette's
// window colour, as the program's windows have.

#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace mvr::controls {

class KeptScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the style's picture depends on when nothing is hovered or pressed.
    struct Look {
        QRect Rect;
        QStyle::State State;
        Qt::LayoutDirection Direction = Qt::LeftToRight;
        qint64 Palette = 0;
        const QStyle* Style = nullptr;
        qreal PixelRatio = 1.0;
        int Minimum = 0, Maximum = 0, Position = 0, Value = 0, SingleStep = 0, PageStep = 0;
        Qt::Orientation Orientation = Qt::Horizontal;
        bool UpsideDown = false;
        bool operator==(const Look&) const = default;
    };
    Look look_;
    QImage kept_;
};

}  // namespace mvr::controls
