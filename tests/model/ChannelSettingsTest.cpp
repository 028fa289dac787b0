// Channel settings: output sharing of patch and pan, the curves' first-point
// rule for pan and volume, names and window captions, solo and mute, patch
// names, the style limit and the numbering of template names.

#include <gtest/gtest.h>

#include <map>

#include "ChannelViewFakes.h"
#include "ModelTestSupport.h"
#include "platform/text/Encoding.h"

namespace mvr::test {
namespace {

// Tests hold channel IDs, not slots, and check the records, curves and window calls that a setting
// leaves behind.
class ChannelSettingsTest : public ChannelTableTest {
protected:
    void SetUp() override {
        ChannelTableTest::SetUp();
        // Entry i gets the bytes i + 1 and i % 3, so a test can tell from a record which entry was
        // applied: entry 7 gives 8 and 1. Entries from 20 up are not filled here, which the
        // refusal test relies on.
        for (int i = 0; i < 20; ++i) {
            MelodicPatchList[static_cast<std::size_t>(i)] =
                PatchEntry{"Melodic " + std::to_string(i), static_cast<std::int16_t>(i + 1), static_cast<std::uint8_t>(i % 3)};
        }
        // Both kits carry 128 as their second byte, a value no melodic entry above has, so the two
        // lists cannot be confused.
        DrumPatchList[0] = PatchEntry{"Standard kit", 0, 128};
        DrumPatchList[1] = PatchEntry{"Room kit", 8, 128};
    }
    // A MIDI channel moved onto an output; returns its ID.
    static std::int32_t MidiOn(std::int32_t out, const std::string& name = "") {
        const std::int32_t slot = AddMidi(name);
        Rec(slot).OutputIndex = static_cast<std::uint8_t>(out);
        return IDOf(slot);
    }
    // Looks the slot up again on each use, so the ID must belong to an existing channel.
    static ChannelRecord& RecOf(std::int32_t id) { return Rec(GetChannelIndex(id)); }
};

TEST_F(ChannelSettingsTest, APatchIsSetOnEveryChannelOfTheOutputAndNoOther) {
    // Two channels share output 4 and one sits alone on output 5, so both the sharing and its
    // limit show.
    const std::int32_t a = MidiOn(4), b = MidiOn(4), c = MidiOn(5);
    const std::int32_t audio = IDOf(AddAudio());
    SetOutputPatch(a, 7);
    for (std::int32_t id : {a, b}) {
        EXPECT_EQ(RecOf(id).Patch, 7);
        EXPECT_EQ(RecOf(id).PatchByte0, 8);
        EXPECT_EQ(RecOf(id).PatchByte1, 1);
    }
    EXPECT_EQ(RecOf(c).Patch, 0);
    EXPECT_EQ(RecOf(c).PatchByte0, 0);
    // The drum output takes its patch from the drum list.
    const std::int32_t drums = MidiOn(9);
    // Patch 1 gives 8 and 128 from the drum list; the melodic list would have given 2 and 1.
    SetOutputPatch(drums, 1);
    EXPECT_EQ(RecOf(drums).PatchByte0, 8);
    EXPECT_EQ(RecOf(drums).PatchByte1, 128);
    // An audio channel has no patch.
    SetOutputPatch(audio, 3);
    EXPECT_EQ(RecOf(audio).Patch, 0);
}

TEST_F(ChannelSettingsTest, APatchIsRefusedOnADisabledOutputOrOutsideItsList) {
    const std::int32_t a = MidiOn(4);
    // A disabled output ignores the patch without throwing, unlike a bad patch number below. -1
    // switches it on again.
    OutputChannels[4].PatchEnabled = 0;
    SetOutputPatch(a, 7);
    EXPECT_EQ(RecOf(a).Patch, 0);
    OutputChannels[4].PatchEnabled = -1;
    // -1 and 256 lie outside the list; 30 is a valid position that the set-up left unfilled. The
    // three fail with the same kind of error.
    for (std::int32_t bad : {-1, 256, 30 /* a free entry */}) {
        try {
            SetOutputPatch(a, bad);
            ADD_FAILURE() << bad;
        } catch (const ModelError& e) {
            EXPECT_EQ(e.Kind(), FailureKind::IndexOutOfRange) << bad;
        }
        // A refused patch must leave the record as it was, not half set.
        EXPECT_EQ(RecOf(a).Patch, 0) << bad;
    }
    EXPECT_THROW(SetOutputPatch(99, 1), ModelError);
}

TEST_F(ChannelSettingsTest, MovingAChannelTakesThePatchOfTheNewOutput) {
    std::vector<std::pair<std::int32_t, std::int32_t>> sent;
    ChannelServices().SendSetChannelPatch = [&](std::int32_t id, std::int32_t patch) { sent.emplace_back(id, patch); };
    const std::int32_t mover = MidiOn(1);
    RecOf(mover).Patch = 12;
    const std::int32_t first = MidiOn(3);
    MidiOn(0);
    const std::int32_t last = MidiOn(3);
    // The two channels on output 3 hold different patches, so the message shows which one is
    // copied: the last, with 6, not the first, with 5.
    RecOf(first).Patch = 5;
    RecOf(last).Patch = 6;

    SetChannelOutput(mover, 3, false);
    EXPECT_EQ(RecOf(mover).OutputIndex, 3);
    SetChannelOutput(mover, 9, false);   // nobody on the drums: the first kit
    EXPECT_EQ(RecOf(mover).Patch, 0);    // taken with the output, before the patch message
    SetChannelOutput(mover, 20, false);  // nobody there: its own patch (the kit's 0) stays
    // One message per successful move: 6 from the last channel on output 3, 0 for the first kit,
    // then the mover's own 0 on the empty output 20.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected{{mover, 6}, {mover, 0}, {mover, 0}};
    EXPECT_EQ(sent, expected);
    // Unknown channels are ignored, an output outside 0..31 is refused.
    SetChannelOutput(77, 3, false);
    EXPECT_THROW(SetChannelOutput(mover, 32, false), ModelError);
    // Neither the unknown channel nor the refused output has sent a message.
    EXPECT_EQ(sent.size(), 3u);
}

// SendSetChannelPatch is not set here, so the move has to write the patch itself. Entry 4 brings
// its first byte, 4 + 1 = 5, along with the number.
TEST_F(ChannelSettingsTest, WithoutTheDispatcherTheMovedChannelsOutputTakesThePatchDirectly) {
    const std::int32_t mover = MidiOn(1);
    const std::int32_t there = MidiOn(3);
    SetOutputPatch(there, 4);
    SetChannelOutput(mover, 3, false);
    EXPECT_EQ(RecOf(mover).Patch, 4);
    EXPECT_EQ(RecOf(mover).PatchByte0, 5);
}

TEST_F(ChannelSettingsTest, AChannelMovedToTheDrumsGetsDrumAlignmentInItsEditor) {
    RecordingViews views;
    const std::int32_t id = MidiOn(2);
    // Cleared so that the check below sees the calls made by the move, not those from adding the
    // channel.
    views.log.clear();
    SetChannelOutput(id, 9, false);
    EXPECT_EQ(views.With("ev"), CallLog{"ev0.Align_SetAlignForDrums()"});
    EXPECT_THROW(EvEditor_AlignForDrums(55), ModelError);
}

// Effect chains by key, each a list of effect names.
class FakeChains : public EffectChainStore {
public:
    // The keys are the output number followed by "out". Looking up a key that is not there creates
    // an empty chain, so two outputs without effects compare as equal.
    std::map<std::string, std::vector<std::string>> chains;
    bool IsEqual(const std::string& a, const std::string& b) override { return chains[a] == chains[b]; }
    std::string GetFxList_STRING(const std::string& key, const std::string& tab) override {
        // An empty chain gives a bare dash without the tab prefix, which is why the question below
        // shows "-" under the current effects.
        if (chains[key].empty()) return "-";
        std::string s;
        for (const auto& e : chains[key]) s += tab + e + "\r\n";
        return s;
    }
    std::int32_t VSTCount(const std::string& key) override { return static_cast<std::int32_t>(chains[key].size()); }
    void CopyFrom(const std::string& target, const std::string& source) override { chains[target] = chains[source]; }
    void ClearList(const std::string& key) override {
        chains[key].clear();
        // Keeps the key as well, since an emptied chain looks the same as one that never had
        // effects.
        cleared.push_back(key);
    }
    std::vector<std::string> cleared;
};

TEST_F(ChannelSettingsTest, MovingToAnOutputWithOtherEffectsAsksWhichToKeep) {
    FakeChains chains;
    ChannelServices().EffectChains = &chains;
    chains.chains["1out"] = {"Reverb", "Delay"};
    const std::int32_t mover = MidiOn(1);

    // The answer is queued before the call because the question is asked and answered inside it.
    ui.answers.push_back(ui::Answer::No);
    SetChannelOutput(mover, 2, true);
    ASSERT_EQ(ui.messages.size(), 1u);
    // "Previous" lists the chain of output 1, which the channel leaves, and "current" that of
    // output 2, where it arrives with no effects yet.
    EXPECT_EQ(ui.messages[0].text,
              "Do you wish to keep the effects applied to the current output channel, or use\r\n"
              "the effects of the previous channel.\r\n\r\n"
              "Previous effects:\r\n  - Reverb\r\n  - Delay\r\n\r\n"
              "Current effects:\r\n-\r\n\r\n"
              "Click YES to keep the current effects.");
    EXPECT_EQ(ui.messages[0].title, "VST effects");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Question);
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
    // No: the new output takes the old chain's effects over, and they stay
    // loaded although nobody plays on output 1 any more.
    EXPECT_EQ(chains.chains["2out"], (std::vector<std::string>{"Reverb", "Delay"}));
    EXPECT_EQ(chains.chains["1out"], (std::vector<std::string>{"Reverb", "Delay"}));
    EXPECT_TRUE(chains.cleared.empty());

