#pragma once
// The arranger's bar and free-space commands, without their menus: the bar
// menu's Paste, Cut, Copy and Delete on the selected run of bars; the bar chord
// menu's chord removal, free bars inserted and a bar deleted; an event added in
// the lane under a right click on free space, and events pasted there. Each
// records its own undo step of the Music Creator state before it changes
// anything; the insertions and deletions that go through the dispatcher leave
// the message's target its own step as well. Works on the song (MCSong) and the
// arranger's clipboard. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "musiccreator/window/MCCanvasLayout.h"

namespace mvr::arranger {

inline constexpr const char* kPasteCaption = "paste";
inline constexpr const char* kCutBarsCaption = "cut bar(s)";
inline constexpr const char* kDeleteBarsCaption = "delete bar(s)";
inline constexpr const char* kAddFreeBarCaption = "add free bar";
inline constexpr const char* kAddEventCaption = "add event";
inline constexpr const char* kDeleteBarEventsQuestion = "Delete bar's events ?";
inline constexpr const char* kInsertBarsTitle = "Insert multiple bars";
inline constexpr const char* kInsertBarsPrompt = "Number of bars: ";

// The insert-bars and delete-bars messages, as the window sends them (unset: nothing).
struct BarMessages {
    std::function<void(std::int32_t StartBar, std::int32_t Bars)> InsertBars;
    std::function<void(std::int32_t StartBar, std::int32_t Bars)> DeleteBars;
};

// --- The bar menu (the clicked bar MenuBarN; the selected run of bars) -----------------------

// "Paste": only with bars on the clipboard and MenuBarN a bar in use: the undo
// step "paste", then the copied bars inserted at MenuBarN with their chords and
// events. Other channels' events do not move.
bool BarMenu_Paste(std::int32_t MenuBarN);
// "Cut": with a selected run, the undo step "cut bar(s)", the run copied when
// the selection is that one run (selected bars after a gap: nothing copied),
// the run removed with its events, the redraw.
bool BarMenu_Cut();
// "Copy": the selected run copied when the selection is one run. No undo step.
bool BarMenu_Copy();
// "Delete": with a selected run, the undo step "delete bar(s)", then the
// delete-bars message for the run (whose target records a step of its own).
bool BarMenu_Delete(const BarMessages& Send);

// --- The bar chord menu (bar Bar) -----------------------------------------------------------

// "--": the undo step "change chord"; when events of any lane start in the bar,
// the question "Delete bar's events ?" (Yes frees them); the bar has no chord
// any more (its chord bytes stay); the redraw. A bar outside the bars in use: nothing.
bool RemoveBarChord(std::int32_t Bar);
// "Insert free bar": the undo step "add free bar", then the insert-bars message
// for one bar at Bar (its target records a second "add free bar").
bool InsertFreeBar(std::int32_t Bar, const BarMessages& Send);
// "Insert multiple bars...": the answer read as the events editor reads the
// same question (the number the trimmed answer starts with, to the nearest
// whole number, halves to even); with a count of 1..20 the insert-bars message
// for that many bars at Bar; a cancel, a word, 0 or more than 20: nothing.
bool InsertMultipleBars(std::int32_t Bar, const std::optional<std::string>& Answer, const BarMessages& Send);
// "Delete bar": the delete-bars message for Bar alone.
bool DeleteBar(std::int32_t Bar, const BarMessages& Send);
// The chord dialog's "Play previous": the chord of the bar before Bar when Bar
// is not the first and that bar has one.
struct BarChord {
    std::int32_t ChordNote = 0;
    std::int32_t ChordType = 0;
};
std::optional<BarChord> PreviousBarChord(std::int32_t Bar);

// --- The free-space menu (a right click at X, Y on the canvas) -------------------------------

// The whole beat under canvas x X; none for a scale without pixels or a
// negative x.
std::optional<std::int32_t> BeatUnderX(std::int32_t X, const MCTimeScale& Scale);
// What "Add new event" did.
enum class AddEventOutcome {
    NoLane,   // no lane at or above the pointer: nothing, no undo step
    NoRoom,   // the pointer inside an event, or under 1/16 beat to the next: only the undo step
    Added,
};
struct AddEventAnswer {
    AddEventOutcome Outcome = AddEventOutcome::NoLane;
    std::int32_t EventI = -1;  // the new event's record when added
};
// "Add new event": the lanes laid out again; the lane is the one whose top is
// nearest at or above Y (the first on a tie); the undo step "add event"; the
// beat T under X must lie in no event of the lane, and the room to the lane's
// next event (100 beats when none) must be 1/16 beat or more. The event starts
// at T for that room, or for NewEventLength when the room is larger, with the
// lane template's settings and the chord of its bar (without one: the song
// key's root, chord type 0 for a major key, 1 for a minor one), to be
// recomputed when its box is drawn; the redraw. After the undo step the bars
// follow the song length in every case.
AddEventAnswer AddEventOnFreeSpace(std::int32_t X, std::int32_t Y, const MCTimeScale& Scale, double NewEventLength,
                                   MCCanvasLayout& Layout);
// "Paste": only with events on the clipboard: the undo step "paste", then the
// events pasted at the bar under X. Returns how many were pasted, -1 when
// nothing was done.
std::int32_t FreeSpace_Paste(std::int32_t X, const MCTimeScale& Scale);

}  // namespace mvr::arranger
