#pragma once
// The audio editor toolbar's pictures, 20 x 20, one per button
// index (0 "Split" .. 15 "Redo"): the clip commands' drawn here, the transport's
// and undo's the program's own.

#include <QImage>
#include <cstdint>

namespace mvr {

QImage AudioEditorToolbarPicture(std::int32_t Button);

}  // namespace mvr
