/*
 * Edits the arrangement held in the global MCSong: its events, lanes and bars. Time is counted in
 * beats, four to a bar, so bar edits move event start times and bar records together. Adding an
 * event ends in FitBarsToSong, which derives the last bar in use from the song length and
 * refreshes scroll range and view when it changes. Bar messages go through one wrapper that
 * validates, records undo, clears the selection, edits and redraws, in that order. The window is
 * reached through one installed host pointer; without it the song edits still run.
 */
#include "musiccreator/engine/MCArranger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/UndoPush.h"
#include "platform/numeric/Rounding.h"

namespace mvr::arranger {
namespace {

ArrangerHost* g_host = nullptr;

constexpr std::int16_t kTrue = -1;
constexpr std::size_t kEventGrowth = 41;
constexpr std::size_t kBarGrowth = 100;
constexpr std::int32_t kFreeBarsAfterSong = 10;
constexpr std::int32_t kHeadlessPixelsPerBeat = 24;
constexpr std::int32_t kHeadlessRulerWidth = 600;
// How far an earlier event may reach into a new one before it stands in the way.
constexpr double kAllowedOverlap = 0.3;
// Single-precision starts and lengths written as 0.3 beat apart may differ by
// a few units of their last place; such an overlap still counts as 0.3.
constexpr double kOverlapSlack = 1e-5;

std::int32_t LastIndex(std::size_t size) { return static_cast<std::int32_t>(size) - 1; }

void Redraw() {
    if (g_host) g_host->Update_View();
}

// Whether a bar operation may start at StartBar with Count bars.
bool ValidBarRange(std::int32_t StartBar, std::int32_t Count) {
    // The last bar in use and the array size are separate values, so both must admit StartBar
    // before it serves as an index.
    return StartBar >= 0 && Count >= 1 && StartBar <= MCSong.pvUbound_BarsData &&
           StartBar < static_cast<std::int32_t>(MCSong.Bars.size());
}

bool ValidInsertion(std::int32_t StartBar, std::int32_t Count) {
    // The sum is taken in 64 bits, because a Count near the 32-bit limit would overflow before it
    // could be compared.
    return ValidBarRange(StartBar, Count) &&
           static_cast<std::int64_t>(MCSong.pvUbound_BarsData) + Count <= kMaxLastBar;
}

// The next event ID, counting on through the whole 32-bit range.
std::int32_t TakeNextID() {
    const std::int32_t id = MCSong.IDCounter;
    // The unsigned addition makes 2147483647 step to -2147483648, where a signed increment would
    // be undefined.
    MCSong.IDCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(id) + 1u);
    return id;
}

// A bar operation as its message target runs it: its undo step, the selection
// cleared, the operation, the redraw.
template <typename Operation>
bool RunBarMessage(bool valid, const char* oneCaption, const char* manyCaption, std::int32_t BarTotal, Operation op) {
    // The range is tested first so that a rejected message leaves no undo step, and the step is
    // recorded before anything changes so that it can hold the earlier state. The operation's own
    // result is ignored, since it repeats the same range test.
    if (!valid) return false;
    if (!UndoPush(UndoPushKind::AllChannelsAndMC, BarTotal == 1 ? oneCaption : manyCaption)) return false;
    Bars_ClearSelection();
    op();
    Redraw();
    return true;
}

}  // namespace

ArrangerHost* SetArrangerHost(ArrangerHost* Host) {
    ArrangerHost* before = g_host;
    g_host = Host;
    return before;
}

ArrangerHost* InstalledArrangerHost() { return g_host; }

// --- Lookups ---------------------------------------------------------------------------

std::int32_t FindEventByID(std::int32_t EventID) {
    const auto& events = MCSong.Events;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].Used != 0 && events[i].ID == EventID) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t FindChannelByTrackID(std::int32_t TrackID) {
    const auto& lanes = MCSong.Channels;
    for (std::size_t i = 0; i < lanes.size(); ++i)
        if (lanes[i].Used != 0 && lanes[i].TrackID == TrackID) return static_cast<std::int32_t>(i);
    return -1;
}

// The pointer leads into the Events vector, so it must not be kept across AddMCEvent, which may
// reallocate that vector.
MCData* UsedEventAt(std::int32_t Index) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= MCSong.Events.size()) return nullptr;
    MCData& d = MCSong.Events[static_cast<std::size_t>(Index)];
    return d.Used != 0 ? &d : nullptr;
}

