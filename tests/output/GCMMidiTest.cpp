// The senders by output and the bridge by channel: the bytes a MIDI-out device
// receives, the events of synthesizer streams and VST instruments, the held and
// live note counts, patches by channel and output, and the output automation.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "SoundOutputFixture.h"
#include "model/PanVol_Class.h"

namespace mvr::test {
namespace {

using Strings = std::vector<std::string>;

// Calls the senders directly and compares what leaves them, as text lines in order, with exact
// expected lists. A loopback device gives the lines as hex bytes, while the fake synthesizer
// writes streams, instruments and fonts into one log. Both records grow with each call, so a test
// clears them before a step it wants to judge alone. The note counts, the last values sent and the
// player's running flag are globals that carry over from one step of a test to the next, so the
// order of the steps matters.
struct SendCase {
    const char* what;
    std::function<void()> call;
    Strings expected;
};

TEST_F(SoundOutputTest, AMidiDeviceGetsShortMessagesOnTheOutputsChannel) {
    OpenMidiDevice();
    // Outputs above 15 wrap onto the 16 MIDI channels: 20 - 16 = 4, hence status 94. Notes take
    // that path, but patch, pan and volume are dropped there. In a patch call the arguments are
    // output, program, bank and font: 40 becomes 28 in the program change, 2 goes into the bank
    // select, and the font 77 appears in no byte.
    const SendCase cases[] = {
        {"note on", [] { Midi_NoteOn(3, 60, 100); }, {"93 3C 64"}},
        {"note off keeps its velocity", [] { Midi_NoteOff(3, 60, 64); }, {"83 3C 40"}},
        {"output 20 plays on channel 4", [] { Midi_NoteOn(20, 61, 90); }, {"94 3D 5A"}},
        {"output 20 note off", [] { Midi_NoteOff(20, 61, 0); }, {"84 3D 00"}},
        {"patch: bank select, then program", [] { Midi_SetPatch(5, 40, 2, 77); }, {"B5 00 02", "C5 28 00"}},
        {"pan", [] { Midi_SetPan(5, 30); }, {"B5 0A 1E"}},
        {"volume", [] { Midi_SetVolume(15, 99); }, {"BF 07 63"}},
        {"output 20 drops its patch", [] { Midi_SetPatch(20, 40, 2, 0); }, {}},
        {"output 20 drops its pan", [] { Midi_SetPan(20, 30); }, {}},
        {"output 20 drops its volume", [] { Midi_SetVolume(20, 99); }, {}},
        {"a value above 127 stays a data byte", [] { Midi_NoteOn(0, 60, 200); }, {"90 3C 7F"}},
        {"an output outside 0..31 sends nothing", [] { Midi_NoteOn(32, 60, 100); }, {}},
    };
    for (const auto& c : cases) {
        // Without this an empty expected list could not prove that the call sent nothing.
        ClearSent();
        c.call();
        EXPECT_EQ(Sent(), c.expected) << c.what;
    }
    // A program change is two bytes long.
    ClearSent();
    // The hex text pads a program change to three bytes ("C5 28 00" above), so the real length has
    // to be read from the recorded message.
    Midi_SetPatch(1, 7, 0, 0);
    ASSERT_EQ(loop_->Sent().size(), 2u);
    EXPECT_EQ(loop_->Sent()[0].length, 3u);
    EXPECT_EQ(loop_->Sent()[1].length, 2u);
}

TEST_F(SoundOutputTest, AllNotesOffSendsController120TwicePerMidiChannel) {
    OpenMidiDevice();
    Midi_AllNotesOff();
    Strings expected;
    // The 32 outputs fold onto 16 channels, so B0 78 00 is expected at index 0 and again at index
    // 16.
    for (int i = 0; i < 32; ++i) expected.push_back(Hex(Msg(0xB0 + i % 16, 120, 0)));
    EXPECT_EQ(Sent(), expected);
    ClearSent();
    // Output 17 folds onto channel 1, and a single output sends its message once.
    Midi_ChannelNotesOff(17);
    EXPECT_EQ(Sent(), Strings{"B1 78 00"});
}

TEST_F(SoundOutputTest, TheSynthesizerGetsStreamEventsAndInstrumentsTheirOwn) {
    FakeSynth();
    // Output 6 plays instrument 4242 on that instrument's channel 3. The other outputs play their
    // own streams, whose handles here are 100 plus the output.
    MakeInstrumentOutput(6, 4242, 3);
    // A stream takes the velocity in the upper word: 100 * 65536 + 60 = 6553660. An instrument
    // takes it in the second byte: 90 * 256 + 62 = 23102. Note off sends the key alone to both, so
    // the release velocities 50 and 90 are lost. A font line reads stream, then font/program/bank,
    // and a program of -1 stands for every preset.
    const SendCase cases[] = {
        {"note on: key, velocity x 65536", [] { Midi_NoteOn(2, 60, 100); }, {"stream 102 ev 1 6553660"}},
        {"note off: the key alone", [] { Midi_NoteOff(2, 60, 50); }, {"stream 102 ev 1 60"}},
        {"pan", [] { Midi_SetPan(2, 30); }, {"stream 102 ev 13 30"}},
        {"outputs above 15 keep their volume here", [] { Midi_SetVolume(20, 99); }, {"stream 120 ev 12 99"}},
        {"patch without a font: bank, then program",
         [] { Midi_SetPatch(2, 40, 1, 0); },
         {"stream 102 ev 10 1", "stream 102 ev 2 40"}},
        {"patch with a font: the font's one preset first",
         [] { Midi_SetPatch(2, 40, 1, 77); },
         {"font 102 77/40/1", "stream 102 ev 10 1", "stream 102 ev 2 40"}},
        {"the drum output takes every preset of the font",
         [] { Midi_SetPatch(9, 16, 0, 78); },
         {"font 109 78/-1/0", "stream 109 ev 10 0", "stream 109 ev 2 16"}},
        {"instrument note on: key, velocity x 256", [] { Midi_NoteOn(6, 62, 90); }, {"vst 4242/3 ev 1 23102"}},
        {"instrument note off", [] { Midi_NoteOff(6, 62, 90); }, {"vst 4242/3 ev 1 62"}},
        {"instrument pan", [] { Midi_SetPan(6, 10); }, {"vst 4242/3 ev 13 10"}},
        {"instrument volume", [] { Midi_SetVolume(6, 100); }, {"vst 4242/3 ev 12 100"}},
        {"an instrument's patch changes its stream, not the instrument",
         [] { Midi_SetPatch(6, 5, 0, 77); },
         {"font 106 77/5/0", "stream 106 ev 10 0", "stream 106 ev 2 5"}},
    };
    for (const auto& c : cases) {
        log_.clear();
        c.call();
        EXPECT_EQ(log_, c.expected) << c.what;
    }
}

TEST_F(SoundOutputTest, AllNotesOffEmptiesAnInstrumentSharedByTwoOutputsOnce) {
    FakeSynth();
    // Outputs 2 and 5 share instrument 4242 through its channels 0 and 1, while output 7 has
    // instrument 9 to itself. One update is therefore expected, between the two users of 4242.
    MakeInstrumentOutput(2, 4242, 0);
    MakeInstrumentOutput(5, 4242, 1);
    MakeInstrumentOutput(7, 9, 0);
    Midi_AllNotesOff();

    auto count = [&](const std::string& line) { return std::count(log_.begin(), log_.end(), line); };
    // Gives the first match, or the size of the log when the line is missing. The exact counts
    // checked first make sure that the lines compared by position are there.
    auto index = [&](const std::string& line) { return std::find(log_.begin(), log_.end(), line) - log_.begin(); };
    EXPECT_EQ(count("update"), 1);
    for (const char* who : {"vst 4242/0", "vst 4242/1", "vst 9/0"}) {
        EXPECT_EQ(count(std::string(who) + " ev 18 0"), 1) << who;
        // Besides event 18, each instrument output gets a note off for every key from 40 to 110,
        // both ends included, which makes 71 lines.
        for (int key = 40; key <= 110; ++key)
            EXPECT_EQ(count(std::string(who) + " ev 1 " + std::to_string(key)), 1) << who;
    }
    // The keys just outside the range are left alone.
    EXPECT_EQ(count("vst 4242/0 ev 1 39") + count("vst 4242/0 ev 1 111"), 0);
    // The streams of outputs 2, 5 and 7 are emptied too, although those outputs play instruments.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(count("stream " + std::to_string(100 + i) + " ev 18 0"), 1) << i;
    // The first output's events reach the instrument before the second's are queued.
    EXPECT_LT(index("vst 4242/0 ev 1 110"), index("update"));
    EXPECT_LT(index("update"), index("vst 4242/1 ev 18 0"));
    // Three instrument outputs with 1 + 71 lines each, one update and 32 streams: 249 lines and
    // nothing else.
    EXPECT_EQ(log_.size(), 3u * 72u + 1u + 32u);

    log_.clear();
    // One output alone has no second user of the instrument to wait for, so no update comes: 72
    // instrument lines and its own stream make 73.
    Midi_ChannelNotesOff(5);
    EXPECT_EQ(count("update"), 0);
    EXPECT_EQ(log_.front(), "vst 4242/1 ev 18 0");
    EXPECT_EQ(log_.back(), "stream 105 ev 18 0");
    EXPECT_EQ(log_.size(), 73u);
}

TEST_F(SoundOutputTest, ANoteHeldTwiceOnAnOutputEndsWithItsLastHolder) {
    OpenMidiDevice();
    auto held = [] { return HeldNoteCounts[3][60]; };
    // The count goes 1, 2, 1, 0 and then stays at 0 instead of turning negative. Every press is
    // sent, but a release is sent only when no holder remains after it. The last step shows that a
    // release without a holder still goes out.
    struct Step {
        bool on;
        Strings sent;
        std::int32_t count;
    } steps[] = {
        {true, {"93 3C 64"}, 1},  {true, {"93 3C 64"}, 2}, {false, {}, 1},  // the other holder keeps it sounding
        {false, {"83 3C 64"}, 0},                                           // the last holder ends it
        {false, {"83 3C 64"}, 0},                                           // nothing held: ends it again
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        ClearSent();
        if (steps[i].on)
            OutChannel_NoteOn(3, 60, 100, false);
        else
            OutChannel_NoteOff(3, 60, 100, false);
        // The message and the count are checked after every step, since a wrong count would only
        // be heard at a later release.
        EXPECT_EQ(Sent(), steps[i].sent) << "step " << i;
        EXPECT_EQ(held(), steps[i].count) << "step " << i;
    }
}

TEST_F(SoundOutputTest, WhileThePlayerRunsOnlyLiveNotesSoundAndTheyAreCountedForIt) {
    OpenMidiDevice();
    // Slot 2 plays on output 4, so calls by channel and calls by output both show up as status 94
    // or 84.
    MidiChannel(2, 4);
    std::vector<LiveNoteCountTable> handed;
    // Stores a copy of each table, so handed[0] still shows the state after the first press once
    // later notes have changed the counts.
    MidiServices().HandLiveNotes = [&](const LiveNoteCountTable& t) { handed.push_back(t); };
    ThreadEngineRunning = true;

    Channel_NoteOn(2, 64, 100, false);  // a channel player's note
    OutChannel_NoteOn(4, 65, 100, false);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(HeldNoteCounts[4][65], 1);  // counted although not sent
    // This brings the count to 0, which would send a note off with the player stopped, but sends
    // nothing while it runs.
    OutChannel_NoteOff(4, 65, 100, false);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(HeldNoteCounts[4][65], 0);

    Channel_NoteOn(2, 64, 100, true);  // a key of the user
    OutChannel_NoteOn(4, 66, 90, true);
    EXPECT_EQ(Sent(), (Strings{"94 40 64", "94 42 5A"}));
    // Each live note hands over one table, whether it came by channel or by output.
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0][64], 1);
    EXPECT_EQ(handed[1][66], 1);
    EXPECT_EQ(LiveNoteCounts[64], 1);

