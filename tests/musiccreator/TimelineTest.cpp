// The accompaniment timeline: the preparation (lanes, lengths, the bass lead-ins
// and the sort), the run's ticks, seeks and mutes, and the song's render; then
// the program's wiring of the engine. Most cases play recording fake players
// whose lead-in comes from the block's bytes; the cases about real notes play
// the real players through the note bridge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/AppPaths_Class.h"
#include "input/QChordClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "model/ModelTestSupport.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/MCStyles.h"
#include "musiccreator/engine/MCTimeline.h"
#include "musiccreator/engine/MC_PlayerWrapperClass.h"
#include "musiccreator/engine/PatternFiles.h"
#include "output/GCM_Midi.h"
#include "output/PartPlayers.h"
#include "platform/numeric/Rounding.h"
#include "program/MusicCreatorWiring.h"
#include "support/TempDir.h"
#include "transport/RunServices.h"
#include "RecordingBridge.h"

namespace mvr::test::timeline {
namespace {

// Bytes of the block that only the fake players read.
constexpr std::size_t kTagByte = 196;      // which event this is
constexpr std::size_t kLeadInByte = 197;   // the lead-in in half beats
constexpr std::size_t kReadFileByte = 198; // 1 or 2: read pattern file "a" or "b" while loading

// --- A recording fake player ---------------------------------------------------------

struct Call {
    int Player = 0;  // in order of creation
    int Style = 0;
    std::string What;  // load, skip, play, mute, status, render, release
    double At = 0.0;   // play: CurTime
    double Start = 0.0, Length = 0.0;  // StartTime and EvLength when called
    int Tag = 0;
    int Value = 0;  // status: the new status; load: disk reads so far
};

struct Log {
    std::vector<Call> Calls;
    int Made = 0;
    std::vector<Call> Of(const std::string& what) const {
        std::vector<Call> out;
        for (const Call& c : Calls)
            if (c.What == what) out.push_back(c);
        return out;
    }
};

class FakePlayer final : public mc_PartPlayer {
public:
    FakePlayer(int Style, Log& L) : style_(Style), id_(L.Made++), log_(L) {}
    ~FakePlayer() override { Add("release"); }
    void SetMuteStatus(std::int16_t s) override { Add("status", 0.0, s); }
    bool Play(double CurTime) override {
        Add("play", CurTime);
        return !(CurTime - StartTime > EvLength);
    }
    Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& List) override {
        Add("render");
        AddRenderEvent(List, WorkChannelI, StartTime, tag_ + (skipped_ ? 100 : 0),
                       static_cast<std::int32_t>(std::lround(EvLength * 100)));
        return List;
    }
    void MuteActiveNotes() override { Add("mute"); }
    void LoadData(const std::uint8_t* Block) override {
        tag_ = Block[kTagByte];
        pre_ = Block[kLeadInByte] * 0.5;
        skipped_ = false;
        int reads = 0;
        if (Block[kReadFileByte] != 0) {
            const PatternFileCache cache;
            (void)ReadPatternFile(kBassFolder, Block[kReadFileByte] == 1 ? "a" : "b", ".txt");
            reads = cache.DiskReads();
        }
        Add("load", 0.0, reads);
    }
    double PreStart() const override { return pre_; }
    void SkipPrePattern() override {
        pre_ = 0.0;
        skipped_ = true;
        Add("skip");
    }

private:
    void Add(const char* what, double at = 0.0, int value = 0) {
        log_.Calls.push_back(Call{id_, style_, what, at, StartTime, EvLength, tag_, value});
    }
    int style_, id_;
    Log& log_;
    int tag_ = 0;
    double pre_ = 0.0;
    bool skipped_ = false;
};

// --- The song a test builds ----------------------------------------------------------

// A channel-table slot in use with its channel ID, output and Music Creator flag.
void UseSlot(std::int32_t Slot, std::int32_t ChannelID, std::uint8_t Output, bool MCChannel = true) {
    ChannelRecord& r = ChannelTable[static_cast<std::size_t>(Slot)];
    r.InUse = -1;
    r.ChannelID = ChannelID;
    r.OutputIndex = Output;
    r.Intensity = 100;
    r.IsMCChannel = MCChannel ? -1 : 0;
}

std::int32_t AddLane(MusicCreatorSong& song, std::int16_t TrackID, std::int32_t ChannelID, std::uint8_t Style) {
    MCChannelData c;
    c.Used = -1;
    c.TrackID = TrackID;
    c.ChannelID = ChannelID;
    c.Style = Style;
    song.Channels.push_back(c);
    return static_cast<std::int32_t>(song.Channels.size()) - 1;
}

std::int32_t AddEvent(MusicCreatorSong& song, std::int16_t TrackID, float Start, float Length, int Tag,
                      int LeadInHalves = 0) {
    MCData e;
    e.Used = -1;
    e.TrackID = TrackID;
    e.StartTime = Start;
    e.Length = Length;
    e.CtrlData[kTagByte] = static_cast<std::uint8_t>(Tag);
    e.CtrlData[kLeadInByte] = static_cast<std::uint8_t>(LeadInHalves);
    song.Events.push_back(e);
    return static_cast<std::int32_t>(song.Events.size()) - 1;
}

class TimelineTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ResetGlobalChannels();
        UseSlot(kSlotA, 501, 3);
        UseSlot(kSlotB, 502, 4);
    }
    void TearDown() override {
        ResetGlobalChannels();
        ModelTest::TearDown();
    }
    // Ticks from `from` to `to` (both included) every `step` beats.
    void Run(double from, double to, double step = 0.25) {
        for (int i = 0; from + i * step <= to + 1e-9; ++i) tl.MC_PlayTick(from + i * step);
    }

    static constexpr std::int32_t kSlotA = 5, kSlotB = 9;
    Log log;
    MusicCreatorSong song;
    MCTimeline tl{song, [this](std::int32_t Style) { return std::make_unique<FakePlayer>(Style, log); }};
};

