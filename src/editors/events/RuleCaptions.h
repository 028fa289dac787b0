#pragma once
// What the editors' chord rules and marks strips share, in plain values: a
// chord's and a bar's chord caption, and a mark's border colour.

#include <cstdint>
#include <string>

namespace mvr {

// A chord's name in the current notation: the root's name and the chord type's
// symbol ("Cm"; a major chord shows the root alone). A root outside 0..11 is
// named by its pitch class; a type outside the chord-type table adds no symbol.
std::string ChordCaption(std::int32_t Root, std::int32_t ChordType);

// The chord of bar Bar (0-based) of the Music Creator song: "" past the song's
// last bar in use, "--" for a bar without a chord.
std::string BarChordCaption(std::int32_t Bar);

// A mark's border as a colour value (0xBBGGRR): each component of Colour 30
// darker, at least 0.
std::uint32_t MarkBorderColourValue(std::uint32_t Colour);

}  // namespace mvr
