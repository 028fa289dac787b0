// The automation-curve messages: opening the editors, the channel drawn behind
// an output's curve, the refresh at the end of a gesture, and the first point's
// value reported back to the channels.

#include "DispatcherTestSupport.h"

namespace mvr::test {
namespace {

class CurveMessagesTest : public DispatcherTest {
protected:
    void SetUp() override {
        DispatcherTest::SetUp();
        midi = NewChannel();
        audio = NewChannel(true);
        views.log.clear();
    }
    std::int32_t midi = 0, audio = 0;
};

TEST_F(CurveMessagesTest, AnOutputsEditorIsMadeOnceAndShownAgainAfterTheUserHidIt) {
    PlayPos = 3.0;
    SendMsg(Msg_OpenPanMap, 3);
    PanVolEditorView* editor = OutputPanEditors[3].Editor.get();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(views.log, (CallLog{"pv0vol.SetControlColors(1)", "pv0vol.SetCaption(Pan Map [Channel 4])",
                                  "pv3pan.LoadData_From_Class()", "pv3pan.UpdateView()", "pv3pan.Update_HScrollBar()",
                                  "pv3pan.ShowTimeLine(3)", "pv3pan.ShowEditor()"}));
    EXPECT_EQ(editor->pv, &OutputPanMaps[3]);
    SendMsg(Msg_OpenPanMap, 3);
    SendMsg(Msg_OpenPanMap, 3);  // after the user closed (hid) it
    EXPECT_EQ(OutputPanEditors[3].Editor.get(), editor);
    EXPECT_EQ(views.Count("pv3pan.ShowEditor()"), 3u);
    EXPECT_EQ(views.Count("pv3pan.LoadData_From_Class()"), 1u);
}

TEST_F(CurveMessagesTest, TheChannelBehindACurveIsDrawnOnlyInAnOpenEditor) {
    SendMsg(Msg_ShowChannelInVolumeMap, 3, midi);
    EXPECT_TRUE(views.log.empty());
    SendMsg(Msg_OpenVolumeMap, 3);
    views.log.clear();
    SendMsg(Msg_ShowChannelInVolumeMap, 3, midi);
    EXPECT_EQ(OutputVolumeEditors[3].Editor->CC, &CCOf(midi));
    EXPECT_EQ(views.log, CallLog{"pv3vol.UpdateEventsView()"});
    EXPECT_EQ(FailureOf([] { SendMsg(Msg_ShowChannelInVolumeMap, 3, 42); }), FailureKind::NoChannel);
    // Refreshes of a closed editor do nothing.
    views.log.clear();
    SendMsg(Msg_PanPointsMoved, 3);
    SendMsg(Msg_ChannelMapPointsAdded, audio, 1);
    EXPECT_TRUE(views.log.empty());
}

TEST_F(CurveMessagesTest, AnAudioChannelsEditorCaptionModeAndFailures) {
    const std::int32_t slot = GetChannelIndex(audio);
    SendMsg(Msg_OpenChannelMap, slot, 0);
    const AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(audio))];
    ASSERT_EQ(s.VolumeEditorOpen, -1);
    const auto* editor = static_cast<const FakePanVolEditor*>(s.VolumeEditor.get());
    EXPECT_EQ(editor->caption, "Volume Map [Channel 2]");
    EXPECT_TRUE(editor->PCMAudio_Mode);
    EXPECT_EQ(editor->Aud_ChannelID, audio);
    EXPECT_EQ(editor->OutChannelI, slot);
    EXPECT_EQ(editor->pv, s.VolumeCurve.get());
    // An editor that exists is shown again, not made twice.
    views.log.clear();
    SendMsg(Msg_OpenChannelMap, slot, 0);
    EXPECT_EQ(views.log, CallLog{"apv" + Num(audio) + "vol.ShowEditor()"});
    EXPECT_EQ(FailureOf([] { SendMsg(Msg_OpenChannelMap, 110, 0); }), FailureKind::IndexOutOfRange);
    EXPECT_EQ(FailureOf([&] { SendMsg(Msg_OpenChannelMap, slot, 2); }), FailureKind::IndexOutOfRange);
    EXPECT_EQ(FailureOf([&] { SendMsg(Msg_OpenChannelMap, GetChannelIndex(midi), 0); }), FailureKind::IndexOutOfRange);
    EXPECT_EQ(FailureOf([] { SendMsg(Msg_AddPanPoint, 32, 1.0, 5); }), FailureKind::IndexOutOfRange);
}

TEST_F(CurveMessagesTest, AnOutputsPanStartReachesItsChannelsAndThePanelOnlyForOneOfThem) {
    Rec(GetChannelIndex(midi)).OutputIndex = 9;
    const std::int32_t other = NewChannel();
    views.props.CurrentChannelID = other;
    SendMsg(Msg_ChannelPanFromMap, true, 9, 20);
    EXPECT_EQ(Rec(GetChannelIndex(midi)).Pan, 20);
    EXPECT_EQ(Rec(GetChannelIndex(other)).Pan, 64);
    EXPECT_FALSE(views.Has("props.PanChanged(" + Num(other) + ",20)"));
    EXPECT_TRUE(views.Has("mc.msgUpdateAllPanValues()"));
    views.props.CurrentChannelID = midi;
    SendMsg(Msg_ChannelPanFromMap, true, 9, 30);
    EXPECT_TRUE(views.Has("props.PanChanged(" + Num(midi) + ",30)"));
    // The channel form for an audio channel's own curve.
    SendMsg(Msg_ChannelPanFromMap, audio, 0, 100);
    EXPECT_EQ(Rec(GetChannelIndex(audio)).Pan, 100);
}

// An output's volume curve used to report its start with the output number in
// place of a channel ID: output 1 read as the channel with ID 1, here the audio
// channel, whose volume was overwritten. The output form names the output and
// writes no channel's field.
TEST_F(CurveMessagesTest, AnOutputsVolumeStartTellsTheViewsOfItsChannelsAndWritesNoChannel) {
    Rec(GetChannelIndex(midi)).OutputIndex = 1;
    const std::uint8_t audioVolume = Rec(GetChannelIndex(audio)).Intensity;
    views.props.CurrentChannelID = midi;
    SendMsg(Msg_ChannelVolumeFromMap, true, 1, 100);
    EXPECT_EQ(Rec(GetChannelIndex(audio)).Intensity, audioVolume);
    EXPECT_EQ(views.log, (CallLog{"props.VolumeChanged(" + Num(midi) + ",100)", "mc.msgVolumeChanged(" + Num(midi) + ",79)",
                                  "list.UpdateVolume_From_GlobalChannels()"}));
    // An output without channels: only the list.
    views.log.clear();
    SendMsg(Msg_ChannelVolumeFromMap, true, 20, 100);
    EXPECT_EQ(views.log, CallLog{"list.UpdateVolume_From_GlobalChannels()"});
    EXPECT_EQ(FailureOf([] { SendMsg(Msg_ChannelVolumeFromMap, true, 32, 1); }), FailureKind::IndexOutOfRange);
}

}  // namespace
}  // namespace mvr::test
