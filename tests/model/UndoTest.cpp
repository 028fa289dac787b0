// Undo steps and the undo and redo stacks: what a step holds and where, what
// restoring it brings back and records for the other direction, the stacks'
// limits and captions, and the work files (named, shared, deleted, never left open).

#include "model/UndoTestSupport.h"

#include "model/ModelTestSupport.h"
#include "platform/text/Encoding.h"

namespace mvr::test {
namespace {

using UndoModule::RedoCount;
using UndoModule::RedoStep;
using UndoModule::UndoCount;
using UndoModule::UndoStep;

class UndoTest : public UndoFixture {};

std::int32_t AddPoint(PanVol_Class& curve, double t, std::int32_t v) { return curve.Add_Point(t, v); }

// What a restore told the windows, without the Undo and Redo captions around it.
CallLog WithoutCaptions(const CallLog& log) {
    CallLog out;
    for (const std::string& line : log)
        if (line.find("SetEditMenuEntry(") == std::string::npos && line.find("SetToolbarButtonCaption(") == std::string::npos)
            out.push_back(line);
    return out;
}

TEST_F(UndoTest, UndoingEventsAndAllOutputCurvesRestoresThemAndLeavesARedoStepWithItsOwnFiles) {
    const std::int32_t slot = AddMidi("Lead");
    ChannelClass& cc = ListOf(slot);
    for (int i = 0; i < 5; ++i) AddNote(cc, i * 1.5, static_cast<std::uint8_t>(60 + i));
    AddPoint(OutputPanMaps[3], 2.0, 20);
    AddPoint(OutputVolumeMaps[31], 4.0, 90);
    FakePanVolEditor* panEditor = OpenOutputCurveEditor(views.log, 3, 1);
    const std::string events = Image(cc);
    const std::string pan3 = Image(OutputPanMaps[3]);
    const std::string vol31 = Image(OutputVolumeMaps[31]);

    UndoModule::Push({UndoPushKind::ChannelAndMaps, "Move Events", slot});
    ASSERT_EQ(UndoCount(), 0);
    std::vector<std::int32_t> kinds{UndoKind_ChannelEvents};
    for (int out = 0; out < 32; ++out) kinds.insert(kinds.end(), {UndoKind_VolumeMap, UndoKind_PanMap});
    EXPECT_EQ(Kinds(*UndoStep(0)), kinds);
    EXPECT_EQ(FileNames(*UndoStep(0)), (std::vector<std::string>{"undofile0.dat", "undofile1.dat"}));

    // The edit.
    cc.DeleteEvent(cc.GetEvent_ID(cc.FirstEventI), -1);
    AddNote(cc, 20.0, 40);
    AddPoint(OutputPanMaps[3], 6.0, 100);
    OutputVolumeMaps[31] = PanVol_Class();
    const std::string editedEvents = Image(cc);
    const std::string editedPan3 = Image(OutputPanMaps[3]);
    views.log.clear();

    UndoModule::Undo();
    EXPECT_EQ(Image(cc), events);
    EXPECT_EQ(Image(OutputPanMaps[3]), pan3);
    EXPECT_EQ(Image(OutputVolumeMaps[31]), vol31);
    EXPECT_EQ(panEditor->pv, &OutputPanMaps[3]);
    EXPECT_TRUE(views.Has("pv3pan.LoadData_From_Class()"));
    EXPECT_TRUE(views.Has("ev0.UNDO_Load_SelectedIDs_List()"));
    EXPECT_EQ(songLengthUpdates, 1);

    // The redo step holds the edited state under the same caption and kinds, in
    // one events file and one shared file for the 64 curves; the undo step's
    // files are gone with it.
    EXPECT_EQ(UndoCount(), -1);
    ASSERT_EQ(RedoCount(), 0);
    EXPECT_EQ(RedoStep(0)->Caption, "Move Events");
    EXPECT_EQ(RedoStep(0)->WMode, 1);
    EXPECT_EQ(Kinds(*RedoStep(0)), kinds);
    EXPECT_EQ(FileNames(*RedoStep(0)), (std::vector<std::string>{"redofile0.dat", "redofile1.dat"}));
    EXPECT_EQ(TempFiles(), (std::set<std::string>{"redofile0.dat", "redofile1.dat"}));

    UndoModule::Redo();
    EXPECT_EQ(Image(cc), editedEvents);
    EXPECT_EQ(Image(OutputPanMaps[3]), editedPan3);
    EXPECT_EQ(Image(OutputVolumeMaps[31]), Image(PanVol_Class()));
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(RedoCount(), -1);
    EXPECT_EQ(UndoStep(0)->Caption, "Move Events");
    EXPECT_EQ(TempFiles(), (std::set<std::string>{"undofile2.dat", "undofile3.dat"}));
}

TEST_F(UndoTest, TheStacksKeep201StepsAndThe202ndPushReleasesTheOldestWithItsFile) {
    const std::int32_t slot = AddMidi();
    for (int i = 0; i < 202; ++i) UndoModule::Push({UndoPushKind::ChannelEvents, "Add note " + std::to_string(i), slot});
    EXPECT_EQ(UndoCount(), 200);
    EXPECT_EQ(UndoStep(0)->Caption, "Add note 201");
    EXPECT_EQ(UndoStep(200)->Caption, "Add note 1");
    const std::set<std::string> files = TempFiles();
    EXPECT_EQ(files.size(), 201u);
    EXPECT_EQ(files.count("undofile0.dat"), 0u);
    EXPECT_EQ(files.count("undofile1.dat"), 1u);
    EXPECT_EQ(files.count("undofile201.dat"), 1u);

    // Clearing the project releases every step and starts the names again.
    UndoModule::ClearAllSteps();
    EXPECT_EQ(UndoCount(), -1);
    EXPECT_TRUE(TempFiles().empty());
    UndoModule::Push({UndoPushKind::ChannelEvents, "Add note", slot});
    EXPECT_EQ(FileNames(*UndoStep(0)), std::vector<std::string>{"undofile0.dat"});
}

// Every step that holds curves used to keep its shared file open for its whole
// life: with 201 undo and 201 redo steps that is 402 open files. The file is
// closed after each write and read back whole when the step is restored.
TEST_F(UndoTest, NoStepKeepsAFileOpen) {
    const std::int32_t slot = AddAudio();
    const int before = OpenFiles();
    for (int i = 0; i < 210; ++i) {
        UndoModule::Push({UndoPushKind::ChannelAndMaps, "Move Events", slot});
        UndoModule::Push({UndoPushKind::PanMap, "Move Pan points", i % 32});
        UndoModule::Push({UndoPushKind::AudioCurve, "move vol points", IDOf(slot), i % 2});
    }
    EXPECT_EQ(OpenFiles(), before);
    for (int i = 0; i < 150; ++i) UndoModule::Undo();
    EXPECT_EQ(RedoCount(), 149);
    EXPECT_EQ(OpenFiles(), before);
    for (int i = 0; i < 100; ++i) UndoModule::Redo();
    EXPECT_EQ(OpenFiles(), before);
}

TEST_F(UndoTest, CaptionsFollowTheNewestStepOfEachStack) {
    // No steps: disabled "Undo" and "Redo".
    UndoModule::UpdateUndoCaption();
    UndoModule::UpdateRedoCaption();
    EXPECT_EQ(views.log, (CallLog{"main.SetEditMenuEntry(0,Undo,0)", "main.SetToolbarButtonCaption(14,Undo)",
                                  "mc.SetToolbarButtonCaption(0,Undo)", "main.SetEditMenuEntry(1,Redo,0)",
                                  "main.SetToolbarButtonCaption(15,Redo)", "mc.SetToolbarButtonCaption(1,Redo)"}));

    AddMidi();
    UndoModule::Push({UndoPushKind::VolumeMap, "Add Vol point", 2});
    UndoModule::Push({UndoPushKind::PanMap, "Move Pan points", 0});
    views.log.clear();
    UndoModule::Push({UndoPushKind::PanMap, "Move Pan points", 0});
    EXPECT_TRUE(views.Has("main.SetEditMenuEntry(0,Undo move pan points,1)"));
    EXPECT_TRUE(views.Has("main.SetEditMenuEntry(1,Redo,0)"));  // the new edit emptied the redo stack

    views.log.clear();
    UndoModule::Undo();
    EXPECT_EQ(UndoModule::RedoCaptionText(), "Redo move pan points");
    EXPECT_TRUE(views.Has("main.SetEditMenuEntry(1,Redo move pan points,1)"));
    EXPECT_TRUE(views.Has("mc.SetToolbarButtonCaption(1,Redo move pan points)"));
    EXPECT_EQ(views.log.back(), "mc.SetToolbarButtonCaption(0,Undo move pan points)");
    UndoModule::Undo();
    UndoModule::Undo();
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo");
    EXPECT_EQ(views.log[views.log.size() - 3], "main.SetEditMenuEntry(0,Undo,0)");
    EXPECT_EQ(RedoCount(), 2);

    // A Redo leaves the rest of the redo stack; a new edit empties it.
    UndoModule::Redo();
    EXPECT_EQ(RedoCount(), 1);
    EXPECT_EQ(UndoModule::RedoCaptionText(), "Redo move pan points");
    UndoModule::Push({UndoPushKind::VolumeMap, "Add Vol point", 1});
    EXPECT_EQ(RedoCount(), -1);
    EXPECT_EQ(UndoModule::RedoCaptionText(), "Redo");
}

TEST_F(UndoTest, ProjectChangedIsSetByEveryPushUndoAndRedoThatDoesSomething) {
    const std::int32_t slot = AddMidi();
    UndoModule::Undo();
    UndoModule::Redo();
    EXPECT_FALSE(ProjectChanged);
    UndoModule::Push({UndoPushKind::ChannelRecord, "Change patch", slot});
    EXPECT_TRUE(ProjectChanged);
    for (auto command : {UndoModule::Undo, UndoModule::Redo}) {
        ProjectChanged = false;
        command();
        EXPECT_TRUE(ProjectChanged);
    }
    // While undo is off nothing is pushed, undone or redone.
    UndoEnabled = false;
    ProjectChanged = false;
    UndoModule::Push({UndoPushKind::ChannelRecord, "Change patch", slot});
    UndoModule::Undo();
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_FALSE(ProjectChanged);
}

TEST_F(UndoTest, UndoThenRedoLeavesTheEditAndTheStacksAsTheyWere) {
    const std::int32_t slot = AddMidi();
    ChannelClass& cc = ListOf(slot);
    UndoModule::Push({UndoPushKind::ChannelRecord, "Change patch", slot});
    UndoModule::Push({UndoPushKind::ChannelEvents, "Add note", slot});
    AddNote(cc, 3.0);
    const std::string after = Image(cc);
    UndoModule::Undo();
    EXPECT_EQ(cc.GetTotalEvents(), -1);
    UndoModule::Redo();
    EXPECT_EQ(Image(cc), after);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(RedoCount(), -1);
    EXPECT_EQ(UndoStep(1)->Caption, "Change patch");
}

TEST_F(UndoTest, AChannelRecordComesBackWithItsPatchAndPanOnTheOutputAndTheViewsTold) {
    MelodicPatchList[7] = PatchEntry{"Piano", 5, 1, 0};
    const std::int32_t a = AddMidi();
    const std::int32_t b = AddMidi();
    Rec(b).OutputIndex = Rec(a).OutputIndex;
    views.props.CurrentChannelID = IDOf(a);
    Rec(a).Patch = 7;
    Rec(a).Pan = 30;
    UndoModule::Push({UndoPushKind::ChannelRecord, "Change channel properties", a});
    const ChannelRecord before = Rec(a);
    Rec(a).Patch = 0;
    Rec(a).Pan = 99;
    Rec(a).Intensity = 5;
    views.log.clear();

    UndoModule::Undo();
    EXPECT_EQ(Rec(a).Intensity, before.Intensity);
    // The other channel on the output takes the patch and the pan too; the pan curve stays.
    for (std::int32_t s : {a, b}) {
        EXPECT_EQ(Rec(s).Patch, 7);
        EXPECT_EQ(Rec(s).PatchByte0, 5);
        EXPECT_EQ(Rec(s).Pan, 30);
    }
    EXPECT_EQ(StartValue(OutputPanMaps[Rec(a).OutputIndex]), 64);
    EXPECT_EQ(WithoutCaptions(views.log), (CallLog{"props.UpdateChannelProperties()", "list.UpdatePatches_From_GlobalChannels()",
                                  "list.UpdateVolume_From_GlobalChannels()", "mc.View_UpdateTrackList()"}));
    EXPECT_EQ(calls, CallLog{"RebuildAudioRouting(0,0)"});
    // The redo step holds the record as the undo found it.
    UndoModule::Redo();
    EXPECT_EQ(Rec(a).Pan, 99);
    EXPECT_EQ(Rec(a).Intensity, 5);
}

TEST_F(UndoTest, ARecordAskedForWithoutAChannelSaysSoAndRestoresNothing) {
    const std::int32_t slot = AddMidi("Kept");
    UndoModule::Push({UndoPushKind::ChannelRecord, "Change patch", -1});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error creating Undo");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(UndoCount(), 0);
    const ChannelRecord before = Rec(slot);
    UndoModule::Undo();
    EXPECT_EQ(Rec(slot).Name, before.Name);
    EXPECT_EQ(ui.messages.size(), 2u);  // the redo step asked for the same record
}

TEST_F(UndoTest, RenamingAnAudioChannelIsUndoneWithTheEditorCaption) {
    const std::int32_t slot = AddAudio("Vocals");
    UndoModule::Push({UndoPushKind::ChannelName, "change name", slot});
    EXPECT_EQ(UndoStep(0)->Caption, "change name");
    SetChannelName(IDOf(slot), "Choir");
    views.log.clear();
    UndoModule::Undo();
    EXPECT_EQ(text::TrimBlanks(Rec(slot).Name), "Vocals");
    EXPECT_EQ(AudioEditorOf(slot)->caption, "Audio Editor [Vocals]");
    EXPECT_EQ(WithoutCaptions(views.log), (CallLog{"list.UpdateChannelsName(" + Num(IDOf(slot)) + ",Vocals)",
                                  "props.NameChanged(" + Num(IDOf(slot)) + ",Vocals)", "rec.NameChanged(" + Num(IDOf(slot)) + ")",
                                  "au" + Num(IDOf(slot)) + ".SetCaption(Audio Editor [Vocals])"}));
    UndoModule::Redo();
    EXPECT_EQ(text::TrimBlanks(Rec(slot).Name), "Choir");
}

// Undoing the deletion of an audio channel used to give it new curves: its
// automation was lost. The step keeps both curves and brings them back.
TEST_F(UndoTest, ADeletedAudioChannelComesBackInItsSlotWithItsIDEventsAndCurves) {
    AddMidi();
    const std::int32_t slot = AddAudio("Take 1");
    const std::int32_t id = IDOf(slot);
    AudioClipData clip;
    clip.LengthMS = 1000;
    clip.FileN = 12;
    ListOf(slot).AddNewEvent(EventType_AudioClip, 2.0, &clip);
    const std::string events = Image(ListOf(slot));
    AudioPanVolSlot& curves = AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(id))];
    AddPoint(*curves.VolumeCurve, 3.0, 17);
    AddPoint(*curves.PanCurve, 5.0, 120);
    const std::string volume = Image(*curves.VolumeCurve);
    const std::string pan = Image(*curves.PanCurve);