std::vector<std::tuple<int, double, bool>> Entries(const MCTimeline& tl) {
    std::vector<std::tuple<int, double, bool>> out;
    for (const MCTimeline::Entry& e : tl.Timeline()) out.emplace_back(e.Event, e.Start, e.SkipPre);
    return out;
}

// --- Preparation ---------------------------------------------------------------------

TEST_F(TimelineTest, ALeadInCutsTheBassEventBeforeItAndPlaysBeforeItsOwn) {
    AddLane(song, 7, 501, MCStyle_Bass);
    AddEvent(song, 7, 0, 4, 1);
    AddEvent(song, 7, 4, 4, 2, 2);  // a one-beat lead-in
    tl.MC_PreparePlayback();
    EXPECT_EQ(song.Events[0].PlayLength, 3);
    EXPECT_EQ(song.Events[1].PlayLength, 4);
    EXPECT_EQ(Entries(tl), (std::vector<std::tuple<int, double, bool>>{{0, 0.0, false}, {1, 3.0, false}}));
    // Each event's block was loaded once to read its lead-in.
    EXPECT_EQ(log.Of("load").size(), 2u);

    log.Calls.clear();
    tl.MC_Seek(0);
    Run(0, 9);
    const auto loads = log.Of("load");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].Tag, 1);
    // The second event starts where its lead-in does, on the same player, and
    // plays its lead-in and its four beats.
    const auto started = [&](int tag) {
        for (const Call& c : log.Of("play"))
            if (c.Tag == tag) return c;
        return Call{};
    };
    EXPECT_EQ(started(1).Length, 3.0);
    EXPECT_EQ(started(2).Start, 3.0);
    EXPECT_EQ(started(2).Length, 5.0);
    EXPECT_EQ(started(2).Player, started(1).Player);
    EXPECT_TRUE(log.Of("skip").empty());
}

TEST_F(TimelineTest, ALeadInBeforeBeatZeroIsDroppedAndCutsNothing) {
    struct Case {
        const char* name;
        std::vector<std::tuple<float, float, int>> events;  // start, length, lead-in halves
        std::vector<std::int32_t> playLengths;
        std::vector<std::tuple<int, double, bool>> entries;
    };
    const Case cases[] = {
        {"lead-in at beat 0", {{0, 4, 4}}, {4}, {{0, 0.0, true}}},
        // The second event's two-beat lead-in would start at -1: it is dropped,
        // so the first keeps its beat.
        {"lead-in before 0", {{0, 1, 0}, {1, 1, 4}}, {1, 1}, {{0, 0.0, false}, {1, 1.0, true}}},
        // A lead-in that covers the whole event before it leaves it no length, never less.
        {"cut below zero", {{1, 1, 0}, {3, 1, 6}}, {0, 1}, {{1, 0.0, false}, {0, 1.0, false}}},
        // Half a beat of overlap rounds to no cut (halves to even).
        {"half a beat", {{0, 1, 0}, {3, 1, 5}}, {1, 1}, {{0, 0.0, false}, {1, 0.5, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        song = MusicCreatorSong{};
        AddLane(song, 7, 501, MCStyle_Bass);
        int tag = 1;
        for (const auto& [start, length, halves] : c.events) AddEvent(song, 7, start, length, tag++, halves);
        tl.MC_PreparePlayback();
        std::vector<std::int32_t> lengths;
        for (const MCData& e : song.Events) lengths.push_back(e.PlayLength);
        EXPECT_EQ(lengths, c.playLengths);
        EXPECT_EQ(Entries(tl), c.entries);
    }

    // A skipped lead-in: the event starts with its fill, for its own length.
    song = MusicCreatorSong{};
    AddLane(song, 7, 501, MCStyle_Bass);
    AddEvent(song, 7, 0, 4, 1, 4);
    tl.MC_PreparePlayback();
    log.Calls.clear();
    tl.MC_Seek(0);
    tl.MC_PlayTick(0);
    ASSERT_EQ(log.Of("skip").size(), 1u);
    EXPECT_EQ(log.Of("play").at(0).Length, 4.0);
}

TEST_F(TimelineTest, LengthsRoundHalvesToEven) {
    AddLane(song, 1, 501, MCStyle_Drums);
    const std::vector<float> lengths = {2.5f, 3.5f, 0.5f, 1.5f, 4.49f, -2.0f};
    const std::vector<std::int32_t> played = {2, 4, 0, 2, 4, 0};
    for (std::size_t i = 0; i < lengths.size(); ++i) AddEvent(song, 1, 100.0f * i, lengths[i], 1);
    tl.MC_PreparePlayback();
    for (std::size_t i = 0; i < lengths.size(); ++i) EXPECT_EQ(song.Events[i].PlayLength, played[i]) << lengths[i];
}

TEST_F(TimelineTest, TheSortLeavesEqualStartsInTheSelectionSortsOrder) {
    AddLane(song, 1, 501, MCStyle_Drums);
    for (const float start : {1.0f, 0.0f, 1.0f, 0.0f, 1.0f}) AddEvent(song, 1, start, 1, 1);
    tl.MC_PreparePlayback();
    // Sorted twice (before and after the lead-ins), each pass swapping the first
    // of the greatest starts to the end: not the order a stable sort keeps.
    std::vector<int> order;
    for (const MCTimeline::Entry& e : tl.Timeline()) order.push_back(e.Event);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 4, 0, 2}));
}