    ClearSent();
    Channel_NoteOff(2, 64, 100, true);
    OutChannel_NoteOff(4, 66, 100, true);
    EXPECT_EQ(Sent(), (Strings{"84 40 64", "84 42 64"}));
    ASSERT_EQ(handed.size(), 4u);
    // The fourth table follows the second release, so both keys are back at 0 in it.
    EXPECT_EQ(handed[3][64] + handed[3][66], 0);

    // A release whose press came before the counts were cleared does not count below zero.
    Channel_NoteOff(2, 70, 100, true);
    EXPECT_EQ(LiveNoteCounts[70], 0);

    ThreadEngineRunning = false;
    ClearSent();
    handed.clear();
    // The same channel note that was held back above goes out now that the player has stopped, and
    // it hands over no table.
    Channel_NoteOn(2, 64, 100, false);
    EXPECT_EQ(Sent(), Strings{"94 40 64"});
    EXPECT_TRUE(handed.empty());

    LiveNoteCounts[10] = 3;
    ClearLiveNoteCounts();
    EXPECT_EQ(LiveNoteCounts[10], 0);
    EXPECT_TRUE(handed.empty());  // clearing hands nothing over
}

TEST_F(SoundOutputTest, AChannelNotInUsePlaysOnOutputZero) {
    OpenMidiDevice();
    MidiChannel(3, 12);
    // The slot still names output 7, so a status of 90 instead of 97 shows that InUse decides
    // before the output is read.
    MidiChannel(4, 7).InUse = 0;  // freed
    const struct {
        std::int32_t slot;
        const char* sent;
    } cases[] = {{3, "9C 3C 64"}, {-1, "90 3C 64"}, {4, "90 3C 64"}, {50, "90 3C 64"}, {500, "90 3C 64"}};
    for (const auto& c : cases) {
        ClearSent();
        Channel_NoteOn(c.slot, 60, 100, false);
        EXPECT_EQ(Sent(), Strings{c.sent}) << c.slot;
    }
}

