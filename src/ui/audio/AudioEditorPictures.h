#pragma once
// The audio editor toolbar's pictures, 20 x 20, drawn here: one per button
// index (0 "Split" .. 15 "Redo").

#include <QImage>
#include <cstdint>

namespace mvr {

QImage AudioEditorToolbarPicture(std::int32_t Button);

}  // namespace mvr
