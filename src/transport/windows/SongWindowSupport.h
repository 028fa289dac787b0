#pragma once
// What the transport, marks and tempo windows share: their sizing in the frame
// and the small pictures of their buttons, drawn here rather than shipped.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QSize>
#include <cstdint>

class QMdiSubWindow;
class QWidget;

namespace mvr {

// Sizes a tool window of the frame so that its inside (Content) has Inside's
// size, whatever its title bar and frame take.
void ResizeInside(QMdiSubWindow* Window, QWidget* Content, const QSize& Inside);

// The pictures of the windows' buttons.
enum class ButtonGlyph { Record, Play, Stop, Load, Save, Delete, Plus, Minus };
// A picture of Size x Size pixels on a transparent ground.
QImage ButtonPicture(ButtonGlyph Glyph, int Size);

// Colours as the program keeps them (0x00BBGGRR) as Qt colours.
QColor ColourOf(std::int32_t Colour);
std::int32_t ColourValue(const QColor& Colour);

}  // namespace mvr
