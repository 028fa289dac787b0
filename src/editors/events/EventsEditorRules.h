#pragma once
// Small helpers of the events editor's rules and marks: chord names, colours.

#include <cstdint>
#include <string>

#include "editors/events/DrawnItem.h"

namespace mvr {

// A chord's name in the current notation: the root's name and the chord type's
// symbol ("Cm"; a major chord shows the root alone). A root outside 0..11 is
// named by its pitch class; a type outside the chord-type table adds no symbol.
std::string ChordCaption(std::int32_t Root, std::int32_t ChordType);

// A stored colour value (red in the low byte, then green and blue) as a triple.
Rgb RgbOf(std::int32_t Colour);
// A mark's border: each component of its colour 30 darker, at least 0.
Rgb MarkBorderColour(std::int32_t Colour);

}  // namespace mvr
