#pragma once
// The pictures of the main window's top bar, drawn here rather than shipped.

#include <QImage>

namespace mvr {

// Button Index of the main toolbar (0..9, 14, 15), 20 x 20; a null image for a free slot.
QImage MainToolbarPicture(int Index);
// Recording option Index (0 metronome, 1 overwrite, 2 piano layout, 3 editor
// scrolling): off 22 x 22, on 20 x 20 (framed and lit).
QImage RecordOptionPicture(int Index, bool On);
// The song key's "Set" button, 16 x 18.
QImage SetButtonPicture();
// The Music Creator button, 40 x 40.
QImage MusicCreatorButtonPicture();

}  // namespace mvr
