// The messages that change one channel's settings or select a channel, sent as
// the channel list, the properties panel and the pickers send them, under the
// program's own wiring: what the channel table holds afterwards, what reaches the
// output (a loopback MIDI-out device), and the undo steps and windows told.

#include <algorithm>
#include <functional>

#include "DispatcherTestSupport.h"
#include "base/Settings.h"
#include "output/GCM_Midi.h"
#include "output/GMPatchNames.h"
#include "output/SoundOutputFixture.h"
#include "output/midiapi.h"
#include "platform/eventplayer/Corvane.h"
#include "platform/midi/LoopbackMidi.h"
#include "platform/text/Encoding.h"

namespace mvr::test {
namespace {

using Strings = std::vector<std::string>;

// Runs each message through the real dispatcher with a loopback MIDI device behind the output, so
// one send can be checked in the channel table, in the bytes sent, in the undo steps and in the
// calls the windows got. A test makes its channels with MidiOn, empties the recorders with
// ClearLogs, sends with SendMsg and compares. Messages and window calls name a channel by its ID,
// undo steps by its index in the table, and RecOf turns the first into the second.
class ChannelSettingMessagesTest : public DispatcherTest {
protected:
    // Output state is reset before the base fixture builds on it, and the device is opened last.
    // The handle is asserted because tests that expect nothing to be sent would also pass with no
    // device open.
    void SetUp() override {
        ResetOutputDevices();
        ResetGCMMidi();
        DispatcherTest::SetUp();
        Init_PatchNames();  // the General MIDI names of a MIDI-out device
        OpenOutputDevice(0, true);
        ASSERT_NE(MidiOutHandle, 0u);
    }
    // The outputs are reset first, while the loopback device and its backend still exist: members
    // are destroyed only after TearDown has returned.
    void TearDown() override {
        ResetOutputDevices();
        ResetGCMMidi();
        DispatcherTest::TearDown();
    }

    // A MIDI channel added through the dispatcher and put on an output; its ID.
    std::int32_t MidiOn(std::uint8_t out) {
        const std::int32_t id = NewChannel();
        // Written straight into the table, not sent as Msg_SetOutputChannel, so the channel takes
        // over no patch from the output and nothing is sent for it.
        RecOf(id).OutputIndex = out;
        return id;
    }
    // The index is looked up afresh on each call, so a test can hold on to an ID without caring
    // where its record stands.
    static ChannelRecord& RecOf(std::int32_t id) { return Rec(GetChannelIndex(id)); }
    // Called after the set-up messages, so that the exact comparisons that follow see the tested
    // message alone.
    void ClearLogs() {
        views.log.clear();
        undo.steps.clear();
        services.clear();
        loop.ClearSent();
    }
    // What the device received, as "status data1 data2" in hex.
    Strings Sent() const {
        Strings out;
        for (const auto& m : loop.Sent()) out.push_back(Hex(m.message));
        return out;
    }