TEST_F(SoundOutputTest, TheShownOutputsNotesAreMarkedOnThePianoWindow) {
    OpenMidiDevice();
    Strings marks;
    MidiServices().ShowNote = [&](std::int32_t n) { marks.push_back("show " + std::to_string(n)); };
    MidiServices().HideNote = [&](std::int32_t n) { marks.push_back("hide " + std::to_string(n)); };
    // Output 4 sounds its note below but leaves no mark, because marks follow this one output.
    ShownOutChannelI = 3;
    OutChannel_NoteOn(3, 60, 100, false);
    OutChannel_NoteOn(4, 61, 100, false);
    OutChannel_NoteOff(4, 61, 100, false);
    OutChannel_NoteOff(3, 60, 100, false);
    EXPECT_EQ(marks, (Strings{"show 60", "hide 60"}));
}

// Fills the lists so that index, program and bank can be told apart in the bytes. Melodic entry i
// has program 10 + i and bank i % 2, so entry 5 sends bank 1 and program 15 (0F). Entry 1 is
// program 11 in the melodic list but program 8 in the drum list, which shows which list was used.
class PatchSending : public SoundOutputTest {
protected:
    void SetUp() override {
        SoundOutputTest::SetUp();
        OpenMidiDevice();
        for (int i = 0; i < 8; ++i)
            MelodicPatchList[static_cast<std::size_t>(i)] = PatchEntry{
                "m" + std::to_string(i), static_cast<std::int16_t>(10 + i), static_cast<std::uint8_t>(i % 2), 0};
        DrumPatchList[0] = PatchEntry{"Standard", 0, 0, 0};
        DrumPatchList[1] = PatchEntry{"Room", 8, 1, 0};
    }
};

