/*
 * Copies bars and events out of MCSong and pastes them back at another bar, counting four beats to
 * a bar. Both copy functions store event starts relative to a base beat through TakeEvents, and
 * PasteEvents adds the target bar's beat again. PasteBars first inserts bars, then hands the
 * events to PasteEvents. They all share g_clipboard, whose kind tells which of its contents are
 * current.
 */
#include "musiccreator/engine/ArrangerClipboard.h"

#include <algorithm>

#include "musiccreator/engine/MCArranger.h"
#include "platform/numeric/Rounding.h"

namespace mvr::arranger {
namespace {

ArrangerClipboardData g_clipboard;

constexpr double kAllowedOverlap = 0.3;
constexpr float kFirstSmallestStart = 9000000.0f;

// Takes its own vector, so shifting the starts leaves the song's records alone.
void TakeEvents(std::vector<MCData> events, float relativeTo) {
    for (MCData& d : events) d.StartTime -= relativeTo;
    g_clipboard.ClipboardLastEvent = static_cast<std::int32_t>(events.size()) - 1;
    g_clipboard.ClipboardEvents = std::move(events);
}

// Whether a copy from s to t may be pasted on its lane; an event it starts
// inside of by at most 0.3 beat is shortened to end at s.
bool MakeRoomFor(std::int16_t TrackID, float s, float t) {
    for (MCData& m : MCSong.Events) {
        if (m.Used == 0 || m.TrackID != TrackID) continue;
        const float S = m.StartTime;
        const float E = S + m.Length;
        // With an event at beats 4 to 8, a copy at 5 to 6 lies inside it and one at 3 to 5 covers
        // its start; both are refused. A copy starting exactly at 8 only touches it and passes.
        if ((S <= s && t <= E) || (s <= S && S < t)) return false;
        // An event from 0 to 4.25 and a copy from 4 to 8 overlap by 0.25 beat, so the event's
        // length becomes 4.
        if (S < s && s < E && E < t) {
            if (static_cast<double>(E - s) > kAllowedOverlap) return false;
            m.Length = s - S;
        }
    }
    return true;
}

}  // namespace

const ArrangerClipboardData& ArrangerClipboard() { return g_clipboard; }

void ResetArrangerClipboard() { g_clipboard = ArrangerClipboardData{}; }

bool CopySelectedBars() {
    if (!Bars_IsSelectionContiguous()) return false;
    const BarRun run = SelectedBarRun();
    // Both refusals come before the first write to the clipboard, which keeps the earlier copy
    // intact.
    if (run.First < 0) return false;
    g_clipboard.ClipboardKind = ClipboardKind_Bars;
    const auto first = MCSong.Bars.begin() + run.First;
    g_clipboard.ClipboardBars.assign(first, first + run.Count());
    g_clipboard.ClipboardLastBar = run.Count() - 1;

    // Bars 2 to 3 give beats 8 up to, but not including, 16. Only an event's start counts: one
    // starting at 15.5 is copied with its full length.
    const float from = 4.0f * static_cast<float>(run.First);
    const float to = 4.0f * static_cast<float>(run.Last) + 4.0f;
    std::vector<MCData> copied;
    for (const MCData& d : MCSong.Events)
        if (d.Used != 0 && d.StartTime >= from && d.StartTime < to) copied.push_back(d);
    TakeEvents(std::move(copied), from);
    return true;
}

bool CopySelectedEvents() {
    std::vector<MCData> copied;
    float smallest = kFirstSmallestStart;
    for (const MCData& d : MCSong.Events) {
        if (d.Used == 0 || d.Selected != -1) continue;
        copied.push_back(d);
        smallest = std::min(smallest, d.StartTime);
    }
    if (copied.empty()) return false;
    g_clipboard.ClipboardKind = ClipboardKind_Events;
    // A start of 6.7 rounds to beat 7, in the bar at beat 4, and is stored as 2.7. A start of 7.6
    // rounds to 8, the next bar, and is stored as -0.4, so relative starts can be negative.
    const std::int32_t beat = ClampToLong(RoundHalfEven(smallest));
    TakeEvents(std::move(copied), 4.0f * static_cast<float>(beat / 4));
    return true;
}

bool PasteBars(std::int32_t TargetBar) {
    // The kind has to be tested as well as the bars, because CopySelectedEvents leaves bars from
    // an earlier copy in place.
    if (g_clipboard.ClipboardKind != ClipboardKind_Bars || g_clipboard.ClipboardBars.empty()) return false;
    const auto count = static_cast<std::int32_t>(g_clipboard.ClipboardBars.size());
    // The free bars must exist before the copy below, which overwrites records and does not extend
    // the vector.
    if (!Bars_InsertFree(TargetBar, count)) return false;
    std::copy(g_clipboard.ClipboardBars.begin(), g_clipboard.ClipboardBars.end(), MCSong.Bars.begin() + TargetBar);
    PasteEvents(TargetBar);
    return true;
}

std::int32_t PasteEvents(std::int32_t TargetBar) {
    if (TargetBar < 0 || g_clipboard.ClipboardKind == ClipboardKind_Empty) return 0;
    const float base = 4.0f * static_cast<float>(TargetBar);
    std::int32_t pasted = 0;
    // The song may grow while pasting; the clipboard is read by index.
    for (const MCData& copy : g_clipboard.ClipboardEvents) {
        // A negative relative start pasted at bar 0 would fall before the song, so it is raised to
        // 0.
        const float s = std::max(base + copy.StartTime, 0.0f);
        const float t = s + copy.Length;
        // Copies already pasted in this loop are in MCSong.Events by now, so later ones on the
        // same lane are checked against them too.
        if (!MakeRoomFor(copy.TrackID, s, t)) continue;
        const std::int32_t lane = FindChannelByTrackID(copy.TrackID);
        if (lane < 0) continue;
        const std::int32_t slot = AddMCEvent(lane, s, copy.Length);
        if (slot < 0) continue;
        // The reference is taken only after AddMCEvent, which may grow the vector and move its
        // records.
        MCData& d = MCSong.Events[static_cast<std::size_t>(slot)];
        // The whole record is overwritten next, so the new ID is saved first and put back
        // afterwards.
        const std::int32_t id = d.ID;
        d = copy;
        d.Used = -1;
        d.IsTemplate = 0;
        d.ID = id;
        d.StartTime = s;
        ++pasted;
    }
    FitBarsToSong(true);
    return pasted;
}

}  // namespace mvr::arranger