std::int32_t FindBoxByEventID(std::int32_t EventID, std::int32_t BoxesLast,
                              const std::function<BoxFacts(std::int32_t BoxI)>& Box) {
    if (!Box) return -1;
    for (std::int32_t i = 0; i <= BoxesLast; ++i) {
        BoxFacts facts;
        try {
            facts = Box(i);
        } catch (...) {
            continue;  // a box that cannot answer shows nothing we can find
        }
        if (!facts.EventID || *facts.EventID != EventID) continue;
        if (!facts.Visible || *facts.Visible) return i;
    }
    return -1;
}

bool Box_IsEventSelected(std::optional<std::int32_t> BoxEventID) {
    if (!BoxEventID) return false;
    const MCData* d = UsedEventAt(FindEventByID(*BoxEventID));
    return d != nullptr && d->Selected != 0;
}

bool LaneIsDrawn(const MCChannelData& Lane) {
    return Lane.Used != 0 && Lane.Style <= 4 && Lane.TrackID >= 0 && Lane.TrackID <= 100;
}

std::vector<std::size_t> LanesInDrawOrder(const std::vector<MCChannelData>& Lanes) {
    std::array<bool, 101> placed{};
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < Lanes.size(); ++i) {
        const MCChannelData& c = Lanes[i];
        // LaneIsDrawn has to come first, since it confines TrackID to 0..100, the valid indexes of
        // placed. Duplicates are dropped in record order, before sorting, so the lane kept need
        // not be the one with the lowest DisplayOrder.
        if (!LaneIsDrawn(c) || placed[static_cast<std::size_t>(c.TrackID)]) continue;
        placed[static_cast<std::size_t>(c.TrackID)] = true;
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return Lanes[a].DisplayOrder < Lanes[b].DisplayOrder; });
    return order;
}

// --- Events ----------------------------------------------------------------------------

std::int32_t AddMCEvent(std::int32_t ChannelI, float StartTime, float Length) {
    if (ChannelI < 0 || static_cast<std::size_t>(ChannelI) >= MCSong.Channels.size()) return -1;
    const std::int16_t track = MCSong.Channels[static_cast<std::size_t>(ChannelI)].TrackID;
    auto& events = MCSong.Events;
    auto free = std::find_if(events.begin(), events.end(), [](const MCData& d) { return d.Used == 0; });
    // The slot is kept as an index because the resize below invalidates iterators. With no free
    // entry it equals the old size, which is the first of the 41 new entries.
    std::size_t slot = static_cast<std::size_t>(free - events.begin());
    if (free == events.end()) events.resize(events.size() + kEventGrowth);

    MCData& d = events[slot];
    d.StartTime = StartTime < 0.0f ? 0.0f : StartTime;
    d.ID = TakeNextID();
    d.Length = Length;
    d.Selected = 0;
    d.IsTemplate = 0;
    d.TrackID = track;
    d.Used = kTrue;
    d.CtrlData.fill(0);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const MCData& t = events[i];
        if (i != slot && t.Used != 0 && t.TrackID == track && t.IsTemplate != 0) {
            d.CtrlData = t.CtrlData;
            break;
        }
    }
    FitBarsToSong(false);
    return static_cast<std::int32_t>(slot);
}

bool Track_CanStartAt(float Time, std::int16_t TrackID, bool Trim) {
    for (MCData& d : MCSong.Events) {
        if (d.Used == 0 || d.TrackID != TrackID) continue;
        const float end = d.StartTime + d.Length;
        if (!(end > Time && d.StartTime < Time)) continue;
        const float overlap = end - Time;
        // For an event from beat 0 to 4.3 and Time 4, single precision gives an overlap of about
        // 0.3000002, which passes only thanks to the slack.
        if (static_cast<double>(overlap) > kAllowedOverlap + kOverlapSlack) return false;
        // Trimming happens while the scan is still running, so a caller that needs all or nothing
        // has to ask with Trim false first.
        if (Trim) d.Length = Time - d.StartTime;
    }
    return true;
}

void ClearTrackTemplates(std::int32_t TrackID) {
    for (MCData& d : MCSong.Events)
        if (d.Used != 0 && d.TrackID == TrackID) d.IsTemplate = 0;
}

std::vector<std::int32_t> Events_ClearSelection() {
    std::vector<std::int32_t> ids;
    for (MCData& d : MCSong.Events) {
        if (d.Used == 0 || d.Selected == 0) continue;
        d.Selected = 0;
        ids.push_back(d.ID);
    }
    return ids;
}

