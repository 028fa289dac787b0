// The channel properties panel's decisions without its window: the messages of
// the Properties page, the pan steps, the clone and align tools, the effect
// check boxes and the plug-in chain page over a recording plug-in host.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <map>
#include <variant>

#include "model/ChannelClass.h"
#include "model/OutputChannels.h"
#include "output/FXConfigLogic.h"
#include "output/midiapi.h"
#include "program/ChannelPropertiesLogic.h"
#include "DispatcherTestSupport.h"
#include "support/RecordingUi.h"
#include "transport/Player_Recorder.h"
#include "transport/RecorderClass.h"
#include "vst/ChannelFxChains.h"
#include "vst/VSTInstrumentFakes.h"

namespace mvr::test {
namespace {


// Records what the panel sends and passes it on to the dispatcher.
struct SentLog {
    // The lambda keeps a pointer to this object, so the log must stay alive and at the same
    // address for as long as the logic sends through it.
    explicit SentLog(ChannelPropertiesLogic& logic) {
        logic.Send = [this](std::int32_t code, const std::vector<MsgArg>& args) {
            // Described before it is dispatched, so a handler that fails still leaves its message
            // in the log.
            sent.push_back(Describe(code, args));
            // Places not filled stay default MsgArgs, which the dispatcher takes as omitted
            // arguments. An argument past the fourth would appear in the log but not be
            // dispatched.
            MsgArg a[4];
            for (std::size_t i = 0; i < args.size() && i < 4; ++i) a[i] = args[i];
            SendMsg(code, a[0], a[1], a[2], a[3]);
        };
    }
    // One text for each message: the code, then its arguments. The expected texts keep argument
    // types apart, as in d:63.5, b:1 and i16:64 beside a plain 20, so a value sent in another type
    // fails the comparison.
    std::vector<std::string> sent;
};

class ChannelPanelLogicTest : public DispatcherTest {
protected:
    // Must be declared before the log, whose initializer hooks into it; members are built in the
    // order of declaration.
    ChannelPropertiesLogic logic;
    SentLog log{logic};
    // Declared again here, so in these tests ui means this object and not the member of that name
    // in DispatcherTest.
    RecordingUi ui;
};

TEST_F(ChannelPanelLogicTest, EachActOfThePropertiesPageSendsItsMessage) {
    const std::int32_t id = NewChannel();
    const std::string n = std::to_string(id);
    undo.steps.clear();
    struct Case {
        std::function<void()> act;
        std::string sent;
    };
    // Volume is the one value that is scaled: 50 percent times 1.27 gives 63.5, sent with its
    // fraction as a Double. Intensity 30 and pan 20 go out as they came in.
    const std::vector<Case> cases = {
        {[&] { logic.VolumeReleased(id, 50); }, "1033(" + n + ",d:63.5)"},
        {[&] { logic.IntensityReleased(id, 30); }, "1002(" + n + ",30)"},
        {[&] { logic.PanMoved(id, 20); }, "1005(" + n + ",20)"},
        {[&] { logic.NameEntered(id, "Lead"); }, "1003(" + n + ",'Lead')"},
        {[&] { logic.SoloClicked(id); }, "1008(" + n + ")"},
        {[&] { logic.MuteClicked(id); }, "1011(" + n + ")"},
        {[&] { logic.OutputSelected(id, 3); }, "1012(" + n + ",3,b:1)"},
    };
    for (const Case& c : cases) {
        log.sent.clear();
        c.act();
        EXPECT_EQ(log.sent, std::vector<std::string>{c.sent});
    }
    // 63.5 on the 0..127 scale comes back as 50 %.
    EXPECT_EQ(ChannelPropertiesLogic::VolumePercent(64), 50);
    // The top of the scale: 127 / 1.27 is exactly 100. The 64 before it gives about 50.4, which
    // comes out as 50.
    EXPECT_EQ(ChannelPropertiesLogic::VolumePercent(127), 100);
}

TEST_F(ChannelPanelLogicTest, APanRightClickRecordsThePanStepAndSendsTheCentreEvenAtTheCentre) {
    const std::int32_t midi = NewChannel();
    const std::int32_t audio = NewChannel(true);
    // Read from the table because the undo step for a MIDI channel names the output, while the
    // message names the channel ID.
    const std::int32_t out = ChannelTable[static_cast<std::size_t>(GetChannelIndex(midi))].OutputIndex;
    // Puts the pan at the centre beforehand, so the click changes no value and must still record
    // and send. It goes straight to the dispatcher and therefore does not appear in log.sent.
    SendMsg(Msg_SetChannelPan, midi, 64);
    undo.steps.clear();
    logic.PanRightClick(midi);
    logic.PanRightClick(audio);
    // A MIDI channel's step holds its output's pan map; an audio channel's its own pan curve.
    EXPECT_EQ(undo.steps, (CallLog{"PanMap(" + std::to_string(out) + ",Change pan)",
                                   "AudioCurve(" + std::to_string(audio) + ",1,Change pan)"}));
    EXPECT_EQ(log.sent, (std::vector<std::string>{"1005(" + std::to_string(midi) + ",i16:64)",
                                                  "1005(" + std::to_string(audio) + ",i16:64)"}));
    // A step that cannot be recorded sends nothing.
    undo.result.Recorded = false;
    log.sent.clear();
    logic.PanRightClick(midi);
    EXPECT_TRUE(log.sent.empty());
}

TEST_F(ChannelPanelLogicTest, OneGridBoxStaysChecked) {
    using B = std::array<bool, 3>;
    // afterClick holds the boxes as they stand once the click has toggled one of them, and index
    // is the box clicked. If that box is now checked, it alone stays checked; if the click cleared
    // it, the choice falls back to box 0.
    struct Case {
        B afterClick;
        std::int32_t index;
        B result;
    };
    for (const Case& c : {Case{{true, true, false}, 1, {false, true, false}},
                          Case{{false, false, false}, 1, {true, false, false}},  // the checked "1/2" clicked again
                          Case{{false, false, false}, 0, {true, false, false}},  // "1/1" clicked while checked
                          Case{{false, true, true}, 2, {false, false, true}}}) {
        EXPECT_EQ(ChannelPropertiesLogic::GridClicked(c.afterClick, c.index), c.result) << c.index;
    }
    // The box index halves the grid each time: box 0 is 1, box 1 is 1/2 and box 2 is 1/4.
    EXPECT_EQ(ChannelPropertiesLogic::GridOf({true, false, false}), 1.0);
    EXPECT_EQ(ChannelPropertiesLogic::GridOf({false, true, false}), 0.5);
    EXPECT_EQ(ChannelPropertiesLogic::GridOf({false, false, true}), 0.25);
}

TEST_F(ChannelPanelLogicTest, AlignMovesEveryEventDownOntoTheGrid) {
    struct Case {
        double grid, start, aligned;
    };
    // Starts are rounded down, not to the nearest line: 3.74 / 0.5 is 7.48, so the event goes to 7
    // x 0.5 = 3.5, and 7.999 on a grid of 1 goes to 7 and not to 8.
    for (const Case& c : {Case{0.5, 3.74, 3.5}, Case{1.0, 0.2, 0.0}, Case{0.25, 1.3, 1.25}, Case{1.0, 7.999, 7.0}}) {
        const std::int32_t id = NewChannel();
        NoteData note;
        note.Note = 60;
        note.Length = 0.5;
        CCOf(id).AddNewEvent(EventType_Note, c.start, &note, false);
        // A second event that already lies on each of the grids used (9 / 0.25 is 36). It must
        // keep its start while the first one moves.
        CCOf(id).AddNewEvent(EventType_Note, 9.0, &note, false);
        // Adding the channel recorded a step of its own, which has to go before the steps of the
        // alignment are compared.
        undo.steps.clear();
        log.sent.clear();
        ASSERT_TRUE(logic.Align(id, c.grid));
        std::vector<double> starts;
        // Returning true keeps the walk going; both events are needed for the comparison.
        CCOf(id).ForEachEventInOrder([&](std::int32_t, double s, std::int32_t, std::int32_t, const EventData&) {
            starts.push_back(s);
            return true;
        });
        EXPECT_EQ(starts, (std::vector<double>{c.aligned, 9.0})) << c.start << " at " << c.grid;
        // The step is recorded under the channel's table index, not its ID, and one step covers
        // all the events moved.
        EXPECT_EQ(undo.steps, CallLog{"ChannelAndMaps(" + std::to_string(GetChannelIndex(id)) + ",Align Events)"});
        EXPECT_EQ(log.sent, std::vector<std::string>{"1200()"});
    }
}

TEST_F(ChannelPanelLogicTest, AligningRebuildsTheChannelsEditorAudioEditorsToo) {
    const std::int32_t midi = NewChannel();
    const std::int32_t audio = NewChannel(true);
    // Adding a channel already makes some of these calls, such as the audio editor's UpdateView(),
    // so without this the checks could pass on old entries.
    views.log.clear();
    ASSERT_TRUE(logic.Align(midi, 1.0));
    ASSERT_TRUE(logic.Align(audio, 1.0));
    // Looks only for the presence of a call; the order of the calls is not checked here.
    const auto has = [this](const std::string& call) {
        return std::find(views.log.begin(), views.log.end(), call) != views.log.end();
    };
    // The events editor handles its list of selected IDs as well as reloading the events, so both
    // list calls are expected along with the reload.
    for (const char* call : {"UNDO_Create_SelectedIDs_List()", "LoadData_From_ChannelClass()",
                             "UNDO_Load_SelectedIDs_List()", "Update_View()"})
        EXPECT_TRUE(has(Ev(midi, call))) << call;
    // After an alignment the audio editor is loaded with 1; after a clone the same call carries 0.
    for (const char* call : {"LoadData_From_CC(1)", "UpdateView()", "UpdateHScrollBar()"})
        EXPECT_TRUE(has(Au(audio, call))) << call;
}

TEST_F(ChannelPanelLogicTest, TheEffectBoxesStoreTheSlotsSwitchWithoutAStep) {
    const std::int32_t a = NewChannel();
    const std::int32_t b = NewChannel();
    const std::int32_t out = ChannelTable[static_cast<std::size_t>(GetChannelIndex(a))].OutputIndex;
    // Moves the second channel to the first one's output. Effect switches belong to the output's
    // slot and not to the channel, so both channels must now read the same ones.
    ChannelTable[static_cast<std::size_t>(GetChannelIndex(b))].OutputIndex = static_cast<std::uint8_t>(out);
    // Cleared after the channels are set up, so that the flag found set below comes from the
    // click.
    ProjectChanged = false;
    undo.steps.clear();
    logic.FxCheckClicked(a, 3, true);
    // The box number is an index into FXEffects(), whose entry gives the effect type; it is not
    // the type itself.
    EXPECT_TRUE(FXEnabled(out, FXEffects()[3].Type));
    EXPECT_TRUE(ProjectChanged);
    EXPECT_TRUE(undo.steps.empty());
    EXPECT_EQ(log.sent, std::vector<std::string>{"1800(" + std::to_string(a) + ")"});
    // The other channel on that output shows the same boxes.
    EXPECT_EQ(ChannelPropertiesLogic::FxSwitches(b), (std::array<bool, 5>{false, false, false, true, false}));
    // With no channel selected the result is empty, which differs from five boxes that are all
    // off.
    EXPECT_EQ(ChannelPropertiesLogic::FxSwitches(Const_NoValue), std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Cloning, with the program's own undo stacks.

class ChannelCloneTest : public UndoDispatcherTest {
protected:
    // No SentLog is attached here: the logic keeps the Send it was built with, and the results are
    // read from the tables, the view log and the undo stacks.
    ChannelPropertiesLogic logic;
    RecordingUi ui;
};

TEST_F(ChannelCloneTest, ACloneCopiesTheChannelAsAnOrdinaryChannelAndUndoRemovesIt) {
    // Long enough to be cut: "Clone of " takes 9 characters and 41 of the 45 follow, 50 in all, so
    // the closing "pqrs" is lost.
    const std::string name45 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrs";
    ASSERT_EQ(name45.size(), 45u);
    // The second round starts with the first round's source still in the table, as only its clone
    // was undone.
    for (const bool withEvents : {true, false}) {
        const std::int32_t source = NewChannel();
        // This reference is read again after the clone has been added, so it relies on the table
        // not moving its records when a channel is added.
        ChannelRecord& src = ChannelTable[static_cast<std::size_t>(GetChannelIndex(source))];
        src.Name = FixedChannelName(name45);
        src.Pan = 20;
        src.Intensity = 77;
        src.Mute = -1;
        src.IsMCChannel = -1;  // made by the Music Creator
        NoteData note;
        note.Note = 62;
        note.Length = 1.0;
        CCOf(source).AddNewEvent(EventType_Note, 2.0, &note, false);
        views.log.clear();

        const std::int32_t clone = logic.Clone(source, withEvents);
        ASSERT_NE(clone, Const_NoValue);
        const ChannelRecord& c = ChannelTable[static_cast<std::size_t>(GetChannelIndex(clone))];
        EXPECT_EQ(c.Name, "Clone of " + name45.substr(0, 41));
        EXPECT_EQ(c.Pan, 20);
        EXPECT_EQ(c.Intensity, 77);
        EXPECT_EQ(c.Mute, -1);
        EXPECT_EQ(c.OutputIndex, src.OutputIndex);
        // The one flag set on the source that must not be copied: the clone counts as an ordinary
        // channel, whoever made the source.
        EXPECT_EQ(c.IsMCChannel, 0);
        // The event container holds its own copy of the channel ID, which has to be the clone's
        // and not the one that came with the source's data.
        EXPECT_EQ(CCOf(clone).ChannelID, clone);
        // FirstEventI is negative when a channel has no events, so this holds for the copy with
        // events and for the one without.
        EXPECT_EQ(CCOf(clone).FirstEventI >= 0, withEvents);
        EXPECT_NE(std::find(views.log.begin(), views.log.end(), "list.AddNew_Channel(" + std::to_string(clone) + ",1)"),
                  views.log.end());
        EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo clone channel");

        // A single undo must take the whole clone away, and GetChannelIndex then answers with a
        // negative index for its ID. The source has to stay.
        UndoModule::Undo();
        EXPECT_LT(GetChannelIndex(clone), 0);
        EXPECT_GE(GetChannelIndex(source), 0);
    }
}

TEST_F(ChannelCloneTest, ACloneIsCaptionedAndRebuiltInItsOwnKindOfEditor) {
    const std::int32_t midi = NewChannel();
    const std::int32_t audio = NewChannel(true);
    SendMsg(Msg_SetChannelName, midi, std::string("Lead"), true);
    SendMsg(Msg_SetChannelName, audio, std::string("Voice"), true);
    views.log.clear();
    const std::int32_t midiClone = logic.Clone(midi, true);
    const std::int32_t audioClone = logic.Clone(audio, true);
    ASSERT_NE(midiClone, Const_NoValue);
    ASSERT_NE(audioClone, Const_NoValue);
    // ChannelObjects runs parallel to ChannelTable: the same index gives a channel's record and
    // its editor.
    const ChannelObjectsEntry& m = ChannelObjects[static_cast<std::size_t>(GetChannelIndex(midiClone))];
    const ChannelObjectsEntry& a = ChannelObjects[static_cast<std::size_t>(GetChannelIndex(audioClone))];
    // The cast yields null for a missing editor or one of the other kind. The ASSERT stops the
    // test there, before the caption is read through the pointer.
    ASSERT_NE(dynamic_cast<FakeEventsEditor*>(m.EventsEditor.get()), nullptr);
    ASSERT_NE(dynamic_cast<FakeAudioEditor*>(a.AudioEditor.get()), nullptr);
    EXPECT_EQ(dynamic_cast<FakeEventsEditor*>(m.EventsEditor.get())->caption, "Midi events Editor [Clone of Lead]");
    EXPECT_EQ(dynamic_cast<FakeAudioEditor*>(a.AudioEditor.get())->caption, "Audio Editor [Clone of Voice]");
    // The editor must point at the clone; with the source's ID it would work on the wrong channel.
    EXPECT_EQ(m.EventsEditor->ChannelID, midiClone);
    EXPECT_EQ(a.AudioEditor->ChannelID, audioClone);
    // The audio clone plays through its source's effect slot.
    EXPECT_EQ(ChannelTable[static_cast<std::size_t>(GetChannelIndex(audioClone))].AudioOutputIndex,
              ChannelTable[static_cast<std::size_t>(GetChannelIndex(audio))].AudioOutputIndex);
    const auto has = [this](const std::string& call) {
        return std::find(views.log.begin(), views.log.end(), call) != views.log.end();
    };
    for (const char* call : {"LoadData_From_ChannelClass()", "Update_View()", "Update_HScrollBar()"})
        EXPECT_TRUE(has(Ev(midiClone, call))) << call;
    for (const char* call : {"LoadData_From_CC(0)", "UpdateView()", "UpdateHScrollBar()"})
        EXPECT_TRUE(has(Au(audioClone, call))) << call;
    // The events went through the clone file, which stays.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir / "temp") / "clone.dat"));
}

TEST_F(ChannelCloneTest, TheCloneOfAMusicCreatorChannelDeletes) {
    const std::int32_t source = NewChannel();
    // Only the source carries the flag. The clone drops it, and the plain delete message must then
    // remove the clone like any other channel.
    ChannelTable[static_cast<std::size_t>(GetChannelIndex(source))].IsMCChannel = -1;
    const std::int32_t clone = logic.Clone(source, true);
    ASSERT_NE(clone, Const_NoValue);
    SendMsg(Msg_DeleteChannel, clone);
    EXPECT_LT(GetChannelIndex(clone), 0);
}

TEST_F(ChannelCloneTest, AtOneHundredChannelsNothingIsCloned) {
    std::int32_t first = Const_NoValue;
    // Fills the table directly through AddChannel. Each free ID is asked for only after the
    // channel before it is in the table, and the first is kept as a valid source to clone.
    for (int i = 0; i < kMaxChannels; ++i) {
        const std::int32_t id = GetFreeChannelID();
        ASSERT_GE(AddChannel(id, false, -1, true, "c"), 0);
        if (i == 0) first = id;
    }
    // Taken once the table is full, so an equal caption afterwards shows that the refused clone
    // left no step on top of the undo stack.
    const std::string undoBefore = UndoModule::UndoCaptionText();
    EXPECT_EQ(logic.Clone(first, true), Const_NoValue);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Can't create new channel (Max Channels reached)"});
    EXPECT_EQ(CountChannels(), kMaxChannels);
    EXPECT_EQ(UndoModule::UndoCaptionText(), undoBefore);
}

// ---------------------------------------------------------------------------------------------
// The plug-in chain page over a recording host.

class RecordingChainHost : public ChannelFxChainHost, public PluginWindowHost {
public:
    // Empty optional: the channel has no chain at all, and adding does nothing. Empty vector: a
    // chain without effects yet, to which a plug-in can be added.
    std::optional<std::vector<ChainEffect>> chain;
    bool knownProblem = false;
    std::vector<std::string> calls;

    std::optional<std::vector<ChainEffect>> GetChannelFxChain(std::int32_t) override { return chain; }
    std::string AddVST(std::int32_t id, std::int32_t index) override {
        calls.push_back("AddVST(" + std::to_string(id) + "," + std::to_string(index) + ")");
        return "k";
    }
    // Answers false, yet the tests still expect message 1801 after a removal: the panel does not
    // make the message depend on this result. The two move calls below are the same.
    bool RemoveVST(std::int32_t id, const std::string& key) override {
        calls.push_back("RemoveVST(" + std::to_string(id) + ",'" + key + "')");
        return false;
    }
    bool MoveFX_Up(std::int32_t, const std::string& key) override {
        calls.push_back("MoveFX_Up('" + key + "')");
        return false;
    }
    bool MoveFX_Down(std::int32_t, const std::string& key) override {
        calls.push_back("MoveFX_Down('" + key + "')");
        return false;
    }
    bool SetBypass(const std::string& key, bool bypass) override {
        calls.push_back("SetBypass('" + key + "'," + (bypass ? "1" : "0") + ")");
        return true;
    }
    bool KnownProblem(std::int32_t) override { return knownProblem; }
    std::string GetVSTDisplayName(std::int32_t) override { return "Crusher"; }
    void ShowWindow(const std::string& key) override { calls.push_back("ShowWindow('" + key + "')"); }
};

class VstPageTest : public ChannelPanelLogicTest {
protected:
    // The hooks are global pointers to this fixture's host, which plays both the chain and the
    // window part. The output flag must be set too, since without it the page lists no effects.
    void SetUp() override {
        ChannelPanelLogicTest::SetUp();
        ChannelFxHooks().Chains = &host;
        ChannelFxHooks().Windows = &host;
        DirectXOutputActive = -1;
    }
    // Clears the hooks while the host still exists; otherwise the globals would point at a
    // destroyed object when the next test runs.
    void TearDown() override {
        ChannelFxHooks() = ChannelFxServices{};
        DirectXOutputActive = 0;
        ChannelPanelLogicTest::TearDown();
    }
    RecordingChainHost host;
};

TEST_F(VstPageTest, TheRowsFollowTheChainAndTheNoteNamesTheOutputsInstrument) {
    const std::int32_t midi = NewChannel();
    const std::int32_t audio = NewChannel(true);
    // The fields are key, name, bypassed and, where given, stopped working. A row's check is the
    // reverse of bypassed, so "Crusher" comes out unchecked; "Broken" is not bypassed but is
    // unchecked because of its fault.
    host.chain = std::vector<ChainEffect>{
        {"12", "Delay", false}, {"13", "Crusher", true}, {"14", "Verb", false}, {"15", "Broken", false, true}};
    const std::int32_t out = ChannelTable[static_cast<std::size_t>(GetChannelIndex(midi))].OutputIndex;
    // The note needs both: the flag marks the output as an instrument's, and the key "i7" leads to
    // the name "Strings" that goes into the text.
    OutputChannels[static_cast<std::size_t>(out)].IsVSTi = -1;
    OutputChannels[static_cast<std::size_t>(out)].VSTiKey = "i7";
    FakeVSTInstrumentHost instruments;
    instruments.Add("i7", "Strings", 3);

    VstPageState page = ChannelPropertiesLogic::ReadVstPage(midi, kVstNoteTemplate);
    ASSERT_EQ(page.Rows.size(), 4u);
    // A row's key is the plug-in key with an "a" in front; the commands take it in this form and
    // strip the letter again.
    EXPECT_EQ(page.Rows[0].ItemKey, "a12");
    EXPECT_EQ(page.Rows[1].Text, "Crusher");
    EXPECT_EQ((std::vector<bool>{page.Rows[0].Checked, page.Rows[1].Checked, page.Rows[2].Checked,
                                 page.Rows[3].Checked}),
              (std::vector<bool>{true, false, true, false}));
    // An effect that stopped working is marked, and its check is off and locked.
    EXPECT_EQ(page.Rows[3].Text, "Broken (stopped working)");
    EXPECT_TRUE(page.Rows[3].Faulted);
    EXPECT_FALSE(page.Rows[2].Faulted);
    // NoteVisible has three states: true shows the note, false hides it, and an empty value leaves
    // it as it is.
    EXPECT_EQ(page.NoteVisible, true);
    EXPECT_EQ(page.NoteText, "These fx are applied to Strings");
    // An audio channel never shows the note.
    EXPECT_EQ(ChannelPropertiesLogic::ReadVstPage(audio, kVstNoteTemplate).NoteVisible, false);
    // Without the DirectX output the list is empty and the note stays as it is.
    DirectXOutputActive = 0;
    page = ChannelPropertiesLogic::ReadVstPage(midi, kVstNoteTemplate);
    EXPECT_TRUE(page.Rows.empty());
    EXPECT_EQ(page.NoteVisible, std::nullopt);
}

TEST_F(VstPageTest, TheChainCommandsTakeThePluginKeyAsText) {
    const std::int32_t id = NewChannel();
    const std::string n = std::to_string(id);
    host.chain = std::vector<ChainEffect>{};
    struct Case {
        std::function<void()> act;
        std::vector<std::string> calls;
        // True for the commands that change which effects are in the chain or their order.
        // Bypassing an effect and opening its window send nothing.
        bool sends1801;
    };
    // Only the leading letter is taken off a key: "a0012" must reach the host as "0012", where a
    // conversion to a number would make it 12. Unchecking a row (false) sets bypass to 1, and
    // index -1, no plug-in chosen, reaches neither the host nor the dispatcher.
    const std::vector<Case> cases = {
        {[&] { logic.RemoveVst(id, "a0012"); }, {"RemoveVST(" + n + ",'0012')"}, true},
        {[&] { logic.MoveVst(id, "a13", 0); }, {"MoveFX_Up('13')"}, true},
        {[&] { logic.MoveVst(id, "a13", 1); }, {"MoveFX_Down('13')"}, true},
        {[&] { logic.BypassChanged("a13", false); }, {"SetBypass('13',1)"}, false},
        {[&] { logic.OpenVst("a14"); }, {"ShowWindow('14')"}, false},
        {[&] { logic.AddVst(id, -1); }, {}, false},
        {[&] { logic.AddVst(id, 4); }, {"AddVST(" + n + ",4)"}, true},
    };
    for (const Case& c : cases) {
        host.calls.clear();
        log.sent.clear();
        c.act();
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(log.sent, c.sends1801 ? std::vector<std::string>{"1801(" + n + ")"} : std::vector<std::string>{});
    }
}

// A chain changed under a playing or recording song's mixer: Add and Remove
// are refused while a run lasts, and act again after it.
TEST_F(VstPageTest, AddAndRemoveDoNothingWhileASongPlaysOrRecords) {
    const std::int32_t id = NewChannel();
    host.chain = std::vector<ChainEffect>{{"12", "Delay", false}};
    // The two ways of being busy, each switched on and off by itself: the playing flag, and a
    // recorder that exists and is recording.
    const std::function<void(bool)> runs[] = {
        [](bool on) { IsPlaying = on; },
        [](bool on) {
            // Ends the recording by destroying the recorder; the next line creates it, since the
            // flag can only be set on an existing one.
            if (!on) return MainRecorder().reset();
            MainRecorder() = std::make_unique<RecorderClass>();
            MainRecorder()->Is_Recording = true;
        },
    };
    for (const auto& run : runs) {
        run(true);
        // Makes sure the simulated run really counts as busy, so that the empty logs below have a
        // meaning.
        EXPECT_TRUE(IsBusy());
        host.calls.clear();
        log.sent.clear();
        logic.AddVst(id, 4);
        logic.RemoveVst(id, "a12");
        EXPECT_TRUE(host.calls.empty());
        EXPECT_TRUE(log.sent.empty());
        run(false);
    }
    // Both runs must have been undone before the commands are expected to act; a state left over
    // would make the count below fail for another reason.
    ASSERT_FALSE(IsBusy());
    logic.AddVst(id, 4);
    logic.RemoveVst(id, "a12");
    EXPECT_EQ(host.calls.size(), 2u);
}

TEST_F(VstPageTest, APluginKnownForProblemsIsAddedOnlyOnYes) {
    const std::int32_t id = NewChannel();
    host.chain = std::vector<ChainEffect>{};
    host.knownProblem = true;
    // The answers are used up in order, one for each question. Before :: only namespaces and types
    // are looked up, so ui:: reaches the namespace although the member ui has the same name.
    ui.answers = {ui::Answer::No, ui::Answer::Yes};
    logic.AddVst(id, 2);
    EXPECT_TRUE(host.calls.empty());
    logic.AddVst(id, 2);
    EXPECT_EQ(host.calls, std::vector<std::string>{"AddVST(" + std::to_string(id) + ",2)"});
    // Two questions for two attempts: an answer is not remembered for the next time.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "This plugin is know to have problems with Melvora\r\nContinue ?");
    EXPECT_EQ(ui.messages[0].title, "Crusher");
    // A channel without a chain adds nothing.
    host.chain.reset();
    host.calls.clear();
    logic.AddVst(id, 2);
    EXPECT_TRUE(host.calls.empty());
}

}  // namespace
}  // namespace mvr::test
