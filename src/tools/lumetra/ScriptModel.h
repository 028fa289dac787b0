#pragma once
// Lumetra's script: a linked list of timed events (captions, paged captions,
// pauses, resumes, skips and bookmarks) kept inside a growable array of slots.
// Script order is the order of the links, not of the slots; free slots are
// reused in array order. Two time scales are used throughout: video time (a
// position in the video file) and script time (the video's timeline with the
// pauses inserted), both in seconds.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mvr::lumetra {

// The value of PrevID / NextID that means "no neighbour".
inline constexpr std::int32_t NoEventID = 2147483647;
// InsertEvent's two reserved AfterID values: at the end, and at the start.
inline constexpr std::int32_t InsertAtEnd = 2147483645;
inline constexpr std::int32_t InsertAtStart = 2147483646;
// The ID of a new script's first event.
inline constexpr std::int32_t FirstNewEventID = -2147483647 - 1;
// The slots of the script made at start-up.
inline constexpr std::int32_t StartSlots = 101;
// How many slots the array grows by when none is free.
inline constexpr std::int32_t SlotGrowth = 20;

enum EventKind : std::int16_t {
    PauseVideo = 1,
    ResumeVideo = 2,
    Bookmark = 3,
    TextEvent = 100,
    SkipSeconds = 101,
    TextWithNext = 102,
};

struct ScriptEvent {
    double Time = 0;              // own video time; -1: follows the event before it
    std::string Text;             // caption (pages split by ">>" for a paged caption)
    double Value = 0;             // seconds, by type (display time, skip, pause length; -1: until resumed)
    std::int16_t EventType = 0;
    std::int32_t ID = 0;
    std::int32_t PrevID = 0;
    std::int32_t NextID = 0;
    std::string BookmarkName;
    std::int16_t Used = 0;        // -1 the slot holds an event, 0 free
    double AbsTime = 0;           // script time the event happens; -1 it does not happen by itself
    std::int16_t Spare = 0;       // kept as stored
    std::int16_t Shown = 0;       // -1 once a paged caption was shown in the current run
    std::array<std::uint8_t, 16> Reserved{};  // kept as stored

    bool operator==(const ScriptEvent&) const = default;
};

// Whether the player acts on events of this type (texts, skips, paged texts).
inline bool IsPlayerEvent(std::int16_t eventType) { return eventType >= TextEvent; }

// Whether a pause event holds the video until a resume event: its Value is
// below 0 (-1 in a new event). A pause of 0 seconds holds it for no time at all,
// one of more for that many seconds. The script check and the timeline both
// read a pause by this one rule, so captions and video stay in step.
inline bool PauseWaitsForResume(const ScriptEvent& e) { return e.EventType == PauseVideo && e.Value < 0; }

class ScriptModel {
public:
    std::vector<ScriptEvent> Events;
    std::int32_t NextEventID = FirstNewEventID;

    // `slots` empty slots and the first ID of a new script.
    void Reset(std::int32_t slots);

    std::int32_t FindEventIndex(std::int32_t id) const;
    std::int32_t FirstEventIndex() const;
    std::int32_t LastEventIndex() const;
    // The slot after `index` in script order; -1 at the end or when the link
    // names no used event.
    std::int32_t NextIndex(std::int32_t index) const;
    std::int32_t AllocEventSlot(bool grow);
    // A new event, started from a cleared record: after the event AfterID, at the
    // end (InsertAtEnd), or at the start (InsertAtStart or an ID no event has).
    // -1 when no ID is left to give (NextEventID has reached InsertAtEnd).
    std::int32_t InsertEvent(std::int32_t afterID);
    // Frees the event's slot; index -1 looks it up by ID. The freed slot keeps its
    // fields, so a walk standing on it can step on along its NextID.
    void RemoveEvent(std::int32_t id, std::int32_t index = -1);
    bool MoveEventUp(std::int32_t id, bool fitTime);
    bool MoveEventDown(std::int32_t id, bool fitTime);
    struct TimedNeighbours {
        std::int32_t PrevTimed = -1;
        std::int32_t NextTimed = -1;
    };
    TimedNeighbours FindTimedNeighbours(std::int32_t index) const;
    // Makes the event's Time lie between its timed neighbours', moving the
    // following ones on where they sit at 0.
    void FitEventTime(std::int32_t id);
    void ReorderEventByTime(std::int32_t id);
    void ClearShownFlags();
    // Sets every event's AbsTime; the warnings, one line each ending in CR LF.
    // A pause inside a pause block is removed, with its message box.
    std::string ValidateTimeline();

    // The used slots in script order (at most one visit per slot, so a damaged
    // chain cannot hold a walk).
    std::vector<std::int32_t> OrderedSlots() const;

private:
    std::int32_t Count() const { return static_cast<std::int32_t>(Events.size()); }
    bool IsUsed(std::int32_t index) const {
        return index >= 0 && index < Count() && Events[static_cast<std::size_t>(index)].Used != 0;
    }
    ScriptEvent& At(std::int32_t index) { return Events[static_cast<std::size_t>(index)]; }
    const ScriptEvent& At(std::int32_t index) const { return Events[static_cast<std::size_t>(index)]; }
    // Puts the event in slot `ei` before the one in slot `pi`, which stands just
    // before it, and mends the links of their outer neighbours.
    void SwapWithPrevious(std::int32_t ei, std::int32_t pi);
};

// The program's time text: "mm:ss.t" for 0 and above (tenths to the nearest);
// below 0 the plain number with showNegative, else an empty text.
std::string FormatTimeText(double seconds, bool showNegative);
// A number as the program lists it: up to 15 significant digits, a point, no
// zero before it (0.5 is ".5", -0.25 is "-.25").
std::string NumberText(double value);
// Reads a time text back: "m:s" (with "," read as ".") or a plain number.
double ParseTimeText(const std::string& text);

// The title of Lumetra's message boxes.
inline constexpr const char* kLumetraTitle = "Lumetra";

}  // namespace mvr::lumetra
