// The song clock against a millisecond source the test moves by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "platform/eventplayer/EventPlayer.h"
#include "platform/eventplayer/ManualPlayerTime.h"
#include "support/RecordingUi.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "transport/ProjectTempoMap.h"
#include "base/VGetTickCount.h"

using namespace mvr;

namespace {

struct HandOff {
    float factor;
    std::int32_t bpm;
    double baseMs;
    std::int32_t segStartMs;
    double segStartBeat;
};

class SongClock : public ::testing::Test {
protected:
    VGetTickCount MakeClock() {
        return VGetTickCount([this] { return nowMs; }, &map,
                             [this](float f, std::int32_t b, double base, std::int32_t ms, double beat) {
                                 handOffs.push_back({f, b, base, ms, beat});
                             });
    }

    std::int64_t nowMs = 1'000'000;
    FixedTempoMap map{120};
    std::vector<HandOff> handOffs;
};

TEST_F(SongClock, AResetClockShowsItsStartAndRunsAtItsSpeedInBothModes) {
    for (const bool tempoMap : {false, true}) {
        auto clock = MakeClock();
        clock.CurBPM = 120;
        clock.Factor = 0.5f;
        clock.AddValue = 16.0;
        clock.UseTempoChanges = tempoMap;
        clock.Reset();
        EXPECT_DOUBLE_EQ(clock.GetTime(), 16.0) << "tempo map " << tempoMap;
        nowMs += 1000;
        EXPECT_DOUBLE_EQ(clock.GetTime(), 17.0) << "tempo map " << tempoMap;
        EXPECT_EQ(clock.GetTimeMS(), tempoMap ? 8500 : 500);  // song ms from beat 0, or from the reset
    }
}

TEST_F(SongClock, TheTempoMapWalkMakesEveryChangeWholeMilliseconds) {
    // 120 BPM, 60 from beat 8, 120 again from beat 16, 97 from beat 17.
    map.Add(8.0, 60);
    map.Add(16.0, 120);
    map.Add(17.0, 97);
    auto clock = MakeClock();
    clock.UseTempoChanges = true;
    clock.SetTime(10.0);  // 4000 + 2000 song ms
    EXPECT_EQ(clock.GetTimeMS(), 6000);
    EXPECT_DOUBLE_EQ(clock.GetTime(), 10.0);
    clock.SetTime(18.0);  // 12000 + 500 ms to beat 17, then one beat at 97 BPM
    EXPECT_EQ(clock.GetTimeMS(), 12500 + static_cast<int>(std::nearbyint(60000.0 / 97)));
    EXPECT_EQ(clock.CurBPM, 97);
}

TEST_F(SongClock, AnEmptyTempoMapGivesTheFixedTempoPositions) {
    auto fixed = MakeClock();
    fixed.CurBPM = 120;
    fixed.AddValue = 3.0;
    fixed.Reset();
    auto walked = MakeClock();
    walked.UseTempoChanges = true;
    walked.AddValue = 3.0;
    walked.Reset();
    for (int step = 0; step < 50; ++step) {
        nowMs += 37;
        EXPECT_DOUBLE_EQ(walked.GetTime(), fixed.GetTime());
    }
}

TEST_F(SongClock, AReadingPastAChangeHandsTheNewSegmentOverWithoutAJump) {
    map.Add(8.0, 60);
    auto clock = MakeClock();
    clock.UseTempoChanges = true;
    clock.AddValue = 7.99;
    clock.Reset();
    handOffs.clear();
    double previous = clock.GetTime();
    bool crossed = false;
    for (int ms = 1; ms <= 30; ++ms) {
        nowMs += 1;
        const double p = clock.GetTime();
        if (!crossed && !handOffs.empty() && handOffs.back().bpm == 60) {
            crossed = true;
            // The crossing reading still used the old tempo.
            EXPECT_NEAR(p - previous, 1.0 / 500.0, 1e-12);
            EXPECT_EQ(handOffs.back().segStartMs, 4000);
            EXPECT_DOUBLE_EQ(handOffs.back().segStartBeat, 8.0);
        }
        EXPECT_GE(p, previous);
        EXPECT_LE(p - previous, 1.0 / 500.0 + 1e-12);  // never more than one old-tempo millisecond
        previous = p;
    }
    EXPECT_TRUE(crossed);
    // Handed over at the reading exactly on the change (the same segment) and at
    // the one past it; the map is not walked on every reading.
    EXPECT_EQ(handOffs.size(), 2u);
}

TEST_F(SongClock, AResetExactlyOnAChangeKeepsThePreviousSegment) {
    map.Add(8.0, 60);
    auto clock = MakeClock();
    clock.UseTempoChanges = true;
    clock.SetTime(8.0);
    EXPECT_EQ(clock.CurBPM, 120);
    EXPECT_DOUBLE_EQ(clock.GetTime(), 8.0);  // re-walks and finds the same segment
    EXPECT_EQ(clock.CurBPM, 120);
    nowMs += 1;
    EXPECT_DOUBLE_EQ(clock.GetTime(), 8.0 + 1.0 / 500.0);
    EXPECT_EQ(clock.CurBPM, 60);  // passed: the change now rules
}

TEST_F(SongClock, AChangeAtBeatZeroTakesOverOnceThePositionIsAboveZero) {
    map.Add(0.0, 60);
    auto clock = MakeClock();
    clock.UseTempoChanges = true;
    clock.SetTime(0.0);
    EXPECT_EQ(clock.CurBPM, 120);
    nowMs += 1;
    clock.GetTime();
    EXPECT_EQ(clock.CurBPM, 60);
    nowMs += 1;
    EXPECT_DOUBLE_EQ(clock.GetTime(), 0.002);  // 2 ms at 60 BPM
}

TEST_F(SongClock, TempoChangesOfZeroOrLessArePassedOver) {
    map.Add(4.0, 0);
    map.Add(6.0, -20);
    map.Add(8.0, 60);
    auto clock = MakeClock();
    clock.UseTempoChanges = true;
    clock.SetTime(10.0);
    EXPECT_EQ(clock.GetTimeMS(), 6000);
    EXPECT_EQ(clock.CurBPM, 60);
}

TEST_F(SongClock, PausedModeReadsTheOwnerFedTime) {
    auto clock = MakeClock();
    clock.CurBPM = 120;
    clock.Factor = 0.5f;
    clock.PausedMode = true;
    clock.Reset();
    clock.PausedMode_TimeMS = 3000;
    EXPECT_EQ(clock.GetTimeMS(), 1500);
    nowMs += 5000;  // the system timer does not count here
    EXPECT_EQ(clock.GetTimeMS(), 1500);
    struct Case {
        std::int32_t fed;
        std::int32_t ms;
    } halves[] = {{3, 2}, {5, 2}, {7, 4}, {-3, -2}};  // 1.5, 2.5, 3.5, -1.5 to the even neighbour
    for (const auto& c : halves) {
        clock.PausedMode_TimeMS = c.fed;
        EXPECT_EQ(clock.GetTimeMS(), c.ms) << c.fed;
    }
}

TEST_F(SongClock, UpdateClockTempoKeepsThePositionWhenTheMapChanges) {
    map.Add(8.0, 60);
    auto clock = MakeClock();
    clock.UseTempoChanges = true;
    clock.SetTime(9.0);
    nowMs += 1000;
    const double before = clock.GetTime();  // 10
    EXPECT_DOUBLE_EQ(before, 10.0);
    // The change moves from 60 to 240 BPM.
    FixedTempoMap edited{120};
    edited.Add(8.0, 240);
    map = edited;
    handOffs.clear();
    clock.UpdateClockTempo(before);
    EXPECT_DOUBLE_EQ(clock.GetTime(), before);
    ASSERT_EQ(handOffs.size(), 1u);
    EXPECT_EQ(handOffs[0].bpm, 240);
    nowMs += 250;
    EXPECT_DOUBLE_EQ(clock.GetTime(), before + 1.0);
}

// The player computes its position from the hand-off with the same formula and
// the same time source, so the two agree at every millisecond.
TEST_F(SongClock, ThePlayersPositionIsTheClocksAtEveryMillisecond) {
    struct Case {
        bool tempoMap;
        float factor;
        double start;
        double tolerance;  // beats
    } cases[] = {
        {true, 1.0f, 6.5, 1e-9},
        {false, 1.0f, 16.0, 1e-9},   // the fixed tempo counts from AddValue
        {true, 0.75f, 3.0, 0.5 / 250.0 + 1e-9},  // the clock rounds to whole song ms (240 BPM: 250 ms a beat)
    };
    map.Add(8.0, 60);
    map.Add(9.5, 240);
    for (const auto& c : cases) {
        test::ManualPlayerTime time;
        corvane::EventPlayer player(time);
        VGetTickCount clock([&] { return time.NowMs(); }, &map,
                            [&](float f, std::int32_t b, double base, std::int32_t ms, double beat) {
                                player.clock_SetPars(f, b, base, ms, beat);
                            });
        clock.UseTempoChanges = c.tempoMap;
        clock.CurBPM = 120;
        clock.Factor = c.factor;
        clock.AddValue = c.start;
        clock.Reset();
        clock.Set_RenderDLL_Clock();
        for (int ms = 0; ms < 6000; ms += 7) {
            time.AdvanceTo(5'000'000'000 + ms * 1000LL);
            // A reading that crosses a change still shows the old tempo and hands
            // the new segment over; the next one shows the segment both now share.
            clock.GetTime();
            const double song = clock.GetTime();
            EXPECT_NEAR(player.PositionAtUs(time.NowUs()), song, c.tolerance)
                << "tempo map " << c.tempoMap << " factor " << c.factor << " at " << ms << " ms";
        }
    }
}

// ------------------------------------------------------------------ acceptance

TEST_F(SongClock, ThePlayerIsOfferedTheClockUpTo1001TimesWithAResetEvery100) {
    std::int64_t source = 0;
    FixedTempoMap empty{120};
    for (const int acceptAt : {1, 37, 1000, 1001, 0}) {  // 0: never
        test::RecordingUi ui;
        std::vector<HandOff> offered;
        VGetTickCount clock([&] { return ++source; }, &empty,
                            [&](float f, std::int32_t b, double base, std::int32_t ms, double beat) {
                                offered.push_back({f, b, base, ms, beat});
                            });
        clock.UseTempoChanges = true;
        clock.Reset();
        int tries = 0;
        const bool accepted = AcceptPlayerClock(clock, 0.0, [&](double beat) {
            EXPECT_EQ(beat, 0.0);
            return ++tries == acceptAt ? 0 : 1;
        });
        const int expectedTries = acceptAt == 0 ? 1001 : acceptAt;
        EXPECT_EQ(accepted, acceptAt != 0);
        EXPECT_EQ(tries, expectedTries);
        EXPECT_EQ(offered.size(), static_cast<std::size_t>(expectedTries));  // handed over before every try
        std::set<double> bases;
        for (const auto& h : offered) bases.insert(h.baseMs);
        EXPECT_EQ(static_cast<int>(bases.size()), 1 + (expectedTries - 1) / 100) << "resets for " << acceptAt;
        if (acceptAt == 0) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, "Error setting clock");
            EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
    }
}

}  // namespace

TEST(ProjectTempo, TheSongClockReadsTheProjectsTempoMap) {
    ResetModelGlobals();
    TempoMap = TempoChangeClass();
    SongBPM = 120;
    TempoMap.AddTempoChange(8.0, 60);
    UseProjectTempoMap();
    std::int64_t now = 0;
    VGetTickCount clock([&now] { return now; }, nullptr, nullptr);
    clock.UseTempoChanges = true;
    clock.SetTime(10.0);  // 8 beats at 120, 2 beats at 60
    EXPECT_EQ(clock.GetTimeMS(), 4000 + 2000);
    SongBPM = 80;
    EXPECT_EQ(SongTempoMap().SongTempo(), 80);
    SetSongTempoMap(nullptr);
    TempoMap = TempoChangeClass();
}
