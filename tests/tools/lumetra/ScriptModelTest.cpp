// The script list: inserting, removing, moving, fitting times, the time texts,
// and the timeline walk that places every event.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>

#include "LumetraTestSupport.h"
#include "support/RecordingUi.h"

namespace mvr::test::lumetra {
namespace {

ScriptModel Empty(std::int32_t slots = StartSlots) {
    ScriptModel s;
    s.Reset(slots);
    return s;
}

TEST(LumetraScript, InsertingIntoAnEmptyScriptAtEitherEndGivesALoneEvent) {
    for (const std::int32_t after : {InsertAtStart, InsertAtEnd, 12345}) {
        SCOPED_TRACE(after);
        ScriptModel s = Empty();
        const std::int32_t slot = s.InsertEvent(after);
        ASSERT_EQ(slot, 0);
        const ScriptEvent& e = s.Events[0];
        EXPECT_EQ(e.ID, FirstNewEventID);
        EXPECT_EQ(e.PrevID, NoEventID);
        EXPECT_EQ(e.NextID, NoEventID);
        EXPECT_EQ(e.Used, -1);
        EXPECT_EQ(s.NextEventID, FirstNewEventID + 1);
        EXPECT_EQ(s.FirstEventIndex(), 0);
        EXPECT_EQ(s.LastEventIndex(), 0);
    }
}

TEST(LumetraScript, InsertingAfterAnEventKeepsBothLinkDirectionsAndMovesSwapNeighbours) {
    ScriptModel s = Empty();
    const std::int32_t a = s.Events[static_cast<std::size_t>(s.InsertEvent(InsertAtEnd))].ID;
    const std::int32_t c = s.Events[static_cast<std::size_t>(s.InsertEvent(InsertAtEnd))].ID;
    const std::int32_t b = s.Events[static_cast<std::size_t>(s.InsertEvent(a))].ID;
    EXPECT_EQ(Order(s), (std::vector<std::int32_t>{a, b, c}));
    EXPECT_EQ(Ev(s, c).PrevID, b);
    EXPECT_EQ(Ev(s, b).PrevID, a);
    EXPECT_EQ(Ev(s, a).NextID, b);

    ASSERT_TRUE(s.MoveEventUp(c, false));
    EXPECT_EQ(Order(s), (std::vector<std::int32_t>{a, c, b}));
    EXPECT_EQ(Ev(s, a).NextID, c);
    EXPECT_EQ(Ev(s, c).PrevID, a);
    EXPECT_EQ(Ev(s, c).NextID, b);
    EXPECT_EQ(Ev(s, b).PrevID, c);
    EXPECT_EQ(Ev(s, b).NextID, NoEventID);

    ASSERT_TRUE(s.MoveEventDown(a, false));
    EXPECT_EQ(Order(s), (std::vector<std::int32_t>{c, a, b}));
    EXPECT_EQ(Ev(s, c).PrevID, NoEventID);
    EXPECT_EQ(Ev(s, b).PrevID, a);

    // At the ends, and for an ID no event has, nothing moves.
    const std::vector<ScriptEvent> before = s.Events;
    EXPECT_FALSE(s.MoveEventUp(c, true));
    EXPECT_FALSE(s.MoveEventDown(b, true));
    EXPECT_FALSE(s.MoveEventUp(999, false));
    EXPECT_EQ(s.Events, before);

    // An unknown ID puts the new event first.
    const std::int32_t d = s.Events[static_cast<std::size_t>(s.InsertEvent(777))].ID;
    EXPECT_EQ(Order(s), (std::vector<std::int32_t>{d, c, a, b}));
}

TEST(LumetraScript, AFullArrayGrowsByTwentySlots) {
    ScriptModel s = Empty();
    for (int i = 0; i < StartSlots; ++i) ASSERT_EQ(s.InsertEvent(InsertAtEnd), i);
    EXPECT_EQ(s.AllocEventSlot(false), -1);
    EXPECT_EQ(s.InsertEvent(InsertAtEnd), 101);
    EXPECT_EQ(s.Events.size(), 121u);
    EXPECT_EQ(Order(s).size(), 102u);
}

TEST(LumetraScript, ANewEventInAFreedSlotStartsFromACleanRecord) {
    ScriptModel s = Empty(2);
    const std::int32_t text = Add(s, TextEvent, -1, 5, "five seconds");
    Ev(s, text).BookmarkName = "old";
    Ev(s, text).Shown = -1;
    Ev(s, text).Reserved[3] = 9;
    const std::int32_t after = Add(s, TextEvent, -1, 2, "after");
    const std::int32_t slot = s.FindEventIndex(text);
    s.RemoveEvent(text);
    // The freed slot keeps its link, so a walk standing on it can step on.
    EXPECT_EQ(s.Events[static_cast<std::size_t>(slot)].NextID, after);
    EXPECT_EQ(Order(s), (std::vector<std::int32_t>{after}));

    // A bookmark added in its place takes no time on the timeline.
    const std::int32_t newSlot = s.InsertEvent(InsertAtStart);
    ASSERT_EQ(newSlot, slot);
    ScriptEvent& bookmark = s.Events[static_cast<std::size_t>(newSlot)];
    EXPECT_EQ(bookmark.Text, "");
    EXPECT_EQ(bookmark.Value, 0);
    EXPECT_EQ(bookmark.BookmarkName, "");
    EXPECT_EQ(bookmark.Shown, 0);
    EXPECT_EQ(bookmark.Reserved, (std::array<std::uint8_t, 16>{}));
    bookmark.EventType = Bookmark;
    bookmark.Time = -1;
    EXPECT_EQ(s.ValidateTimeline(), "");
    EXPECT_EQ(Ev(s, after).AbsTime, 0);
}

TEST(LumetraScript, IDsAreNeverGivenFromTheReservedRange) {
    ScriptModel s = Empty(3);
    s.NextEventID = InsertAtEnd - 1;
    EXPECT_GE(s.InsertEvent(InsertAtEnd), 0);
    EXPECT_EQ(s.InsertEvent(InsertAtEnd), -1);
    EXPECT_EQ(Order(s).size(), 1u);
}

TEST(LumetraScript, FitEventTimePlacesAnEventBetweenItsTimedNeighbours) {
    ScriptModel s = Empty();
    const std::int32_t p = Add(s, TextEvent, 5, 1);
    const std::int32_t untimed = Add(s, TextEvent, -1, 1);
    const std::int32_t e = Add(s, TextEvent, 3, 1);
    const std::int32_t n = Add(s, TextEvent, 6, 1);
    s.FitEventTime(e);
    EXPECT_EQ(Ev(s, e).Time, 5.5);
    EXPECT_EQ(Ev(s, p).Time, 5);
    EXPECT_EQ(Ev(s, n).Time, 6);
    EXPECT_EQ(Ev(s, untimed).Time, -1);
    // An event without a time after a timed one gets that time + 1 (and is then
    // fitted below its next neighbour).
    s.FitEventTime(untimed);
    EXPECT_EQ(Ev(s, untimed).Time, 5.25);

    // With nothing timed before it and a neighbour at 0: 0, and the neighbour 1.
    ScriptModel t = Empty();
    const std::int32_t first = Add(t, TextEvent, 3, 1);
    const std::int32_t zero = Add(t, TextEvent, 0, 1);
    t.FitEventTime(first);
    EXPECT_EQ(Ev(t, first).Time, 0);
    EXPECT_EQ(Ev(t, zero).Time, 1);
}

// Thousands of events at 0 pushed up one after the other: the fitting runs on
// a small stack, so a fit that called itself once per event would overflow it.
TEST(LumetraScript, FittingALongRunOfEventsAtZeroNeedsNoDeepStack) {
    static ScriptModel s;
    s.Reset(3001);
    static std::int32_t first = Add(s, TextEvent, 3, 1);
    for (int i = 0; i < 3000; ++i) Add(s, TextEvent, 0, 1);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, [](void*) -> void* {
        s.FitEventTime(first);
        return nullptr;
    }, nullptr), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    // Each event halfway between the one before it and 1, until the halves are
    // too small for a double; the times never go down.
    std::vector<double> times;
    for (const std::int32_t slot : s.OrderedSlots()) times.push_back(s.Events[static_cast<std::size_t>(slot)].Time);
    EXPECT_EQ(times[0], 0);
    EXPECT_EQ(times[1], 0.5);
    EXPECT_EQ(times[2], 0.75);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

TEST(LumetraScript, ReorderingByTimeMovesPastEventsOfTheSameTime) {
    ScriptModel s = Empty();
    const std::int32_t a = Add(s, TextEvent, 1, 0);
    const std::int32_t b = Add(s, TextEvent, 4, 0);
    const std::int32_t gap = Add(s, Bookmark, -1, 0);
    const std::int32_t c = Add(s, TextEvent, 4, 0);
    const std::int32_t moved = Add(s, TextEvent, 4, 0);
    const std::int32_t late = Add(s, TextEvent, 9, 0);
    Ev(s, moved).Time = 2;
    s.ReorderEventByTime(moved);
    EXPECT_EQ(Order(s), (std::vector<std::int32_t>{a, moved, b, gap, c, late}));
    Ev(s, moved).Time = 5;
    s.ReorderEventByTime(moved);
    EXPECT_EQ(Order(s), (std::vector<std::int32_t>{a, b, gap, c, moved, late}));
    Ev(s, moved).Time = 3;
    s.ReorderEventByTime(moved);
    EXPECT_EQ(Order(s), (std::vector<std::int32_t>{a, moved, b, gap, c, late}));
    const std::vector<ScriptEvent> before = s.Events;
    Ev(s, gap).Time = -1;
    s.ReorderEventByTime(gap);  // no time: stays
    EXPECT_EQ(s.Events, before);
}

TEST(LumetraScript, TimeTexts) {
    const struct {
        double seconds;
        bool showNegative;
        const char* text;
    } formats[] = {{59.6, false, "00:59.6"}, {59.96, false, "01:00.0"}, {3725, false, "62:05.0"},
                   {65.3, false, "01:05.3"}, {0, false, "00:00.0"},     {-1, true, "-1"},
                   {-1, false, ""},          {-2.5, true, "-2.5"}};
    for (const auto& f : formats) EXPECT_EQ(FormatTimeText(f.seconds, f.showNegative), f.text) << f.seconds;

    const struct {
        const char* text;
        double seconds;
    } parses[] = {{"01:05,5", 65.5}, {"12", 12}, {"1:2:3", 1}, {"", 0}, {" 2 : 30 ", 150}, {"x:5", 5}};
    for (const auto& p : parses) EXPECT_EQ(ParseTimeText(p.text), p.seconds) << p.text;
}

TEST(LumetraScript, ValidateTimelinePlacesEventsAcrossPauses) {
    RecordingUi ui;
    // A pause until a resume holding an untimed text: the text at the block's
    // start, the offset afterwards 5.
    ScriptModel s = Empty();
    const std::int32_t pause = Add(s, PauseVideo, 10.4, -1);
    const std::int32_t inside = Add(s, TextEvent, -1, 5);
    const std::int32_t resume = Add(s, ResumeVideo, -1, 0);
    const std::int32_t later = Add(s, TextEvent, 20, 5);
    EXPECT_EQ(s.ValidateTimeline(), "");
    EXPECT_EQ(Ev(s, pause).AbsTime, -1);
    EXPECT_EQ(Ev(s, inside).AbsTime, 10);
    EXPECT_EQ(Ev(s, resume).AbsTime, -1);
    EXPECT_EQ(Ev(s, later).AbsTime, 25);

    // A timed pause of 3 at 10 ended by a text at video time 12.
    ScriptModel t = Empty();
    Add(t, PauseVideo, 10, 3);
    const std::int32_t text = Add(t, TextEvent, 12, 5);
    const std::int32_t follows = Add(t, Bookmark, -1, 0);
    EXPECT_EQ(t.ValidateTimeline(), "");
    EXPECT_EQ(Ev(t, text).AbsTime, 15);
    EXPECT_EQ(Ev(t, follows).AbsTime, 20);

    // A timed pause that nothing ends, as the last event; and a timed event and a
    // skip inside an open block.
    ScriptModel u = Empty();
    Add(u, TextEvent, 1, 1);
    Add(u, PauseVideo, 10, 3);
    EXPECT_EQ(u.ValidateTimeline(), "Error, pause without resume.\r\n");
    ScriptModel v = Empty();
    Add(v, PauseVideo, 10, -1);
    const std::int32_t timed = Add(v, TextEvent, 11, 1);
    const std::int32_t skip = Add(v, SkipSeconds, -1, 2);
    EXPECT_EQ(v.ValidateTimeline(),
              "Error, Event inside pause block with absolute time\r\n"
              "Error, Event inside pause block with absolute time\r\n"
              "Error, pause without resume.\r\n");
    EXPECT_EQ(Ev(v, timed).AbsTime, -1);
    EXPECT_EQ(Ev(v, skip).AbsTime, -1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(LumetraScript, APauseInsideAPauseBlockIsRemovedAndTheWalkGoesOn) {
    RecordingUi ui;
    ScriptModel s = Empty();
    const std::int32_t pause = Add(s, PauseVideo, 10, -1);
    const std::int32_t nested = Add(s, PauseVideo, 11, -1);
    const std::int32_t text = Add(s, TextEvent, -1, 4);
    const std::int32_t resume = Add(s, ResumeVideo, -1, 0);
    const std::int32_t after = Add(s, TextEvent, 20, 1);
    EXPECT_EQ(s.ValidateTimeline(), "");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Paused deleted (Pause inside pause block)");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::None);
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::OK);
    EXPECT_EQ(s.FindEventIndex(nested), -1);
    EXPECT_EQ(Order(s), (std::vector<std::int32_t>{pause, text, resume, after}));
    EXPECT_EQ(Ev(s, text).AbsTime, 10);
    EXPECT_EQ(Ev(s, after).AbsTime, 24);
}

}  // namespace
}  // namespace mvr::test::lumetra
