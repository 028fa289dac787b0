// The event player against a manual clock, sending to a loopback MIDI-out device
// that records every message with the time it left.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ManualPlayerTime.h"
#include "platform/eventplayer/RenderEvent.h"
#include "platform/eventplayer/EventPlayer.h"
#include "platform/midi/LoopbackMidi.h"

using namespace mvr;
using corvane::EventPlayer;

namespace {

struct Rec {
    double time;
    int output;
    int note;
    int value;
};

std::vector<RenderEvent> MakeList(int slot, std::initializer_list<Rec> records) {
    std::vector<RenderEvent> list;
    list.push_back({0.0, 0, RenderNote_ListHeader, static_cast<std::int16_t>(slot), 0});
    for (const Rec& r : records)
        list.push_back({r.time, static_cast<std::int16_t>(r.output), static_cast<std::int16_t>(r.note),
                        static_cast<std::int16_t>(r.value), 0});
    list.push_back({});
    return list;
}

struct Msg {
    std::int64_t us;
    int status;
    int data1;
    int data2;
    bool operator==(const Msg&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Msg& m) {
    return os << "{" << m.us << " us, " << std::hex << m.status << std::dec << " " << m.data1 << " " << m.data2 << "}";
}

class EventPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(midi::OpenOut(0, device), midi::OpenError::None);
        player = std::make_unique<EventPlayer>(time);
        corvane::OutputHandles handles{};
        handles[0] = device;
        player->Init_SetOutput(corvane::kOutputModeMidi, handles);
    }
    void TearDown() override { player.reset(); }

    void Load(const std::vector<std::vector<RenderEvent>>& lists) {
        std::int32_t longest = 0;
        for (const auto& l : lists) longest = std::max(longest, static_cast<std::int32_t>(l.size()) - 1);
        ASSERT_EQ(player->Init_Buffers(static_cast<std::int32_t>(lists.size()) - 1, longest), 1);
        for (std::size_t i = 0; i < lists.size(); ++i)
            ASSERT_TRUE(player->AddEvents(static_cast<std::int32_t>(i), lists[i].data(),
                                          static_cast<std::int32_t>(lists[i].size()) - 1));
    }

    // Positions the player at `beat` and starts it with a clock that shows `beat` now.
    void StartAt(double beat, int bpm = 120, float factor = 1.0f) {
        player->Player_SetPos(beat);
        t0 = time.NowUs();
        player->clock_SetPars(factor, bpm, static_cast<double>(t0) / 1000.0, 0, beat);
        ASSERT_EQ(player->clock_CheckValid(beat), 0);
        player->Player_Start();
        time.Settle();
    }

    void PlayToEnd() {
        time.Settle();
        while (time.RunToNextDeadline()) {
        }
    }

    // Plays on until `ms` after the start, stopping at every moment due before it.
    void PlayUntilMs(double ms) {
        const std::int64_t until = At(ms);
        time.Settle();
        for (auto d = time.NextDeadline(); d != corvane::kNoDeadline && d <= until; d = time.NextDeadline())
            time.AdvanceTo(d);
        time.AdvanceTo(until);
    }

    std::int64_t At(double ms) const { return t0 + static_cast<std::int64_t>(std::llround(ms * 1000.0)); }

    std::vector<Msg> Messages() const {
        std::vector<Msg> out;
        for (const auto& m : loop.Sent())
            out.push_back({m.timeUs, static_cast<int>(m.message & 0xFF), static_cast<int>((m.message >> 8) & 0xFF),
                           static_cast<int>((m.message >> 16) & 0xFF)});
        return out;
    }

    test::ManualPlayerTime time;
    midi::LoopbackMidi loop{1, 0, [this] { return time.NowUs(); }};
    midi::ScopedBackend backend{loop};
    midi::DeviceHandle device = 0;
    std::int64_t t0 = 0;
    std::unique_ptr<EventPlayer> player;  // last: stopped before the device goes
};

// ------------------------------------------------------------------ timing

struct TimingCase {
    int bpm;
    float factor;
    double start;
};

