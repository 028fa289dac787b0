#pragma once
// The 16-byte record of a rendered event list, as the renderer builds it and the
// event player reads it. A list is handed over by the address of its first record
// and the index of its last one:
//   record 0             the header {Time 0, Channel 0, Note 3000, Value = channel slot}
//   records 1 .. last-1  notes and patch changes, in the order they were appended
//                        (a note's off record follows its on record; not sorted)
//   record last          the closing record, every field 0
// The layout is the interface between the renderer and the player, so it is fixed
// here (offsets 0, 8, 10, 12, 14; native little-endian in memory).

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace mvr {

inline constexpr std::int16_t RenderNote_PatchChange = 1000;
inline constexpr std::int16_t RenderNote_ListHeader = 3000;

struct RenderEvent {
    double Time = 0.0;           // position in beats
    std::int16_t Channel = 0;    // output number 0..31 (0 in the header and the closing record)
    std::int16_t Note = 0;       // 0..127, RenderNote_PatchChange or RenderNote_ListHeader
    std::int16_t Value = 0;      // velocity (0 = note off), bank * 256 + program, or the header's slot
    std::int16_t Unused = 0;     // always 0
};

static_assert(sizeof(RenderEvent) == 16);
static_assert(std::is_standard_layout_v<RenderEvent>);
static_assert(offsetof(RenderEvent, Time) == 0);
static_assert(offsetof(RenderEvent, Channel) == 8);
static_assert(offsetof(RenderEvent, Note) == 10);
static_assert(offsetof(RenderEvent, Value) == 12);
static_assert(offsetof(RenderEvent, Unused) == 14);

inline bool IsListHeader(const RenderEvent& e) { return e.Note == RenderNote_ListHeader; }

// The all-zero record that ends a list.
inline bool IsClosingRecord(const RenderEvent& e) {
    return e.Time == 0.0 && e.Channel == 0 && e.Note == 0 && e.Value == 0 && e.Unused == 0;
}

// A patch change's Value: bank in the high byte, program in the low byte.
inline constexpr std::int16_t PackPatchValue(int bank, int program) {
    return static_cast<std::int16_t>(bank * 256 + program);
}

}  // namespace mvr
