#pragma once
// What the transport, marks and tempo windows share: their sizing in the frame
// and the small pictures of their buttons, drawn here rather than shipped.

#include <QImage>
#include <QSize>

class QMdiSubWindow;
class QWidget;

namespace mvr {

// Sizes a tool window of the frame so that its inside (Content) has Inside's
// size, whatever its title bar and frame take.
void ResizeInside(QMdiSubWindow* Window, QWidget* Content, const QSize& Inside);

// The pictures of the windows' buttons (the channel panel's move buttons take Up and Down).
enum class ButtonGlyph { Record, Play, Stop, Load, Save, Delete, Plus, Minus, Up, Down };
// A picture of Size x Size pixels on a transparent ground.
QImage ButtonPicture(ButtonGlyph Glyph, int Size);

}  // namespace mvr
