// The arranger's one-part preview on a loopback MIDI device, against a clock
// the test moves: which player plays, in which order previews end, the tempo a
// part plays at, and stopping.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "McArrangerSong.h"
#include "base/AppPaths_Class.h"
#include "base/TempoMapReader.h"
#include "input/QChordClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/window/MCPartPreview.h"
#include "output/GCM_Midi.h"
#include "output/PartPlayers.h"
#include "output/midiapi.h"
#include "platform/midi/LoopbackMidi.h"
#include "support/LoopbackSent.h"
#include "support/TempDir.h"

namespace mvr::test::mc_cnv {
namespace {

using Strings = std::vector<std::string>;

// The slot indexes ChannelTable, while the ID is what a song lane stores to name its channel. The
// two differ on purpose, so a lookup by the wrong one finds nothing. Output 0 makes the note-on
// status byte 90, and output 9 makes it 99.
constexpr std::int32_t kMelodicSlot = 3, kMelodicID = 300;  // on output 0
constexpr std::int32_t kDrumSlot = 4, kDrumID = 400;        // on output 9

// Each test puts an event into the song, calls PreviewPart with that event's index and a data
// block, moves the clock through TickAt and compares what Notes takes from the loopback device.
// The song, channel table, paths and tempo map are globals, so SetUp and TearDown both reset them.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths().Clear();
        AppPaths().LoadPaths(dir.Write("prog/paths.cfg", "patterns=" + (dir / "prog/patterns") + "\n"), true);
        ResetGlobalChannels();
        InitOutputChannels();
        // The loopback backend is a member and so is already installed here. That order lets
        // OpenOutputDevice reach the loopback instead of a real device.
        ResetOutputDevices();
        ResetGCMMidi();
        OpenOutputDevice(0, true);
        ASSERT_NE(MidiOutHandle, 0u);
        for (const auto& [slot, id, output] : {std::tuple{kMelodicSlot, kMelodicID, 0}, {kDrumSlot, kDrumID, 9}}) {
            ChannelRecord& c = ChannelTable[static_cast<std::size_t>(slot)];
            c.InUse = -1;
            c.ChannelID = id;
            c.OutputIndex = static_cast<std::uint8_t>(output);
            c.Intensity = 100;
        }
        savedChord_ = PartPlayers().NewQChord;
        PartPlayers().NewQChord = [] { return std::make_unique<QChordClass>(); };
        savedBpm_ = SongBPM;
        // At 120 BPM a beat lasts 500 ms, the basis of the clock times in these tests. SongBPM and
        // the tempo map are given the same tempo.
        SongBPM = 120;
        tempo.SetSongTempo(120);
        SetSongTempoMap(&tempo);
        // The reset has to precede the lanes, since it would wipe them. The third PutLane argument
        // is the value a test passes first to PreviewPart: 4, 1 or 0.
        ResetMusicCreatorSong();
        PutLane(0, 0, 4, kMelodicID);  // piano
        PutLane(1, 1, 1, kMelodicID);  // clean guitar
        PutLane(2, 2, 0, kDrumID);     // drums
        preview.TimerEnabledChanged = [this](bool on) { timerLog.push_back(on ? "start" : "stop"); };
        // Discards anything sent while the device was being set up, so the first Notes call in a
        // test sees just the preview's messages.
        TakeSentNotes(loop);
    }
    void TearDown() override {
        // timerLog is declared after preview and is therefore destroyed before it. A callback left
        // bound could write to a dead vector.
        preview.TimerEnabledChanged = nullptr;
        // The global map points at the member tempo, which dies with the fixture.
        SetSongTempoMap(nullptr);
        SongBPM = savedBpm_;
        PartPlayers().NewQChord = savedChord_;
        ResetMusicCreatorSong();
        ResetOutputDevices();
        ResetGCMMidi();
        ResetGlobalChannels();
        AppPaths().Clear();
    }
    // Ticks of the preview timer at the given clock times while it runs.
    void TickAt(std::int64_t ms) {
        now = ms;
        // Acts like a real timer, which does not fire once disabled. A test that wants a tick
        // after the stop calls PlayTimer_Timer itself.
        if (preview.PlayTimerEnabled) preview.PlayTimer_Timer();
    }
    Strings Notes() { return TakeSentNotes(loop); }

