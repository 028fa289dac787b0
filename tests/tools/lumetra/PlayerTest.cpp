// The script player, pass by pass on a fake clock: captions shown and cleared
// by time, jumps, paged captions that end the run, events that never fire,
// skips that go nowhere, a script replaced under a run, and the video's end.

#include <gtest/gtest.h>

#include "LumetraTestSupport.h"
#include "support/RecordingUi.h"
#include "tools/lumetra/VideoDemoFile.h"

namespace mvr::test::lumetra {
namespace {

constexpr double kPass = 0.01;

struct Playing : Viewer {
    explicit Playing(double duration = 60) : Viewer(duration), player(state, view) {}

    // Builds the player's timeline and starts a run at `from`.
    void Start(double from = 0) {
        player.LoadData();
        player.JumpToPos(from);
        player.Play();
    }
    // Runs passes 10 ms apart until the script time reaches `until` or the run
    // ends; false when it ended. `each` runs after every pass.
    template <class F>
    bool RunUntil(double until, F each) {
        for (int passes = 0; passes < 100000; ++passes) {
            clock.now += kPass;
            if (player.Pass() == PlayerClass::PassResult::Ended) return false;
            each();
            if (Timeline().GetCurTimePos() >= until) return true;
        }
        ADD_FAILURE() << "the run did not reach " << until;
        return false;
    }
    bool RunUntil(double until) {
        return RunUntil(until, [] {});
    }
    double Now() { return Timeline().GetCurTimePos(); }