TEST_F(TimelineTest, WhatTheSongArraysCannotPlayIsLeftOut) {
    UseSlot(20, 520, 6, true);
    song.Channels.push_back(MCChannelData{});  // a free lane
    const std::int32_t drums = AddLane(song, 1, 501, MCStyle_Drums);
    AddLane(song, 2, 999, MCStyle_Bass);       // its channel is not in use
    AddLane(song, 3, 502, 7);                  // a style without a player
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::int16_t track;
        float start, length;
        bool plays;
    };
    const Case cases[] = {
        {"plays", 1, 0, 4, true},
        {"no lane", 9, 0, 4, false},
        {"lane without channel", 2, 0, 4, false},
        {"lane without player", 3, 0, 4, false},
        {"start not a number", 1, nan, 4, false},
        {"length not a number", 1, 0, nan, false},
        {"endless", 1, 0, inf, false},
        {"start beyond 32 bits", 1, -3e9f, 4, false},
        {"length beyond 32 bits", 1, 0, 3e9f, false},
        {"length at the edge", 1, 8, 2e9f, true},
    };
    for (const Case& c : cases) {
        const std::int32_t i = AddEvent(song, c.track, c.start, c.length, 1);
        song.Events[static_cast<std::size_t>(i)].ChannelIndex = 77;
        song.Events[static_cast<std::size_t>(i)].PlayLength = 77;
    }
    // 22 more drums lanes: the pool holds 21 drum players, so the last has none.
    std::vector<std::int32_t> extra;
    for (int k = 0; k < 21; ++k) {
        extra.push_back(AddLane(song, static_cast<std::int16_t>(100 + k), 520, MCStyle_Drums));
        song.Channels.back().PlayerSlot = 99;
    }
    const std::int32_t beyond = AddEvent(song, 120, 0, 4, 1);

    tl.MC_PreparePlayback();
    std::set<int> entered;
    for (const MCTimeline::Entry& e : tl.Timeline()) entered.insert(e.Event);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const MCData& e = song.Events[k];
        EXPECT_EQ(entered.count(static_cast<int>(k)), cases[k].plays ? 1u : 0u) << cases[k].name;
        EXPECT_EQ(e.ChannelIndex, cases[k].plays ? drums : 77) << cases[k].name;
    }
    EXPECT_EQ(song.Events[9].PlayLength, 2000000000);
    EXPECT_EQ(entered.count(beyond), 0u);
    EXPECT_EQ(tl.PoolCount(MCStyle_Drums), 21);
    EXPECT_EQ(tl.PoolCount(MCStyle_Bass), 0);
    EXPECT_EQ(song.Channels[static_cast<std::size_t>(drums)].PlayerSlot, 0);
    EXPECT_EQ(song.Channels[static_cast<std::size_t>(extra[19])].PlayerSlot, 20);
    EXPECT_EQ(song.Channels[static_cast<std::size_t>(extra[20])].PlayerSlot, 99);

    // An event given up after the preparation is not started.
    song.Events[0].Used = 0;
    tl.MC_Seek(0);
    Run(0, 10, 1);
    for (const Call& c : log.Of("load")) EXPECT_NE(c.Start, 0.0) << "the freed event at 0 started";
}

TEST_F(TimelineTest, EachPatternFileIsReadOnceUntilItChangesOnDisk) {
    TempDir dir;
    AppPaths().Clear();
    AppPaths().LoadPaths(dir.Write("paths.cfg", "patterns=" + (dir / "patterns") + "\n"), true);
    dir.Write("patterns/bass/a.txt", "0:0\n");
    dir.Write("patterns/bass/b.txt", "0:0\n");
    AddLane(song, 7, 501, MCStyle_Bass);
    for (int i = 0; i < 4; ++i) {
        AddEvent(song, 7, 4.0f * i, 4, i + 1);
        song.Events.back().CtrlData[kReadFileByte] = static_cast<std::uint8_t>(1 + i % 2);  // a, b, a, b
    }
    // The loads' disk reads so far: a second read of a file would count.
    const auto reads = [&] {
        std::vector<int> out;
        for (const Call& c : log.Of("load")) out.push_back(c.Value);
        log.Calls.clear();
        return out;
    };
    tl.MC_PreparePlayback();
    EXPECT_EQ(reads(), (std::vector<int>{1, 2, 2, 2}));
    // Nothing changed on disk since: the render reads nothing again.
    tl.MC_RenderSong();
    EXPECT_EQ(reads(), (std::vector<int>{0, 0, 0, 0}));
    // A pattern edited, or a file added beside them, is read anew (each once).
    dir.Write("patterns/bass/a.txt", "0:2\n");
    tl.MC_RenderSong();
    EXPECT_EQ(reads(), (std::vector<int>{1, 2, 2, 2}));
    dir.Write("patterns/bass/c.txt", "0:0\n");
    tl.MC_PreparePlayback();
    EXPECT_EQ(reads(), (std::vector<int>{1, 2, 2, 2}));
    AppPaths().Clear();
}

