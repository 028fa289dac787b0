#pragma once
// The commands of the arranger's event box menu: a lane's template ("Use as
// template"), the template's settings given to the selected events ("Change
// settings to template's"), and cutting, copying and deleting the selected
// events. They work on the song (MCSong); the redraws they ask for go to the
// installed arranger host. Main thread only.

#include <cstdint>
#include <functional>

namespace mvr::arranger {

// The entries of the event box menu (separators at 2 and 5).
inline constexpr std::int32_t kEventMenuUseAsTemplate = 0;
inline constexpr std::int32_t kEventMenuTemplateSettings = 1;
inline constexpr std::int32_t kEventMenuCut = 3;
inline constexpr std::int32_t kEventMenuCopy = 4;
inline constexpr std::int32_t kEventMenuDelete = 6;

inline constexpr const char* kTemplateSettingsCaption = "change event(s) settings";
inline constexpr const char* kCutEventsCaption = "cut";
inline constexpr const char* kDeleteEventsCaption = "delete event(s)";

// "Use as template" on event EventI: its lane loses its template, then the
// event's flag becomes the complement of what it was, so the template stops
// being one and any other event becomes the lane's only template. No undo
// step; the window is redrawn. False (nothing changes) when EventI is no used
// event.
bool ToggleTemplate(std::int32_t EventI);

// The template of the lane TrackID: the first used event of the lane that is a
// template; -1 when the lane has none.
std::int32_t LaneTemplate(std::int16_t TrackID);

// "Change settings to template's": every selected event (record order) whose
// lane has a template takes the template's settings (block bytes 4 to 200) and
// keeps its chord (bytes 0 to 2); its recompute byte is set and LoadWorkerCtrl
// lets its style's hidden editor recompute the block for its chord. The undo
// step comes before the first change; without a change there is none. Returns
// how many events changed; -1 when the undo step could not be recorded
// (nothing changes). The caller rebuilds the boxes when any changed.
std::int32_t CopyTemplateSettings(const std::function<void(std::int32_t EventI)>& LoadWorkerCtrl);

// "Delete": the undo step "delete event(s)", every selected event freed, the
// bars fitted to the song with a redraw. False when the undo step could not be
// recorded (nothing changes).
bool DeleteSelectedEvents();

// "Cut": the undo step "cut", the selected events copied to the arranger's
// clipboard, then freed as "Delete" frees them. False when the undo step could
// not be recorded (nothing changes, the clipboard included).
bool CutSelectedEvents();

}  // namespace mvr::arranger
