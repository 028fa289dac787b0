#pragma once
// "Events from channel": the events of one lane copied into another, bar by
// bar, each copy taking the target lane's template settings and the source
// event's chord, to be recomputed for that chord when its part is next loaded.
// Main thread only.

#include <cstdint>

namespace mvr::arranger {

// "Events from channel" (every bar) and "Events from channel (selected bars)".
inline constexpr std::int32_t kAddEventsAllBars = 2;
inline constexpr std::int32_t kAddEventsSelectedBars = 3;
// The pick list's answer when it was cancelled.
inline constexpr std::int32_t kListCancelled = -1000;

// The pick list's answer SelI for the lane TargetChannelI (an MCChannelData
// index) in AddEventsMode. SelI = kListCancelled: nothing. Otherwise the undo
// step "Add events from channel" (none recorded: nothing changes), then the
// source lane is the SelI-th lane in use in record order, lane record 0 when
// there is no such lane. For each bar 0..pvUbound_BarsData (the selected ones
// in mode 3), each used source event L starting in it, in record order: when
// the target lane is free at L's start (an event reaching at most 0.3 beat past
// it is shortened to end there), a copy starts there. Its length is L's, but
// never past the start of the target lane's next event (the earliest starting
// at or after L's start); a copy shorter than half a beat is not made. A
// target record that is no lane in use changes nothing. Returns the number of
// events added, or -1 when nothing was done.
std::int32_t AddEventsFromLane(std::int32_t SelI, std::int32_t TargetChannelI, std::int32_t AddEventsMode);

}  // namespace mvr::arranger