    // Yes: output 2 keeps its own; output 3's, which nobody plays now, is emptied.
    chains.chains["3out"] = {"Chorus"};
    // With false as the last argument the move asks nothing and empties nothing, although it
    // leaves output 2 without a channel. That is why "2out" is missing from the cleared keys
    // below.
    SetChannelOutput(mover, 3, false);
    ui.answers.push_back(ui::Answer::Yes);
    // Output 4 has no effects and output 3 has Chorus, so the chains differ and the question comes
    // up.
    SetChannelOutput(mover, 4, true);
    EXPECT_EQ(chains.cleared, std::vector<std::string>{"3out"});
}

TEST_F(ChannelSettingsTest, EffectsOfAnOutputStillInUseStayAndEqualChainsAskNothing) {
    FakeChains chains;
    ChannelServices().EffectChains = &chains;
    chains.chains["1out"] = {"Reverb"};
    chains.chains["2out"] = {"Chorus"};
    const std::int32_t mover = MidiOn(1);
    // A second channel stays on output 1. Without it, answering Yes would empty that output's
    // chain, as in the test before.
    MidiOn(1);
    ui.answers.push_back(ui::Answer::Yes);
    SetChannelOutput(mover, 2, true);
    EXPECT_EQ(chains.chains["2out"], std::vector<std::string>{"Chorus"});
    EXPECT_EQ(chains.chains["1out"], std::vector<std::string>{"Reverb"});

    chains.chains["3out"] = {"Chorus"};
    // Outputs 2 and 3 both hold Chorus, so there is nothing to choose between.
    SetChannelOutput(mover, 3, true);  // equal chains
    // Chorus and Reverb do differ here, but the last argument suppresses the question. The count
    // below stays at the one message from the first move.
    SetChannelOutput(mover, 1, false);  // not asked for
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(ChannelSettingsTest, TheFirstPointRuleMovesTheSecondPointOnlyWhenItMatched) {
    struct Case {
        std::int32_t first, second, set, firstAfter, secondAfter;
    };
    // Equal points move together, 100 and 100 to 80 and 80; a second point at 90 stays. In the
    // last case 145 is cut to 127, and the second point follows to the cut value.
    const Case cases[] = {{100, 100, 80, 80, 80}, {100, 90, 80, 80, 90}, {124, 124, 145, 127, 127}};
    for (const Case& c : cases) {
        PanVol_Class curve;
        curve.Set_Point_Val(PanVol_Class::Get_FirstPoint_ID(), c.first, Const_NoValue);
        curve.Set_Point_Val(PanVol_Class::Get_LastPoint_ID(), c.second, Const_NoValue);
        SetCurveStartValue(curve, c.set);
        EXPECT_EQ(StartValue(curve, 0), c.firstAfter);
        EXPECT_EQ(StartValue(curve, 1), c.secondAfter);
    }
    // With a point between them, the second in time is that point, not the last.
    PanVol_Class curve;
    curve.Set_Point_Val(PanVol_Class::Get_FirstPoint_ID(), 64, Const_NoValue);
    curve.Set_Point_Val(PanVol_Class::Get_LastPoint_ID(), 64, Const_NoValue);
    // Added last but placed at beat 4, between the two end points. The rule goes by time, so this
    // point follows to 10 while the end point keeps 64, though it matched as well.
    const std::int32_t mid = curve.Add_Point(4.0, 64);
    SetCurveStartValue(curve, 10);
    EXPECT_EQ(StartValue(curve, mid), 10);
    EXPECT_EQ(StartValue(curve, 1), 64);
}

TEST_F(ChannelSettingsTest, AMidiChannelsVolumeIsItsOutputCurvesStart) {
    RecordingViews views;
    const std::int32_t id = MidiOn(6);
    // The last argument picks the curve: 0 opens the volume editor, 1 the pan editor.
    OpenOutputCurveEditor(views.log, 6, 0);
    views.log.clear();
    SetChannelVolume(id, 100);
    EXPECT_EQ(StartValue(OutputVolumeMaps[6], 0), 100);
    // The end point follows because it matched the first one, by the first-point rule.
    EXPECT_EQ(StartValue(OutputVolumeMaps[6], 1), 100);
    EXPECT_EQ(StartValue(OutputVolumeMaps[5], 0), 124);
    // The open editor must reload from the curve before it redraws, or it would show the old
    // values.
    EXPECT_EQ(views.log, (CallLog{"pv6vol.LoadData_From_Class()", "pv6vol.UpdateView()"}));
    EXPECT_EQ(RecOf(id).Intensity, 80);  // no channel field changes

    // Setting takes a curve value, but reading gives a percentage of 127, rounded: 114 / 127 is
    // 89.8, read as 90, and 70 / 127 is 55.1, read as 55.
    const std::pair<std::int32_t, std::int32_t> readings[] = {{127, 100}, {114, 90}, {0, 0}, {70, 55}};
    for (const auto& [curveValue, percent] : readings) {
        OutputVolumeMaps[6].Set_Point_Val(PanVol_Class::Get_FirstPoint_ID(), curveValue, Const_NoValue);
        EXPECT_EQ(GetChannelVolume(id), percent) << curveValue;
    }
}

TEST_F(ChannelSettingsTest, AnAudioChannelsVolumeAndPanLiveInItsOwnCurves) {
    RecordingViews views;
    const std::int32_t id = IDOf(AddAudio());
    OpenAudioCurveEditor(views.log, id, 0);
    views.log.clear();
    SetChannelVolume(id, 145);  // stored as it comes; the curve keeps at most 127
    // A reference into the table, so the curve checks below read the live curves, not copies.
    const AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(id))];
    EXPECT_EQ(RecOf(id).Intensity, 145);
    EXPECT_EQ(StartValue(*s.VolumeCurve, 0), 127);
    // Read from the curve's 127, not from the 145 in the record, which would give more than 100.
    EXPECT_EQ(GetChannelVolume(id), 100);
    EXPECT_EQ(views.log, (CallLog{"apv" + std::to_string(id) + "vol.LoadData_From_Class()",
                                  "apv" + std::to_string(id) + "vol.UpdateView()"}));