TEST_F(PatchSending, AChannelsPatchComesFromTheDrumListOnOutputNineAndIsRemembered) {
    MidiChannel(0, 2);
    MidiChannel(1, 9);
    Channel_SetPatch(0, 5);
    EXPECT_EQ(Sent(), (Strings{"B2 00 01", "C2 0F 00"}));
    // What is remembered is the index into the list, 5, and not the program 15.
    EXPECT_EQ(OutputCurrentPatch[2], 5);
    ClearSent();
    Channel_SetPatch(1, 1);
    EXPECT_EQ(Sent(), (Strings{"B9 00 01", "C9 08 00"}));
    EXPECT_EQ(OutputCurrentPatch[9], 1);
    // While the player runs the patch still goes out.
    ThreadEngineRunning = true;
    ClearSent();
    Channel_SetPatch(0, 2);
    EXPECT_EQ(Sent(), (Strings{"B2 00 00", "C2 0C 00"}));
    // A free entry is remembered but names no sound to send.
    ClearSent();
    Channel_SetPatch(0, 200);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(OutputCurrentPatch[2], 200);
}

TEST_F(PatchSending, EveryChannelOfAnOutputSendsItsPatchAndPanTheLastOneStays) {
    MidiChannel(0, 2, 5, 20);
    MidiChannel(1, 9, 1, 70);
    MidiChannel(2, 2, 6, 100);
    MidiChannel(3, 20, 3, 50);            // dropped by the device
    AddChannel(2000, true, 4, true, "");  // an audio channel has no output here
    // The messages are grouped by output, and by slot within an output. Slots 0 and 2 on output 2
    // therefore come before slot 1 on output 9, and slot 2's program 16 and pan 100 are what
    // output 2 is left with.
    SendAllPatches();
    EXPECT_EQ(Sent(), (Strings{"B2 00 01", "C2 0F 00", "B2 0A 14", "B2 00 00", "C2 10 00", "B2 0A 64", "B9 00 01",
                               "C9 08 00", "B9 0A 46"}));
    ClearSent();
    SendOutChannelPatch(9);
    EXPECT_EQ(Sent(), (Strings{"B9 00 01", "C9 08 00", "B9 0A 46"}));
}

