#pragma once
// Qt helpers the drawn controls share: colour values to QColor (system colours
// from the application palette), the fixed caption font, fonts and pictures to
// and from their design form, drawing the six shape kinds, and the key and
// mouse-button codes the controls report.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "base/DesignStore.h"
#include "ui/controls/DrawnLogic.h"

namespace mvr::controls {

// A colour value (0x00BBGGRR, or 0x800000nn for system colour nn) as Qt's colour.
QColor ToQColor(std::uint32_t colour);
inline QColor ToQColor(const Rgb& c) { return QColor(c.r & 255, c.g & 255, c.b & 255); }
// A plain colour value with the top byte ignored, as drawing calls that do not
// look up system colours take it.
QColor PlainQColor(std::uint32_t colour);

// The captions' fixed font: "Times New Roman" 9.75 points bold, mapped by fontconfig to
// the closest serif face the system has (Liberation Serif where installed), at 96 dots per inch.
QFont CaptionSerifFont();
// The editors' drawn captions, at 96 dots per inch: "Arial" 8.25 points (event
// labels, rule captions), the bold 8.25-point sans-serif of tempo labels, and
// "Times New Roman" 9.75 points (mark labels). Each names its design face first,
// then the metric-compatible faces that stand in for it (Liberation, then the
// Croscore fonts), then the generic family, so that text keeps its width.
QFont LabelSansFont();
QFont BoldLabelSansFont();
QFont MarkSerifFont();
// The platform's default control font, and the font of the window hosting a control
// (the default font of the controls' "Font" properties).
QFont DefaultControlFont();
QFont HostFont(const QWidget* control);

// Font, or the same face smaller, at which a text fits its room (Fits says
// whether it does at a font): a quarter point smaller at a time (a pixel for a
// font sized in pixels), never below Smallest points. For a text shown whole
// in a room laid out for the design's font, which the font that stands in for
// it may make wider.
QFont FittedFont(QFont Font, const std::function<bool(const QFont&)>& Fits, qreal Smallest = 1.0);

QFont ToQFont(const FontDescription& description);
FontDescription ToFontDescription(const QFont& font);

// A picture with the image file it came from, so a design writes back the same bytes.
struct ControlPicture {
    QImage image;
    bool IsNull() const { return image.isNull(); }
    // The picture as a design stores it: the bytes it was read from, or for a
    // picture made in code its PNG, encoded on the first ask (a window with
    // many drawn pictures would otherwise encode them all while it opens).
    const DesignPicture& Stored() const;

private:
    friend ControlPicture PictureFromDesign(const DesignPicture& stored);
    mutable DesignPicture stored_;
    mutable bool encoded_ = false;
};
ControlPicture PictureFromDesign(const DesignPicture& stored);
ControlPicture PictureFromImage(const QImage& image);

// Draws a control's picture with its top-left corner at `at`; a disabled
// control's picture in grey, drawn faint, as every drawn control shows one.
void DrawControlPicture(QPainter& painter, const QPoint& at, const QImage& picture, bool enabled);

// Draws a shape kind in the element's rectangle: a one-pixel outline covering the
// rectangle's pixels, filled inside when `fill` is valid.
void DrawShape(QPainter& painter, std::int32_t kind, const Rect& element, const QColor& border, const QColor& fill);

// Gives a small control a ground of colour `c`, painted by the control itself at
// the start of each of its paint events rather than by Qt's background fill. Qt
// clips a parent's painting around every child that fills its background, and
// a parent with many thin coloured children (grid lines, ticks, labels on a
// ruler) then paints through a region of hundreds of rectangles; a control that
// paints its own ground leaves the parent's clip a plain rectangle. The colour
// is the palette's window colour, as with the fill it replaces.
void SetOwnBack(QWidget* control, const QColor& c);

// The code of the mouse button of an event (1 left, 2 right, 4 middle), or of all buttons held.
std::int16_t ButtonCode(Qt::MouseButton button);
std::int16_t ButtonsCode(Qt::MouseButtons buttons);
// Shift state: 1 shift, 2 control, 4 alt.
std::int16_t ShiftCode(Qt::KeyboardModifiers modifiers);
// The key code of a key event as the controls report it: the virtual-key code
// the hot-key table uses (0 for a key without one).
std::int16_t KeyCodeOf(int qtKey);

}  // namespace mvr::controls
