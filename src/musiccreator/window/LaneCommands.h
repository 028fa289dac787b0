#pragma once
// The commands of a lane's track menu (its "Options" button): deleting the lane
// with its project channel, adding the bars' missing events to it, selecting
// its events in the selected bars, and the lines of the "Select channel" list
// that "Events from channel" opens (the copy itself: EventsFromLane.h). They
// work on the song (MCSong); the redraws they ask for go to the installed
// arranger host. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mvr::arranger {

// The entries of the track menu, and of its "Add events" submenu.
inline constexpr std::int32_t kTrackMenuDeleteChannel = 0;
inline constexpr std::int32_t kTrackMenuAddEvents = 2;
inline constexpr std::int32_t kTrackMenuSelectBarsEvents = 8;
inline constexpr std::int32_t kAddMissingEvents = 0;
inline constexpr std::int32_t kAddMissingEventsSelectedBars = 1;

inline constexpr const char* kDeleteChannelQuestion = "Delete channel ?";
inline constexpr const char* kDeleteChannelCaption = "delete MC Channel";
inline constexpr const char* kAddMissingEventsCaption = "Add Missing events";
inline constexpr const char* kChannelListCaption = "Select channel";
inline constexpr const char* kChannelListError = "Please select a channel";

// The lines of the "Select channel" list: each lane in use in record order, by
// its row name ("Bass Guitar", "Bass Guitar 2", ...).
std::vector<std::string> ChannelListLines();

// "Delete Channel" on lane ChannelI: the question "Delete channel ?" (Yes, No,
// a question icon, titled with the lane's row name). Yes: the undo step
// "delete MC Channel" that keeps the project channel and the song, then
// DeleteChannel takes the lane's project channel away, the lane and every
// event of it are freed and the window is redrawn. A lane whose project
// channel is gone (a damaged project) is freed with its events under a step
// of the song alone. Returns whether the lane was deleted; No, a record that is
// no lane in use, or an undo step that cannot be recorded change nothing.
bool DeleteMCChannel(std::int32_t ChannelI, const std::function<void(std::int32_t ChannelID)>& DeleteChannel);

// "All missing events" (SelectedBarsOnly false) and "Missing events (selected
// bars)": the undo step "Add Missing events", then AddBarEvents(bar, ChannelI)
// for every bar 0 .. pvUbound_BarsData that has a chord (and is selected), and
// the redraw. Returns how many events AddBarEvents reported; -1 when nothing
// was done (no lane in use at ChannelI, or no undo step).
std::int32_t AddMissingEvents(std::int32_t ChannelI, bool SelectedBarsOnly,
                              const std::function<std::int32_t(std::int32_t Bar, std::int32_t ChannelI)>& AddBarEvents);

// "Select bars events": the lane's events in the selected run of bars are
// selected (SelectTrackEventsInSelectedBars). Returns whether any was, when the
// bar selection was cleared; false too for a record that is no lane in use.
bool SelectLaneEventsInSelectedBars(std::int32_t ChannelI);

}  // namespace mvr::arranger