// Sets both fixed points of a curve.
void Flat(PanVol_Class& curve, std::int32_t value) {
    // Equal values at both ends keep the curve level until a point is added between them.
    curve.Set_Point_Val(PanVol_Class::Get_FirstPoint_ID(), value, Const_NoValue);
    curve.Set_Point_Val(PanVol_Class::Get_LastPoint_ID(), value, Const_NoValue);
}

TEST_F(SoundOutputTest, AutomationSendsAnOutputsCurveValueWhenItChanges) {
    OpenMidiDevice();
    SongEndTime = 16.0;
    for (int i = 0; i < 32; ++i) {
        Flat(OutputPanMaps[static_cast<std::size_t>(i)], 64);
        Flat(OutputVolumeMaps[static_cast<std::size_t>(i)], 100);
    }
    Flat(OutputPanMaps[4], 0);
    OutputPanMaps[4].Add_Point(8.0, 100);  // a ramp from 0 at beat 0 to 100 at beat 8
    Flat(OutputVolumeMaps[6], 20);

    PlayPanAutomationAt(0.0);  // the first step sends every output
    Strings first = Sent();
    ASSERT_EQ(first.size(), 16u);  // outputs 16..31 are dropped by the device
    EXPECT_EQ(first[4], "B4 0A 00");
    EXPECT_EQ(first[5], "B5 0A 40");
    ClearSent();
    // Halfway up the ramp the value is 4 / 8 * 100 = 50, or 32 in hex. The other curves are level,
    // so their values equal the last ones sent and nothing goes out for them.
    PlayPanAutomationAt(4.0);
    EXPECT_EQ(Sent(), Strings{"B4 0A 32"});
    ClearSent();
    PlayPanAutomationAt(4.0);
    EXPECT_TRUE(Sent().empty());

    ClearSent();
    // This variant raises values below 64 before it compares them with the last value sent, while
    // the curve itself keeps its 20.
    PlayVolumeAutomationFloor(0.0);
    ASSERT_EQ(Sent().size(), 16u);
    EXPECT_EQ(Sent()[6], "B6 07 40");  // 20 raised to 64
    ClearSent();
    PlayVolumeAutomationFloor(3.0);
    EXPECT_TRUE(Sent().empty());  // still 20, so still 64: nothing new
    // The plain variant works with 20 itself, which differs from the 64 sent last, so output 6
    // alone sends again.
    PlayVolumeAutomationAt(3.0);
    EXPECT_EQ(Sent(), Strings{"B6 07 14"});
    EXPECT_EQ(LastVolumeSent[6], 20);
    EXPECT_EQ(LastVolumeSent[20], 100);  // remembered although the device dropped it

    // A channel player forgets its output's last values, so the next step sends them again.
    LastVolumeSent[6] = -1;
    ClearSent();
    // Starting applies the floor of 64 too. Only output 6 was forgotten; the others still match
    // their remembered 100 and stay quiet.
    ApplyVolumeAutomationStart();
    EXPECT_EQ(Sent(), Strings{"B6 07 40"});
}

TEST_F(SoundOutputTest, TheCymbalNotesAreTheTenDrumNotes) {
    const std::vector<int> cymbals = {42, 44, 46, 49, 51, 52, 53, 55, 57, 59};
    // Runs through all 128 notes, so a note wrongly counted as a cymbal is found as well as a
    // missing one.
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ(IsCymbalNote(n), std::find(cymbals.begin(), cymbals.end(), n) != cymbals.end()) << n;
}

}  // namespace
}  // namespace mvr::test