    SetChannelPan(id, 20, true);
    EXPECT_EQ(RecOf(id).Pan, 20);
    EXPECT_EQ(StartValue(*s.PanCurve, 0), 20);
    SetChannelPan(id, 30, false);  // the undo path leaves the curve
    EXPECT_EQ(RecOf(id).Pan, 30);
    EXPECT_EQ(StartValue(*s.PanCurve, 0), 20);
    // 145 is accepted although the curve cuts it, but 300 is refused outright.
    EXPECT_THROW(SetChannelVolume(id, 300), ModelError);
}

TEST_F(ChannelSettingsTest, PanIsSharedByTheChannelsOfAnOutput) {
    RecordingViews views;
    const std::int32_t a = MidiOn(3), b = MidiOn(3), c = MidiOn(4);
    OpenOutputCurveEditor(views.log, 3, 1);
    views.log.clear();
    // Set through one channel, the pan reaches the records of both channels on output 3 and that
    // output's curve. The channel on output 4 keeps its 64.
    SetChannelPan(a, 10, true);
    EXPECT_EQ(RecOf(a).Pan, 10);
    EXPECT_EQ(RecOf(b).Pan, 10);
    EXPECT_EQ(RecOf(c).Pan, 64);
    EXPECT_EQ(StartValue(OutputPanMaps[3], 0), 10);
    EXPECT_EQ(views.log, (CallLog{"pv3pan.LoadData_From_Class()", "pv3pan.UpdateView()"}));

    SetOutputPan(4, 99);
    EXPECT_EQ(RecOf(c).Pan, 99);
    EXPECT_EQ(StartValue(OutputPanMaps[4], 0), 64);  // the curve is not touched
    EXPECT_THROW(SetChannelPan(123, 10, true), ModelError);
}

