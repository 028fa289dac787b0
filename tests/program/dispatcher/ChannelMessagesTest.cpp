// Adding and deleting channels through the dispatcher, as the channel list, the
// main window and the Music Creator do.

#include "DispatcherTestSupport.h"
#include "platform/text/Encoding.h"

namespace mvr::test {
namespace {

using ChannelMessagesTest = DispatcherTest;

TEST_F(ChannelMessagesTest, TheFirstChannelGetsSlotZeroIdZeroOutputZeroAndChannel1) {
    SetFXEnabled(0, FXType_Reverb, true);
    SetFXEnabled(0, FXType_Echo, true);
    FXTables.FXEcho[0].Feedback = 12.0f;
    const std::int32_t id = SendMsg(Msg_AddChannel, false, true, false, MsgArg(), 3);
    ASSERT_EQ(id, 0);
    ASSERT_EQ(GetChannelIndex(0), 0);
    const ChannelRecord& r = Rec(0);
    EXPECT_EQ(r.OutputIndex, 0);
    EXPECT_EQ(text::TrimBlanks(r.Name), "Channel 1");
    EXPECT_EQ(r.Style, 3);
    EXPECT_EQ(r.KeyboardSetupFile, "default");
    EXPECT_EQ(r.Intensity, 80);
    // Volume 114 percent, 145 in curve units, kept at 127 by the curve.
    EXPECT_EQ(StartValue(OutputVolumeMaps[0], 0), 127);
    EXPECT_EQ(StartValue(OutputVolumeMaps[0], 1), 127);
    EXPECT_EQ(undo.steps, CallLog{"Item(0,6,Add channel)"});
    // Its output's effects are switched off; their settings stay.
    for (std::int32_t type : FXStoredOrder) EXPECT_FALSE(FXEnabled(0, type)) << type;
    EXPECT_EQ(FXTables.FXEcho[0].Feedback, 12.0f);
    EXPECT_EQ(services, CallLog{"RebuildAudioRouting(0,0)"});
    EXPECT_EQ(views.With("list."), (CallLog{"list.AddNew_Channel(0,1)", "list.SetInfoStatus(1,1)"}));
    EXPECT_FALSE(EventsEditorOf(0)->hidden);

    // The second: its own output, no status icon again, the first editor adds it under its condition.
    views.log.clear();
    const std::int32_t second = NewChannel();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(Rec(1).OutputIndex, 1);
    EXPECT_EQ(views.With("list."), CallLog{"list.AddNew_Channel(1,0)"});
    EXPECT_EQ(views.With("ev0."), CallLog{"ev0.CView_AddChannel_wCondition(1)"});
    EXPECT_TRUE(views.Has("ev1.CView_AddChannel_wCondition(1)"));
}

TEST_F(ChannelMessagesTest, ANoUndoChannelIsHiddenAndRecordsNothing) {
    for (const MsgArg& a3 : {MsgArg(true), MsgArg(1)}) {
        const std::int32_t id = SendMsg(Msg_AddChannel, false, false, a3);
        EXPECT_TRUE(EventsEditorOf(GetChannelIndex(id))->hidden);
    }
    EXPECT_TRUE(undo.steps.empty());
    // Omitted, zero or not a number: recorded and shown.
    for (const MsgArg& a3 : {MsgArg(), MsgArg(0), MsgArg("no")}) {
        const std::int32_t id = SendMsg(Msg_AddChannel, false, false, a3);
        EXPECT_FALSE(EventsEditorOf(GetChannelIndex(id))->hidden);
    }
    EXPECT_EQ(undo.steps.size(), 3u);
}

TEST_F(ChannelMessagesTest, TheOutputArgumentMovesTheChannelOnlyWhenGivenNonZeroAndValid) {
    struct Case {
        MsgArg a7;
        std::int32_t output;
    };
    const Case cases[] = {{MsgArg(), 0}, {MsgArg(0), 0}, {MsgArg(9), 9}, {MsgArg(40), 0}, {MsgArg("x"), 0}};
    for (const Case& c : cases) {
        ResetGlobalChannels();
        views.log.clear();
        const std::int32_t id = SendMsg(Msg_AddChannel, false, false, false, MsgArg(), 0, MsgArg(), c.a7);
        ASSERT_EQ(id, 0);
        EXPECT_EQ(Rec(0).OutputIndex, c.output);
        EXPECT_EQ(views.Has("ev0.Align_SetAlignForDrums()"), c.output == 9);
        // The volume lands on the output the channel plays on.
        EXPECT_EQ(StartValue(OutputVolumeMaps[static_cast<std::size_t>(c.output)], 0), 127);
    }
}

TEST_F(ChannelMessagesTest, AFailingStepOfFillingTheChannelIsSkipped) {
    // A style that is no Byte leaves the default; everything after it still runs.
    const std::int32_t id = SendMsg(Msg_AddChannel, false, false, false, MsgArg(), 300);
    ASSERT_EQ(id, 0);
    EXPECT_EQ(Rec(0).Style, 0);
    EXPECT_EQ(Rec(0).KeyboardSetupFile, "default");
    // An output outside 0..31 fails the last step: the channel is still made whole.
    EXPECT_EQ(SendMsg(Msg_AddChannel, false, false, false, MsgArg(), 2, MsgArg(), 40), 1);
    EXPECT_EQ(Rec(1).Style, 2);
    EXPECT_EQ(Rec(1).OutputIndex, 1);
    EXPECT_EQ(StartValue(OutputVolumeMaps[1]), 127);
    EXPECT_TRUE(views.Has("list.AddNew_Channel(1,0)"));
    EXPECT_EQ(undo.steps.size(), 2u);
}

// An audio channel's volume starts full (127, not 114 % x 1.27 = 145, which is
// no volume), and the effects switched off are those of its own effect slot
// (its output number 255 names none).
TEST_F(ChannelMessagesTest, AnAudioChannelGetsItsEffectChainFullVolumeAndItsOwnEffectsOff) {
    NewChannel();
    SetFXEnabled(0, FXType_Chorus, true);   // the MIDI channel's output
    SetFXEnabled(32, FXType_Chorus, true);  // left by an audio channel deleted before
    const std::int32_t id = NewChannel(true);
    const ChannelRecord& r = Rec(GetChannelIndex(id));
    EXPECT_EQ(r.IsAudio, -1);
    EXPECT_EQ(r.Intensity, 127);
    EXPECT_EQ(r.AudioOutputIndex, 32);
    const AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(id))];
    EXPECT_EQ(StartValue(*s.VolumeCurve, 0), 127);
    EXPECT_FALSE(FXEnabled(32, FXType_Chorus));
    EXPECT_TRUE(FXEnabled(0, FXType_Chorus));
    EXPECT_EQ(services, (CallLog{"RebuildAudioRouting(0,0)", "AddAudioChannelFxChain(1)", "RebuildAudioRouting(0,0)"}));
    EXPECT_TRUE(views.Has(Au(id, "UpdateView()")));
    EXPECT_TRUE(views.Has(Ev(0, "CView_AddChannel_wCondition(1)")));
}

