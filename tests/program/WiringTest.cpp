// The program's own wiring as the start-up preparation installs it: every hook
// is filled but the ones whose subsystems are not built yet, those are named,
// and the filled ones reach the program's own services.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>

#include "model/ChannelClass.h"
#include "model/ModelGlobals.h"
#include "model/UndoClass.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "output/RenderModule.h"
#include "platform/eventplayer/Corvane.h"
#include "platform/files/PathUtil.h"
#include "platform/time/Clock.h"
#include "program/HotKeyRunner.h"
#include "program/MsgManager.h"
#include "program/Startup.h"
#include "program/Wiring.h"
#include "support/RecordingUi.h"
#include "support/SystemSoundFonts.h"
#include "support/TempDir.h"
#include "base/TempoMapReader.h"
#include "app/Main.h"
#include "base/Utilities.h"
#include "model/GlobalChannelsManager.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "model/UndoModule.h"
#include "output/DLSListClass.h"
#include "project/ProjectState.h"
#include "support/ProgramFolder.h"
#include "ui/main/frmMain.h"
#include "ui/program/frmStartUp.h"
#include "vst/VSTInstrumentServices.h"
#include "vst/VSTLoading.h"
#include "vst/VstDsp.h"

using namespace mvr;

namespace {

const PendingHook* PendingOf(const std::string& name) {
    for (const PendingHook& p : PendingHooks())
        if (name == p.Name) return &p;
    return nullptr;
}

struct WiringTest : ::testing::Test {
    test::TempDir dir;
    test::RecordingUi ui;
    void SetUp() override {
        fs::SetProgramFolder(dir / "prog");
        std::filesystem::create_directories(dir / "prog");
        ResetProgramWiring();
    }
    void TearDown() override {
        ResetProgramWiring();
        ResetMsgManager();
        ResetModelGlobals();
        ResetFXTables();
        corvane::FreeDLL();
    }
    static const PendingHook* Pending(const std::string& name) { return PendingOf(name); }
};

// The hooks the main window fills as it loads (its toolbar and menus).
const std::set<std::string> kFilledByTheMainWindow = {
    "HotKeyServices.CoolToolBar3_ButtonClicked", "HotKeyServices.mnuEdit_Click", "HotKeyServices.mnuMarks_Click",
    "HotKeyServices.mnuPlaybackOptions_Click", "HotKeyServices.CheckSpeedBarValue", "HotKeyServices.SetRecSpeedBar",
    // The plug-in windows are children of its frame.
    "LoadedVST.Windows", "ChannelFxServices.Windows",
    // The Music Creator window, which it makes, reaches into the accompaniment engine.
    "MCEngineServices.Set_Safe_MCCtrlInternalData_EventI", "MCEngineServices.PassThroughPartEditor",
    "MCEngineServices.ScrollOnPlayback"};

TEST_F(WiringTest, TheStartUpFillsEveryHookButThePendingOnes) {
    // Nothing is filled before: each hook below is filled by the start-up itself.
    for (const hooks::HookState& h : ProgramHooks()) EXPECT_FALSE(h.Installed) << h.Name;

    ASSERT_TRUE(Startup_PrepareTables());
    for (const hooks::HookState& h : ProgramHooks()) {
        if (const PendingHook* p = Pending(h.Name))
            EXPECT_FALSE(h.Installed) << h.Name << " is filled now: take it off the pending list (" << p->Subsystem << ")";
        else if (kFilledByTheMainWindow.count(h.Name))
            EXPECT_FALSE(h.Installed) << h.Name << " is the main window's to fill";
        else
            EXPECT_TRUE(h.Installed) << h.Name << " stays empty after the start-up";
    }
}

// The real start-up, through the main window's load: every hook is filled but the
// ones left for the subsystems still to come, and no hot key's hook is among those.
struct WiringThroughTheMainWindow : ::testing::Test {
    test::TempDir dir;
    test::UserFolders user{dir};
    test::ScopedEnv display{"DISPLAY", std::nullopt};
    test::RecordingUi ui;
    void SetUp() override {
        test::UseProgramFolder(dir);
        test::WriteSettingsAfterFirstRun(dir);
        AppPaths().Clear();
        ResetSettings();
        test::WriteSystemSoundFont(dir);
        SetSystemDir(test::SystemSoundFontFolder(dir));
    }
    void TearDown() override {
        if (frmStartUp* s = frmStartUp::Instance()) delete s;
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
        test::UseTestSystemSoundFonts();
    }
};

TEST_F(WiringThroughTheMainWindow, EveryHookIsFilledButThoseOfTheSubsystemsToCome) {
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    const std::set<std::string> later = {"the Music Creator window", "the VST effect chains", "the VST instruments",
                                         "the audio clip editing", "the audio tracks' players and recording",
                                         "the audio channels' file table", "the audio channels' effect chains",
                                         "the VST plug-in host", "the VST hosting", "the plug-in windows and menus"};
    for (const PendingHook& p : PendingHooks()) {
        EXPECT_EQ(later.count(p.Subsystem), 1u) << p.Name << " waits for " << p.Subsystem;
        EXPECT_NE(std::string(p.Name).rfind("HotKeyServices.", 0), 0u) << p.Name;
    }
    for (const hooks::HookState& h : ProgramHooks()) {
        if (const PendingHook* p = PendingOf(h.Name))
            EXPECT_FALSE(h.Installed) << h.Name << " is filled now: take it off the pending list (" << p->Subsystem << ")";
        else
            EXPECT_TRUE(h.Installed) << h.Name << " stays empty after the main window's load";
    }
    // The hot keys' Marks menu reaches the window's: "Select none" clears the area.
    SendMsg(Msg_SetRecStart, 4.0);
    SendMsg(Msg_SetRecEnd, 8.0);
    HotKeyHooks().mnuMarks_Click(1);
    EXPECT_EQ(RecStartPos, -1.0);
    EXPECT_EQ(RecEndPos, -1.0);
    main->close();
}

TEST_F(WiringTest, ThePendingListNamesOnlyHooksThatExistOnce) {
    std::set<std::string> names;
    for (const hooks::HookState& h : ProgramHooks()) EXPECT_TRUE(names.insert(h.Name).second) << "named twice: " << h.Name;
    std::set<std::string> pending;
    for (const PendingHook& p : PendingHooks()) {
        EXPECT_EQ(names.count(p.Name), 1u) << p.Name << " names no hook";
        EXPECT_TRUE(pending.insert(p.Name).second) << p.Name << " is listed twice";
        EXPECT_STRNE(p.Subsystem, "") << p.Name;
    }
}

TEST_F(WiringTest, TheFilledHooksReachTheProgramsOwnServices) {
    ASSERT_TRUE(Startup_PrepareTables());

    // The developer listing goes to the clipboard of the user interface, and
    // lets the windows run through it between lines.
    ChannelClass cc;
    for (double start : {0.0, 1.0}) {
        NoteData n;
        n.Note = 60;
        n.Length = 1.0;
        cc.AddNewEvent(EventType_Note, start, &n, false);
    }
    cc.Dbg_PrintEventList();
    EXPECT_EQ(ui.clipboard, std::vector<std::string>{cc.Dbg_EventListText()});
    EXPECT_EQ(ui.eventRuns, 2);

    // The model's messages go through the dispatcher.
    Services().SendUpdateSongLength();
    EXPECT_EQ(CurMsgCode, Msg_UpdateSongLength);

    // The song clock reads the project's tempo.
    SongBPM = 133;
    EXPECT_EQ(SongTempoMap().SongTempo(), 133);

    // The waits read the program's monotonic clock.
    const std::int64_t before = clock::MonotonicMs();
    const std::int64_t render = RenderModuleServices().NowMs();
    const std::int64_t dispatcher = MsgServices().NowMs();
    const std::int64_t after = clock::MonotonicMs();
    EXPECT_GE(render, before);
    EXPECT_LE(dispatcher, after);
    EXPECT_LE(render, dispatcher);

    // Effect undo steps hold a slot of the output effects' tables, records in the
    // stored order and switches, and write it back whole.
    SetFXEnabled(40, FXType_Flanger, true);
    FXTables.FXFlanger[40].Depth = 12.0f;
    FXTables.FXDistortion[40].Edge = 3.0f;
    const EffectSlotImage image = UndoStepServices().ReadEffectSlot(40);
    ASSERT_EQ(image.Records.size(), static_cast<std::size_t>(kEffectSlotRecordBytes));
    EXPECT_EQ(image.Records.substr(44, 28), FXRecordBytes(40, FXType_Flanger));
    EXPECT_EQ(image.EnableFlags, (std::array<std::int16_t, 5>{0, 0, -1, 0, 0}));
    UndoStepServices().WriteEffectSlot(41, image);
    EXPECT_TRUE(FXEnabled(41, FXType_Flanger));
    for (std::int32_t type : FXStoredOrder) EXPECT_EQ(FXRecordBytes(41, type), FXRecordBytes(40, type)) << type;
    EXPECT_EQ(FXTables.FXDistortion[41].Edge, 3.0f);

    // The hot keys record through the transport's command, which asks for a channel first.
    HotKeyHooks().Button_Rec();
    ASSERT_FALSE(ui.Texts().empty());
    EXPECT_EQ(ui.Texts().back(), "Please select a channel");

    // Stopping the player waits on the program's event player, which is not playing.
    EXPECT_EQ(RenderModuleServices().Player, &EventPlayerCalls());
    EXPECT_TRUE(StopPlayerAndWait());

    // The outputs and the channel dialogs find loaded VST instruments in the
    // plug-in host's collection (none is loaded).
    std::int32_t handle = 77;
    EXPECT_FALSE(OutputServices.FindInstrument("0", handle));
    EXPECT_EQ(handle, 77);
    ASSERT_NE(VSTInstrumentHooks().Host, nullptr);
    EXPECT_FALSE(VSTInstrumentHooks().Host->LoadedInstrument("0").has_value());
    EXPECT_EQ(VSTInstrumentHooks().Host, &LoadedVSTInstrumentHost());
    EXPECT_EQ(VSTLoadingHooks().List, &ProgramVSTListLookup());
}

// Opening the synthesizer through the program's wiring gives the effect chains
// made while a MIDI device was the output mixers of the running engine.
TEST_F(WiringTest, OpeningTheSynthesizerGivesChainsWithoutMixersTheirMixers) {
    ASSERT_TRUE(Startup_PrepareTables());
    test::ScopedEnv device{"MELVORA_AUDIO_DEVICE", "nosound"};
    DirectXOutputActive = 0;  // a MIDI device is the output
    NewFxChainCollection();
    ASSERT_TRUE(AddFxChain("made with a MIDI device", std::make_unique<ChannelVSTData>()));
    ChannelVSTData* chain = FindFxChain("made with a MIDI device");
    ASSERT_EQ(chain->BassMixHandle_Input(), 0u);
    OpenOutputDevice(DirectXDeviceID, true);
    ASSERT_NE(DirectXOutputActive, 0);
    EXPECT_TRUE(AudioLib::ChannelExists(chain->BassMixHandle_Input()));
    EXPECT_TRUE(AudioLib::ChannelExists(chain->BassMixHandle_Output()));
    NewFxChainCollection();
    CloseOutputDevice(true);
    DirectXOutputActive = 0;
}

}  // namespace
