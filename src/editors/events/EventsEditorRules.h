#pragma once
// Small helpers of the events editor's rules and marks: chord names, colours.

#include <cstdint>
#include <string>

#include "editors/events/DrawnItem.h"
#include "editors/events/RuleCaptions.h"

namespace mvr {

// A stored colour value (red in the low byte, then green and blue) as a triple.
Rgb RgbOf(std::int32_t Colour);
// A mark's border: each component of its colour 30 darker, at least 0.
Rgb MarkBorderColour(std::int32_t Colour);

}  // namespace mvr