TEST_F(ChannelSettingsTest, RenamingReCaptionsTheChannelsWindows) {
    RecordingViews views;
    const std::int32_t midi = MidiOn(0);
    const std::int32_t audio = IDOf(AddAudio());
    // Just the pan editor is opened for the audio channel, so the rename has one open and one
    // closed curve editor to deal with.
    FakePanVolEditor* pan = OpenAudioCurveEditor(views.log, audio, 1);
    views.log.clear();

    // The windows take the name as it is stored and shown: without the blanks
    // typed at its ends, cut to the stored length.
    SetChannelName(midi, " Lead ");
    // The stored name is filled up to 50 characters, so it has to be trimmed before it is
    // compared.
    EXPECT_EQ(RecOf(midi).Name.size(), 50u);
    EXPECT_EQ(text::TrimBlanks(RecOf(midi).Name), "Lead");
    EXPECT_EQ(EventsEditorOf(GetChannelIndex(midi))->caption, "Midi events Editor [Lead]");
    // 48 letters plus "yz" make exactly 50, so the rest of the text is cut off and the caption
    // ends in "yz".
    SetChannelName(midi, std::string(48, 'x') + "yz and more");
    EXPECT_EQ(EventsEditorOf(GetChannelIndex(midi))->caption, "Midi events Editor [" + std::string(48, 'x') + "yz]");
    // Back to a short name, which the last check uses to show that the unknown ID renamed nothing.
    SetChannelName(midi, " Lead ");

    SetChannelName(audio, "Voice ");
    EXPECT_EQ(AudioEditorOf(GetChannelIndex(audio))->caption, "Audio Editor [Voice]");
    EXPECT_EQ(pan->caption, "Pan Map [Voice]");
    // The closed volume editor is not captioned; an unknown ID does nothing.
    EXPECT_EQ(views.With("apv" + std::to_string(audio) + "vol"), CallLog{});
    // A copy of the log, so that any window call made for the unknown ID shows up as a difference.
    const CallLog before = views.log;
    SetChannelName(88, "x");
    EXPECT_EQ(views.log, before);
    EXPECT_EQ(text::TrimBlanks(RecOf(midi).Name), "Lead");
}