    UndoModule::Push({UndoPushKind::Item, "Delete channel", slot, UndoKind_ChannelRemoved});
    RemoveChannel(id);
    ASSERT_EQ(GetChannelIndex(id), -1);
    views.log.clear();

    UndoModule::Undo();
    ASSERT_EQ(GetChannelIndex(id), slot);
    EXPECT_EQ(text::TrimBlanks(Rec(slot).Name), "Take 1");
    EXPECT_EQ(Image(ListOf(slot)), events);
    const AudioPanVolSlot& back = AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(id))];
    EXPECT_EQ(Image(*back.VolumeCurve), volume);
    EXPECT_EQ(Image(*back.PanCurve), pan);
    EXPECT_EQ(AudioEditorOf(slot)->CC, &ListOf(slot));
    EXPECT_EQ(AudioEditorOf(slot)->caption, "Audio Editor [Take 1]");
    EXPECT_TRUE(views.Has("list.AddNew_Channel(" + Num(id) + ",1)"));
    EXPECT_EQ(ChannelCount, 2);
    // Its inverse deletes it again.
    EXPECT_EQ(Kinds(*RedoStep(0)), std::vector<std::int32_t>{UndoKind_ChannelAdded});
    UndoModule::Redo();
    EXPECT_EQ(GetChannelIndex(id), -1);
    UndoModule::Undo();
    EXPECT_EQ(GetChannelIndex(id), slot);
    EXPECT_EQ(Image(*AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(id))].PanCurve), pan);
}

