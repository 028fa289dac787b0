// The messages that act on the song as a whole: the recording area, the tempo
// messages and their undo rule, marks, transposition and speed, bars and the
// audio-clip operations.

#include "DispatcherTestSupport.h"

#include "base/Settings.h"
#include "model/UndoModule.h"

namespace mvr::test {
namespace {

class SongMessagesTest : public DispatcherTest {
protected:
    void SetUp() override {
        DispatcherTest::SetUp();
        midi = NewChannel();
        audio = NewChannel(true);
        ChannelClass& cc = CCOf(midi);
        for (double start : {0.0, 4.0, 12.0}) notes.push_back(cc.GetEvent_ID(AddNote(cc, start, 60)));
        AudioClipData clip;
        clip.LengthMS = 750;
        CCOf(audio).AddNewEvent(EventType_AudioClip, 2.0, &clip);
        views.log.clear();
        undo.steps.clear();
        ProjectChanged = false;
    }
    void TearDown() override {
        Global_MC_BarsOpMovesMidiData = 0;
        ProjectChanged = false;
        DispatcherTest::TearDown();
    }
    double StartOf(std::int32_t event) { return CCOf(midi).GetEventSlot(CCOf(midi).GetEvent_I(event)).StartTime; }
    std::int32_t midi = 0, audio = 0;
    std::vector<std::int32_t> notes;
};

TEST_F(SongMessagesTest, TheRecordingAreaKeepsItsEndAfterItsStart) {
    SendMsg(Msg_SetRecStart, 4.0);  // no area yet: the end is cleared first
    EXPECT_EQ(PrevMsgCode, Msg_SetRecStart);
    EXPECT_EQ(CurMsgCode, Msg_SetRecEnd);
    EXPECT_EQ(RecStartPos, 4.0);
    EXPECT_EQ(RecEndPos, -1.0);
    EXPECT_EQ(EventsEditorOf(0)->Rec_StartTime, 4.0);
    EXPECT_TRUE(views.Has("rec.UpdateTimeDisplay(4)"));

    SendMsg(Msg_SetRecEnd, 4.1);  // not more than 0.1 beat after the start
    EXPECT_EQ(RecEndPos, -1.0);
    SendMsg(Msg_SetRecEnd, 4.2);
    EXPECT_EQ(RecEndPos, 4.2);
    SendMsg(Msg_SetRecEnd, 8.0);
    SendMsg(Msg_SetRecStart, 7.0);
    EXPECT_EQ(RecEndPos, 8.0);
    SendMsg(Msg_SetRecStart, 9.0);
    EXPECT_EQ(RecEndPos, -1.0);
    EXPECT_EQ(RecStartPos, 9.0);
    SendMsg(Msg_SetRecEnd, 20.0);
    SendMsg(Msg_SetRecEnd, -1.0);
    EXPECT_EQ(RecEndPos, -1.0);
    EXPECT_TRUE(views.Has(Au(audio, "UpdateRecMarkers()")));
    EXPECT_TRUE(undo.steps.empty());
    EXPECT_FALSE(ProjectChanged);
}

TEST_F(SongMessagesTest, ARunOfTempoEditsIsOneUndoStep) {
    TempoMap.AddTempoChange(8.0, 100);
    std::int32_t id = 0, bpm = 0;
    double beat = 0;
    TempoMap.GetTempoChange(0, id, beat, bpm);
    for (int i = 0; i < 10; ++i) SendMsg(Msg_SetTempoChangeBPM, id, 100 + i);
    EXPECT_EQ(undo.steps, CallLog{"TempoMap(Modify tempo change BPM)"});
    SendMsg(Msg_UpdateSongLength);
    SendMsg(Msg_SetTempoChangeBPM, id, 90);
    EXPECT_EQ(undo.steps.size(), 2u);
    TempoMap.GetTempoChange(0, id, beat, bpm);
    EXPECT_EQ(bpm, 90);
    EXPECT_EQ(beat, 8.0);
    // The BPM edit's own order: the audio editors reload before the time rules.
    views.log.clear();
    SendMsg(Msg_SetTempoChangeBPM, id, 95);
    EXPECT_LT(views.IndexOf(Au(audio, "LoadData_From_CC(1)")), views.IndexOf(Ev(midi, "UpdateTimeRule()")));
    views.log.clear();
    SendMsg(Msg_AddTempoChange, 16.0, 70);
    EXPECT_LT(views.IndexOf(Ev(midi, "UpdateTimeRule()")), views.IndexOf(Au(audio, "LoadData_From_CC(1)")));
}

// The project tempo has no undo step, but it is kept with the project: a new
// tempo marks the project changed, the one it has (a load's own message) does not.
TEST_F(SongMessagesTest, TheProjectTempoIsShownAndReclockedWithoutAnUndoStep) {
    SendMsg(Msg_SetTempo, 133);
    EXPECT_EQ(SongBPM, 133);
    EXPECT_TRUE(TempoChanged);
    EXPECT_LT(views.IndexOf("mc.SetTempoText(133)"), views.IndexOf("main.SetTempoText(133)"));
    EXPECT_EQ(views.With("main.SetLengthText").size(), 1u);  // the song length, without the curve ends
    EXPECT_TRUE(views.With("pv").empty());
    EXPECT_TRUE(undo.steps.empty());
    EXPECT_TRUE(ProjectChanged);
    ProjectChanged = false;
    SendMsg(Msg_SetTempo, 133);
    EXPECT_FALSE(ProjectChanged);
}

TEST_F(SongMessagesTest, MarkMessagesMarkTheProjectAndRefreshEveryMarksView) {
    for (const char* name : {"A", "B", "C"}) SendMsg(Msg_AddMark, 1.0, -1.0, name);
    EXPECT_TRUE(ProjectChanged);
    views.log.clear();
    SendMsg(Msg_DeleteMark, 0);
    EXPECT_EQ(MarksTable[0].Name, "C");
    EXPECT_EQ(MarksCount, 2);
    EXPECT_EQ(views.log, (CallLog{"mc.View_UpdateMarks()", "mc.UpdateMarksComboBox()", "marks.Update_View()",
                                  Ev(midi, "LoadMarks()"), Au(audio, "LoadMarks()")}));
    SendMsg(Msg_RenameMark, 1, "B2");
    SendMsg(Msg_SetMarkColor, 1, 255);
    EXPECT_EQ(MarksTable[1].Name, "B2");
    EXPECT_EQ(MarksTable[1].Colour, 255);
    // A free entry is left alone; an index outside the table fails.
    SendMsg(Msg_RenameMark, 50, "ghost");
    EXPECT_EQ(MarksTable[50].Name, "");
    EXPECT_EQ(FailureOf([] { SendMsg(Msg_SetMarkColor, 100, 1); }), FailureKind::IndexOutOfRange);
}

TEST_F(SongMessagesTest, TransposingMovesTheMidiNotesOnly) {
    const std::string clipBefore = [&] {
        io::BinaryWriter w;
        CCOf(audio).UNDO_SaveData_To_File(w);
        return w.Take();
    }();
    OutputPanMaps[0].Add_Point(3.0, 10);
    MarksTable[0] = MarkRecord{-1, 5.0, -1.0, "m", 0};
    SendMsg(Msg_TransposeAll, 2);
    for (std::int32_t n : notes) EXPECT_EQ(NoteOf(CCOf(midi), n)->Note, 62);
    io::BinaryWriter w;
    CCOf(audio).UNDO_SaveData_To_File(w);
    EXPECT_EQ(w.Data(), clipBefore);
    EXPECT_EQ(views.log, (CallLog{Ev(midi, "LoadData_From_ChannelClass()"), Ev(midi, "Update_View()")}));
    EXPECT_EQ(OutputPanMaps[0].TotalPoints, 2);
    EXPECT_EQ(MarksTable[0].StartPos, 5.0);
    // A note pushed past 127 is deleted through the dispatcher.
    SendMsg(Msg_TransposeAll, 70);
    EXPECT_EQ(CCOf(midi).GetTotalEvents() + 1, 0);
}

TEST_F(SongMessagesTest, ChangingTheSpeedScalesEventsCurvesAndMarksButNotTheTempoMap) {
    TempoMap.AddTempoChange(8.0, 100);
    SendMsg(Msg_AddMark, 2.0, -1.0, "point");
    SendMsg(Msg_AddMark, 2.0, 3.0, "span");
    OutputVolumeMaps[4].Add_Point(6.0, 90);
    views.log.clear();
    SendMsg(Msg_ChangeSpeed, 2.0f);
    EXPECT_EQ(StartOf(notes[2]), 24.0);
    EXPECT_EQ(MarksTable[0].StartPos, 4.0);
    EXPECT_EQ(MarksTable[0].EndPos, -1.0);
    EXPECT_EQ(MarksTable[1].EndPos, 6.0);
    EXPECT_EQ(OutputVolumeMaps[4].Play_GetValue_At_TimePos(12.0), 90);
    EXPECT_EQ(TempoMap.ListedChanges().at(0).BeatN, 8.0);
    EXPECT_EQ(SongLength, 26.0);
    // The audio channel's audio editor reloads; no events editor is touched for it.
    EXPECT_TRUE(views.Has(Au(audio, "LoadData_From_CC(0)")));
    EXPECT_TRUE(views.With("ev" + std::to_string(audio) + ".").empty());
}

TEST_F(SongMessagesTest, BarsMoveTheSongOnlyWhenTheSettingAsks) {
    SendMsg(Msg_AddMark, 8.0, -1.0, "m");
    OutputPanMaps[2].Add_Point(10.0, 5);
    views.log.clear();
    SendMsg(Msg_InsertBars, 1, 2);
    EXPECT_EQ(views.log.front(), "mc.Bars_AddFreeBars(1,2)");
    EXPECT_EQ(StartOf(notes[1]), 4.0);  // the setting is off: only the Music Creator's bars

    Global_MC_BarsOpMovesMidiData = 1;
    SendMsg(Msg_InsertBars, 1, 2);
    EXPECT_EQ(StartOf(notes[1]), 12.0);
    EXPECT_EQ(StartOf(notes[0]), 0.0);
    EXPECT_EQ(OutputPanMaps[2].Play_GetValue_At_TimePos(18.0), 5);
    EXPECT_EQ(MarksTable[0].StartPos, 8.0);
    EXPECT_EQ(SongLength, 21.0);

    UpdateSongLength_Enabled = false;
    SendMsg(Msg_DeleteBars, 1, 2);
    EXPECT_EQ(StartOf(notes[1]), 4.0);
    EXPECT_EQ(SongLength, 21.0);  // not recomputed while updates are off
    EXPECT_TRUE(undo.steps.empty());
}

TEST_F(SongMessagesTest, AudioClipMessagesNeedAChannelInUse) {
    EXPECT_EQ(FailureOf([] { SendMsg(Msg_AudioClipsChanged, 42); }), FailureKind::NoChannel);
    EXPECT_EQ(FailureOf([] { SendMsg(Msg_SplitAudioClip, 42, 1, 100); }), FailureKind::NoChannel);
    // Without the clip editing the clip stays as it is and the editor still redraws.
    MsgServices().SplitAudioClip = nullptr;
    SendMsg(Msg_SplitAudioClip, audio, 1, 100);
    EXPECT_TRUE(views.Has(Au(audio, "UpdateView()")));
}

}  // namespace
}  // namespace mvr::test