class EventPlayerTiming : public EventPlayerTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(EventPlayerTiming, NotesLeaveAtTheMomentsTheClockFormulaGives) {
    const auto c = GetParam();
    const double s = c.start;
    Load({MakeList(5, {{s + 0.0, 3, 60, 100}, {s + 1.0, 3, 60, 0}, {s + 1.0, 3, 62, 90}, {s + 2.0, 3, 62, 0},
                       {s + 0.25, 3, 64, 70}, {s + 0.6, 3, 64, 0}})});
    StartAt(s, c.bpm, c.factor);
    PlayToEnd();

    // (beat - start) * ms per beat / factor, to the next whole microsecond.
    auto due = [&](double beat) {
        const double us = (beat - s) * 60000.0 / c.bpm / c.factor * 1000.0;
        return t0 + static_cast<std::int64_t>(std::ceil(us - 1e-6));
    };
    const std::vector<Msg> expected = {
        {due(s), 0x93, 60, 100},        {due(s + 0.25), 0x93, 64, 70}, {due(s + 0.6), 0x83, 64, 0},
        {due(s + 1.0), 0x83, 60, 0},    {due(s + 1.0), 0x93, 62, 90},  {due(s + 2.0), 0x83, 62, 0},
    };
    EXPECT_EQ(Messages(), expected);
}

INSTANTIATE_TEST_SUITE_P(Tempos, EventPlayerTiming,
                         ::testing::Values(TimingCase{120, 1.0f, 0.0}, TimingCase{97, 1.0f, 2.5},
                                           TimingCase{120, 0.5f, 16.0}, TimingCase{203, 0.75f, 7.125}));

TEST_F(EventPlayerTest, NothingLeavesBeforeItsTimeWhenTheClockMovesInMilliseconds) {
    Load({MakeList(0, {{0.3, 0, 60, 100}, {0.7, 0, 60, 0}})});
    StartAt(0.0, 100);  // 600 ms per beat: due at 180 ms and 420 ms
    for (int ms = 1; ms <= 500; ++ms) time.AdvanceTo(At(ms));
    const std::vector<Msg> expected = {{At(180), 0x90, 60, 100}, {At(420), 0x80, 60, 0}};
    EXPECT_EQ(Messages(), expected);
}

TEST_F(EventPlayerTest, ListsAreMergedInTimeOrderAndUnsortedListsPlaySorted) {
    // As a QChord renders: all ons, then all offs, out of time order.
    Load({MakeList(1, {{1.0, 0, 60, 80}, {0.5, 0, 64, 80}, {2.0, 0, 60, 0}, {1.5, 0, 64, 0}}),
          MakeList(2, {{0.75, 1, 40, 90}, {1.25, 1, 40, 0}})});
    StartAt(0.0);
    PlayToEnd();
    const std::vector<Msg> expected = {{At(250), 0x90, 64, 80}, {At(375), 0x91, 40, 90}, {At(500), 0x90, 60, 80},
                                       {At(625), 0x81, 40, 0},  {At(750), 0x80, 64, 0},  {At(1000), 0x80, 60, 0}};
    EXPECT_EQ(Messages(), expected);
}

TEST_F(EventPlayerTest, PatchChangesAndHighOutputsFollowTheMidiDeviceRules) {
    Load({MakeList(0, {{0.0, 2, RenderNote_PatchChange, PackPatchValue(1, 5)},
                       {0.0, 20, RenderNote_PatchChange, PackPatchValue(0, 7)},
                       {0.5, 20, 50, 64},
                       {1.0, 20, 50, 0}})});
    StartAt(0.0);
    PlayToEnd();
    // Output 2: bank select then program; output 20: patch dropped, notes on channel 4.
    const std::vector<Msg> expected = {
        {At(0), 0xB2, 0, 1}, {At(0), 0xC2, 5, 0}, {At(250), 0x94, 50, 64}, {At(500), 0x84, 50, 0}};
    EXPECT_EQ(Messages(), expected);
}

TEST_F(EventPlayerTest, TheSameKeyFromTwoListsEndsWhenItsLastHolderLetsGo) {
    Load({MakeList(0, {{0.0, 0, 60, 100}, {2.0, 0, 60, 0}}), MakeList(1, {{1.0, 0, 60, 90}, {3.0, 0, 60, 0}})});
    StartAt(0.0);
    PlayToEnd();
    const std::vector<Msg> expected = {{At(0), 0x90, 60, 100}, {At(500), 0x90, 60, 90}, {At(1500), 0x80, 60, 0}};
    EXPECT_EQ(Messages(), expected);
}

