// The program's own undo stacks behind the dispatcher: the steps the handlers
// record, and Undo and Redo going back through the messages.

#include "DispatcherTestSupport.h"

#include <filesystem>

#include "base/AppPaths_Class.h"
#include "model/UndoModule.h"
#include "platform/text/Encoding.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

using UndoMessagesTest = UndoDispatcherTest;

TEST_F(UndoMessagesTest, AnAddedChannelGoesAndComesBackInItsSlotWithItsIDNameAndEvents) {
    NewChannel();
    const std::int32_t id = NewChannel();
    const std::int32_t slot = GetChannelIndex(id);
    SendMsg(Msg_SetChannelName, id, "Strings", true);
    const NoteData n = Note(64, 2.0);
    SendMsg(Msg_AddEvent, id, EventType_Note, 3.0, &n);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo add channel");

    views.log.clear();
    UndoModule::Undo();
    EXPECT_EQ(GetChannelIndex(id), -1);
    EXPECT_TRUE(views.Has("list.Channel_Deleted(" + Num(id) + ")"));  // through the delete message
    EXPECT_EQ(UndoModule::RedoCaptionText(), "Redo add channel");

    UndoModule::Redo();
    ASSERT_EQ(GetChannelIndex(id), slot);
    EXPECT_EQ(text::TrimBlanks(Rec(slot).Name), "Strings");
    EXPECT_EQ(ChainStarts(CCOf(id)), std::vector<double>{3.0});
    EXPECT_EQ(EventsEditorOf(slot)->CC, &CCOf(id));
    EXPECT_EQ(EventsEditorOf(slot)->caption, "Midi events Editor [Strings]");

    UndoModule::Undo();
    EXPECT_EQ(GetChannelIndex(id), -1);
    EXPECT_EQ(ChannelCount, 1);
    UndoModule::Redo();
    EXPECT_EQ(GetChannelIndex(id), slot);
}

TEST_F(UndoMessagesTest, MovingAChannelLeavesTwoStepsAndTwoUndosBringItBack) {
    const std::int32_t id = NewChannel();
    SendMsg(Msg_SetChannelPatch, id, 2);
    SendMsg(Msg_SetOutputChannel, id, 6, false);
    EXPECT_EQ(UndoModule::UndoStep(0)->Caption, "Change patch");
    EXPECT_EQ(UndoModule::UndoStep(1)->Caption, "Change output channel");
    UndoModule::Undo();
    UndoModule::Undo();
    EXPECT_EQ(Rec(GetChannelIndex(id)).OutputIndex, 0);
    EXPECT_EQ(Rec(GetChannelIndex(id)).Patch, 2);
    EXPECT_EQ(UndoModule::RedoCount(), 1);
}

// A channel moved onto an output that another channel plays through takes that
// output's patch. The patch message's step used to hold the moved channel with
// its old patch on the new output, so undoing it gave the other channel that
// old patch too, and undoing the move left it there.
TEST_F(UndoMessagesTest, UndoingAMoveOntoAnOccupiedOutputLeavesTheOtherChannelsPatch) {
    const std::int32_t stays = NewChannel();
    SendMsg(Msg_SetOutputChannel, stays, 2, false);
    SendMsg(Msg_SetChannelPatch, stays, 3);
    const std::int32_t moves = NewChannel();
    SendMsg(Msg_SetChannelPatch, moves, 1);
    ASSERT_EQ(Rec(GetChannelIndex(moves)).OutputIndex, 0);
    const std::int32_t before = UndoModule::UndoCount();

    SendMsg(Msg_SetOutputChannel, moves, 2, false);
    EXPECT_EQ(Rec(GetChannelIndex(moves)).Patch, 3);
    EXPECT_EQ(UndoModule::UndoCount(), before + 2);
    UndoModule::Undo();
    EXPECT_EQ(Rec(GetChannelIndex(stays)).Patch, 3);
    EXPECT_EQ(Rec(GetChannelIndex(moves)).OutputIndex, 2);
    UndoModule::Undo();
    EXPECT_EQ(Rec(GetChannelIndex(stays)).Patch, 3);
    EXPECT_EQ(Rec(GetChannelIndex(stays)).OutputIndex, 2);
    EXPECT_EQ(Rec(GetChannelIndex(moves)).Patch, 1);
    EXPECT_EQ(Rec(GetChannelIndex(moves)).OutputIndex, 0);
    UndoModule::Redo();
    UndoModule::Redo();
    EXPECT_EQ(Rec(GetChannelIndex(moves)).OutputIndex, 2);
    EXPECT_EQ(Rec(GetChannelIndex(moves)).Patch, 3);
    EXPECT_EQ(Rec(GetChannelIndex(stays)).Patch, 3);
}

