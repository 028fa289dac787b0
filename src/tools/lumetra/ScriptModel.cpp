/*
 * Keeps a script's events as a doubly linked list inside a slot array and works out their order
 * and times. Links hold event IDs, not slot numbers, so script order is the PrevID and NextID
 * chain, and following a link means searching the slots. Inserting, removing and swapping repair
 * the neighbours' links. Reordering and fitting look at the nearest events that have a time, since
 * a negative time means none. ValidateTimeline walks the chain, adding pause lengths to turn
 * script times into absolute ones.
 */
#include "tools/lumetra/ScriptModel.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/TextRoutines.h"
#include "platform/numeric/Rounding.h"
#include "platform/ui/Ui.h"

namespace mvr::lumetra {

void ScriptModel::Reset(std::int32_t slots) {
    Events.assign(static_cast<std::size_t>(slots < 0 ? 0 : slots), ScriptEvent{});
    NextEventID = FirstNewEventID;
}

// The Used test matters: a removed event's slot keeps its ID and links until it is filled again.
std::int32_t ScriptModel::FindEventIndex(std::int32_t id) const {
    for (std::int32_t i = 0; i < Count(); ++i)
        if (At(i).Used != 0 && At(i).ID == id) return i;
    return -1;
}

std::int32_t ScriptModel::FirstEventIndex() const {
    for (std::int32_t i = 0; i < Count(); ++i)
        if (At(i).Used != 0 && At(i).PrevID == NoEventID) return i;
    return -1;
}

std::int32_t ScriptModel::LastEventIndex() const {
    for (std::int32_t i = 0; i < Count(); ++i)
        if (At(i).Used != 0 && At(i).NextID == NoEventID) return i;
    return -1;
}

std::int32_t ScriptModel::NextIndex(std::int32_t index) const {
    if (index < 0 || index >= Count() || At(index).NextID == NoEventID) return -1;
    return FindEventIndex(At(index).NextID);
}

// Growing may move the array, so take references to events only after this call. The old count is
// the index of the first new slot.
std::int32_t ScriptModel::AllocEventSlot(bool grow) {
    for (std::int32_t i = 0; i < Count(); ++i)
        if (At(i).Used == 0) return i;
    if (!grow) return -1;
    const std::int32_t first = Count();
    Events.resize(Events.size() + SlotGrowth);
    return first;
}

// An ID that is not found inserts at the front, as InsertAtStart does. The new slot is marked used
// only after the links are set, so the searches for the first, last and following events cannot
// hit it.
std::int32_t ScriptModel::InsertEvent(std::int32_t afterID) {
    // IDs are never reused, and the IDs from InsertAtEnd up have meanings of their own.
    if (NextEventID >= InsertAtEnd) return -1;
    const std::int32_t n = AllocEventSlot(true);
    // A reused slot keeps nothing of the event it held.
    At(n) = ScriptEvent{};
    const std::int32_t id = NextEventID;
    ScriptEvent& e = At(n);
    const std::int32_t after = afterID == InsertAtEnd || afterID == InsertAtStart ? -1 : FindEventIndex(afterID);
    if (afterID == InsertAtEnd) {
        const std::int32_t last = LastEventIndex();
        e.PrevID = NoEventID;
        if (last >= 0) {
            At(last).NextID = id;
            e.PrevID = At(last).ID;
        }
        e.NextID = NoEventID;
    } else if (after < 0) {
        const std::int32_t first = FirstEventIndex();
        e.NextID = NoEventID;
        if (first >= 0) {
            At(first).PrevID = id;
            e.NextID = At(first).ID;
        }
        e.PrevID = NoEventID;
    } else {
        ScriptEvent& a = At(after);
        const std::int32_t follower = a.NextID == NoEventID ? -1 : FindEventIndex(a.NextID);
        e.NextID = a.NextID;
        e.PrevID = a.ID;
        a.NextID = id;
        if (follower >= 0) At(follower).PrevID = id;
    }
    e.Used = -1;
    e.ID = id;
    ++NextEventID;
    return n;
}

// An index other than -1 is used without comparing the ID. In A, B, C, removing B links A and C to
// each other; removing A hands its empty PrevID to B, which becomes the first.
void ScriptModel::RemoveEvent(std::int32_t id, std::int32_t index) {
    if (index == -1) index = FindEventIndex(id);
    if (!IsUsed(index)) return;
    ScriptEvent& e = At(index);
    e.Used = 0;
    if (e.PrevID != NoEventID) {
        const std::int32_t p = FindEventIndex(e.PrevID);
        if (p >= 0) At(p).NextID = e.NextID;
    }
    if (e.NextID != NoEventID) {
        const std::int32_t s = FindEventIndex(e.NextID);
        if (s >= 0) At(s).PrevID = e.PrevID;
    }
}

// Turns b, p, e, a into b, e, p, a; p must stand directly before e. The order of the copies
// matters: p takes e's NextID and e takes p's PrevID before those are overwritten.
void ScriptModel::SwapWithPrevious(std::int32_t ei, std::int32_t pi) {
    ScriptEvent& e = At(ei);
    ScriptEvent& p = At(pi);
    p.NextID = e.NextID;
    e.NextID = p.ID;
    e.PrevID = p.PrevID;
    p.PrevID = e.ID;
    if (e.PrevID != NoEventID) {
        const std::int32_t before = FindEventIndex(e.PrevID);
        if (before >= 0) At(before).NextID = e.ID;
    }
    if (p.NextID != NoEventID) {
        const std::int32_t after = FindEventIndex(p.NextID);
        if (after >= 0) At(after).PrevID = p.ID;
    }
}

bool ScriptModel::MoveEventUp(std::int32_t id, bool fitTime) {
    const std::int32_t ei = FindEventIndex(id);
    if (ei < 0 || At(ei).PrevID == NoEventID) return false;
    const std::int32_t pi = FindEventIndex(At(ei).PrevID);
    if (pi < 0) return false;
    SwapWithPrevious(ei, pi);
    if (fitTime) FitEventTime(id);
    return true;
}

bool ScriptModel::MoveEventDown(std::int32_t id, bool fitTime) {
    const std::int32_t ei = FindEventIndex(id);
    if (ei < 0 || At(ei).NextID == NoEventID) return false;
    const std::int32_t si = FindEventIndex(At(ei).NextID);
    if (si < 0) return false;
    // Moving down is the follower moving up past this event; the time fitted afterwards is still
    // the moved event's.
    SwapWithPrevious(si, ei);
    if (fitTime) FitEventTime(id);
    return true;
}

// Finds the slots of the nearest timed events on either side, stepping over those without a time.
// The event itself is not looked at.
ScriptModel::TimedNeighbours ScriptModel::FindTimedNeighbours(std::int32_t index) const {
    TimedNeighbours n;
    if (index < 0 || index >= Count()) return n;
    // Each walk takes at most one step per slot, whatever the links say.
    std::int32_t at = index;
    for (std::int32_t steps = 0; steps < Count(); ++steps) {
        if (At(at).PrevID == NoEventID) break;
        at = FindEventIndex(At(at).PrevID);
        if (at < 0) break;
        if (At(at).Time >= 0) {
            n.PrevTimed = at;
            break;
        }
    }
    at = index;
    for (std::int32_t steps = 0; steps < Count(); ++steps) {
        at = NextIndex(at);
        if (at < 0) break;
        if (At(at).Time >= 0) {
            n.NextTimed = at;
            break;
        }
    }
    return n;
}

// Between 10 and 20, a time of 5 becomes 11 and 25 becomes 19. Where a whole second does not fit,
// the midpoint is taken: between 10 and 10.5, a time of 20 first becomes 9.5 and then 10.25.
void ScriptModel::FitEventTime(std::int32_t id) {
    // Each round fits one event; where it pushed its next timed neighbour up from
    // 0, the next round fits that neighbour, and so on down the list.
    for (std::int32_t round = 0; round <= Count(); ++round) {
        const std::int32_t ei = FindEventIndex(id);
        if (ei < 0) return;
        const TimedNeighbours nb = FindTimedNeighbours(ei);
        double t = At(ei).Time;
        std::int32_t fitNext = -1;
        if (nb.PrevTimed >= 0 && At(nb.PrevTimed).Time >= t) t = At(nb.PrevTimed).Time + 1;
        if (nb.NextTimed >= 0 && At(nb.NextTimed).Time <= t) {
            t = At(nb.NextTimed).Time - 1;
            if (t < 0) {
                t = 0;
                At(nb.NextTimed).Time = 1;
                fitNext = nb.NextTimed;
            }
        }
        if (nb.PrevTimed >= 0 && nb.NextTimed >= 0 && At(nb.PrevTimed).Time >= t)
            t = At(nb.PrevTimed).Time + (At(nb.NextTimed).Time - At(nb.PrevTimed).Time) / 2;
        At(ei).Time = t;
        if (fitNext < 0) return;
        id = At(fitNext).ID;
    }
}

// Moves without fitting, since the time just set decides the place. A tie with a neighbour starts
// no move, but a move once begun passes equal times too: in 5, 10, 20, 30, setting the last to 5
// puts it before the first 5.
void ScriptModel::ReorderEventByTime(std::int32_t id) {
    std::int32_t ei = FindEventIndex(id);
    if (ei < 0 || At(ei).Time < 0) return;
    const double t = At(ei).Time;
    TimedNeighbours nb = FindTimedNeighbours(ei);
    if (nb.PrevTimed >= 0 && At(nb.PrevTimed).Time > t) {
        while (nb.PrevTimed >= 0 && At(nb.PrevTimed).Time >= t) {
            if (!MoveEventUp(id, false)) break;
            nb = FindTimedNeighbours(FindEventIndex(id));
        }
    } else if (nb.NextTimed >= 0 && At(nb.NextTimed).Time < t) {
        while (nb.NextTimed >= 0 && At(nb.NextTimed).Time <= t) {
            if (!MoveEventDown(id, false)) break;
            nb = FindTimedNeighbours(FindEventIndex(id));
        }
    }
}

void ScriptModel::ClearShownFlags() {
    for (ScriptEvent& e : Events) e.Shown = 0;
}

// The seen marks end the walk if the links ever form a loop.
std::vector<std::int32_t> ScriptModel::OrderedSlots() const {
    std::vector<std::int32_t> order;
    std::vector<bool> seen(Events.size(), false);
    for (std::int32_t i = FirstEventIndex(); i >= 0 && !seen[static_cast<std::size_t>(i)]; i = NextIndex(i)) {
        seen[static_cast<std::size_t>(i)] = true;
        order.push_back(i);
    }
    return order;
}

// The offset is the pause time passed so far, the cursor the absolute end of the latest placed
// event. A pause at 10 for 5 seconds makes a block from 10 to 15; a text without a time inside it
// starts at 10, and an event at script time 12 lands at 17. Pauses, resumes and misplaced events
// get AbsTime -1. The walk may remove events from the script.
std::string ScriptModel::ValidateTimeline() {
    double offset = 0;
    double cursor = 0;
    double blockStart = 0;
    double blockEnd = 0;
    bool untilResume = false;  // the block waits for a resume (its end is "-1")
    bool inPause = false;
    std::string warnings;
    std::int32_t i = FirstEventIndex();
    // One step per slot at most: a removed pause's slot is stepped over once.
    for (std::int32_t steps = 0; i >= 0 && steps <= Count(); ++steps) {
        ScriptEvent& e = At(i);
        if (inPause && !untilResume) {
            const double len = blockEnd - blockStart;
            // For a timed event len cancels out, so the block ends once the event's own time
            // reaches the block's start. An event without a time ends it when those inside have
            // filled it.
            const bool ends = e.Time < 0 ? cursor >= blockEnd : offset + e.Time + len >= blockEnd;
            if (ends) {
                inPause = false;
                offset += len;
            }
        }
        if (e.EventType == PauseVideo && inPause) {
            const std::int32_t next = e.NextID;
            RemoveEvent(e.ID, i);
            ui::MsgBox("Paused deleted (Pause inside pause block)", ui::Buttons::OK, ui::Icon::None, kLumetraTitle);
            i = next == NoEventID ? -1 : FindEventIndex(next);
            continue;
        }
        if (e.EventType == PauseVideo) {
            inPause = true;
            e.AbsTime = -1;
            // The start is rounded to a whole second, and the events inside the block count from
            // there.
            blockStart = RoundHalfEven(offset + e.Time);
            cursor = blockStart;
            untilResume = PauseWaitsForResume(e);
            blockEnd = untilResume ? -1 : blockStart + e.Value;
        } else if (e.EventType == ResumeVideo) {
            if (inPause) {
                inPause = false;
                // Adds what was played, not the planned length: a 5 second pause resumed after a 3
                // second text shifts later events by 3.
                offset += cursor - blockStart;
            }
            e.AbsTime = -1;
        } else if (inPause) {
            if (e.Time >= 0 || e.EventType == SkipSeconds) {
                e.AbsTime = -1;
                warnings += "Error, Event inside pause block with absolute time\r\n";
            } else {
                e.AbsTime = cursor;
                cursor = e.AbsTime + e.Value;
            }
        } else {
            e.AbsTime = e.Time < 0 ? cursor : offset + e.Time;
            cursor = e.AbsTime + e.Value;
        }
        i = NextIndex(i);
    }
    if (inPause) warnings += "Error, pause without resume.\r\n";
    return warnings;
}

std::string FormatTimeText(double seconds, bool showNegative) {
    char buf[64];
    if (seconds >= 0) {
        // Rounding to tenths comes before the split into minutes, so 59.96 gives 01:00.0 and not
        // 00:60.0.
        const double r = RoundHalfEven(seconds * 10) / 10;
        const double minutes = std::floor(r / 60);
        double rest = r - 60 * minutes;
        if (rest < 0) rest = 0;
        std::snprintf(buf, sizeof buf, "%02.0f:%04.1f", minutes, rest);
        return buf;
    }
    if (!showNegative) return {};
    const auto end = std::to_chars(buf, buf + sizeof buf, seconds).ptr;
    return std::string(buf, end);
}

// Drops the zero before the point: 0.5 gives .5 and -0.5 gives -.5, while a plain 0 stays.
std::string NumberText(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string s = buf;
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
    return s;
}

// A comma counts as the decimal point, so "1:30,5" gives 90.5. The parts have no upper limit:
// "1:90" is 150. Without exactly one colon, the leading number of the whole text is taken as
// seconds.
double ParseTimeText(const std::string& text) {
    const std::string s = ReplaceAll(text, ",", ".");
    const std::vector<std::string> parts = SplitText(s, ':');
    if (parts.size() == 2) return 60 * LeadingNumber(parts[0]) + LeadingNumber(parts[1]);
    return LeadingNumber(s);
}

}  // namespace mvr::lumetra