TEST_F(EventPlayerTest, ANoteEndingWhereTheNextOfItsKeyStartsIsNotCut) {
    // The next note's on is listed before the previous note's off.
    Load({MakeList(0, {{1.0, 0, 60, 90}, {2.0, 0, 60, 0}, {0.0, 0, 60, 100}, {1.0, 0, 60, 0},
                       // an on and its off at the very same moment keep their order
                       {3.0, 0, 70, 50}, {3.0, 0, 70, 0}})});
    StartAt(0.0);
    PlayToEnd();
    const std::vector<Msg> expected = {{At(0), 0x90, 60, 100}, {At(500), 0x80, 60, 0}, {At(500), 0x90, 60, 90},
                                       {At(1000), 0x80, 60, 0}, {At(1500), 0x90, 70, 50}, {At(1500), 0x80, 70, 0}};
    EXPECT_EQ(Messages(), expected);
}

TEST_F(EventPlayerTest, NewClockParametersMoveTheEventsStillToCome) {
    Load({MakeList(0, {{1.0, 0, 60, 100}, {3.0, 0, 60, 0}})});
    StartAt(0.0);  // 120 BPM
    PlayUntilMs(600);
    ASSERT_EQ(Messages().size(), 1u);
    // A tempo change at beat 2: from 1000 ms on, 60 BPM.
    player->clock_SetPars(1.0f, 60, static_cast<double>(t0) / 1000.0, 1000, 2.0);
    PlayToEnd();
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[1], (Msg{At(2000), 0x80, 60, 0}));
}

// ------------------------------------------------------------------ velocity and mute

TEST_F(EventPlayerTest, VolumeFactorsScaleVelocitiesPerSlot) {
    Load({MakeList(0, {{0.0, 0, 60, 100}, {0.5, 0, 60, 0}}), MakeList(1, {{0.0, 1, 61, 100}, {0.5, 1, 61, 0}}),
          MakeList(2, {{0.0, 2, 62, 101}, {0.5, 2, 62, 0}}), MakeList(3, {{0.0, 3, 63, 100}, {0.5, 3, 63, 0}})});
    player->Channel_SetVolFactor(0, 0.5f);
    player->Channel_SetVolFactor(1, 2.0f);  // limited to 127
    player->Channel_SetVolFactor(2, 0.5f);  // 50.5 goes to the even 50
    player->Channel_SetVolFactor(3, 0.0f);  // silent: no note at all
    StartAt(0.0);
    PlayToEnd();
    const std::vector<Msg> expected = {{At(0), 0x90, 60, 50},  {At(0), 0x91, 61, 127}, {At(0), 0x92, 62, 50},
                                       {At(250), 0x80, 60, 0}, {At(250), 0x81, 61, 0}, {At(250), 0x82, 62, 0}};
    EXPECT_EQ(Messages(), expected);
}

TEST_F(EventPlayerTest, MutingEndsTheListsNotesAtOnceAndSilencesItUntilUnmuted) {
    Load({MakeList(4, {{0.0, 0, 60, 100}, {2.0, 0, 60, 0}, {1.0, 0, 62, 100}, {1.5, 0, 62, 0},
                       {3.0, 0, 64, 100}, {3.5, 0, 64, 0}}),
          MakeList(5, {{0.0, 1, 40, 100}, {4.0, 1, 40, 0}})});
    StartAt(0.0);
    PlayUntilMs(300);
    player->Channel_SetMute(4, -1);
    PlayUntilMs(1200);
    player->Channel_SetMute(4, 0);
    PlayToEnd();
    const std::vector<Msg> expected = {
        {At(0), 0x90, 60, 100}, {At(0), 0x91, 40, 100},     // both lists sound
        {At(300), 0x80, 60, 0},                             // muted: its note ends at once
        {At(1500), 0x90, 64, 100}, {At(1750), 0x80, 64, 0}, // unmuted: its later notes play
        {At(2000), 0x81, 40, 0},                            // the other list never stopped
    };
    EXPECT_EQ(Messages(), expected);
}