// --- The run -------------------------------------------------------------------------

TEST_F(TimelineTest, AnEmptySongEndsAtOnce) {
    AddLane(song, 1, 501, MCStyle_Drums);
    tl.MC_PreparePlayback();
    tl.MC_Seek(0);
    EXPECT_FALSE(tl.MC_PlayTick(0));
    EXPECT_TRUE(log.Of("play").empty());
}

TEST_F(TimelineTest, AForwardSeekEndsThePlayingPartsAndStartsTheNextEvent) {
    AddLane(song, 1, 501, MCStyle_Drums);
    for (int i = 0; i < 3; ++i) AddEvent(song, 1, 4.0f * i, 4, i + 1);
    tl.MC_PreparePlayback();
    tl.MC_Seek(0);
    Run(0, 5);
    ASSERT_TRUE(tl.IsActive(MCStyle_Drums, 0));
    log.Calls.clear();
    tl.MC_Seek(6);
    EXPECT_EQ(log.Of("mute").size(), 1u);
    EXPECT_FALSE(tl.IsActive(MCStyle_Drums, 0));
    EXPECT_EQ(tl.TimelineCursor(), 2);
    log.Calls.clear();
    Run(6, 9);
    // Nothing plays until beat 8: the part begun at 4 is not picked up again
    // (it would send the rest of its notes at once).
    const auto plays = log.Of("play");
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(plays.front().At, 8.0);
    EXPECT_EQ(plays.front().Tag, 3);
    EXPECT_EQ(log.Of("load").size(), 1u);
}

TEST_F(TimelineTest, APartIsSilencedInTheTickItEnds) {
    AddLane(song, 1, 501, MCStyle_Piano);
    AddEvent(song, 1, 0, 2, 1);
    tl.MC_PreparePlayback();
    tl.MC_Seek(0);
    Run(0, 2);
    log.Calls.clear();
    EXPECT_TRUE(tl.MC_PlayTick(2.25));
    ASSERT_EQ(log.Calls.size(), 2u);
    EXPECT_EQ(log.Calls[0].What, "play");
    EXPECT_EQ(log.Calls[1].What, "mute");
    EXPECT_FALSE(tl.IsActive(MCStyle_Piano, 0));
    EXPECT_FALSE(tl.MC_PlayTick(2.5));
}

TEST_F(TimelineTest, AMuteReachesOnlyThePlayersOfAMusicCreatorChannel) {
    UseSlot(30, 530, 7, false);  // an ordinary channel that a lane plays on
    AddLane(song, 1, 501, MCStyle_Drums);
    AddLane(song, 2, 501, MCStyle_Bass);
    AddLane(song, 3, 502, MCStyle_Bass);
    AddLane(song, 4, 530, MCStyle_GuitarDist);
    AddEvent(song, 1, 0, 4, 1);
    tl.MC_PreparePlayback();
    const auto statuses = [&] {
        std::vector<std::pair<int, int>> out;  // style, status
        for (const Call& c : log.Of("status")) out.emplace_back(c.Style, c.Value);
        log.Calls.clear();
        return out;
    };
    log.Calls.clear();
    tl.MC_SetChannelMute(kSlotA, true);
    EXPECT_EQ(statuses(), (std::vector<std::pair<int, int>>{{MCStyle_Drums, -1}, {MCStyle_Bass, -1}}));
    tl.MC_SetChannelMute(kSlotA, false);
    EXPECT_EQ(statuses(), (std::vector<std::pair<int, int>>{{MCStyle_Drums, 0}, {MCStyle_Bass, 0}}));
    tl.MC_SetChannelMute(30, true);
    tl.MC_SetChannelMute(110, true);
    tl.MC_SetChannelMute(-1, true);
    EXPECT_TRUE(statuses().empty());
}

// The lead-in scheduling as the steps state it, pair by pair (a scratch load per
// comparison), with a dropped lead-in counting as none and no length below 0.
struct Plain {
    int Event;
    double Start;
    bool SkipPre;
};

void PlainSort(std::vector<Plain>& t) {
    for (int n = static_cast<int>(t.size()) - 1; n >= 1; --n) {
        int c = 0;
        for (int i = 1; i <= n; ++i)
            if (t[static_cast<std::size_t>(i)].Start > t[static_cast<std::size_t>(c)].Start) c = i;
        if (c != n) std::swap(t[static_cast<std::size_t>(c)], t[static_cast<std::size_t>(n)]);
    }
}

