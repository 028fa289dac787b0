#pragma once
// Loaded plug-ins with their real windows over a frame of their own: the test
// plug-ins on the "no sound" engine, a VST list held in a vector, the plug-in
// windows installed over a QMdiArea.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/AppPaths_Class.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/vst/Melvora.h"
#include "platform/vst/plugins/PluginAccess.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "ui/vst/VSTPluginWindows.h"
#include "ui/vst/frmVSTGui.h"
#include "ui/vst/frmVSTHolder.h"
#include "vst/FakeVSTList.h"
#include "vst/VSTLoading.h"

namespace mvr::test {

class PluginWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0));
        melvora::SetLibraryFile(MELVORA_LIBRARY);
        savedOutput = DirectXOutputActive;
        DirectXOutputActive = -1;
        std::filesystem::create_directories(dir / "temp");
        AppPaths().Clear();
        ASSERT_TRUE(AppPaths().LoadPaths(dir.Write("paths.cfg", "temp = " + (dir / "temp") + "\n"), true));
        VSTLoadingHooks().List = &list;
        VSTLoadingHooks().BuildLoadedVSTiMenu = [] {};
        frame = std::make_unique<QMdiArea>();
        frame->resize(1000, 800);
        frame->show();
        InstallVSTPluginWindows(frame.get());
        windows = InstalledMdiVSTWindows();
        ASSERT_NE(windows, nullptr);
        mixer = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    }
    void TearDown() override {
        ResetVSTLoading();
        RemoveVSTPluginWindows(frame.get());
        frame.reset();
        VSTLoadingHooks() = VSTLoadingServices{};
        AppPaths().Clear();
        DirectXOutputActive = savedOutput;
        if (mixer != 0) audio::FreeStream(mixer);
        audio::Free();
        ::unsetenv("MVR_PARAMS_MODE");
        EXPECT_EQ(vst::LoadedPluginCount(), 0) << "every plug-in a test loads is freed";
    }

    // A list entry for a test plug-in as the scan finds it.
    std::int32_t AddEntry(const std::string& plugin, const std::string& display) {
        return list.AddProbed(TestPluginFile(plugin), display);
    }

    // Loads an effect; the mvr_params plug-in takes its settings first.
    LoadedVSTClass* LoadEffect(const std::string& plugin, const std::string& paramsMode = "") {
        ::setenv("MVR_PARAMS_MODE", paramsMode.c_str(), 1);
        const std::string key = LoadVSTEffect(AddEntry(plugin, plugin), mixer, 100);
        EXPECT_NE(key, "") << plugin;
        return FindLoadedVSTEffect(key);
    }

    frmVSTGui* GenericOf(const LoadedVSTClass* o) const { return o ? windows->Generic(o->wFormKB) : nullptr; }
    frmVSTHolder* HolderOf(const LoadedVSTClass* o) const { return o ? windows->Holder(o->wFormEditor) : nullptr; }

    TempDir dir;
    RecordingUi ui;
    FakeList list;
    std::unique_ptr<QMdiArea> frame;
    MdiVSTWindows* windows = nullptr;
    audio::Handle mixer = 0;
    std::int32_t savedOutput = 0;
};

}  // namespace mvr::test