TEST_F(EventPlayerTest, ListsMutedBeforeTheStartPlayNoNotesButTheirPatches) {
    Load({MakeList(7, {{0.0, 0, RenderNote_PatchChange, PackPatchValue(0, 12)}, {0.0, 0, 60, 100}, {1.0, 0, 60, 0}})});
    player->Channel_SetMute(7, -1);
    StartAt(0.0);
    PlayToEnd();
    const std::vector<Msg> expected = {{At(0), 0xB0, 0, 0}, {At(0), 0xC0, 12, 0}};
    EXPECT_EQ(Messages(), expected);
}

// ------------------------------------------------------------------ recorded channel

TEST_F(EventPlayerTest, KeysHeldLiveOnTheRecordedChannelAreNeitherStartedNorEnded) {
    Load({MakeList(3, {{0.0, 0, 60, 100}, {1.0, 0, 60, 0}, {0.0, 0, 62, 100}, {1.0, 0, 62, 0}}),
          MakeList(4, {{0.0, 1, 60, 100}, {1.0, 1, 60, 0}})});
    player->Player_SetRecChannelI(3);
    corvane::LiveNoteTable live{};
    live[60] = 1;
    player->Player_CopyRecActiveNotes(live);
    StartAt(0.0);
    PlayToEnd();
    const std::vector<Msg> expected = {{At(0), 0x90, 62, 100}, {At(0), 0x91, 60, 100},
                                       {At(500), 0x80, 62, 0}, {At(500), 0x81, 60, 0}};
    EXPECT_EQ(Messages(), expected);
}

TEST_F(EventPlayerTest, AStoredNoteTakenOverByALiveKeyIsNotCutByItsOff) {
    Load({MakeList(3, {{0.0, 0, 60, 100}, {1.0, 0, 60, 0}})});
    player->Player_SetRecChannelI(3);
    StartAt(0.0);
    PlayUntilMs(200);
    corvane::LiveNoteTable live{};
    live[60] = 1;  // the player presses the same key while the stored note sounds
    player->Player_CopyRecActiveNotes(live);
    PlayToEnd();
    player->Player_Stop();
    const std::vector<Msg> expected = {{At(0), 0x90, 60, 100}};
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(player->SoundingNoteCount(), 0);
}

// ------------------------------------------------------------------ stop, seek, replace

TEST_F(EventPlayerTest, StopEndsEveryNoteAndIsPausedAtOnce) {
    Load({MakeList(0, {{0.0, 0, 60, 100}, {4.0, 0, 60, 0}, {0.0, 5, 70, 100}, {4.0, 5, 70, 0},
                       {3.0, 1, 30, 100}, {4.0, 1, 30, 0}})});
    EXPECT_EQ(player->Player_IsPaused(), 1);
    StartAt(0.0);
    EXPECT_EQ(player->Player_IsPaused(), 0);
    PlayUntilMs(700);
    player->Player_Stop();
    EXPECT_EQ(player->Player_IsPaused(), 1);
    time.AdvanceTo(At(5000));  // nothing more after the stop
    const std::vector<Msg> expected = {{At(0), 0x90, 60, 100}, {At(0), 0x95, 70, 100},
                                       {At(700), 0x80, 60, 0},  {At(700), 0x85, 70, 0}};
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(player->SoundingNoteCount(), 0);
}

TEST_F(EventPlayerTest, StopIsPausedAtOnceInEveryState) {
    // Never started, never given lists, stopped twice, stopped after playing to the end.
    player->Player_Stop();
    EXPECT_EQ(player->Player_IsPaused(), 1);
    Load({MakeList(0, {{0.0, 0, 60, 100}, {0.5, 0, 60, 0}})});
    StartAt(0.0);
    PlayToEnd();
    EXPECT_EQ(player->Player_IsPaused(), 0);  // played out, still running until stopped
    player->Player_Stop();
    player->Player_Stop();
    EXPECT_EQ(player->Player_IsPaused(), 1);
}

TEST_F(EventPlayerTest, ASeekPlaysFromTheNewBeatIncludingEventsExactlyAtIt) {
    Load({MakeList(0, {{0.0, 0, 60, 100}, {1.0, 0, 60, 0}, {4.0, 0, 62, 100}, {5.0, 0, 62, 0},
                       {3.5, 0, 64, 100}, {4.5, 0, 64, 0}})});
    StartAt(0.0);
    PlayUntilMs(100);
    // The seek sequence: stop, position, clock, start.
    player->Player_Stop();
    player->Player_SetPos(4.0);
    const std::int64_t seekUs = time.NowUs();
    player->clock_SetPars(1.0f, 120, static_cast<double>(seekUs) / 1000.0, 0, 4.0);
    player->Player_Start();
    PlayToEnd();
    const std::vector<Msg> expected = {
        {At(0), 0x90, 60, 100}, {At(100), 0x80, 60, 0},  // the stop ends the first note
        {seekUs, 0x90, 62, 100}, {seekUs + 500000, 0x80, 62, 0},
    };
    EXPECT_EQ(Messages(), expected);
}

