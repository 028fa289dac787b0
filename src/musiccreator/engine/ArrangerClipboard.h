#pragma once
// The arranger's own clipboard: runs of bars with their events, or selected
// events. It lives for the whole run (a new or loaded song keeps it) and only a
// copy overwrites it. Main thread only.

#include <cstdint>
#include <vector>

#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr::arranger {

struct ArrangerClipboardData {
    // 0 empty, 1 events, 2 bars (with their events).
    std::int32_t ClipboardKind = 0;
    std::vector<BarsData> ClipboardBars;
    std::int32_t ClipboardLastBar = -1;
    // Whole records, StartTime relative to the first beat of the first copied bar.
    std::vector<MCData> ClipboardEvents;
    std::int32_t ClipboardLastEvent = -1;
};

inline constexpr std::int32_t ClipboardKind_Empty = 0;
inline constexpr std::int32_t ClipboardKind_Events = 1;
inline constexpr std::int32_t ClipboardKind_Bars = 2;

const ArrangerClipboardData& ArrangerClipboard();
// Empties the clipboard (a program start; tests).
void ResetArrangerClipboard();

// Copies the selected run of bars and the used events starting in it. When the
// selected bars do not form one run, or none is selected, nothing happens
// (false) and the clipboard keeps what it held.
bool CopySelectedBars();
// Copies the selected used events, their starts made relative to the bar of
// the earliest start taken to the nearest whole beat. None selected: nothing
// happens (false).
bool CopySelectedEvents();
// Inserts as many free bars as were copied at TargetBar, gives them the copied
// bars' records and pastes the copied events into them. Nothing (false) unless
// the clipboard holds bars and TargetBar is a bar in use.
bool PasteBars(std::int32_t TargetBar);
// Pastes the clipboard's events at bar TargetBar: each is compared with the
// used events of its lane in record order. Lying inside one or covering its
// start drops it; starting inside one and running past its end drops it when the
// overlap is above 0.3 beat, else shortens that event to end where the pasted
// one starts. Events whose lane is no longer in use are dropped. A pasted start
// below beat 0 becomes 0. The copies keep their selection, lane and block, get
// new IDs and are no templates; then the bars are fitted with a forced redraw.
// Returns how many events were pasted; nothing happens for a negative TargetBar
// or an empty clipboard.
std::int32_t PasteEvents(std::int32_t TargetBar);

}  // namespace mvr::arranger