std::vector<Plain> PlainSchedule(MusicCreatorSong& song, const std::vector<std::int32_t>& laneOf) {
    std::vector<Plain> t;
    for (std::size_t i = 0; i < song.Events.size(); ++i) {
        song.Events[i].PlayLength = static_cast<std::int32_t>(RoundHalfEven(song.Events[i].Length));
        t.push_back(Plain{static_cast<int>(i), song.Events[i].StartTime, false});
    }
    PlainSort(t);
    const auto preStart = [&](const Plain& p) {  // the scratch load
        return song.Events[static_cast<std::size_t>(p.Event)].CtrlData[kLeadInByte] * 0.5;
    };
    const auto unmoved = [&](const Plain& p) { return double(song.Events[static_cast<std::size_t>(p.Event)].StartTime); };
    for (std::size_t lane = 0; lane < song.Channels.size(); ++lane) {
        if (song.Channels[lane].Style != MCStyle_Bass) continue;
        for (std::size_t j = 0; j < t.size(); ++j) {
            if (laneOf[static_cast<std::size_t>(t[j].Event)] != static_cast<std::int32_t>(lane)) continue;
            std::int32_t& length = song.Events[static_cast<std::size_t>(t[j].Event)].PlayLength;
            for (std::size_t m = j + 1; m < t.size(); ++m) {
                if (laneOf[static_cast<std::size_t>(t[m].Event)] != static_cast<std::int32_t>(lane)) continue;
                double p = preStart(t[m]);
                if (unmoved(t[m]) - p < 0) p = 0;
                if (unmoved(t[m]) - p < unmoved(t[j]) + length) {
                    length -= static_cast<std::int32_t>(RoundHalfEven(unmoved(t[j]) + length - (unmoved(t[m]) - p)));
                    length = std::max(length, 0);
                }
            }
            double p = preStart(t[j]);
            if (unmoved(t[j]) - p < 0) {
                t[j].SkipPre = true;
                p = 0;
            }
            t[j].Start = unmoved(t[j]) - p;
        }
    }
    PlainSort(t);
    return t;
}

TEST_F(TimelineTest, TheLeadInSchedulingMatchesThePlainStepsOnRandomSongs) {
    std::mt19937 rng(35);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        song = MusicCreatorSong{};
        const int lanes = pick(1, 4);
        for (int l = 0; l < lanes; ++l)
            AddLane(song, static_cast<std::int16_t>(l), l % 2 ? 502 : 501, l == 3 ? MCStyle_Drums : MCStyle_Bass);
        std::vector<std::int32_t> laneOf;
        const int events = pick(0, 30);
        for (int i = 0; i < events; ++i) {
            const int lane = pick(0, lanes - 1);
            AddEvent(song, static_cast<std::int16_t>(lane), pick(0, 80) * 0.25f, pick(1, 24) * 0.25f, 1, pick(0, 12));
            laneOf.push_back(lane);
        }
        MusicCreatorSong plainSong = song;
        const std::vector<Plain> expected = PlainSchedule(plainSong, laneOf);

        log.Calls.clear();
        tl.MC_PreparePlayback();
        ASSERT_EQ(tl.Timeline().size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const MCTimeline::Entry& e = tl.Timeline()[k];
            EXPECT_EQ(std::make_tuple(e.Event, e.Start, e.SkipPre),
                      std::make_tuple(expected[k].Event, expected[k].Start, expected[k].SkipPre))
                << "entry " << k;
        }
        for (std::size_t i = 0; i < song.Events.size(); ++i)
            EXPECT_EQ(song.Events[i].PlayLength, plainSong.Events[i].PlayLength) << "event " << i;
        // One scratch load per bass event, not one per pair.
        const auto bassEvents = static_cast<std::size_t>(
            std::count_if(laneOf.begin(), laneOf.end(), [&](int l) { return song.Channels[static_cast<std::size_t>(l)].Style == MCStyle_Bass; }));
        EXPECT_EQ(log.Of("load").size(), bassEvents);
    }
}

// --- The render ----------------------------------------------------------------------

std::vector<std::tuple<int, double, int, int>> Records(const Render_MidiEventColClass& list) {
    std::vector<std::tuple<int, double, int, int>> out;
    for (const RenderEvent& r : list.Records()) out.emplace_back(r.Channel, r.Time, r.Note, r.Value);
    return out;
}

TEST_F(TimelineTest, TheRenderGivesEveryLaneItsListOpeningWithItsHeader) {
    AddLane(song, 1, 501, MCStyle_Drums);
    AddLane(song, 2, 502, MCStyle_Bass);
    AddLane(song, 3, 999, MCStyle_Bass);  // no channel: no list
    tl.MC_PreparePlayback();
    auto lists = tl.MC_RenderSong();  // an empty song
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(Records(lists[0]), (std::vector<std::tuple<int, double, int, int>>{{0, 0.0, 3000, kSlotA}}));
    EXPECT_EQ(Records(lists[1]), (std::vector<std::tuple<int, double, int, int>>{{0, 0.0, 3000, kSlotB}}));

    AddEvent(song, 1, 2, 4, 1);
    tl.MC_PreparePlayback();
    lists = tl.MC_RenderSong();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(Records(lists[0]),
              (std::vector<std::tuple<int, double, int, int>>{{0, 0.0, 3000, kSlotA}, {kSlotA, 2.0, 1, 400}}));
    EXPECT_EQ(lists[1].TotalEvents(), 1);
}