TEST_F(EventPlayerTest, AReplacedListKeepsANoteTheNewListAlsoHoldsAndEndsTheOthers) {
    Load({MakeList(6, {{0.0, 0, 60, 100}, {3.0, 0, 60, 0},     // still sounding at the edit, kept
                       {0.0, 0, 67, 100}, {3.0, 0, 67, 0},     // still sounding, gone from the new list
                       {2.0, 0, 72, 100}, {2.5, 0, 72, 0}})});  // not yet played, gone from the new list
    StartAt(0.0);
    PlayUntilMs(500);  // beat 1
    const auto edited = MakeList(6, {{0.0, 0, 60, 100}, {2.0, 0, 60, 0},   // now ends at beat 2
                                     {0.5, 0, 65, 100}, {1.5, 0, 65, 0},   // began before the edit: not started
                                     {1.5, 0, 69, 100}, {1.75, 0, 69, 0}}); // new and ahead: plays
    ASSERT_TRUE(player->Channel_UpdateModded(0, edited.data(), static_cast<std::int32_t>(edited.size()) - 1));
    PlayToEnd();
    const std::vector<Msg> expected = {
        {At(0), 0x90, 60, 100},  {At(0), 0x90, 67, 100},
        {At(500), 0x80, 67, 0},                            // ended at the edit
        {At(750), 0x90, 69, 100}, {At(875), 0x80, 69, 0},
        {At(1000), 0x80, 60, 0},                           // ended by the new list's off
    };
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(player->SoundingNoteCount(), 0);
}

TEST_F(EventPlayerTest, AReplacementFindsItsListByTheHeaderSlot) {
    Load({MakeList(2, {{1.0, 0, 50, 100}, {1.5, 0, 50, 0}}), MakeList(9, {{1.0, 1, 51, 100}, {1.5, 1, 51, 0}})});
    StartAt(0.0);
    // List number 0 names slot 2, so the list of slot 9 is found by its header.
    const auto edited = MakeList(9, {{1.0, 1, 55, 100}, {1.5, 1, 55, 0}});
    ASSERT_TRUE(player->Channel_UpdateModded(0, edited.data(), static_cast<std::int32_t>(edited.size()) - 1));
    const auto unknown = MakeList(11, {{1.0, 1, 55, 100}, {1.5, 1, 55, 0}});
    EXPECT_FALSE(player->Channel_UpdateModded(0, unknown.data(), static_cast<std::int32_t>(unknown.size()) - 1));
    PlayToEnd();
    const std::vector<Msg> expected = {{At(500), 0x90, 50, 100}, {At(500), 0x91, 55, 100},
                                       {At(750), 0x80, 50, 0},   {At(750), 0x81, 55, 0}};
    EXPECT_EQ(Messages(), expected);
}

// ------------------------------------------------------------------ sinks that render ahead

// Records what reaches it: the target, the event, its due moment and when it came.
class RecordingSink final : public corvane::PlayerSink {
public:
    struct Item {
        corvane::SinkTarget target;
        corvane::SinkEvent event;
        std::int64_t dueUs;
        std::int64_t handedUs;
    };
    RecordingSink(test::ManualPlayerTime& time, std::int64_t leadUs) : time_(time), lead_(leadUs) {}
    std::int64_t LeadUs() const override { return lead_; }
    void Deliver(const corvane::SinkTarget& t, const corvane::SinkEvent& e, std::int64_t dueUs) override {
        items.push_back({t, e, dueUs, time_.NowUs()});
    }
    std::vector<Item> items;

private:
    test::ManualPlayerTime& time_;
    std::int64_t lead_;
};

