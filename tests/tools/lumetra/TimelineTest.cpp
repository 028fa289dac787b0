// The timeline over the video: pause blocks, script and video time across
// them, entering and leaving blocks, jumps, pausing inside a block; and the
// video's own rules for its size, duration and playing from the end.

#include <gtest/gtest.h>

#include <cmath>

#include "LumetraTestSupport.h"

namespace mvr::test::lumetra {
namespace {

// Two timed pauses: 4 seconds at video time 10, 3 at 20.
struct TwoPauses : Viewer {
    // UpdateVideoLength comes last because it builds the pause blocks from the events already
    // added. The timeline is then 60 + 4 + 3 = 67 seconds long.
    TwoPauses() : Viewer(60) {
        Add(state.Script, TextEvent, 2, 1);
        Add(state.Script, PauseVideo, 10, 4);
        Add(state.Script, PauseVideo, 20, 3);
        Timeline().UpdateVideoLength();
    }
};

TEST(LumetraTimeline, AScriptWithoutPausesRunsOnVideoTime) {
    Viewer v(42.5);
    Add(v.state.Script, TextEvent, 2, 1);
    v.Timeline().UpdateVideoLength();
    // LastBlock is an index, so -1 means there is no block.
    EXPECT_EQ(v.Timeline().LastBlock(), -1);
    EXPECT_EQ(v.Timeline().GetVideoLength(), 42.5);
    EXPECT_EQ(v.Timeline().GetCurTimePos(), 0);  // paused since creation
    v.Timeline().Play();
    v.clock.now += 7.25;
    EXPECT_DOUBLE_EQ(v.Timeline().GetCurTimePos(), 7.25);
}

TEST(LumetraTimeline, TimedPausesMakeBlocksAndShiftScriptTime) {
    TwoPauses v;
    VideoPosWrapperClass& t = v.Timeline();
    ASSERT_EQ(t.LastBlock(), 1);
    const PauseBlock& a = t.PauseBlocks()[0];
    const PauseBlock& b = t.PauseBlocks()[1];
    EXPECT_EQ(std::vector<double>({a.ScriptStart, a.ScriptEnd, a.VideoAt, a.PauseTotal}),
              std::vector<double>({10, 14, 10, 4}));
    // The second block starts at its video time plus the pause before it, 20 + 4 = 24. PauseTotal
    // includes the block's own seconds, 4 + 3 = 7; behind the block, script time minus this total
    // is video time.
    EXPECT_EQ(std::vector<double>({b.ScriptStart, b.ScriptEnd, b.VideoAt, b.PauseTotal}),
              std::vector<double>({24, 27, 20, 7}));
    EXPECT_EQ(t.GetVideoLength(), 67);
    EXPECT_GE(t.PauseBlocks().size(), 4u);  // two spare blocks after the last
    EXPECT_EQ(v.trace.lines2, (std::vector<std::string>{
                                  "Pause: Video pos [10.00]", "       Timer STime: [10.00]",
                                  "       Timer EndTime: [14.00]", "Pause: Video pos [20.00]",
                                  "       Timer STime: [24.00]", "       Timer EndTime: [27.00]"}));

    // Video time 15 is script time 19.
    t.JumpToPos(19);
    EXPECT_EQ(v.movie.GetMediaPosition(), 15);
    t.Play();
    EXPECT_EQ(t.GetCurTimePos(), 19);

    // Into the second block with 1 second gone: the video stands at 20.
    t.JumpToPos(25);
    EXPECT_TRUE(t.InBlock());
    EXPECT_EQ(t.ActiveBlock(), 1);
    EXPECT_FALSE(v.movie.MediaPlaying());
    EXPECT_EQ(v.movie.GetMediaPosition(), 20);
    // Inside a block the clock alone moves script time, while the video stands still.
    v.clock.now += 0.5;
    EXPECT_DOUBLE_EQ(t.GetCurTimePos(), 25.5);

    // Behind both blocks: the video goes to 23 and plays on from there.
    t.JumpToPos(30);
    EXPECT_FALSE(t.InBlock());
    EXPECT_EQ(v.movie.GetMediaPosition(), 23);
    EXPECT_TRUE(v.movie.MediaPlaying());
    v.clock.now += 1;
    EXPECT_DOUBLE_EQ(t.GetCurTimePos(), 31);
    EXPECT_EQ(v.trace.lines, (std::vector<std::string>{"Jump to pos: 19.00", "Jump to pos: 25.00",
                                                       "Jump to pos: 30.00"}));
}

TEST(LumetraTimeline, PlaybackEntersABlockAtItsPointAndLeavesItWhenItsTimeIsUp) {
    TwoPauses v;
    VideoPosWrapperClass& t = v.Timeline();
    t.JumpToPos(9.5);
    t.Play();
    v.clock.now += 0.6;
    // The reading itself makes the change: GetCurTimePos finds the video past the block's point,
    // sets it back and enters the block. InBlock is therefore asked after it.
    EXPECT_EQ(t.GetCurTimePos(), 10);  // the video reached 10.1 and is set back to 10
    EXPECT_TRUE(t.InBlock());
    EXPECT_EQ(v.movie.GetMediaPosition(), 10);
    EXPECT_FALSE(v.movie.MediaPlaying());
    v.clock.now += 2;
    EXPECT_DOUBLE_EQ(t.GetCurTimePos(), 12);
    // The block has now run 4.01 of its 4 seconds. The reading gives its end exactly and the extra
    // 0.01 isn't carried over: one second later it is 15, not 15.01.
    v.clock.now += 2.01;
    EXPECT_EQ(t.GetCurTimePos(), 14);
    EXPECT_FALSE(t.InBlock());
    EXPECT_TRUE(v.movie.MediaPlaying());
    v.clock.now += 1;
    EXPECT_DOUBLE_EQ(t.GetCurTimePos(), 15);  // video 11 + 4
    EXPECT_EQ(v.trace.lines.back(), "Pause exit");
    EXPECT_EQ(v.trace.lines[v.trace.lines.size() - 2], "Pause Entered: 10.10");
}

TEST(LumetraTimeline, PausingInsideABlockHoldsItsTime) {
    TwoPauses v;
    VideoPosWrapperClass& t = v.Timeline();
    t.JumpToPos(11);
    t.Play();
    v.clock.now += 1;
    EXPECT_DOUBLE_EQ(t.GetCurTimePos(), 12);
    t.Pause();
    // These 5 seconds would run the block out if they counted. After Play it goes on with 2
    // seconds gone: 1.5 more give 13.5, and another 0.6 pass the end, which is read as 14.
    v.clock.now += 5;
    EXPECT_DOUBLE_EQ(t.GetCurTimePos(), 12);
    t.Play();
    v.clock.now += 1.5;
    EXPECT_DOUBLE_EQ(t.GetCurTimePos(), 13.5);
    EXPECT_TRUE(t.InBlock());
    v.clock.now += 0.6;
    EXPECT_EQ(t.GetCurTimePos(), 14);
    EXPECT_FALSE(t.InBlock());
}

TEST(LumetraTimeline, AJumpToABlocksEndEntersItWithItsWholeTimeGone) {
    TwoPauses v;
    VideoPosWrapperClass& t = v.Timeline();
    // The end still belongs to the block: the jump to 14 enters it, and the next reading while
    // playing leaves it.
    t.JumpToPos(14);
    EXPECT_TRUE(t.InBlock());
    t.Play();
    v.clock.now += 0.01;
    EXPECT_EQ(t.GetCurTimePos(), 14);
    EXPECT_FALSE(t.InBlock());
    EXPECT_TRUE(v.movie.MediaPlaying());
}

TEST(LumetraTimeline, JumpsAreKeptOnTheTimeline) {
    TwoPauses v;
    VideoPosWrapperClass& t = v.Timeline();
    // Targets outside 0 to 67 go to the nearer end, and not-a-number counts as 0. At 67 the video
    // stands at 67 - 7 = 60, its own end.
    const struct {
        double to, scriptTime, videoTime;
    } jumps[] = {{-3, 0, 0}, {std::nan(""), 0, 0}, {500, 67, 60}, {5, 5, 5}};
    for (const auto& j : jumps) {
        SCOPED_TRACE(j.to);
        t.JumpToPos(j.to);
        EXPECT_EQ(t.GetCurTimePos(), j.scriptTime);
        EXPECT_EQ(v.movie.GetMediaPosition(), j.videoTime);
        EXPECT_FALSE(v.movie.MediaPlaying());  // the timeline is paused
    }
    // The trace notes the target as asked for, before it is limited, except that not-a-number
    // shows as 0.00.
    EXPECT_EQ(v.trace.lines, (std::vector<std::string>{"Jump to pos: -3.00", "Jump to pos: 0.00",
                                                       "Jump to pos: 500.00", "Jump to pos: 5.00"}));
}

TEST(LumetraTimeline, OpenBlocksCountTheirEventsAndNeedTheirResume) {
    Viewer v;
    ScriptModel& s = v.state.Script;
    Add(s, PauseVideo, 10, -1);
    Add(s, TextEvent, -1, 5);
    Add(s, TextEvent, -1, 5);
    Add(s, Bookmark, -1, 0);
    Add(s, ResumeVideo, -1, 0);
    // A pause of value 0 is a block of length 0.
    Add(s, PauseVideo, 30, 0);
    // A pause without its resume makes no block.
    Add(s, PauseVideo, 40, -1);
    Add(s, TextEvent, -1, 3);
    v.Timeline().UpdateVideoLength();
    VideoPosWrapperClass& t = v.Timeline();
    ASSERT_EQ(t.LastBlock(), 1);
    EXPECT_EQ(t.PauseBlocks()[0].ScriptStart, 10);
    // The block lasts 11 seconds, one more than the two texts' 5 + 5, so the next one starts at 30
    // + 11 = 41.
    EXPECT_EQ(t.PauseBlocks()[0].ScriptEnd, 21);
    EXPECT_EQ(t.PauseBlocks()[1].ScriptStart, 41);
    EXPECT_EQ(t.PauseBlocks()[1].ScriptEnd, 41);
    EXPECT_EQ(t.PauseBlocks()[1].PauseTotal, 11);
    // The pause without a resume adds nothing: 60 seconds of video and 11 of pauses.
    EXPECT_EQ(t.GetVideoLength(), 71);

    // Playing over the block of length 0 stops for one reading and goes on.
    t.JumpToPos(40.9);
    t.Play();
    // Script time 40.9 is video time 29.9, so 0.2 seconds carry the video past 30, where the block
    // stands. The first reading enters it, the second leaves it, and both give 41.
    v.clock.now += 0.2;
    EXPECT_EQ(t.GetCurTimePos(), 41);
    EXPECT_TRUE(t.InBlock());
    v.clock.now += 0.01;
    EXPECT_EQ(t.GetCurTimePos(), 41);
    EXPECT_FALSE(t.InBlock());
}

TEST(LumetraTimeline, ALoadedVideoNamesItsPathAndAFailedOneNone) {
    Viewer v;
    EXPECT_EQ(v.Timeline().Media_GetFilePath(), "/videos/tutorial.mp4");
    v.movie.openSucceeds = false;
    // A failed load also drops the path of the video loaded before it.
    EXPECT_FALSE(v.Timeline().Media_LoadFile("/videos/broken.mp4", nullptr));
    EXPECT_EQ(v.Timeline().Media_GetFilePath(), "");
}

TEST(LumetraVideoRules, TheVideoWindowFitsItsHolder) {
    // A smaller picture is centred at its own size, not enlarged: (640 - 320) / 2 = 160. A larger
    // one is scaled by the tighter side: 640 * 300 / 480 = 400 wide, which leaves 200 on the left.
    const struct {
        int holderW, holderH, nativeW, nativeH;
        std::optional<VideoRect> rect;
    } cases[] = {
        {640, 480, 320, 240, VideoRect{160, 120, 320, 240}},
        {800, 300, 640, 480, VideoRect{200, 0, 400, 300}},
        {300, 600, 640, 480, VideoRect{0, 188, 300, 225}},  // 187.5 to the even number
        {640, 480, 320, 0, std::nullopt},                   // no picture
        {0, 0, 320, 240, std::nullopt},                     // no room
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.holderW) + "x" + std::to_string(c.holderH));
        EXPECT_EQ(FitVideoRect(c.holderW, c.holderH, c.nativeW, c.nativeH), c.rect);
    }
}

TEST(LumetraVideoRules, DurationAndPlayingFromTheEnd) {
    // Durations are rounded to hundredths of a second.
    EXPECT_EQ(MediaDurationOf(6.0), 6.0);
    EXPECT_EQ(MediaDurationOf(120.456), 120.46);
    EXPECT_EQ(MediaDurationOf(120.454), 120.45);
    EXPECT_TRUE(PlayStartsOver(5.6, 0, 6.0));  // within half a second of the end
    EXPECT_TRUE(PlayStartsOver(6.0, 0, 6.0));
    // 5.4 is 0.6 seconds before the end, so playing goes on from there.
    EXPECT_FALSE(PlayStartsOver(5.4, 0, 6.0));
    EXPECT_FALSE(PlayStartsOver(0, 0, 6.0));
}

}  // namespace
}  // namespace mvr::test::lumetra