TEST_F(TimelineTest, TheRenderGivesEachEventItsLiveStartLengthAndLeadIn) {
    AddLane(song, 1, 501, MCStyle_Bass);
    AddLane(song, 2, 502, MCStyle_GuitarDist);
    AddEvent(song, 1, 0, 4, 1, 2);  // its lead-in would start before 0
    AddEvent(song, 1, 4, 4, 2, 2);  // a one-beat lead-in: the first is cut to 3
    AddEvent(song, 2, 0, 3.5f, 3);  // plays 4 beats, but the next event starts at 3.5
    AddEvent(song, 2, 3.5f, 2, 4);
    AddEvent(song, 2, 4.5f, 1, 5);  // freed after the preparation: it neither plays nor cuts
    tl.MC_PreparePlayback();
    song.Events[4].Used = 0;
    const mc_PartPlayer* pool = tl.PoolPlayer(MCStyle_Bass, 0);
    log.Calls.clear();
    const auto lists = tl.MC_RenderSong();
    ASSERT_EQ(lists.size(), 2u);
    // Tag + 100 marks a player told to skip its lead-in; the value is the length x 100.
    EXPECT_EQ(Records(lists[0]), (std::vector<std::tuple<int, double, int, int>>{
                                     {0, 0.0, 3000, kSlotA}, {kSlotA, 0.0, 101, 300}, {kSlotA, 3.0, 2, 500}}));
    EXPECT_EQ(Records(lists[1]), (std::vector<std::tuple<int, double, int, int>>{
                                     {0, 0.0, 3000, kSlotB}, {kSlotB, 0.0, 3, 350}, {kSlotB, 3.5, 4, 200}}));
    // Players of its own, released when it is done; the pool's are left alone.
    for (const Call& c : log.Calls) EXPECT_GE(c.Player, 2) << c.What;
    EXPECT_EQ(log.Of("release").size(), 2u);
    EXPECT_EQ(tl.PoolPlayer(MCStyle_Bass, 0), pool);
}

// --- Real players ----------------------------------------------------------------------

// A song of the real players on the channels of slots 5 (output 3), 9 (output 4),
// 12 (output 9, drums) and 14 (output 6), with pattern files of its own.
class RealPlayersTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ResetGlobalChannels();
        InitOutputChannels();
        ClearHeldNoteCounts();
        ClearLiveNoteCounts();
        Init_CymbalNotes();
        PartPlayers().NewQChord = [] { return std::make_unique<QChordClass>(); };
        SongBPM = 120;
        AppPaths().Clear();
        AppPaths().LoadPaths(dir.Write("paths.cfg", "patterns=" + (dir / "patterns") + "\n"), true);
        UseSlot(kBassSlot, 601, 3);
        UseSlot(kDistSlot, 602, 4);
        UseSlot(kDrumSlot, 603, 9);
        UseSlot(kPianoSlot, 604, 6);
        // Bass: a fill of roots and fifths with a note at 3.5 that a lead-in cuts; a two-beat lead-in.
        dir.Write("patterns/bass/fill.txt", "0:0\n1:2\n2:0\n3:4\n3.5:0\n");
        dir.Write("patterns/bass/walk.pre", "-2:-3\n-1:-2\n-0.5:-1\n");
        dir.Write("patterns/GuitarDist/riff.txt", "0:0on\n0.5:0off\n1:7onm\n1.5:7off\n2:12on\n3.75:12off\n");
        DrumPattern drums;
        drums.RowNotes = {36, 38, 36, 38, 36, 38};
        drums.PatternLength = 304;
        for (int i = 0; i < 8; ++i)
            drums.Hits.push_back(DrumHit{38 * i, 0, static_cast<std::uint8_t>(i % 2 ? 2 : 1), 100});
        std::filesystem::create_directories(dir / "patterns/Drums");
        EXPECT_TRUE(WriteDrumPatternFile(dir / "patterns/Drums/beat", drums));
    }
    void TearDown() override {
        PartPlayers().NewQChord = nullptr;
        AppPaths().Clear();
        ResetGlobalChannels();
        ClearHeldNoteCounts();
        ClearLiveNoteCounts();
        ModelTest::TearDown();
    }

    MCBlockField BassBlock(bool leadIn) {
        MCBlockField b{};
        MCCtrlBlock w(b);
        w.SetFillName("fill");
        w.SetFillSet(-1);
        w.SetPreName("walk");
        w.SetPreSet(leadIn ? -1 : 0);
        w.SetKeyRoot(0);
        return b;
    }
    static MCBlockField DistBlock() {
        MCBlockField b{};
        MCCtrlBlock w(b);
        w.SetChordNote(4);
        w.SetRiffName("riff");
        w.SetRiffSet(-1);
        w.SetOctave(1);
        return b;
    }
    static MCBlockField DrumBlock() {
        MCBlockField b{};
        MCCtrlBlock w(b);
        w.SetPatternName("beat");
        w.SetPatternSet(-1);
        return b;
    }
    static MCBlockField PianoBlock() {
        QChordData q;
        q.Count = 3;
        q.Notes = {60, 64, 67};
        q.Octave = 1;
        q.ChordType = 255;
        q.StepTime = -1;
        q.Volume = 100;
        q.Length = 8.0;
        MCBlockField b{};
        MCCtrlBlock w(b);
        w.SetInitialised(255);
        w.SetChord(q);
        w.SetSpeedExp(1);
        return b;
    }
    void Put(std::int16_t Track, float Start, float Length, const MCBlockField& Block) {
        AddEvent(song, Track, Start, Length, 0);
        song.Events.back().CtrlData = Block;
    }
    // Bass (track 1), distorted guitar (2), drums (3) and piano (4) lanes; eight bars.
    void MixedSong() {
        AddLane(song, 1, 601, MCStyle_Bass);
        AddLane(song, 2, 602, MCStyle_GuitarDist);
        AddLane(song, 3, 603, MCStyle_Drums);
        AddLane(song, 4, 604, MCStyle_Piano);
        for (int bar = 0; bar < 8; ++bar) {
            const float at = 4.0f * bar;
            Put(1, at, 4, BassBlock(bar % 2 == 1));  // every other bar a lead-in, cutting the bar before
            Put(2, at, bar == 3 ? 3.5f : 4.0f, DistBlock());
            Put(3, at, 4, DrumBlock());
            if (bar % 2 == 0) Put(4, at, 2, PianoBlock());
        }
        Put(2, 13.5f, 3, DistBlock());  // the next riff starts inside the 3.5-beat one
    }
    bool NothingHeld() const {
        for (const auto& row : HeldNoteCounts)
            for (const std::int32_t n : row)
                if (n != 0) return false;
        return true;
    }

    static constexpr std::int32_t kBassSlot = 5, kDistSlot = 9, kDrumSlot = 12, kPianoSlot = 14;
    TempDir dir;
    MusicCreatorSong song;
    MCTimeline tl{song};
};

