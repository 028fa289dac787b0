#pragma once
// A pan position (0 to 127, the centre at 64) as the windows read it out: the
// percentage to its side, 100 at either end, and the texts built on it. Every
// window that shows a pan as a percentage uses these, so one position reads
// the same number everywhere.

#include <cstdint>
#include <string>
#include <string_view>

namespace mvr {

// 0 at the centre, 100 at 0 and at 127: the 64 steps to the left and the 63
// to the right each spread over 100, to the nearest whole number (halves to
// even). Positions outside 0..127 are taken as the nearest end.
std::int32_t PanPercent(std::int32_t Pan);

// "Center" at 64, else the percentage followed by `Left` or `Right` as the
// window words it ("% Left", "% L").
std::string PanText(std::int32_t Pan, std::string_view Left, std::string_view Right);

}  // namespace mvr