TEST_F(ChannelMessagesTest, AHundredthChannelIsTheLastAndTheNextIsRefusedWithAWarning) {
    for (int i = 0; i < 100; ++i) ASSERT_EQ(NewChannel(), i);
    undo.steps.clear();
    services.clear();
    views.log.clear();
    EXPECT_EQ(SendMsg(Msg_AddChannel, false, false, false), Const_NoValue);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Can't create new channel (Max Channels reached)");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::OK);
    EXPECT_EQ(ui.messages[0].title, ui::kProgramTitle);
    EXPECT_EQ(ChannelCount, 100);
    EXPECT_TRUE(undo.steps.empty());
    EXPECT_TRUE(services.empty());
    EXPECT_TRUE(views.log.empty());
}

TEST_F(ChannelMessagesTest, AFullTableBehindALowCountIsReportedAndNoRecordIsWritten) {
    for (int i = 0; i < 100; ++i) ASSERT_EQ(NewChannel(), i);
    ChannelCount = 60;  // a count that drifted from the table
    const std::int32_t names = ChannelNameCounter;
    const ChannelRecord first = Rec(0);
    undo.steps.clear();
    EXPECT_EQ(SendMsg(Msg_AddChannel, false, false, false), Const_NoValue);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Can't create new channel (Max Channels reached)"});
    EXPECT_EQ(ChannelCount, 60);
    EXPECT_EQ(ChannelNameCounter, names);
    EXPECT_EQ(Rec(0).Name, first.Name);
    EXPECT_EQ(Rec(0).ChannelID, first.ChannelID);
    EXPECT_TRUE(undo.steps.empty());
}

TEST_F(ChannelMessagesTest, TheRequiredAudioFlagMustBeGiven) {
    EXPECT_EQ(FailureOf([] { SendMsg(Msg_AddChannel); }), FailureKind::Conversion);
    EXPECT_EQ(FailureOf([] { SendMsg(Msg_AddChannel, "audio"); }), FailureKind::Conversion);
    EXPECT_EQ(ChannelCount, 0);
    EXPECT_TRUE(undo.steps.empty());
}

TEST_F(ChannelMessagesTest, DeletingAChannelTellsTheViewsInOrder) {
    const std::int32_t keep = NewChannel();
    const std::int32_t gone = NewChannel();
    AddNote(CCOf(gone), 10.0);
    SendMsg(Msg_UpdateSongLength);
    EXPECT_EQ(SongLength, 11.0);
    views.props.CurrentChannelID = gone;
    views.log.clear();
    undo.steps.clear();

    EXPECT_EQ(SendMsg(Msg_DeleteChannel, gone), 0);
    EXPECT_EQ(GetChannelIndex(gone), -1);
    EXPECT_EQ(ChannelCount, 1);
    EXPECT_EQ(SongLength, 0.0);
    const std::string g = std::to_string(gone);
    const CallLog expected{"kb.UpdateChannelStyle(-1,268435455,0)",
                           "props.ChannelDeleted(" + g + ")",
                           "list.Channel_Deleted(" + g + ")",
                           "rec.ChannelDeleted(" + g + ")",
                           Ev(keep, "Update_HScrollBar()"),
                           "rec.SetLengthText(Length: 1:1.0/ 0: 0: 0)",
                           "main.SetLengthText(1:1.0/ 0: 0: 0)",
                           Ev(keep, "CView_HideEventsFromChannel(" + g + ")")};
    EXPECT_EQ(views.log, expected);
    EXPECT_TRUE(undo.steps.empty());  // the sender records the step
}

TEST_F(ChannelMessagesTest, DeletingAChannelThatIsNotShownLeavesTheKeyboardWindow) {
    const std::int32_t id = NewChannel();
    views.props.CurrentChannelID = Const_NoValue;
    views.log.clear();
    SendMsg(Msg_DeleteChannel, id);
    EXPECT_TRUE(views.With("kb.").empty());
    // An ID that names no channel: the count stays, the views are still told.
    views.log.clear();
    SendMsg(Msg_DeleteChannel, 55);
    EXPECT_EQ(ChannelCount, 0);
    EXPECT_TRUE(views.Has("list.Channel_Deleted(55)"));
}

}  // namespace
}  // namespace mvr::test
