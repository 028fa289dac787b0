#pragma once
// The pictures of the main window's top bar, drawn here rather than shipped.

#include <QImage>

namespace mvr {

// Button Index of the main toolbar (0..9, 14, 15), 20 x 20; a null image for a free slot.
QImage MainToolbarPicture(int Index);
// The song key's "Set" button, 14 x 18.
QImage SetButtonPicture();
// The Music Creator button, 40 x 40.
QImage MusicCreatorButtonPicture();

}  // namespace mvr