// Deleting the channel that makes the song long shortens it, and the shorter
// song deletes the automation points past its end: undoing the deletion brings
// the channel back with the points, and redoing it takes both again.
TEST_F(UndoMessagesTest, UndoingADeletionBringsBackTheCurvePointsTheShorterSongCut) {
    const std::int32_t keep = NewChannel();
    const std::int32_t longer = NewChannel();
    const NoteData early = Note(60, 1.0), late = Note(62, 1.0);
    SendMsg(Msg_AddEvent, keep, EventType_Note, 0.0, &early);
    SendMsg(Msg_AddEvent, longer, EventType_Note, 30.0, &late);
    SendMsg(Msg_AddEventsDone);
    ASSERT_EQ(SongEndTime, 39.0);
    SendMsg(Msg_AddVolumePoint, 3, 20.0, 50);
    SendMsg(Msg_AddPanPoint, 5, 25.0, 10);
    ASSERT_EQ(OutputVolumeMaps[3].TotalPoints, 2);

    UndoModule::Push({UndoPushKind::ChannelRemoved, "Delete channel", longer});
    SendMsg(Msg_DeleteChannel, longer);
    EXPECT_EQ(SongEndTime, 9.0);
    EXPECT_EQ(OutputVolumeMaps[3].TotalPoints, 1);
    EXPECT_EQ(OutputPanMaps[5].TotalPoints, 1);

    UndoModule::Undo();
    ASSERT_GE(GetChannelIndex(longer), 0);
    EXPECT_EQ(SongEndTime, 39.0);
    EXPECT_EQ(OutputVolumeMaps[3].TotalPoints, 2);
    EXPECT_EQ(OutputVolumeMaps[3].Play_GetValue_At_TimePos(20.0), 50);
    EXPECT_EQ(OutputPanMaps[5].TotalPoints, 2);
    EXPECT_EQ(OutputPanMaps[5].Play_GetValue_At_TimePos(25.0), 10);

    UndoModule::Redo();
    EXPECT_EQ(GetChannelIndex(longer), -1);
    EXPECT_EQ(OutputVolumeMaps[3].TotalPoints, 1);
    UndoModule::Undo();
    EXPECT_EQ(OutputVolumeMaps[3].TotalPoints, 2);
    EXPECT_EQ(OutputPanMaps[5].TotalPoints, 2);
}

// A volume change used to record only the channel's record, while a MIDI
// channel's volume lives in its output's volume curve: its undo changed nothing.
TEST_F(UndoMessagesTest, AVolumeChangeIsUndoneOnTheCurveThatHoldsIt) {
    const std::int32_t id = NewChannel();
    const std::int32_t audio = NewChannel(true);
    SendMsg(Msg_AddTempoChange, 8.0, 120);
    SendMsg(Msg_SetChannelVolume, id, 40);
    SendMsg(Msg_SetChannelVolume, audio, 30);
    UndoModule::Undo();
    const AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(audio))];
    EXPECT_EQ(StartValue(*s.VolumeCurve), 127);
    EXPECT_EQ(Rec(GetChannelIndex(audio)).Intensity, 127);
    UndoModule::Undo();
    EXPECT_EQ(StartValue(OutputVolumeMaps[0]), 127);
    UndoModule::Undo();
    EXPECT_TRUE(TempoMap.ListedChanges().empty());
    UndoModule::Redo();
    EXPECT_EQ(TempoMap.ListedChanges().size(), 1u);
}

// The effect dialog records the step, changes the slot's records and switches
// together, and sends the change; undo brings both back in the effect tables and
// hands them on to the outputs of the same instrument.
TEST_F(UndoMessagesTest, AnEffectSetUpIsUndoneAndRedoneWithItsSwitches) {
    const std::int32_t id = NewChannel();
    OutputChannels[0].IsVSTi = OutputChannels[3].IsVSTi = -1;
    OutputChannels[0].VSTiKey = OutputChannels[3].VSTiKey = "strings";
    SetFXEnabled(0, FXType_Reverb, true);
    FXTables.FXReverb[0].ReverbTime = 1500.0f;

    UndoModule::Push({UndoPushKind::ChannelFX, "SetUp Effect", 0});
    SetFXEnabled(0, FXType_Reverb, false);
    SetFXEnabled(0, FXType_Echo, true);
    FXTables.FXReverb[0].ReverbTime = 200.0f;
    FXTables.FXEcho[0].Feedback = 70.0f;
    SendMsg(Msg_ChannelFXChanged, id);
    ASSERT_TRUE(FXEnabled(3, FXType_Echo));

    UndoModule::Undo();
    for (std::int32_t slot : {0, 3}) {
        EXPECT_TRUE(FXEnabled(slot, FXType_Reverb)) << slot;
        EXPECT_FALSE(FXEnabled(slot, FXType_Echo)) << slot;
        EXPECT_EQ(FXTables.FXReverb[static_cast<std::size_t>(slot)].ReverbTime, 1500.0f) << slot;
        EXPECT_EQ(FXTables.FXEcho[static_cast<std::size_t>(slot)].Feedback, 50.0f) << slot;
    }
    UndoModule::Redo();
    EXPECT_FALSE(FXEnabled(0, FXType_Reverb));
    EXPECT_TRUE(FXEnabled(0, FXType_Echo));
    EXPECT_EQ(FXTables.FXReverb[0].ReverbTime, 200.0f);
    EXPECT_EQ(FXTables.FXEcho[0].Feedback, 70.0f);
}

TEST_F(UndoMessagesTest, AnAudioChannelsEffectStepKeepsToItsOwnSlot) {
    NewChannel();
    const std::int32_t audio = NewChannel(true);
    const std::int32_t slot = Rec(GetChannelIndex(audio)).AudioOutputIndex;
    SetFXEnabled(slot, FXType_Distortion, true);
    UndoModule::Push({UndoPushKind::ChannelFX, "SetUp Effect", slot});
    SetFXEnabled(slot, FXType_Distortion, false);
    FXTables.FXDistortion[static_cast<std::size_t>(slot)].Edge = 80.0f;
    SetFXEnabled(0, FXType_Chorus, true);
    SendMsg(Msg_ChannelFXChanged, audio);
    UndoModule::Undo();
    EXPECT_TRUE(FXEnabled(slot, FXType_Distortion));
    EXPECT_EQ(FXTables.FXDistortion[static_cast<std::size_t>(slot)].Edge, 15.0f);
    EXPECT_TRUE(FXEnabled(0, FXType_Chorus));
}

}  // namespace
}  // namespace mvr::test