// --- Bar selection ---------------------------------------------------------------------

std::int32_t LastBarInArray() { return std::min(MCSong.pvUbound_BarsData, LastIndex(MCSong.Bars.size())); }

BarRun SelectedBarRun() {
    BarRun run;
    const std::int32_t last = LastBarInArray();
    for (std::int32_t b = 0; b <= last; ++b) {
        const bool selected = MCSong.Bars[static_cast<std::size_t>(b)].Selected != 0;
        if (run.First < 0) {
            if (selected) run.First = run.Last = b;
        } else if (selected) {
            run.Last = b;
        } else {
            // The first gap ends the run, so with bars 2, 3 and 5 selected the result is 2..3.
            break;
        }
    }
    return run;
}

bool Bars_IsSelectionContiguous() {
    std::int32_t previous = -1;
    bool any = false;
    const auto& bars = MCSong.Bars;
    for (std::size_t b = 0; b < bars.size(); ++b) {
        if (bars[b].Selected == 0) continue;
        if (any && previous != static_cast<std::int32_t>(b) - 1) return false;
        any = true;
        previous = static_cast<std::int32_t>(b);
    }
    return true;
}

void Bars_ClearSelection() {
    for (BarsData& b : MCSong.Bars) b.Selected = 0;
}

bool SelectTrackEventsInSelectedBars(std::int32_t TrackID) {
    if (!Bars_IsSelectionContiguous()) return false;
    // The contiguity test scans the whole array, while the run stops at the last bar in use; a
    // selection lying wholly beyond that bar passes the first test and yields no run.
    const BarRun run = SelectedBarRun();
    if (run.First < 0) return false;
    const float from = 4.0f * static_cast<float>(run.First);
    // The range is half-open: bars 2..3 give beats 8 up to but not including 16, so an event on
    // beat 16 belongs to bar 4.
    const float to = 4.0f * static_cast<float>(run.Last) + 4.0f;
    bool any = false;
    for (MCData& d : MCSong.Events) {
        if (d.Used == 0 || d.TrackID != TrackID) continue;
        if (d.StartTime >= from && d.StartTime < to) {
            d.Selected = kTrue;
            any = true;
        }
    }
    if (any) Bars_ClearSelection();
    return any;
}

// --- Bars ------------------------------------------------------------------------------

bool Bars_InsertFree(std::int32_t StartBar, std::int32_t BarCount) {
    if (!ValidInsertion(StartBar, BarCount)) return false;
    const float from = 4.0f * static_cast<float>(StartBar);
    const float shift = 4.0f * static_cast<float>(BarCount);
    for (MCData& d : MCSong.Events)
        if (d.Used != 0 && d.StartTime >= from) d.StartTime += shift;

    // The array must be grown before the move, which needs room for BarCount more records above
    // the old last bar.
    SetLastBar(MCSong.pvUbound_BarsData + BarCount);
    auto& bars = MCSong.Bars;
    const auto n = static_cast<std::size_t>(BarCount);
    const auto start = static_cast<std::size_t>(StartBar);
    // Copying runs from the top down because source and target overlap; upward it would repeat the
    // first records. With StartBar 2 and BarCount 3, bar 2 lands in bar 5.
    for (std::size_t i = bars.size() - n; i-- > start;) bars[i + n] = bars[i];
    for (std::size_t i = start; i < start + n; ++i) bars[i].HasChord = 0;
    UpdateHScrollRange();
    return true;
}

bool Bars_Remove(std::int32_t StartBar, std::int32_t BarCount) {
    if (!ValidBarRange(StartBar, BarCount)) return false;
    auto& bars = MCSong.Bars;
    const auto start = static_cast<std::size_t>(StartBar);
    // With 100 records, StartBar 98 and BarCount 5, n becomes 2, and the event shift below uses
    // this clipped count too.
    const std::size_t n = std::min(static_cast<std::size_t>(BarCount), bars.size() - start);

    const float c = 4.0f * static_cast<float>(StartBar);
    const float shift = 4.0f * static_cast<float>(n);
    const float e = c + shift;
    for (MCData& d : MCSong.Events) {
        if (d.Used == 0) continue;
        if (d.StartTime >= c && d.StartTime < e)
            d.Used = 0;
        else if (d.StartTime >= e)
            d.StartTime -= shift;
    }
    // Events moved by the first pass now start at c or later, so this pass touches only those that
    // began before the cut. With c = 8, one from 6 with length 20 keeps 2 beats, losing also the
    // part beyond e, while one from 7.5 would keep 0.5 and is freed.
    for (MCData& d : MCSong.Events) {
        if (d.Used == 0 || !(d.StartTime < c && c < d.StartTime + d.Length)) continue;
        const float kept = c - d.StartTime;
        if (kept < 1.0f)
            d.Used = 0;
        else
            d.Length = kept;
    }

    for (std::size_t i = start; i + n < bars.size(); ++i) bars[i] = bars[i + n];
    for (std::size_t i = bars.size() - n; i < bars.size(); ++i) bars[i].HasChord = 0;
    UpdateHScrollRange();
    return true;
}