TEST_F(UndoTest, PanMapStepsHoldTheRecordOfTheFirstChannelOnTheOutputOrNone) {
    // With no channel on the output the step used to record slot 0's record
    // (free or another output's) and write it back on undo.
    UndoModule::Push({UndoPushKind::PanMap, "Add Pan point", 5});
    EXPECT_EQ(Kinds(*UndoStep(0)), std::vector<std::int32_t>{UndoKind_PanMap});

    const std::int32_t a = AddMidi();
    const std::int32_t b = AddMidi();
    Rec(a).OutputIndex = 5;
    Rec(b).OutputIndex = 5;
    UndoModule::Push({UndoPushKind::PanMap, "Change pan", 5});
    EXPECT_EQ(Kinds(*UndoStep(0)), (std::vector<std::int32_t>{UndoKind_PanMap, UndoKind_ChannelRecord}));
    EXPECT_EQ(UndoStep(0)->Item(1).ChannelIndex, a);
    SetChannelPan(IDOf(b), 10, true);
    UndoModule::Undo();
    EXPECT_EQ(StartValue(OutputPanMaps[5]), 64);
    EXPECT_EQ(Rec(a).Pan, 64);
    EXPECT_EQ(Rec(b).Pan, 64);
}

// The effect dialog changes a slot's records and its on/off flag together; the
// step used to bring back only the records.
TEST_F(UndoTest, AnEffectStepBringsBackTheSlotsRecordsAndSwitchesAndReappliesThem) {
    for (std::int32_t slot : {5, 40}) {
        effects[slot].Records = std::string(kEffectSlotRecordBytes, 'a');
        effects[slot].EnableFlags = {-1, 0, 0, 0, 0};
        UndoModule::Push({UndoPushKind::ChannelFX, "SetUp Effect", slot});
        effects[slot].Records = std::string(kEffectSlotRecordBytes, 'b');
        effects[slot].EnableFlags = {0, 0, 0, -1, 0};
    }
    views.props.CurrentChannelID = 3;
    UndoModule::Undo();
    UndoModule::Undo();
    for (std::int32_t slot : {5, 40}) {
        EXPECT_EQ(effects[slot].Records, std::string(kEffectSlotRecordBytes, 'a'));
        EXPECT_EQ(effects[slot].EnableFlags, (std::array<std::int16_t, 5>{-1, 0, 0, 0, 0}));
    }
    // An output's slot is shared with the outputs on its instrument; an audio channel's is its own.
    EXPECT_EQ(calls, (CallLog{"WriteEffectSlot(40)", "ApplyOutChannelFX(40,0)", "WriteEffectSlot(5)",
                              "ApplyOutChannelFX(5,0)", "ShareVSTChannelFX(5)"}));
    EXPECT_EQ(views.Count("props.UpdateFX(3)"), 2u);
    UndoModule::Redo();
    EXPECT_EQ(effects[5].EnableFlags, (std::array<std::int16_t, 5>{0, 0, 0, -1, 0}));
}