// The note-ons as (output, note, beat): live by the bridge, rendered from the lists.
using Onsets = std::multiset<std::tuple<int, int, double>>;

TEST_F(RealPlayersTest, LiveAndRenderedNotesAgreeOverAMixedSong) {
    MixedSong();
    RecordingBridge bridge;
    tl.MC_PreparePlayback();
    const auto lists = tl.MC_RenderSong();
    EXPECT_TRUE(bridge.Sent.empty()) << "rendering sent notes";
    Onsets rendered;
    for (const Render_MidiEventColClass& l : lists)
        for (const RenderEvent& r : l.Records())
            if (r.Note < 128 && r.Value > 0) rendered.emplace(r.Channel, r.Note, r.Time);

    tl.MC_Seek(0);
    Onsets live;
    for (int step = 0; step <= 40 * 16; ++step) {
        bridge.Now = step / 16.0;
        if (!tl.MC_PlayTick(bridge.Now)) break;
    }
    for (const SentNote& s : bridge.Sent)
        if (s.On) live.emplace(s.ByChannel ? ChannelOutputNumber(s.Target) : s.Target, s.Note, s.At);
    EXPECT_FALSE(live.empty());
    EXPECT_EQ(live, rendered);
    // The bass note at 3.5 of a bar followed by a lead-in is cut, live and rendered.
    EXPECT_EQ(live.count({3, 36, 3.5}), 0u);
    EXPECT_EQ(live.count({3, 36, 7.5}), 1u);
    for (const SentNote& s : bridge.Sent) EXPECT_FALSE(s.IsLive);
}

TEST_F(RealPlayersTest, ASkippedLeadInRendersTheFillFromTheEntrysStart) {
    AddLane(song, 1, 601, MCStyle_Bass);
    Put(1, 0, 4, BassBlock(true));  // the lead-in would start at -2
    tl.MC_PreparePlayback();
    ASSERT_TRUE(tl.Timeline().at(0).SkipPre);
    const auto lists = tl.MC_RenderSong();
    ASSERT_EQ(lists.size(), 1u);
    std::vector<std::pair<double, int>> ons;
    for (const RenderEvent& r : lists[0].Records())
        if (r.Note < 128 && r.Value > 0) ons.emplace_back(r.Time, r.Note);
    // The fill's degrees 0, 2, 0, 4, 0 on C from the entry's start.
    EXPECT_EQ(ons, (std::vector<std::pair<double, int>>{{0.0, 36}, {1.0, 28}, {2.0, 36}, {3.0, 33}, {3.5, 36}}));
}

TEST_F(RealPlayersTest, APianoPartReleasesItsNotesInTheTickItEnds) {
    AddLane(song, 4, 604, MCStyle_Piano);
    Put(4, 0, 2, PianoBlock());
    RecordingBridge bridge;
    tl.MC_PreparePlayback();
    tl.MC_Seek(0);
    for (int step = 0; step <= 12; ++step) {
        bridge.Now = step * 0.25;
        tl.MC_PlayTick(bridge.Now);
    }
    std::multiset<int> on, off;
    double lastOff = -1;
    for (const SentNote& s : bridge.Sent) {
        (s.On ? on : off).insert(s.Note);
        if (!s.On) lastOff = std::max(lastOff, s.At);
    }
    EXPECT_EQ(on.size(), 3u);
    EXPECT_EQ(off, on);
    EXPECT_EQ(lastOff, 2.25);  // the first tick past its two beats
    for (const SentNote& s : bridge.Sent)
        if (!s.On) EXPECT_EQ(s.At, 2.25);
}

TEST_F(RealPlayersTest, AMutedBassLeavesALiveKeyOnItsOutputSounding) {
    AddLane(song, 1, 601, MCStyle_Bass);
    Put(1, 0, 8, BassBlock(false));
    tl.MC_PreparePlayback();
    tl.MC_Seek(0);
    tl.MC_SetChannelMute(kBassSlot, true);
    OutChannel_NoteOn(3, 36, 100, true);  // a key the player holds down
    for (int step = 0; step <= 40; ++step) {
        tl.MC_PlayTick(step * 0.25);
        ASSERT_EQ(HeldNoteCounts[3][36], 1) << "at beat " << step * 0.25;
    }
    tl.MC_MuteAll();
    EXPECT_EQ(HeldNoteCounts[3][36], 1);
    OutChannel_NoteOff(3, 36, 100, true);
    EXPECT_TRUE(NothingHeld());
}

