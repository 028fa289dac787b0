// The plug-in windows in the program's main window: the start-up installs them
// over its frame, a loaded instrument's and a loaded effect's windows open there,
// and the program's close closes them for good and takes the windows away.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <filesystem>

#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "model/UndoModule.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/vst/Melvora.h"
#include "platform/vst/plugins/PluginAccess.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/SystemSoundFonts.h"
#include "support/TempDir.h"
#include "ui/main/frmMain.h"
#include "ui/program/frmStartUp.h"
#include "ui/vst/VSTPluginWindows.h"
#include "ui/vst/frmVSTGui.h"
#include "vst/ChannelFxChains.h"
#include "vst/FakeVSTList.h"
#include "vst/VSTLoading.h"

using namespace mvr;

namespace {

// The test runs the program's own start-up, so the fixture prepares a whole installation: program
// folder, keyboard data, settings and a system SoundFont. They must be in place before Main is
// called.
struct MainWindowPluginWindows : ::testing::Test {
    test::TempDir dir;
    test::UserFolders user{dir};
    // No X display: the keyboard library cannot open the keyboard.
    test::ScopedEnv display{"DISPLAY", std::nullopt};
    test::ScopedEnv device{"MELVORA_AUDIO_DEVICE", "nosound"};
    test::RecordingUi ui;
    test::FakeList list;

    void SetUp() override {
        test::UseProgramFolder(dir);
        test::CopyShippedKeyboardData(dir);
        test::WriteSettingsAfterFirstRun(dir);
        AppPaths().Clear();
        ResetSettings();
        test::WriteSystemSoundFont(dir);
        SetSystemDir(test::SystemSoundFontFolder(dir));
        melvora::SetLibraryFile(MELVORA_LIBRARY);
    }
    void TearDown() override {
        ResetVSTLoading();
        if (frmStartUp* s = frmStartUp::Instance()) delete s;
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
        test::UseTestSystemSoundFonts();
    }

    // Returns the entry's index in the fake list, which the load functions take. It means
    // something only while the loading hooks point at that list.
    std::int32_t AddEntry(const std::string& plugin) {
        return list.AddProbed(test::TestPluginFile(plugin), plugin);
    }
};

TEST_F(MainWindowPluginWindows, PluginsLoadedInTheProgramOpenTheirWindowsInItsFrameUntilItCloses) {
    // The unique_ptr owns the main window. If the start-up gives none, the first recorded message
    // explains the failure.
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    ASSERT_NE(DirectXOutputActive, 0) << "the synthesizer is the output";
    MdiVSTWindows* windows = InstalledMdiVSTWindows();
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(windows->Frame(), main->MdiArea());
    ASSERT_NE(ChannelFxHooks().Windows, nullptr);

    // The program's own list is put aside so that the indexes from AddEntry are looked up in the
    // fake one. It is put back as soon as both plug-ins are loaded, before the program closes.
    VSTListLookup* programList = VSTLoadingHooks().List;
    VSTLoadingHooks().List = &list;
    const std::string synth = LoadVSTInstrument(AddEntry("mvr_sine"));
    ASSERT_FALSE(synth.empty());
    const audio::Handle mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    const std::string effect = LoadVSTEffect(AddEntry("mvr_gain"), mixer, 100);
    ASSERT_FALSE(effect.empty());
    VSTLoadingHooks().List = programList;

    // A QPointer turns null when its window is deleted. That lets the test tell a hidden window,
    // pointer still set, from one that is gone.
    QPointer<QMdiSubWindow> instrumentWindow = windows->Find(FindLoadedVSTInstrument(synth)->Window());
    QPointer<QMdiSubWindow> effectWindow = windows->Find(FindLoadedVSTEffect(effect)->Window());
    ASSERT_FALSE(instrumentWindow.isNull());
    ASSERT_FALSE(effectWindow.isNull());
    EXPECT_EQ(instrumentWindow->mdiArea(), main->MdiArea());
    EXPECT_EQ(effectWindow->mdiArea(), main->MdiArea());
    EXPECT_EQ(instrumentWindow->windowTitle(), "mvr_sine");
    EXPECT_FALSE(instrumentWindow->isHidden());
    EXPECT_NE(qobject_cast<frmVSTGui*>(effectWindow.data()), nullptr);

    // The user's close hides it; the channel dialogs' way brings the effect's back.
    effectWindow->close();
    ASSERT_FALSE(effectWindow.isNull());
    EXPECT_TRUE(effectWindow->isHidden());
    // Goes through the hook with the effect's key, not through the window itself, so it also
    // checks that the key still leads to the hidden window.
    ChannelFxHooks().Windows->ShowWindow(effect);
    EXPECT_FALSE(effectWindow->isHidden());

    // The program's close closes them for good.
    main->close();
    ASSERT_TRUE(main->Unloaded());
    // Windows marked for deletion go only when these events are delivered; without this call both
    // pointers could still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(instrumentWindow.isNull());
    EXPECT_TRUE(effectWindow.isNull());
    main.reset();
    // With the main window destroyed, neither global may keep pointing at the plug-in windows that
    // lay over its frame.
    EXPECT_EQ(InstalledVSTWindows(), nullptr);
    EXPECT_EQ(ChannelFxHooks().Windows, nullptr);
    ResetVSTLoading();
    // The mixer belongs to the test and is freed last, after the loaded plug-ins have been reset,
    // since the effect was loaded onto it.
    audio::FreeStream(mixer);
}

}  // namespace
