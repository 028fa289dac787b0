#pragma once
// The arranger's operations over the whole Music Creator song (MCSong): event and
// lane lookups, adding an event, bar and event selection, the free-start test of
// a lane, inserting and removing bars, keeping the bars in use in step with the
// song length, the lanes' template flag and the arrangement's length. Plain C++;
// what needs the arranger window (its scale, its scroll bar, its redraw) goes
// through the ArrangerHost the window installs. Main thread only.
//
// The functions live in namespace mvr::arranger so that the window's members of
// the same names (Bars_AddFreeBars, UNDO_SaveToFile, ...) can call them.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr::arranger {

// What the arranger's song operations ask of the window. Without a host (no
// window, as in headless runs) the scroll range and the redraws are skipped and
// the scale is taken as 24 pixels per beat over a 600-pixel ruler.
class ArrangerHost {
public:
    virtual ~ArrangerHost() = default;
    // The horizontal scale in pixels per beat (at least 1).
    virtual std::int32_t PixelsPerBeat() const = 0;
    // The width of the ruler strip (Picture1) in pixels.
    virtual std::int32_t RulerWidth() const = 0;
    // The horizontal scroll bar HScroll1: its Max (the last first-visible beat)
    // and whether it is enabled.
    virtual void SetHScrollRange(std::int32_t Max, bool Enabled) = 0;
    // The full redraw of the window (Update_View).
    virtual void Update_View() = 0;
    // A new song: called after the arrays were emptied and before the bars are
    // fitted. The window recreates its box-proxy list (501 empty slots), restarts
    // its creator counter and forgets a pressed chord-ruler bar.
    virtual void ResetForNewSong() {}
    // A new song, after the bars were fitted: the BPM box shows SongBPM, the
    // window is redrawn, the first visible beat and the scroll bar go to 0.
    virtual void ShowNewSong() {}
};
// Installs the window (not owned; nullptr: none). Returns the previous one.
ArrangerHost* SetArrangerHost(ArrangerHost* Host);
ArrangerHost* InstalledArrangerHost();

// The largest count a bar insertion may reach: the last bar in use stays below
// this (a message with a larger count changes nothing).
inline constexpr std::int32_t kMaxLastBar = 1000000;

// --- Lookups ---------------------------------------------------------------------------

// The MCData index of the used event with this ID, or -1 (index order).
std::int32_t FindEventByID(std::int32_t EventID);
// The MCChannelData index of the used lane with this TrackID, or -1 (index order).
std::int32_t FindChannelByTrackID(std::int32_t TrackID);
// The event at Index when it is inside the array and in use; nullptr otherwise.
// A relay that copies a block into the song goes through this.
MCData* UsedEventAt(std::int32_t Index);

// What a box proxy tells of itself; an empty value is a question that failed.
struct BoxFacts {
    std::optional<std::int32_t> EventID;
    std::optional<bool> Visible;
};
// The index among boxes 0..BoxesLast of the first box that shows EventID and is
// visible; -1 when none. A box whose event ID is unknown is skipped; one that
// shows the event but whose visibility is unknown is taken. Never fails.
std::int32_t FindBoxByEventID(std::int32_t EventID, std::int32_t BoxesLast,
                              const std::function<BoxFacts(std::int32_t BoxI)>& Box);
// The Selected flag of the event a box shows (by the box's event ID); false
// when the ID is unknown or names no used event.
bool Box_IsEventSelected(std::optional<std::int32_t> BoxEventID);

// Whether a lane is drawn (gets a lane and boxes): in use, with a style 0..4 and
// a TrackID 0..100. A lane of a damaged project outside these gets neither.
bool LaneIsDrawn(const MCChannelData& Lane);
// The drawn lanes (indexes into Lanes) from top to bottom: by display order, a
// tie kept in record order; of lanes sharing a TrackID only the first is drawn.
std::vector<std::size_t> LanesInDrawOrder(const std::vector<MCChannelData>& Lanes);

// --- Events ----------------------------------------------------------------------------

// Adds an event to lane ChannelI (an MCChannelData index) and returns its MCData
// index: the first free slot (the array grows by 41 when none is free), the
// start, length and the next ID, unselected, not a template, the lane's TrackID,
// in use; its 201-byte block copied from the lane's template event when it has
// one, else zeros. Then the bars are fitted (FitBarsToSong without a forced
// redraw). A ChannelI outside the array: -1, nothing changes. A start below 0
// is taken as 0.
std::int32_t AddMCEvent(std::int32_t ChannelI, float StartTime, float Length);

