#pragma once
// The undo stacks over a clean project: a temp folder of the test's own named
// as the paths file names it, the stacks empty and enabled, the windows recorded,
// and the output effects' tables kept in a small table of the test's own.

#include <dirent.h>

#include <filesystem>
#include <map>
#include <set>

#include "base/AppPaths_Class.h"
#include "model/ChannelViewFakes.h"
#include "model/UndoModule.h"
#include "support/TempDir.h"

namespace mvr::test {

class UndoFixture : public ChannelTableTest {
protected:
    void SetUp() override {
        ChannelTableTest::SetUp();
        views.Install();
        AppPaths().Clear();
        std::filesystem::create_directories(dir / "temp");
        ASSERT_TRUE(AppPaths().LoadPaths(dir.Write("paths.cfg", "temp = " + (dir / "temp") + "\n"), true));
        UndoModule::ResetUndoModule();
        UndoEnabled = true;
        UndoStepServices() = UndoServices{};
        UndoStepServices().ReadEffectSlot = [this](std::int32_t slot) { return effects[slot]; };
        UndoStepServices().WriteEffectSlot = [this](std::int32_t slot, const EffectSlotImage& image) {
            effects[slot] = image;
            calls.push_back("WriteEffectSlot(" + Num(slot) + ")");
        };
        UndoStepServices().ApplyOutChannelFX = [this](std::int32_t slot, std::int32_t handle) {
            calls.push_back("ApplyOutChannelFX(" + Num(slot) + "," + Num(handle) + ")");
        };
        UndoStepServices().ShareVSTChannelFX = [this](std::int32_t out) {
            calls.push_back("ShareVSTChannelFX(" + Num(out) + ")");
        };
        UndoStepServices().RebuildAudioRouting = [this](bool decode, std::int32_t reserved) {
            calls.push_back("RebuildAudioRouting(" + Num(decode) + "," + Num(reserved) + ")");
        };
        Services().SendUpdateSongLength = [this] { ++songLengthUpdates; };
    }
    void TearDown() override {
        UndoModule::ResetUndoModule();
        UndoStepServices() = UndoServices{};
        AppPaths().Clear();
        ChannelTableTest::TearDown();
    }

    // The names of the files in the temp folder.
    std::set<std::string> TempFiles() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir / "temp")) names.insert(e.path().filename().string());
        return names;
    }
    // The files a step names, without their folder.
    static std::vector<std::string> FileNames(const UndoClass& step) {
        std::vector<std::string> names;
        for (const std::string& f : step.Files()) names.push_back(std::filesystem::path(f).filename().string());
        return names;
    }
    static std::vector<std::int32_t> Kinds(const UndoClass& step) {
        std::vector<std::int32_t> kinds;
        for (std::int32_t i = 0; i <= step.LastItem(); ++i) kinds.push_back(step.Item(i).Kind);
        return kinds;
    }
    // The file descriptors the process holds open.
    static int OpenFiles() {
        int n = 0;
        if (DIR* d = ::opendir("/proc/self/fd")) {
            while (::readdir(d)) ++n;
            ::closedir(d);
        }
        return n;
    }
    // The stored undo images, to compare whole states byte for byte.
    static std::string Image(ChannelClass& cc) {
        io::BinaryWriter w;
        cc.UNDO_SaveData_To_File(w);
        return w.Take();
    }
    static std::string Image(const PanVol_Class& curve) {
        io::BinaryWriter w;
        curve.UNDO_SaveData_To_File(w);
        return w.Take();
    }
    static ChannelClass& ListOf(std::int32_t slot) { return *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass; }

    TempDir dir;
    RecordingViews views;
    std::map<std::int32_t, EffectSlotImage> effects;
    CallLog calls;
    int songLengthUpdates = 0;
};

}  // namespace mvr::test