    TempDir dir;
    midi::LoopbackMidi loop{1, 0};
    midi::ScopedBackend use{loop};
    FixedTempoMap tempo;
    std::int64_t now = 1000;
    // The clock reads now through the captured fixture, so assigning now moves the preview's time
    // without a tick.
    MCPartPreview preview{[this] { return now; }};
    Strings timerLog;

private:
    std::function<std::unique_ptr<QChordPlayer>()> savedChord_;
    std::int32_t savedBpm_ = 0;
};

TEST_F(PreviewTest, APianoPartPlaysThroughTheCleanGuitarPlayerForItsLength) {
    const MCBlockField block = ChordPartBlock({60, 64, 67});
    PutEvent(0, 0, 8.0f, 2.0f, 10);
    ASSERT_TRUE(preview.PreviewPart(4, 0, block.data()));
    // Type 4 is played by player 1, yet the tag below keeps the requested type, "4".
    EXPECT_EQ(preview.PreviewPlaying, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(preview.PlayTimerTag, "4");
    EXPECT_TRUE(preview.CtrlIsPlaying());
    EXPECT_EQ(timerLog, (Strings{"start"}));
    ASSERT_NE(preview.Player(1), nullptr);
    for (std::size_t p : {0u, 2u, 3u}) EXPECT_EQ(preview.Player(p), nullptr) << p;
    // The preview's clock starts at the event's own beat, not at zero.
    EXPECT_DOUBLE_EQ(preview.Clock()->GetTime(), 8.0);

    TickAt(1000);
    EXPECT_EQ(Notes(), (Strings{"90 3C 7F", "90 40 7F", "90 43 7F"}));
    // 990 ms are 1.98 beats, so the part starting at 8 is just short of its end at 10. The tick at
    // 2010 lands on 10.02 and ends it.
    TickAt(1990);  // beat 9.98 at 120 BPM
    EXPECT_TRUE(preview.CtrlIsPlaying());
    TickAt(2010);
    EXPECT_FALSE(preview.CtrlIsPlaying());
    EXPECT_FALSE(preview.PlayTimerEnabled);
    const Strings off = Notes();
    EXPECT_EQ(off.size(), 3u);
    // MIDI lets a note end either by an 80 message or by a note-on with velocity 0, so both are
    // accepted.
    for (const std::string& m : off) EXPECT_TRUE(m.starts_with("80 ") || m.ends_with(" 00")) << m;
    EXPECT_EQ(timerLog, (Strings{"start", "stop"}));
}

TEST_F(PreviewTest, ASecondBoxEndsTheFirstBeforeItSounds) {
    const MCBlockField piano = ChordPartBlock({60, 64, 67});
    const MCBlockField clean = ChordPartBlock({50});
    PutEvent(0, 0, 0.0f, 4.0f, 10);
    PutEvent(1, 1, 16.0f, 4.0f, 11);
    ASSERT_TRUE(preview.PreviewPart(4, 0, piano.data()));
    TickAt(1000);
    EXPECT_EQ(Notes().size(), 3u);
    // Half way into the second beat pair of the piano part, which would last until 3000. No tick
    // follows, so the three messages taken below can come just from the second PreviewPart call.
    now = 1500;
    ASSERT_TRUE(preview.PreviewPart(1, 1, clean.data()));
    EXPECT_EQ(preview.PlayTimerTag, "1");
    EXPECT_EQ(preview.PreviewPlaying, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(Notes().size(), 3u) << "the piano's notes end before the guitar starts";
    EXPECT_DOUBLE_EQ(preview.Clock()->GetTime(), 16.0);
    TickAt(1500);
    EXPECT_EQ(Notes(), (Strings{"90 32 7F"}));
}

TEST_F(PreviewTest, APartAfterATempoChangePlaysAtThatTempo) {
    // The change lies before the part's start at beat 8, so the preview must look up the tempo at
    // its start beat instead of using the song's first tempo.
    tempo.Add(4.0, 60);
    const MCBlockField block = ChordPartBlock({60});
    PutEvent(0, 0, 8.0f, 2.0f, 10);
    ASSERT_TRUE(preview.PreviewPart(4, 0, block.data()));
    TickAt(1000);
    EXPECT_EQ(Notes().size(), 1u);
    // 1900 ms at one beat per second give 8 + 1.9 = 9.9. At 120 BPM they would give 11.8, past the
    // end at 10.
    TickAt(2900);  // at 60 BPM beat 9.9; at 120 the part would have ended
    EXPECT_NEAR(preview.Clock()->GetTime(), 9.9, 1e-9);
    EXPECT_TRUE(preview.CtrlIsPlaying());
    EXPECT_TRUE(Notes().empty());
    TickAt(3010);
    EXPECT_FALSE(preview.CtrlIsPlaying());
    EXPECT_EQ(Notes().size(), 1u);
}

TEST_F(PreviewTest, StoppingSilencesThePreviewAndBeforeAnyPreviewChangesNothing) {
    preview.pv_StopCtrlPlayback();
    EXPECT_TRUE(Notes().empty());
    EXPECT_TRUE(timerLog.empty());
    EXPECT_EQ(preview.PlayTimerTag, "");
    for (std::size_t p = 0; p < MCPartPreview::kPlayers; ++p) EXPECT_EQ(preview.Player(p), nullptr);
    EXPECT_EQ(preview.Clock(), nullptr);

    // A drum pattern of one kick on every beat.
    DrumPattern pattern;
    pattern.RowNotes = {36, 38, 42, 46, 49, 51};
    pattern.PatternLength = 304;
    // 76 ticks are one beat and 304 one bar of four. The hits are on row 1, which is RowNotes[0]:
    // 36, or 24 in the hex message below.
    for (std::int32_t t = 0; t < 304; t += 76) pattern.Hits.push_back({t, 0, 1, 100});
    dir.Write("prog/patterns/Drums/Kick", DrumPatternBytes(pattern));
    MCBlockField drums{};
    MCCtrlBlock b(drums.data());
    b.SetPatternSet(-1);
    b.SetPatternName("Kick");
    PutEvent(0, 2, 4.0f, 4.0f, 10);
    ASSERT_TRUE(preview.PreviewPart(0, 0, drums.data()));
    EXPECT_EQ(preview.PreviewPlaying, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_TRUE(preview.CtrlIsPlaying());
    TickAt(1000);
    EXPECT_EQ(Notes(), (Strings{"99 24 7F"}));
    preview.pv_StopCtrlPlayback();
    EXPECT_FALSE(preview.CtrlIsPlaying());
    EXPECT_FALSE(preview.PlayTimerEnabled);
    // Note-offs and other messages may follow a stop, or none at all. What must not appear is a
    // sounding note-on on the drum channel.
    for (const std::string& m : Notes()) EXPECT_FALSE(m.starts_with("99 ") && !m.ends_with(" 00")) << m;
    now = 1600;  // the next kick would be due: nothing plays any more
    // Called directly, because TickAt would skip a disabled timer and prove nothing about the
    // player.
    preview.PlayTimer_Timer();
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(timerLog, (Strings{"start", "stop"}));

    // A part whose lane or channel is gone does not start, and the sounding one still stops.
    ASSERT_TRUE(preview.PreviewPart(0, 0, drums.data()));
    // The preview is sounding when its lane is marked unused. The failed call must still have
    // ended it, which the two checks after it confirm.
    MCSong.Channels[2].Used = 0;
    EXPECT_FALSE(preview.PreviewPart(0, 0, drums.data()));
    EXPECT_FALSE(preview.CtrlIsPlaying());
    EXPECT_FALSE(preview.PlayTimerEnabled);
}

}  // namespace
}  // namespace mvr::test::mc_cnv