TEST_F(EventPlayerTest, SynthesizerOutputsGoToTheirStreamsAndInstrumentOutputsToTheirInstruments) {
    RecordingSink synth(time, 0), instruments(time, 0);
    player->SetSynthSink(&synth);
    player->SetInstrumentSink(&instruments);
    corvane::OutputHandles handles{};
    handles[1] = 501;
    handles[2] = 502;
    corvane::StreamTable table{};
    table[1] = {0, 0, 0};     // no entry: its stream from the handles
    table[2] = {0, 7, 602};   // its stream from the entry
    table[3] = {1, 18, 900};  // an instrument on MIDI channel 18 & 15 = 2
    player->Init_SetOutput(corvane::kOutputModeSynth, handles);
    player->Init_BassStreamData(table);
    Load({MakeList(0, {{0.0, 1, 60, 100}, {0.0, 2, 61, 100}, {0.0, 3, 62, 100}})});
    StartAt(0.0);
    ASSERT_EQ(synth.items.size(), 2u);
    EXPECT_EQ(synth.items[0].target.handle, 501u);
    EXPECT_EQ(synth.items[1].target.handle, 602u);
    EXPECT_EQ(synth.items[1].target.midiChannel, 0);
    ASSERT_EQ(instruments.items.size(), 1u);
    EXPECT_EQ(instruments.items[0].target.handle, 900u);
    EXPECT_EQ(instruments.items[0].target.midiChannel, 2);
    EXPECT_EQ(instruments.items[0].event.note, 62);
    EXPECT_TRUE(Messages().empty());  // nothing to the MIDI device in this mode
    player->Player_Stop();
}