TEST_F(ChannelSettingsTest, SoloAndMuteSetOrToggle) {
    const std::int32_t id = MidiOn(0);
    // The second argument is the value to set, -1 for on and 0 for off. A last argument of -1
    // toggles the present state instead. The result is the new state.
    EXPECT_EQ(SetChannelMute(id, -1, 0), -1);
    EXPECT_EQ(SetChannelMute(id, 0, -1), 0);   // toggling ignores the value
    EXPECT_EQ(SetChannelMute(id, 0, -1), -1);
    EXPECT_EQ(SetChannelMute(id, -1, -1), 0);  // twice back to the first value
    EXPECT_EQ(SetChannelSolo(id, 0, -1), -1);
    EXPECT_EQ(RecOf(id).Solo, -1);
    // Mute was toggled off above and solo is now on, so setting one has not changed the other.
    EXPECT_EQ(RecOf(id).Mute, 0);
    // An unknown ID gives 0 even when asked to switch on, and does not throw.
    EXPECT_EQ(SetChannelSolo(99, -1, 0), 0);
    EXPECT_EQ(SetChannelMute(99, 0, -1), 0);
}

TEST_F(ChannelSettingsTest, PatchNamesComeFromTheListOfTheChannelsOutput) {
    const std::int32_t melodic = MidiOn(0);
    RecOf(melodic).Patch = 5;
    const std::int32_t drums = MidiOn(9);
    RecOf(drums).Patch = 1;
    const std::int32_t broken = MidiOn(9);
    // Entry 11 exists in the melodic list but not among the two drum kits, so "Invalid" shows that
    // the drum list was the one searched.
    RecOf(broken).Patch = 11;
    EXPECT_EQ(GetPatchName(melodic), "Melodic 5");
    EXPECT_EQ(GetPatchNameWithNumber(melodic), "5 - Melodic 5");
    EXPECT_EQ(GetPatchNameWithNumber(drums), "1 - Room kit");
    EXPECT_EQ(GetPatchName(broken), "Invalid");
    EXPECT_EQ(GetPatchNameWithNumber(broken), "Invalid");
    EXPECT_EQ(GetPatchName(1234), "Invalid");
}