void SetLastBar(std::int32_t N) {
    N = std::clamp(N, 0, kMaxLastBar);
    auto& bars = MCSong.Bars;
    const auto needed = static_cast<std::size_t>(N) + 1;
    if (bars.size() < needed) {
        // Rounds up to whole steps: with 100 bars and N = 100 one bar is missing, (1 + 99) / 100
        // gives one step and the array becomes 200 long.
        const std::size_t steps = (needed - bars.size() + kBarGrowth - 1) / kBarGrowth;
        bars.resize(bars.size() + steps * kBarGrowth);
    }
    // When N shrinks, this loop does nothing and the old records stay; they are cleared here once
    // a later call brings them back into use.
    for (std::int32_t b = std::max(MCSong.pvUbound_BarsData + 1, 0); b <= N; ++b) {
        bars[static_cast<std::size_t>(b)].HasChord = 0;
        bars[static_cast<std::size_t>(b)].Selected = 0;
    }
    MCSong.pvUbound_BarsData = N;
}

std::int32_t UpdateHScrollRange() {
    const std::int32_t pixelsPerBeat = std::max(g_host ? g_host->PixelsPerBeat() : kHeadlessPixelsPerBeat, 1);
    const std::int32_t width = g_host ? g_host->RulerWidth() : kHeadlessRulerWidth;
    const double m = RoundHalfEven(4.0 * MCSong.pvUbound_BarsData - static_cast<double>(width) / pixelsPerBeat);
    const std::int32_t max = m > 0.0 ? ClampToLong(m) : 0;
    if (g_host) g_host->SetHScrollRange(max, max > 0);
    return max;
}

void FitBarsToSong(bool ForceRedraw) {
    UpdateSongLength();
    // A SongLength of 32 gives 8 bars and so a last bar of 18. A non-finite length cannot be
    // converted, so it falls back to the ten free bars.
    const double bars = RoundHalfEven(SongLength / 4.0);
    const std::int32_t n = std::isfinite(bars) ? ClampToLong(std::clamp(bars + kFreeBarsAfterSong, 0.0, double{kMaxLastBar}))
                                               : kFreeBarsAfterSong;
    // The array size is checked as well, because it may be too short for n even when the last bar
    // in use is already n.
    if (n != MCSong.pvUbound_BarsData || MCSong.Bars.size() <= static_cast<std::size_t>(std::max(n, 0))) {
        SetLastBar(n);
        UpdateHScrollRange();
        Redraw();
    } else if (ForceRedraw) {
        Redraw();
    }
}

std::int32_t GetMCData_BeatsLength() {
    float longest = 0.0f;
    for (const MCData& d : MCSong.Events) {
        if (d.Used == 0) continue;
        const float end = d.StartTime + d.Length;
        if (end > longest) longest = end;
    }
    if (!std::isfinite(longest)) return 0;
    return ClampToLong(RoundHalfEven(longest));
}

bool Bars_AddFreeBars(std::int32_t StartBar, std::int32_t BarTotal) {
    return RunBarMessage(ValidInsertion(StartBar, BarTotal), "add free bar", "add bars", BarTotal,
                         [&] { Bars_InsertFree(StartBar, BarTotal); });
}

bool Bars_DeleteBars(std::int32_t StartBar, std::int32_t BarTotal) {
    return RunBarMessage(ValidBarRange(StartBar, BarTotal), "delete bar", "delete bars", BarTotal,
                         [&] { Bars_Remove(StartBar, BarTotal); });
}

// --- Song ------------------------------------------------------------------------------

void LoadFile_UpdateView() {
    FitBarsToSong(true);
    // FitBarsToSong refreshes the scroll range only when the last bar or the array had to change,
    // so a load that leaves both alone needs this call.
    UpdateHScrollRange();
}

}  // namespace mvr::arranger