    // The order of these two members matters: the backend refers to the device, so it must be
    // built after it and destroyed before it. Both exist before SetUp opens output device 0.
    midi::LoopbackMidi loop{1, 0};
    midi::ScopedBackend use{loop};
};

TEST_F(ChannelSettingMessagesTest, AChannelMovedToAnotherOutputTakesThePatchItKeepsThereAndSoundsIt) {
    const std::int32_t moved = MidiOn(0);
    const std::int32_t there = MidiOn(1);
    // The outputs get different patches, 5 and 40, so the patch found after the move tells which
    // of the two won. The trailing true keeps these set-up messages out of the undo steps.
    SendMsg(Msg_SetChannelPatch, moved, 5, true);
    SendMsg(Msg_SetChannelPatch, there, 40, true);
    FakeUndo ordered(views.log);  // undo steps in one log with the windows' calls
    ClearLogs();

    // The last argument is the ask flag. It can't be left out: without it the message ends in a
    // conversion failure.
    EXPECT_EQ(SendMsg(Msg_SetOutputChannel, moved, 1, false), 0);
    EXPECT_EQ(RecOf(moved).OutputIndex, 1);
    EXPECT_EQ(RecOf(moved).Patch, 40);
    EXPECT_EQ(RecOf(moved).PatchByte0, 40);
    EXPECT_EQ(RecOf(moved).PatchByte1, 0);
    // Bank select, then program 40, on the new output's MIDI channel.
    EXPECT_EQ(Sent(), (Strings{"B1 00 00", "C1 28 00"}));
    // Patch 40 is the 28 in "C1 28 00", and output 1 is the low digit of both status bytes.
    EXPECT_EQ(OutputCurrentPatch[1], 40);
    const std::string m = std::to_string(moved);
    // The order is part of the check. Both undo steps come before any window is told, and the
    // patch change is reported in full before the output change that caused it.
    EXPECT_EQ(views.log, (CallLog{"undo.ChannelRecord(0,Change output channel)", "undo.ChannelRecord(0,Change patch)",
                                  "list.UpdatePatches_From_GlobalChannels()", "props.PatchChanged(" + m + ",40)",
                                  "mc.msgPatchChanged(" + m + ",40)", "props.OutputChannel_Changed(" + m + ",1)",
                                  "props.UpdateVSTDsp(" + m + ")"}));
    EXPECT_EQ(services, CallLog{"RebuildAudioRouting(0,0)"});

    // The drum output with no channel on it gives the first kit, and drum
    // alignment in the channel's editor.
    ClearLogs();
    // Nothing sits on output 9, so there is no patch to take over and 40 gives way to 0.
    SendMsg(Msg_SetOutputChannel, moved, 9, false);
    EXPECT_EQ(RecOf(moved).Patch, 0);
    EXPECT_EQ(Sent(), (Strings{"B9 00 00", "C9 00 00"}));
    EXPECT_TRUE(views.Has(Ev(moved, "Align_SetAlignForDrums()")));
    EXPECT_EQ(RecOf(there).Patch, 40);  // the channel left behind keeps its output's patch
}

TEST_F(ChannelSettingMessagesTest, APatchIsSetOnTheOutputsChannelsAndSentThere) {
    // Two channels share output 4 and a third sits on output 5. The message names b, yet a must
    // follow it, while the channel on output 5 must not.
    const std::int32_t a = MidiOn(4), b = MidiOn(4), other = MidiOn(5);
    ClearLogs();
    SendMsg(Msg_SetChannelPatch, b, 12);
    for (std::int32_t id : {a, b}) EXPECT_EQ(RecOf(id).Patch, 12);
    EXPECT_EQ(RecOf(other).Patch, 0);
    EXPECT_EQ(Sent(), (Strings{"B4 00 00", "C4 0C 00"}));
    // Although two records change, one step is recorded, for the channel the message named.
    EXPECT_EQ(undo.steps, CallLog{"ChannelRecord(" + std::to_string(GetChannelIndex(b)) + ",Change patch)"});
}

TEST_F(ChannelSettingMessagesTest, AnAudioChannelsPatchNeverReachesOutputZero) {
    const std::int32_t onZero = MidiOn(0);
    // Patch 3 marks output 0. Had the audio channel's 50 leaked there, both OutputCurrentPatch[0]
    // and this channel's record would show it.
    SendMsg(Msg_SetChannelPatch, onZero, 3, true);
    const std::int32_t audio = NewChannel(true);
    ClearLogs();
    SendMsg(Msg_SetChannelPatch, audio, 50);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(OutputCurrentPatch[0], 3);
    EXPECT_EQ(RecOf(onZero).Patch, 3);
    EXPECT_EQ(undo.steps.size(), 1u);  // the step and the views are as for any channel
    EXPECT_TRUE(views.Has("props.PatchChanged(" + std::to_string(audio) + ",50)"));
}

TEST_F(ChannelSettingMessagesTest, TheNoUndoFlagSuppressesTheStepOnlyWhenGivenAndNonZero) {
    const std::int32_t id = MidiOn(0);
    struct Code {
        std::int32_t code;
        MsgArg a2;
        std::string step;
    };
    // Four messages are crossed with six forms of the flag, which makes 24 sends. Each message
    // carries a value it accepts, so the flag alone decides whether a step appears.
    const Code codes[] = {{Msg_SetChannelPatch, 7, "ChannelRecord(0,Change patch)"},
                          {Msg_SetChannelIntensity, 90, "ChannelRecord(0,Change channel intensity)"},
                          {Msg_SetChannelName, "Lead", "ChannelName(0,change name)"},
                          {Msg_SetChannelVolume, 100, "ChannelVolume(0,Change channel volume)"}};
    struct Flag {
        MsgArg a3;
        bool recorded;
    };
    // An absent argument, a zero and a text leave the step in place. 1, -1 and true suppress it,
    // so the test is for non-zero, not for one particular value.
    const Flag flags[] = {{MsgArg(), true},  {MsgArg(0), true},  {MsgArg("x"), true},
                          {MsgArg(1), false}, {MsgArg(-1), false}, {MsgArg(true), false}};
    for (const Code& c : codes) {
        for (const Flag& f : flags) {
            undo.steps.clear();
            SendMsg(c.code, id, c.a2, f.a3);
            EXPECT_EQ(undo.steps, f.recorded ? CallLog{c.step} : CallLog{}) << c.code;
        }
    }
}

TEST_F(ChannelSettingMessagesTest, SoloAndMuteTellTheFourViewsTheNewState) {
    const std::int32_t id = MidiOn(0);
    const std::string i = std::to_string(id);
    struct Flag {
        // A pointer to the member lets one loop drive both Solo and Mute, which differ only in
        // field, message codes and the names of the view calls.
        std::int16_t ChannelRecord::*field;
        std::int32_t on, off, toggle;
        std::string props, list, main, mc;
    };
    const Flag flags[] = {
        {&ChannelRecord::Solo, Msg_SoloOn, Msg_SoloOff, Msg_SoloToggle, "SoloChanged", "Channel_Solo_Changed",
         "ChannelSoloChanged", "msgSoloStatusChanged"},
        {&ChannelRecord::Mute, Msg_MuteOn, Msg_MuteOff, Msg_MuteToggle, "MuteChanged", "Channel_Mute_Changed",
         "ChannelMuteChanged", "msgMuteStatusChanged"}};
    for (const Flag& f : flags) {
        struct Case {
            std::int32_t code;
            std::int16_t before;
            std::int16_t after;
        };
        // The table stores "on" as -1, while the views are told 1. A toggle from -1 therefore
        // stores 0 and logs "props.SoloChanged(id,0)"; a toggle from 0 stores -1 and logs a 1.
        const Case cases[] = {{f.on, 0, -1}, {f.off, -1, 0}, {f.toggle, -1, 0}, {f.toggle, 0, -1}};
        for (const Case& c : cases) {
            // The starting state is written directly, so a case doesn't depend on what the one
            // before it left.
            RecOf(id).*f.field = c.before;
            ClearLogs();
            SendMsg(c.code, id);
            EXPECT_EQ(RecOf(id).*f.field, c.after) << c.code;
            const std::string s = c.after != 0 ? "1" : "0";
            EXPECT_EQ(views.log, (CallLog{"props." + f.props + "(" + i + "," + s + ")", "list." + f.list + "(" + i + "," + s + ")",
                                          "main." + f.main + "()", "mc." + f.mc + "(" + i + "," + s + ")"}))
                << c.code << " from " << c.before;
        }
    }
    // Neither records a step nor sends anything: the playback loop passes them on.
    EXPECT_TRUE(undo.steps.empty());
    EXPECT_TRUE(Sent().empty());
    // An ID that names no channel changes nothing and is still reported as asked.
    ClearLogs();
    SendMsg(Msg_SoloToggle, 77);
    EXPECT_TRUE(views.Has("props.SoloChanged(77,0)"));
}

TEST_F(ChannelSettingMessagesTest, IntensityReachesThePlayerOnlyDuringARunOfTheThreadEngine) {
    ASSERT_TRUE(corvane::InitDLL());
    // Frees the player however the test leaves this scope. It is declared after the assertion, so
    // it doesn't run when InitDLL has failed.
    struct FreePlayer {
        ~FreePlayer() { corvane::FreeDLL(); }
    } freePlayer;
    const std::int32_t id = MidiOn(0);
    // The player knows a channel by its table index, not by its ID.
    const std::int32_t slot = GetChannelIndex(id);
    Global_UseThreadEngine = 1;
    bool playing = false;
    // Captured by reference: assigning to the local is enough to start or stop the song for the
    // next case.
    ChannelServices().IsSongPlaying = [&playing] { return playing; };
    struct Case {
        bool playing;
        std::int32_t threadEngine;
        std::int32_t intensity;
        float factor;  // the player's factor afterwards
    };
    // The cases build on each other, as the player keeps its factor. 50 while stopped leaves 1.0,
    // 25 during a run gives 25 / 100 = 0.25, 80 with the thread engine off leaves that 0.25, and
    // 120 gives 1.2, so the factor may exceed 1. The table takes the intensity in all four.
    const Case cases[] = {{false, 1, 50, 1.0f}, {true, 1, 25, 0.25f}, {true, 0, 80, 0.25f}, {true, 1, 120, 1.2f}};
    for (const Case& c : cases) {
        playing = c.playing;
        Global_UseThreadEngine = c.threadEngine;
        ClearLogs();
        SendMsg(Msg_SetChannelIntensity, id, c.intensity);
        EXPECT_EQ(RecOf(id).Intensity, c.intensity);
        EXPECT_FLOAT_EQ(corvane::Channel_GetVolFactor(slot), c.factor) << c.intensity;
        EXPECT_EQ(views.log, CallLog{"props.IntensityChanged(" + std::to_string(id) + "," + std::to_string(c.intensity) + ")"});
    }
    // The switch is a global, so it is put back for the tests that follow.
    Global_UseThreadEngine = 0;
}

TEST_F(ChannelSettingMessagesTest, NamePanVolumeAndPatchSlotReachTheTableTheCurvesAndTheViews) {
    // Channels a and b share output 2 and c has output 3, which separates what belongs to an
    // output from what belongs to one channel.
    const std::int32_t a = MidiOn(2), b = MidiOn(2), c = MidiOn(3);
    const std::string i = std::to_string(a);

    ClearLogs();
    SendMsg(Msg_SetChannelName, a, "Lead");
    // Trimmed before comparing, so blanks that pad the stored name don't count.
    EXPECT_EQ(text::TrimBlanks(RecOf(a).Name), "Lead");
    EXPECT_EQ(EventsEditorOf(GetChannelIndex(a))->caption, "Midi events Editor [Lead]");
    EXPECT_EQ(views.With("props."), CallLog{"props.NameChanged(" + i + ",Lead)"});
    EXPECT_EQ(views.With("list."), CallLog{"list.UpdateChannelsName(" + i + ",Lead)"});
    EXPECT_EQ(views.With("rec."), CallLog{"rec.NameChanged(" + i + ")"});

    ClearLogs();
    SendMsg(Msg_SetChannelPan, a, 20);
    EXPECT_EQ(RecOf(a).Pan, 20);
    EXPECT_EQ(RecOf(b).Pan, 20);
    EXPECT_NE(RecOf(c).Pan, 20);
    // The pan also becomes the start value of the output's curve, not just a number in the
    // records.
    EXPECT_EQ(StartValue(OutputPanMaps[2]), 20);
    EXPECT_EQ(views.log, (CallLog{"props.PanChanged(" + i + ",20)", "mc.msgUpdateAllPanValues()"}));
    EXPECT_TRUE(undo.steps.empty());

    ClearLogs();
    SendMsg(Msg_SetChannelVolume, a, 100);
    EXPECT_EQ(StartValue(OutputVolumeMaps[2]), 100);
    // The panel gets the raw value 100, the "mc" view a percentage: 100 / 127 is 78.7 %, rounded
    // to 79.
    EXPECT_EQ(views.log, (CallLog{"list.UpdateVolume_From_GlobalChannels()", "props.VolumeChanged(" + i + ",100)",
                                  "mc.msgVolumeChanged(" + i + ",79)"}));
    // Every output's volume at beat 0 is sent again: output 2's is the new one.
    const Strings sent = Sent();
    // Controller 7 is MIDI channel volume and hex 64 is 100. The message is searched for because
    // the volumes of other outputs surround it.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "B2 07 64"), sent.end());

    // A patch slot holds the packed reference; the panel refreshes only when it shows the channel.
    ClearLogs();
    SendMsg(Msg_SetChannelPatchSlot, a, 3, 40);
    // The list index stands in both the high and the low 16 bits: 40 gives 2621440 + 40 = 2621480.
    EXPECT_EQ(RecOf(a).CustomInt[3], 40 * 65536 + 40);
    EXPECT_TRUE(views.log.empty());
    views.props.CurrentChannelID = a;
    // Slot 10 is the last one accepted; 11 is refused as out of range.
    SendMsg(Msg_SetChannelPatchSlot, a, 10, 41);
    EXPECT_EQ(RecOf(a).CustomInt[10], 41 * 65536 + 41);
    EXPECT_EQ(views.log, CallLog{"props.UpdateChannelProperties()"});
    EXPECT_TRUE(undo.steps.empty());  // the panel records its own step before it sends
}

TEST_F(ChannelSettingMessagesTest, SelectingAChannelStoresTheLayoutOfTheOneThatWasCurrent) {
    const std::int32_t first = MidiOn(0), second = MidiOn(1);
    // A style other than 0 shows that the keyboard window gets the selected channel's own style.
    RecOf(second).Style = 3;
    const std::int32_t audio = NewChannel(true);
    // The layout the keyboard window reports as loaded. It is what a channel should keep when the
    // selection moves away from it.
    views.kb.settingsFile = "piano.kbd";
    const std::string f = std::to_string(first), s = std::to_string(second);

    // No channel was current: no layout is stored anywhere.
    ClearLogs();
    SendMsg(Msg_SelectChannel, first);
    // SaveStyleSettings comes first and gets the ID that was current before the message, here the
    // value for no channel. The outgoing channel must be dealt with before LoadKeyboardSettings
    // replaces the loaded layout.
    EXPECT_EQ(views.log, (CallLog{"kb.SaveStyleSettings(268435455)", "props.ShowPanel()", "props.UpdateChannelProperties()",
                                  "kb.UpdateChannelStyle(0," + f + ",0)", "kb.LoadKeyboardSettings(default)",
                                  "list.UpdateChannelsView()", "rec.UpdateTitle(" + f + ")"}));
    EXPECT_EQ(views.props.CurrentChannelID, first);
    EXPECT_TRUE(views.kb.ChannelSelected_Changed);
    for (std::int32_t id : {first, second}) EXPECT_EQ(RecOf(id).KeyboardSetupFile, "default");

    // The first channel keeps the layout the keyboard window has loaded.
    ClearLogs();
    SendMsg(Msg_SelectChannel, second);
    EXPECT_EQ(RecOf(first).KeyboardSetupFile, "piano.kbd");
    EXPECT_EQ(RecOf(second).KeyboardSetupFile, "default");
    EXPECT_EQ(views.log.front(), "kb.SaveStyleSettings(" + f + ")");
    EXPECT_TRUE(views.Has("kb.UpdateChannelStyle(3," + s + ",0)"));

    // An audio channel has no keyboard layout of its own.
    ClearLogs();
    SendMsg(Msg_SelectChannel, audio);
    EXPECT_TRUE(views.With("kb.UpdateChannelStyle").empty());
    EXPECT_TRUE(views.With("kb.LoadKeyboardSettings").empty());
    // Changed while the audio channel is current, so a layout wrongly stored on leaving it would
    // show up as "other.kbd".
    views.kb.settingsFile = "other.kbd";
    SendMsg(Msg_SelectChannel, first);
    EXPECT_EQ(RecOf(audio).KeyboardSetupFile, "default");
}

TEST_F(ChannelSettingMessagesTest, FailuresEndTheMessage) {
    const std::int32_t id = MidiOn(0);
    constexpr std::int32_t unknown = 77;
    struct Case {
        const char* what;
        // FailureOf runs this and gives the kind of failure, or nullopt when the message went
        // through.
        std::function<void()> send;
        std::optional<FailureKind> failure;
    };
    // The two name cases differ only in the no-undo flag, and only the one that records a step
    // fails, so an unknown channel is caught while recording, not while naming. Several values sit
    // just past a limit: intensity 256 is one more than a byte holds, slots -1 and 11 enclose
    // 0..10, and output 32 follows the last output, 31.
    const Case cases[] = {
        {"patch of an unknown channel", [] { SendMsg(Msg_SetChannelPatch, unknown, 3); }, FailureKind::NoChannel},
        {"patch outside the list", [id] { SendMsg(Msg_SetChannelPatch, id, 400, true); }, FailureKind::IndexOutOfRange},
        {"patch without a number", [id] { SendMsg(Msg_SetChannelPatch, id); }, FailureKind::Conversion},
        {"intensity of an unknown channel", [] { SendMsg(Msg_SetChannelIntensity, unknown, 50); }, FailureKind::NoChannel},
        {"intensity above a byte", [id] { SendMsg(Msg_SetChannelIntensity, id, 256); }, FailureKind::Conversion},
        {"name of an unknown channel", [] { SendMsg(Msg_SetChannelName, unknown, "x"); }, FailureKind::NoChannel},
        {"name of an unknown channel, no undo", [] { SendMsg(Msg_SetChannelName, unknown, "x", true); }, std::nullopt},
        {"pan without a value", [id] { SendMsg(Msg_SetChannelPan, id); }, FailureKind::Conversion},
        {"output of an unknown channel", [] { SendMsg(Msg_SetOutputChannel, unknown, 1, false); }, FailureKind::NoChannel},
        {"output 32", [id] { SendMsg(Msg_SetOutputChannel, id, 32, false); }, FailureKind::IndexOutOfRange},
        {"output without the ask flag", [id] { SendMsg(Msg_SetOutputChannel, id, 1); }, FailureKind::Conversion},
        {"patch slot 11", [id] { SendMsg(Msg_SetChannelPatchSlot, id, 11, 3); }, FailureKind::IndexOutOfRange},
        {"patch slot -1", [id] { SendMsg(Msg_SetChannelPatchSlot, id, -1, 3); }, FailureKind::IndexOutOfRange},
        {"patch slot of an unknown channel", [] { SendMsg(Msg_SetChannelPatchSlot, unknown, 0, 3); }, FailureKind::NoChannel},
        {"patch slot index outside the list", [id] { SendMsg(Msg_SetChannelPatchSlot, id, 0, 256); }, FailureKind::IndexOutOfRange},
        {"volume of an unknown channel", [] { SendMsg(Msg_SetChannelVolume, unknown, 100); }, FailureKind::NoChannel},
        {"select an unknown channel", [] { SendMsg(Msg_SelectChannel, unknown); }, FailureKind::NoChannel},
        {"mute of an unknown channel", [] { SendMsg(Msg_MuteOn, unknown); }, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FailureOf(c.send), c.failure) << c.what;
    // The step recorded before a failure stays: the output message records its
    // own before it finds output 32 out of range.
    undo.steps.clear();
    // The result was checked in the table above; here just the traces of the failed message count.
    FailureOf([id] { SendMsg(Msg_SetOutputChannel, id, 32, false); });
    EXPECT_EQ(undo.steps, CallLog{"ChannelRecord(0,Change output channel)"});
    EXPECT_EQ(RecOf(id).OutputIndex, 0);
}

}  // namespace
}  // namespace mvr::test