TEST_F(UndoTest, TempoMapTempoAndArrangementStepsComeBackWithTheirViews) {
    TempoMap.AddTempoChange(8.0, 140);
    SongBPM = 100;
    views.mc.arrangement = "chords C F G";
    UndoModule::Push({UndoPushKind::TempoMap, "Add tempo change"});
    UndoModule::Push({UndoPushKind::Item, "tempo", 0, UndoKind_TempoBPM});
    UndoModule::Push({UndoPushKind::MusicCreator, "change chord"});
    TempoMap.AddTempoChange(16.0, 60);
    SongBPM = 120;
    views.mc.arrangement = "chords Am";
    views.log.clear();

    UndoModule::Undo();
    EXPECT_EQ(views.mc.arrangement, "chords C F G");
    // The arrangement is read back after every other item of its step.
    EXPECT_EQ(WithoutCaptions(views.log).back(), "mc.UNDO_LoadFromFile(" + dir / "temp" + "/undofile1.dat)");
    UndoModule::Undo();
    EXPECT_EQ(SongBPM, 100);
    EXPECT_TRUE(views.Has("mc.SetTempoText(100)"));
    UndoModule::Undo();
    EXPECT_EQ(TempoMap.ListedChanges().size(), 1u);
    EXPECT_TRUE(TempoChanged);
    EXPECT_TRUE(views.Has("tempo.Update_View()"));
    EXPECT_EQ(songLengthUpdates, 2);  // the arrangement and the tempo map can change the song's length

    UndoModule::Redo();
    UndoModule::Redo();
    UndoModule::Redo();
    EXPECT_EQ(TempoMap.ListedChanges().size(), 2u);
    EXPECT_EQ(SongBPM, 120);
    EXPECT_EQ(views.mc.arrangement, "chords Am");
}

TEST_F(UndoTest, AStepsEventFilesReportTheAudioFilesTheyUse) {
    const std::int32_t slot = AddAudio();
    AudioClipData clip;
    clip.LengthMS = 500;
    clip.FileN = 7;
    ListOf(slot).AddNewEvent(EventType_AudioClip, 0.0, &clip);
    UndoModule::Push({UndoPushKind::ChannelEvents, "split event", slot});
    std::vector<std::int32_t> used;
    Services().Mark_AudioFileUsed = [&](std::int32_t n) { used.push_back(n); };
    UndoStep(0)->wGen_CC_UsedWav_List();
    EXPECT_EQ(used, std::vector<std::int32_t>{7});
}

TEST_F(UndoTest, AStepWhoseItemCannotBeRecordedIsDroppedAndTheFailurePassedOn) {
    AddMidi();
    UndoModule::Push({UndoPushKind::ChannelEvents, "Add note", 0});
    EXPECT_THROW(UndoModule::Push({UndoPushKind::ChannelEvents, "Add note", 7}), ModelError);
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(TempFiles(), std::set<std::string>{"undofile0.dat"});
}

}  // namespace
}  // namespace mvr::test