// Whether an event of lane TrackID may start at Time: every used event of the
// lane that starts before Time and ends after it may reach past Time by at most
// 0.3 beat; with Trim such events are shortened to end at Time. The first
// event reaching further answers false at once (events shortened before it stay
// shortened).
bool Track_CanStartAt(float Time, std::int16_t TrackID, bool Trim);

// IsTemplate = 0 on every used event of the lane.
void ClearTrackTemplates(std::int32_t TrackID);

// Selected = 0 on every used event; returns the IDs of the events that were
// selected (the window unselects the boxes that show them).
std::vector<std::int32_t> Events_ClearSelection();

// --- Bar selection ---------------------------------------------------------------------

// The last bar the bar scans reach: the last in use (pvUbound_BarsData), within
// the BarsData array; below 0 when none.
std::int32_t LastBarInArray();

// The run of selected bars: First is the first selected bar among 0 ..
// pvUbound_BarsData (-1 when none), Last the bar before the first unselected
// bar after it, or pvUbound_BarsData when the run reaches it.
struct BarRun {
    std::int32_t First = -1;
    std::int32_t Last = -1;
    std::int32_t Count() const { return First < 0 ? 0 : Last - First + 1; }
};
BarRun SelectedBarRun();
// Whether the selected bars of the whole BarsData array form one unbroken run
// (no selection counts as one).
bool Bars_IsSelectionContiguous();
// Selected = 0 on every bar (the window repaints its chord labels when it asked
// for the colours to be reset).
void Bars_ClearSelection();

// "Select bars events": with the selected bars forming one run, every used event
// of the lane starting inside the run gets Selected = -1. When at least one did,
// every bar is unselected and true is returned (the window then paints its
// chord labels unselected). The window rebuilds its boxes in every case.
bool SelectTrackEventsInSelectedBars(std::int32_t TrackID);

// --- Bars ------------------------------------------------------------------------------

// Inserts BarCount free bars at StartBar: used events starting at or after
// beat 4 x StartBar move 4 x BarCount beats later, the bars from StartBar on
// move up, the new bars have no chord; the last bar in use grows by BarCount and
// the scroll range follows. A negative start or a count below 1, a start past
// the last bar in use, or a last bar beyond kMaxLastBar change nothing (false).
bool Bars_InsertFree(std::int32_t StartBar, std::int32_t BarCount);
// Removes BarCount bars from StartBar: used events starting in them are freed,
// later ones move earlier, events reaching into them from before are cut at
// their start (freed when less than one beat remains), the later bars move
// down and the freed bars at the array's end have no chord. The last bar in use
// stays. A negative start or a count below 1, or a start past the last bar in
// use, change nothing (false); a removal reaching past the array stops at its end.
bool Bars_Remove(std::int32_t StartBar, std::int32_t BarCount);
// The last bar in use becomes N (N >= 0): the array grows by 100 bars at a time
// to hold it, and bars newly brought into use have no chord and are unselected.
void SetLastBar(std::int32_t N);
// The scroll bar's range from the last bar in use, the host's scale and its
// ruler width: Max = round(4 x pvUbound_BarsData - RulerWidth / PixelsPerBeat),
// enabled when above 0, else Max 0 and disabled. Returns that Max.
std::int32_t UpdateHScrollRange();
// The song length recomputed (UpdateSongLength, whatever the song-length switch
// says); the last bar in use becomes round(SongLength / 4) + 10 and, when it
// changed, the scroll range follows and the window is redrawn; otherwise the
// window is redrawn only with ForceRedraw.
void FitBarsToSong(bool ForceRedraw);
// The largest end (start + length) of the used events rounded to the nearest
// whole beat; 0 when there are none (or the end is not a finite number).
std::int32_t GetMCData_BeatsLength();

// The targets of the insert-bars and delete-bars messages: with a valid range
// (see Bars_InsertFree and Bars_Remove) the undo step of the song and the
// arranger ("add free bar" / "add bars", "delete bar" / "delete bars"), the bar
// selection cleared, the operation, and the window redrawn. An invalid range
// or an undo step that cannot be recorded change nothing (false).
bool Bars_AddFreeBars(std::int32_t StartBar, std::int32_t BarTotal);
bool Bars_DeleteBars(std::int32_t StartBar, std::int32_t BarTotal);

// --- Song ------------------------------------------------------------------------------

// The arrays' part of a project load: the bars fitted with a forced redraw and
// the scroll range refreshed (the window then refills its marks list).
void LoadFile_UpdateView();

}  // namespace mvr::arranger