TEST_F(EventPlayerTest, ASinkThatRendersAheadGetsEventsOneLeadEarlyAndNoOffBeforeItsOn) {
    RecordingSink synth(time, 100'000);  // 100 ms ahead
    player->SetSynthSink(&synth);
    corvane::OutputHandles handles{};
    handles[0] = 7;
    player->Init_SetOutput(corvane::kOutputModeSynth, handles);
    Load({MakeList(3, {{0.1, 0, 60, 100}, {1.0, 0, 60, 0}, {1.0, 0, 64, 100}, {2.0, 0, 64, 0}})});
    StartAt(0.0);
    ASSERT_EQ(synth.items.size(), 1u);  // due at 50 ms, handed over at once
    EXPECT_EQ(synth.items[0].dueUs, At(50));
    EXPECT_EQ(synth.items[0].handedUs, At(0));
    time.AdvanceTo(At(10));
    player->Channel_SetMute(3, -1);  // before the queued note has even sounded
    ASSERT_EQ(synth.items.size(), 2u);
    EXPECT_EQ(synth.items[1].event.kind, corvane::SinkEvent::Kind::NoteOff);
    EXPECT_EQ(synth.items[1].dueUs, At(50));  // not at 10 ms: it would precede the on
    player->Channel_SetMute(3, 0);
    PlayUntilMs(450);
    ASSERT_EQ(synth.items.size(), 3u);
    EXPECT_EQ(synth.items[2].event.note, 64);
    EXPECT_EQ(synth.items[2].dueUs, At(500));
    EXPECT_EQ(synth.items[2].handedUs, At(400));  // one lead before its moment
    player->Player_Stop();
    ASSERT_EQ(synth.items.size(), 4u);
    EXPECT_EQ(synth.items[3].dueUs, At(500));  // the stop's off follows the queued on
}

// ------------------------------------------------------------------ bad input

TEST_F(EventPlayerTest, BuffersAreRefusedForCountsOutOfRange) {
    EXPECT_EQ(player->Init_Buffers(-2, 10), 0);
    EXPECT_EQ(player->Init_Buffers(corvane::kMaxLists, 10), 0);
    EXPECT_EQ(player->Init_Buffers(0, -1), 0);
    EXPECT_EQ(player->Init_Buffers(0, corvane::kMaxListRecords + 1), 0);
    EXPECT_EQ(player->Init_Buffers(-1, 0), 1);  // no lists at all
    EXPECT_EQ(player->Init_Buffers(corvane::kMaxLists - 1, 0), 1);
}

TEST_F(EventPlayerTest, ListsWithoutHeaderOrClosingRecordAreRefused) {
    const auto good = MakeList(0, {{0.0, 0, 60, 100}, {1.0, 0, 60, 0}});
    const auto last = static_cast<std::int32_t>(good.size()) - 1;
    auto noClosing = good;
    noClosing.back() = {2.0, 0, 60, 0};
    auto noHeader = good;
    noHeader.front() = {0.0, 0, 60, 100};
    auto badSlot = good;
    badSlot.front().Value = -3;

    EXPECT_FALSE(player->AddEvents(0, good.data(), last));  // no buffers yet
    ASSERT_EQ(player->Init_Buffers(1, 10), 1);
    EXPECT_FALSE(player->AddEvents(0, noClosing.data(), last));
    EXPECT_FALSE(player->AddEvents(0, noHeader.data(), last));
    EXPECT_FALSE(player->AddEvents(0, badSlot.data(), last));
    EXPECT_FALSE(player->AddEvents(0, good.data(), 0));
    EXPECT_FALSE(player->AddEvents(0, good.data(), -5));
    EXPECT_FALSE(player->AddEvents(0, nullptr, last));
    EXPECT_FALSE(player->AddEvents(2, good.data(), last));
    EXPECT_FALSE(player->AddEvents(-1, good.data(), last));
    EXPECT_TRUE(player->AddEvents(1, good.data(), last));
    StartAt(0.0);
    PlayToEnd();
    EXPECT_EQ(Messages().size(), 2u);  // only the good list played
}

TEST_F(EventPlayerTest, EventsOutOfRangeAreSkippedAndTheRestPlays) {
    Load({MakeList(0, {{0.0, 32, 60, 100},                                  // no output 32
                       {0.0, -1, 60, 100},                                  // nor -1
                       {0.0, 0, 128, 100},                                  // no note 128
                       {0.0, 0, 61, 200},                                   // no velocity 200
                       {std::nan(""), 0, 62, 100},                          // no time
                       {0.0, 0, RenderNote_PatchChange, PackPatchValue(0, 200)},  // no program 200
                       {0.0, 0, RenderNote_ListHeader, 4},                  // a header inside
                       {0.0, 0, 63, -5},                                    // negative value
                       {0.5, 0, 64, 0},                                     // an off of a note never started
                       {0.0, 0, 65, 100}, {1.0, 0, 65, 0}})});
    StartAt(0.0);
    PlayToEnd();
    const std::vector<Msg> expected = {{At(0), 0x90, 65, 100}, {At(500), 0x80, 65, 0}};
    EXPECT_EQ(Messages(), expected);
}

// ------------------------------------------------------------------ clock check

TEST_F(EventPlayerTest, TheClockIsAcceptedOnlyWhenUsableAndShowingTheStartBeat) {
    const double nowMs = static_cast<double>(time.NowUs()) / 1000.0;
    struct Case {
        float factor;
        int bpm;
        double baseMs;
        double start;
        int expected;
    } cases[] = {
        {1.0f, 120, nowMs, 0.0, 0},            // shows beat 0 now
        {1.0f, 120, nowMs - 40.0, 0.0, 0},     // 40 ms on: within the tolerance
        {1.0f, 120, nowMs - 60.0, 0.0, 1},     // 60 ms on
        {0.5f, 120, nowMs - 40.0, 0.0, 0},     // 20 song ms = 40 real ms on
        {0.5f, 120, nowMs - 60.0, 0.0, 1},     // 30 song ms = 60 real ms on
        {1.0f, 120, nowMs, 8.0, 1},            // shows beat 0, start at 8
        {1.0f, 0, nowMs, 0.0, 1},              // no tempo
        {0.0f, 120, nowMs, 0.0, 1},            // no speed
        {std::nanf(""), 120, nowMs, 0.0, 1},
    };
    for (const auto& c : cases) {
        player->clock_SetPars(c.factor, c.bpm, c.baseMs, 0, 0.0);
        EXPECT_EQ(player->clock_CheckValid(c.start), c.expected)
            << "factor " << c.factor << " bpm " << c.bpm << " base " << c.baseMs - nowMs << " start " << c.start;
    }
}

TEST_F(EventPlayerTest, AClockWithoutTempoDoesNotStartThePlayer) {
    Load({MakeList(0, {{0.0, 0, 60, 100}, {1.0, 0, 60, 0}})});
    player->Player_SetPos(0.0);
    player->clock_SetPars(1.0f, 0, static_cast<double>(time.NowUs()) / 1000.0, 0, 0.0);
    player->Player_Start();
    time.Settle();
    EXPECT_EQ(player->Player_IsPaused(), 1);
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