TEST_F(RealPlayersTest, NoPartPlayerHoldsANoteAfterARun) {
    MixedSong();
    struct RunCase {
        const char* name;
        double stopAt;        // the run stops here
        double seekAt, seekTo;  // a seek during the run (none when seekAt < 0)
        bool muteMidway;
    };
    const RunCase runs[] = {
        {"to the end", 40, -1, 0, false},
        {"stopped", 5.3, -1, 0, false},
        {"seek forward", 12, 2.6, 9.1, false},
        {"seek back", 14, 13.2, 1.0, false},
        {"muted and unmuted", 10, -1, 0, true},
    };
    for (const RunCase& r : runs) {
        SCOPED_TRACE(r.name);
        tl.MC_PreparePlayback();
        tl.TimelineOffset = 0;
        tl.MC_Seek(0);
        bool seeked = false;
        for (double t = 0; t <= r.stopAt; t += 0.125) {
            double at = t;
            if (r.seekAt >= 0 && t >= r.seekAt && !seeked) {
                tl.MC_Seek(r.seekTo);
                seeked = true;
            }
            if (seeked) at = r.seekTo + (t - r.seekAt);
            if (r.muteMidway && t == 3.0) tl.MC_SetChannelMute(kDistSlot, true);
            if (r.muteMidway && t == 6.0) tl.MC_SetChannelMute(kDistSlot, false);
            tl.MC_PlayTick(at);
        }
        tl.MC_MuteAll();
        EXPECT_TRUE(NothingHeld());
    }
}

// --- The program's wiring --------------------------------------------------------------

class KeyboardView final : public RecordingKeyboardView {
public:
    void ShowFor(const std::string&, const std::string&) override {}
    void Unload() override {}
    void ShowNote(std::int32_t n) override { shown.push_back(n); }
    void HideNote(std::int32_t n) override { shown.push_back(-n); }
    std::vector<int> shown;
};

class ProgramWiringTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ResetGlobalChannels();
        ResetMusicCreatorSong();
        ResetRunServices();
        ResetPartPlayers();
        InstallMusicCreator();
    }
    void TearDown() override {
        ResetMusicCreatorWiring();
        ResetRunServices();
        ResetPartPlayers();
        ResetModelServices();
        ResetMusicCreatorSong();
        ProgramTimeline().MC_PreparePlayback();
        ResetGlobalChannels();
        ModelTest::TearDown();
    }
};

TEST_F(ProgramWiringTest, TheRunsRenderAndEventsReachTheProgramsEngine) {
    MusicCreatorRun* run = RunHooks().MusicCreator;
    ASSERT_NE(run, nullptr);
    run->MC_SetTimeOffset(2.5);
    EXPECT_EQ(ProgramTimeline().TimelineOffset, 2.5);
    run->MC_SetTimeOffset(0);
    EXPECT_FALSE(run->ScrollOnPlayback());  // no window
    MCEngineHooks().ScrollOnPlayback = [] { return true; };
    EXPECT_TRUE(run->ScrollOnPlayback());

    MCEventData bass;
    bass.Style = MCStyle_Bass;
    MCCtrlBlock(bass.CtrlData).SetPreSet(-1);
    run->ClearBassPreFlag(bass);
    EXPECT_EQ(ConstMCCtrlBlock(bass.CtrlData).PreSet(), 0);

    // The program's song through the render hooks: one lane, its header.
    UseSlot(7, 701, 2);
    MCSong.Channels[0] = MCChannelData{};
    MCSong.Channels[0].Used = -1;
    MCSong.Channels[0].ChannelID = 701;
    MCSong.Channels[0].TrackID = 1;
    MCSong.Events[0].Used = -1;
    MCSong.Events[0].TrackID = 1;
    MCSong.Events[0].Length = 2.5f;
    ASSERT_TRUE(PartPlayers().MC_PreparePlayback);
    PartPlayers().MC_PreparePlayback();
    EXPECT_EQ(MCSong.Events[0].PlayLength, 2);
    ASSERT_TRUE(PartPlayers().MC_RenderSong);
    const auto lists = PartPlayers().MC_RenderSong();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].Records().at(0).Value, 7);

    ASSERT_TRUE(PartPlayers().NewMCPart);
    EXPECT_NE(dynamic_cast<MC_PlayerWrapperClass*>(PartPlayers().NewMCPart().get()), nullptr);
    EXPECT_TRUE(Services().MCEventData_Update);
    EXPECT_TRUE(Services().MCEventData_SetDefaults);
}

TEST_F(ProgramWiringTest, ShownPartNotesGoToTheRecordingKeyboard) {
    ASSERT_TRUE(MCEngineHooks().ShowKeyNote);
    MCEngineHooks().ShowKeyNote(60, true);  // no keyboard: nothing to show it on
    KeyboardView keys;
    RunViews().RecordingKeyboard = &keys;
    MCEngineHooks().ShowKeyNote(60, true);
    MCEngineHooks().ShowKeyNote(60, false);
    RunViews().RecordingKeyboard = nullptr;
    EXPECT_EQ(keys.shown, (std::vector<int>{60, -60}));
    ResetMusicCreatorWiring();
    EXPECT_FALSE(MCEngineHooks().ShowKeyNote);
}

}  // namespace
}  // namespace mvr::test::timeline
