// A new project's defaults and what clearing releases.

#include "ProjectTestSupport.h"

#include <algorithm>

#include "platform/audio/AudioEngine.h"
#include "project/LoadProject.h"
#include "project/MidiImport_Class.h"
#include "project/SaveProject.h"
#include "vst/VstDsp.h"

namespace mvr::test {
namespace {

// The tests put the global project state into a known condition, call NewProject or
// Clear_ProjectData, and read the same globals again. The difference between the two calls is the
// point: the first also resets the song settings, the second leaves them.
class NewProjectTest : public ProjectTest {};

TEST_F(NewProjectTest, ANewProjectHasEveryDefault) {
    // Project data, song settings, effects, outputs and the undo list are all disturbed first, so
    // that the checks below do not simply find a state nobody had touched.
    AddMidiChannel("Piano", 0);
    AddAudioChannel("Voice");
    AddMark(4.0, -1.0, "Old");
    TempoMap.AddTempoChange(8.0, 120);
    SongBPM = 140;
    KeyboardTuning = 4;
    NotesOctave = 1;
    ProjectID = 12;
    ProjectPath = "x.mvr";
    ProjectInfo = ProjectInfoRecord{"Song", "Author", "Comment"};
    FXTables.FXFlanger[130].Depth = 3.0f;
    FXEnableFlags[130].Flanger = -1;
    OutputChannels[3].IsVSTi = -1;
    OutputChannels[3].Name = "Bound";
    OutputVolumeMaps[5].Add_Point(2.0, 10);
    UndoModule::Push({UndoPushKind::TempoMap, "Edit"});
    // Drops the view calls made during this preparation, so each Has() below can only find a call
    // that came from NewProject.
    views.log.clear();

    NewProject();
    EXPECT_EQ(CountChannels(), 0);
    EXPECT_EQ(ChannelCount, 0);
    EXPECT_EQ(ChannelNameCounter, 0);
    // One mark and not none: the added one is gone and a start mark at position 0 stands in its
    // place.
    EXPECT_EQ(MarksCount, 1);
    EXPECT_EQ(MarksTable[0].Name, "Start");
    EXPECT_EQ(MarksTable[0].StartPos, 0.0);
    EXPECT_EQ(MarksTable[0].EndPos, -1.0);
    EXPECT_TRUE(TempoMap.ListedChanges().empty());
    // The tempo window lists no change any more.
    EXPECT_TRUE(views.Has("tempo.Update_View()"));
    EXPECT_EQ(SongBPM, 80);
    EXPECT_EQ(KeyboardTuning, 0);
    EXPECT_EQ(NotesOctave, 3);
    EXPECT_EQ(QChordsOctave, 3);
    EXPECT_EQ(MetronomeVolume, 70);
    EXPECT_EQ(MetronomeNote, 44);
    EXPECT_TRUE(RecordingOptions().UseMetronome);
    EXPECT_EQ(ReservedB, -1);
    EXPECT_EQ(ReservedC, 4);
    EXPECT_EQ(ProjectID, 0);
    EXPECT_EQ(ProjectPath, "");
    EXPECT_EQ(ProjectInfo.Title, "Untitled");
    EXPECT_EQ(ProjectInfo.Author, "Author");
    EXPECT_EQ(ProjectInfo.Comment, "Comment");
    EXPECT_FALSE(ProjectChanged);
    // With the pushed step gone the count reads -1, not 0.
    EXPECT_EQ(UndoModule::UndoCount(), -1);
    EXPECT_EQ(RecStartPos, -1.0);
    EXPECT_EQ(PlayPos, 0.0);
    // Effect slot 130, the last audio slot, has the defaults: flanger depth 100, off.
    EXPECT_EQ(FXTables.FXFlanger[130].Depth, 100.0f);
    EXPECT_EQ(FXTables.FXFlanger[130].Feedback, 0.0f);
    EXPECT_EQ(FXTables.FXFlanger[130].Frequency, 1.0f);
    EXPECT_EQ(FXEnableFlags[130].Flanger, 0);
    EXPECT_EQ(OutputChannels[3].IsVSTi, 0);
    // The index counts from 0 and the name from 1, so output 3 is called Channel 4 and output 9 is
    // Channel 10, the drums.
    EXPECT_EQ(OutputChannels[3].Name, "Channel 4");
    EXPECT_EQ(OutputChannels[9].Name, "Channel 10 (Drums)");
    // Volume curves start and end at 124, pan curves at 64.
    EXPECT_EQ(OutputVolumeMaps[5].Play_GetValue_At_TimePos(0.0), 124);
    // Position 2.0 is where a point of value 10 was added above; reading 124 there shows that the
    // point is gone.
    EXPECT_EQ(OutputVolumeMaps[5].Play_GetValue_At_TimePos(2.0), 124);
    EXPECT_EQ(OutputPanMaps[5].Play_GetValue_At_TimePos(0.0), 64);
    EXPECT_EQ(MCSong.Events.size(), 101u);
    EXPECT_EQ(MCSong.pvUbound_BarsData, 10);  // fitted to an empty song
    EXPECT_EQ(MCSong.EventBoxCreatorIDs.size(), 5u);
    EXPECT_TRUE(views.Has("main.SetSongKeyText(C Major)"));
    EXPECT_TRUE(views.Has("props.UnselectChannel()"));
    EXPECT_TRUE(views.Has("kb.UpdateChannelStyle(-1,268435455,0)"));
    EXPECT_TRUE(views.Has("frame.SetCaption(Melvora - Untitled [])"));
    EXPECT_TRUE(views.Has("mc.SetHelpFile(intro.html)"));
}

TEST_F(NewProjectTest, ANewProjectDeletesTheClipsOfProjectZeroOnly) {
    // The number before the dash is the project ID. The prefix must match from the start of the
    // name, since 10-1.wav also contains 0-1.wav, and the extension matches in either case.
    for (const char* name : {"0-1.wav", "0-1.snp", "0-12.WAV", "10-1.wav", "0-2.txt", "1-0.snp"})
        dir.Write(std::string("audio/") + name, "x");
    NewProject();
    for (const char* gone : {"0-1.wav", "0-1.snp", "0-12.WAV"})
        EXPECT_FALSE(std::filesystem::exists(dir / (std::string("audio/") + gone))) << gone;
    for (const char* kept : {"10-1.wav", "0-2.txt", "1-0.snp"})
        EXPECT_TRUE(std::filesystem::exists(dir / (std::string("audio/") + kept))) << kept;
}

TEST_F(NewProjectTest, ClearingKeepsTheSongSettingsAndReleasesTheRest) {
    AddMidiChannel("Piano", 0);
    AddMark(4.0, -1.0, "Kept");
    SongBPM = 120;
    ProjectInfo.Title = "Kept title";
    ProjectPath = "kept.mvr";
    // ChannelCount is not the number of channels present: clearing removes them all but leaves
    // this value, while NewProject sets it to 0.
    const std::int32_t count = ChannelCount;
    Clear_ProjectData();
    EXPECT_EQ(CountChannels(), 0);
    EXPECT_EQ(ChannelObjects[0].ChannelClass, nullptr);
    EXPECT_EQ(ChannelCount, count);
    // The mark added here and the one that was there before it.
    EXPECT_EQ(MarksCount, 2);
    EXPECT_EQ(SongBPM, 120);
    EXPECT_EQ(ProjectInfo.Title, "Kept title");
    EXPECT_EQ(ProjectPath, "kept.mvr");
}

// With the synthesizer as the output, a new, a loaded and an imported project
// each play through the sound device from the first Play, through the
// program's plug-in host: the streams of the outputs their MIDI channels use
// (and the metronome's) join the main mixer at once, their chains being empty.
TEST_F(NewProjectTest, NewLoadedAndImportedProjectsAreRoutedToTheSoundDevice) {
    ScopedEnv device{"MELVORA_AUDIO_DEVICE", "nosound"};
    ResetOutputDevices();
    ResetAudioRouting();
    OpenOutputDevice(DirectXDeviceID, true);
    // The destructor also runs when an ASSERT leaves the test early, so the device does not stay
    // open for later tests. Being declared after the environment setting, it runs before that
    // object is destroyed.
    struct CloseAtEnd {
        ~CloseAtEnd() {
            CloseOutputDevice(true);
            ResetAudioRouting();
        }
    } closeAtEnd;
    ASSERT_NE(DirectXOutputActive, 0);
    ASSERT_NE(InstalledPluginHost(), nullptr);
    // Lists, in rising order, the outputs whose synthesizer stream feeds the main mixer. The test
    // for 0 is needed because without a main mixer any stream whose mixer is also given as 0 would
    // count as routed.
    const auto routed = [] {
        std::vector<int> out;
        for (int n = 0; n < 32; ++n)
            if (MainMixer != 0 && audio::MixerOf(GetSynthStream(n)) == MainMixer) out.push_back(n);
        return out;
    };

    NewProject();
    // No channel exists yet, so output 9 is there for the metronome alone.
    EXPECT_EQ(routed(), std::vector<int>{9});
    EXPECT_EQ(AudioLib::ChannelIsActive(MainMixer), AudioLib::kActivePlaying);

    AddMidiChannel("Piano", 3);
    std::string bytes;
    ASSERT_TRUE(BuildProjectFile(bytes, 0, true));
    // Removes the channel on output 3 again, so that its routing below must come from loading the
    // bytes.
    NewProject();
    ASSERT_TRUE(LoadProject_From_Bytes(bytes, dir / "song.mvr", false, false));
    EXPECT_EQ(routed(), (std::vector<int>{3, 9}));

    // A MIDI file of one note on MIDI channel 6.
    const std::vector<std::uint8_t> midi = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
        'M', 'T', 'r', 'k', 0, 0, 0, 12, 0, 0x95, 60, 100, 96, 0x85, 60, 0, 0, 0xFF, 0x2F, 0};
    NewProject();
    MidiImport_Class importer;
    ProjectInfoRecord texts;
    ASSERT_TRUE(importer.ImportMidiData(midi, texts));
    // The expected outputs are read from the channel table and not written down as a number, so
    // the test checks the routing and not which output the import chooses.
    std::vector<int> want;
    for (int slot = 0; slot < kUserChannelSlots; ++slot)
        if (ChannelSlotInUse(slot)) want.push_back(Rec(slot).OutputIndex);
    ASSERT_EQ(want.size(), 1u);
    // The metronome's output is routed as well. It is added only if the import did not choose it
    // itself, as routed() names each output once, and then sorted to match its order.
    if (want[0] != 9) want.push_back(9);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(routed(), want);
}

}  // namespace
}  // namespace mvr::test