    RecordingUi ui;
    RecordingView view;
    PlayerClass player;
};

TEST(LumetraPlayer, ACaptionShowsAtItsTimeAndClearsItsSecondsAfterItWasShown) {
    Playing p;
    Add(p.state.Script, TextEvent, 3, 5, "line one\r\n continued");
    p.Start();
    double shownAt = -1;
    double clearedAt = -1;
    ASSERT_TRUE(p.RunUntil(9, [&] {
        if (shownAt < 0 && !p.view.caption.empty()) shownAt = p.Now();
        if (shownAt >= 0 && clearedAt < 0 && p.view.caption.empty()) clearedAt = p.Now();
    }));
    EXPECT_GE(shownAt, 3);
    EXPECT_LT(shownAt, 3 + 1.5 * kPass);
    EXPECT_GE(clearedAt, shownAt + 5);
    EXPECT_LT(clearedAt, shownAt + 5 + 1.5 * kPass);
    EXPECT_EQ(p.view.shown, std::vector<std::string>{"line one continued"});
    EXPECT_EQ(p.view.flashes, 1);
}

TEST(LumetraPlayer, ALaterCaptionReplacesTheShownOneAndSetsItsOwnEnd) {
    Playing p;
    Add(p.state.Script, TextEvent, 3, 5, "first");
    Add(p.state.Script, TextEvent, 4, 5, "second");
    p.Start();
    ASSERT_TRUE(p.RunUntil(4 + kPass));
    EXPECT_EQ(p.view.caption, "second");
    ASSERT_TRUE(p.RunUntil(8.95));
    EXPECT_EQ(p.view.caption, "second");
    ASSERT_TRUE(p.RunUntil(9.05));
    EXPECT_EQ(p.view.caption, "");
    EXPECT_EQ(p.view.shown, (std::vector<std::string>{"first", "second"}));
}

TEST(LumetraPlayer, ASkipJumpsAheadAndARunningCaptionShowsAgainAfterIt) {
    Playing p;
    ScriptModel& s = p.state.Script;
    Add(s, TextEvent, 8, 25, "long");
    Add(s, SkipSeconds, 10, 20);
    Add(s, TextWithNext, 15, 2, "skipped");  // firing it would end the run
    Add(s, TextEvent, 31, 2, "after");
    p.Start();
    double before = 0;
    bool jumped = false;
    ASSERT_TRUE(p.RunUntil(32, [&] {
        const double now = p.Now();
        if (now - before > 1) {
            jumped = true;
            EXPECT_GE(before, 10 - 1.5 * kPass);
            EXPECT_NEAR(now, 30, 2 * kPass);
            EXPECT_EQ(p.view.caption, "long");
        }
        before = now;
    }));
    EXPECT_TRUE(jumped);
    EXPECT_EQ(p.view.shown, (std::vector<std::string>{"long", "long", "after"}));
}

TEST(LumetraPlayer, APagedCaptionEndsTheRunAndShowsAgainAfterAJumpBack) {
    Playing p;
    const std::int32_t paged = Add(p.state.Script, TextWithNext, 7, 1, "\r\na>>b");
    p.Start();
    EXPECT_FALSE(p.RunUntil(20));
    EXPECT_NEAR(p.Now(), 7, 1.5 * kPass);
    EXPECT_EQ(p.view.caption, "a");
    EXPECT_TRUE(p.view.nextVisible);
    EXPECT_TRUE(p.view.noticeVisible);
    EXPECT_TRUE(p.Timeline().IsPaused());
    EXPECT_FALSE(p.player.IsRunning());
    EXPECT_EQ(p.view.ended, 1);
    EXPECT_EQ(p.state.TextPages, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(p.state.TextPageIndex, 0);
    EXPECT_EQ(Ev(p.state.Script, paged).Shown, -1);

    // Played on past it (as Next does), it does not stop the run again.
    p.player.Play();
    ASSERT_TRUE(p.RunUntil(8));
    // Back before it: shown again when it is reached.
    p.player.JumpToPos(5);
    EXPECT_EQ(Ev(p.state.Script, paged).Shown, 0);
    EXPECT_FALSE(p.RunUntil(20));
    EXPECT_EQ(p.view.ended, 2);
    EXPECT_NEAR(p.Now(), 7, 1.5 * kPass);
}

TEST(LumetraPlayer, PagesOfAPagedCaption) {
    EXPECT_EQ(CaptionPages(""), std::vector<std::string>{""});
    EXPECT_EQ(CaptionPages("a>>b>>c"), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(CaptionPages("\r\none\r\n two>>\r\n\r\nx"), (std::vector<std::string>{"\r\nx", "one two"}));

    // An empty paged text shows one empty page.
    Playing p;
    Add(p.state.Script, TextWithNext, 1, 1, "");
    p.Start();
    EXPECT_FALSE(p.RunUntil(5));
    EXPECT_EQ(p.state.TextPages, std::vector<std::string>{""});
    EXPECT_EQ(p.state.TextPageIndex, -1);
    EXPECT_TRUE(p.view.nextVisible);
}

TEST(LumetraPlayer, EventsWithoutAScriptTimeAndBookmarksNeverFire) {
    Playing p;
    ScriptModel& s = p.state.Script;
    Add(s, Bookmark, 1, 0, "bookmark text");
    Add(s, PauseVideo, 2, -1);
    Add(s, TextEvent, 2.5, 1, "timed inside a block");
    Add(s, TextEvent, -1, 1, "inside");
    Add(s, ResumeVideo, -1, 0);
    Add(s, TextEvent, 4, 1, "after");
    p.Start();
    EXPECT_EQ(p.ui.Texts(), std::vector<std::string>{"Error, Event inside pause block with absolute time\r\n"});
    ASSERT_TRUE(p.RunUntil(6));
    EXPECT_EQ(p.view.shown, (std::vector<std::string>{"inside", "after"}));
}

// A pause at video time 5 holding a caption of 3 seconds, then a caption at
// video time 8. The player fires each caption at the script time the script
// check gave it, the timeline holds the video for as long as the pause's value
// says (-1: until the resume, after the caption inside; 0: not at all), so
// each caption shows over the video time it was written for.
TEST(LumetraPlayer, APauseHoldsTheVideoForTheTimeTheScriptCheckGivesIt) {
    const struct {
        double value;
        double held;  // seconds the video stands at 5
    } cases[] = {{-1, 3}, {0, 0}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Playing p(20);
        ScriptModel& s = p.state.Script;
        Add(s, PauseVideo, 5, c.value);
        const std::int32_t inside = Add(s, TextEvent, -1, 3, "inside");
        Add(s, ResumeVideo, -1, 0);
        const std::int32_t after = Add(s, TextEvent, 8, 1, "after");
        p.Start();
        EXPECT_TRUE(p.ui.messages.empty());
        EXPECT_EQ(p.Timeline().GetVideoLength(), 20 + c.held);
        EXPECT_EQ(Ev(s, after).AbsTime, 8 + c.held);

        struct Seen {
            double script, video;
        };
        std::vector<Seen> shownAt;
        std::vector<double> videoWhileHeld;
        ASSERT_TRUE(p.RunUntil(12, [&] {
            const double now = p.Now();
            if (p.view.shown.size() > shownAt.size()) shownAt.push_back({now, p.movie.GetMediaPosition()});
            if (now > 5 + kPass && now < 5 + c.held - kPass) videoWhileHeld.push_back(p.movie.GetMediaPosition());
        }));
        ASSERT_EQ(p.view.shown, (std::vector<std::string>{"inside", "after"}));
        EXPECT_NEAR(shownAt[0].script, Ev(s, inside).AbsTime, 1.5 * kPass);
        EXPECT_NEAR(shownAt[0].video, 5, 1.5 * kPass);
        EXPECT_NEAR(shownAt[1].script, Ev(s, after).AbsTime, 1.5 * kPass);
        EXPECT_NEAR(shownAt[1].video, 8, 1.5 * kPass);
        // Held: the video stands at the pause's time while the script time runs on.
        EXPECT_EQ(videoWhileHeld.size() > 0, c.held > 0);
        for (const double v : videoWhileHeld) EXPECT_EQ(v, 5);
    }
}

TEST(LumetraPlayer, ACaptionAtZeroFiresOnTheFirstPass) {
    Playing p;
    Add(p.state.Script, TextEvent, 0, 5, "at once");
    p.Start();
    EXPECT_EQ(p.player.NextEventIndex(), 0);
    p.clock.now += kPass;
    p.player.Pass();
    EXPECT_EQ(p.view.caption, "at once");
}

TEST(LumetraPlayer, SkipsOfNoSecondsFromAFileJumpNowhere) {
    RecordingUi ui;
    ScriptModel made;
    made.Reset(5);
    Add(made, SkipSeconds, 2, 0);
    Add(made, SkipSeconds, 3, -5);
    Add(made, TextEvent, 4, 1, "reached");
    const ScriptFileRead read = ReadScriptFile(WriteScriptFile(made, {}).value());
    ASSERT_TRUE(read.Ok());
    Playing p;
    p.state.Script.Events = read.Events;
    p.Start();
    ASSERT_TRUE(p.RunUntil(4.5));
    EXPECT_EQ(p.view.shown, std::vector<std::string>{"reached"});
}

TEST(LumetraPlayer, AScriptReplacedUnderARunIsFollowedWithoutItsFreedEvents) {
    Playing p;
    ScriptModel& s = p.state.Script;
    for (int i = 0; i < 30; ++i) Add(s, TextEvent, 1 + i, 0.5, "old " + std::to_string(i));
    p.Start();
    ASSERT_TRUE(p.RunUntil(5.2));
    ASSERT_GT(p.player.NextEventIndex(), 3);
    // An undo puts back a smaller script.
    ScriptModel smaller;
    smaller.Reset(3);
    Add(smaller, TextEvent, 1, 0.5, "new 1");
    Add(smaller, TextEvent, 7, 0.5, "new 7");
    Add(smaller, TextEvent, 9, 0.5, "new 9");
    ASSERT_EQ(smaller.ValidateTimeline(), "");
    s = smaller;
    const std::size_t before = p.view.shown.size();
    ASSERT_TRUE(p.RunUntil(10));
    EXPECT_EQ(std::vector<std::string>(p.view.shown.begin() + static_cast<std::ptrdiff_t>(before), p.view.shown.end()),
              (std::vector<std::string>{"new 7", "new 9"}));
}

TEST(LumetraPlayer, StoppingEndsTheRunAndPausesTheTimeline) {
    Playing p;
    Add(p.state.Script, TextEvent, 30, 1, "never");
    p.Start();
    ASSERT_TRUE(p.RunUntil(2));
    p.player.StopPlayback = true;
    p.clock.now += kPass;
    EXPECT_EQ(p.player.Pass(), PlayerClass::PassResult::Ended);
    EXPECT_TRUE(p.Timeline().IsPaused());

    // A player replaced during a run is stopped first: one run goes on.
    p.player.Play();
    ASSERT_TRUE(p.RunUntil(3));
    p.player.Stop();
    EXPECT_FALSE(p.player.IsRunning());
    PlayerClass next(p.state, p.view);
    next.LoadData();
    next.JumpToPos(0);
    EXPECT_TRUE(p.Timeline().IsPaused());
    EXPECT_EQ(p.player.Pass(), PlayerClass::PassResult::Ended);
}

TEST(LumetraPlayer, TheVideosEndEndsTheRun) {
    // 5.996 seconds are kept as 6.00: the position never passes the length.
    Playing p(5.996);
    Add(p.state.Script, TextEvent, 1, 1, "x");
    p.Start();
    EXPECT_EQ(p.Timeline().GetVideoLength(), 6.0);
    EXPECT_FALSE(p.RunUntil(7));
    EXPECT_EQ(p.view.ended, 1);
    EXPECT_NEAR(p.Now(), 5.996, 1e-9);
}

TEST(LumetraPlayer, APauseAtTheVideosEndHoldsItsLastCaptionAndEndsTheRun) {
    Playing p(6);
    Add(p.state.Script, PauseVideo, 6, 2);
    Add(p.state.Script, TextEvent, -1, 1.5, "the end");
    p.Start();
    const double started = p.clock.now;
    EXPECT_EQ(p.Timeline().GetVideoLength(), 8);
    EXPECT_FALSE(p.RunUntil(20));
    EXPECT_LT(p.clock.now - started, 8.1);  // the run ends with the block, not a second time through
    EXPECT_EQ(p.view.shown, std::vector<std::string>{"the end"});
    EXPECT_GT(p.Now(), 7.9);
    EXPECT_EQ(p.movie.GetMediaPosition(), 6);  // not started again from 0
}

}  // namespace
}  // namespace mvr::test::lumetra