TEST_F(ChannelSettingsTest, OnlyTheDistortedGuitarStyleIsLimitedToFourChannels) {
    // The limit is checked before each channel is added, so it passes with 0 to 3 guitar channels
    // present and fails with 4. The loop adds as many channels of style 3, which shows below that
    // their number does not matter.
    for (int i = 0; i < 4; ++i) {
        std::string message;
        EXPECT_TRUE(CheckStyleChannelLimit(2, message));
        Rec(AddMidi()).Style = 2;
        Rec(AddMidi()).Style = 3;
    }
    std::string message;
    EXPECT_FALSE(CheckStyleChannelLimit(2, message));
    EXPECT_EQ(message, "Can't create more than 4 channels using the \r\ndistorted guitar style");
    // A separate string, because a check that passes must leave the message empty.
    std::string other;
    EXPECT_TRUE(CheckStyleChannelLimit(3, other));
    EXPECT_TRUE(other.empty());
}

TEST_F(ChannelSettingsTest, TemplateNamesAreNumberedAfterTheHighestInUse) {
    struct Case {
        std::vector<std::string> names;
        std::string base;
        std::int32_t expected;
    };
    // A name counts when removing the base, in any letter case, leaves a number. "bass 7" leaves
    // 7, so the next is 8, while "Drums 9" and "My Bass 4" keep other words and are passed over.
    // With no number found, numbering starts at 1.
    const std::vector<Case> cases = {
        {{}, "Bass", 1},
        {{"Bass 2", "bass 7", "Drums 9"}, "Bass", 8},
        {{"Bass"}, "Bass", 1},            // the rest is empty, which is not a number
        {{"Bass 2.5"}, "Bass", 3},        // rounded to 2, halves to even
        {{"Bass 3.5"}, "Bass", 5},        // rounded to 4
        {{"My Bass 4", "Bass x"}, "bass", 1},
        {{"Bass 1 Bass"}, "Bass", 2},     // every occurrence is removed
    };
    for (const Case& c : cases) {
        // Empties the table, or names from the previous case would raise the number expected here.
        Clean();
        for (const auto& n : c.names) AddMidi(n);
        EXPECT_EQ(NextChannelNameNumber(c.base), c.expected) << (c.names.empty() ? "" : c.names[0]);
    }
}

}  // namespace
}  // namespace mvr::test
