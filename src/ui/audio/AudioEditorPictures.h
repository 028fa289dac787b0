#pragma once
// The audio editor toolbar's pictures, 20 x 20, drawn here: one per button
// index (0 "Split" .. 15 "Redo"); the commands it shares with the events
// editor's toolbar (cut, copy, paste, delete, record, play, stop, grid, undo,
// redo) show the same pictures.

#include <QImage>
#include <cstdint>

namespace mvr {

QImage AudioEditorToolbarPicture(std::int32_t Button);

}  // namespace mvr
