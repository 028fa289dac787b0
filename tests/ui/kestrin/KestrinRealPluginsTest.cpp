// The scanner program over the plug-ins Debian installs (scripts/install-deps.sh):
// run as the main program runs it, until it leaves its marker, it lists
// ZynAddSubFX as an instrument, the Dragonfly reverbs as effects and the LSP
// plug-ins' shared core library (no entry point) as not loadable.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/files/AtomicFile.h"
#include "platform/process/Process.h"
#include "support/ProgramFolder.h"
#include "support/TempDir.h"
#include "vst/VSTList.h"

namespace mvr::test {
namespace {

namespace sfs = std::filesystem;

const VSTListEntry* Find(const VSTListTable& list, const std::string& path) {
    for (std::int32_t i = 0; i < list.ValidCount(); ++i)
        if (list[i].DllPath == path) return &list[i];
    return nullptr;
}

TEST(KestrinRealPlugins, TheInstalledPackagesAreScannedToTheMarker) {
    const std::vector<std::string> instruments = {"/usr/lib/vst/ZynAddSubFX.so"};
    const std::vector<std::string> effects = {
        "/usr/lib/lxvst/DragonflyEarlyReflections-vst.so", "/usr/lib/lxvst/DragonflyHallReverb-vst.so",
        "/usr/lib/lxvst/DragonflyPlateReverb-vst.so", "/usr/lib/lxvst/DragonflyRoomReverb-vst.so"};
    const std::string lspCore = "/usr/lib/vst/lsp-plugins/lsp-plugins-vst2-1.2.5.so";
    for (const auto& group : {instruments, effects, std::vector<std::string>{lspCore}})
        for (const std::string& path : group)
            ASSERT_EQ(::access(path.c_str(), R_OK), 0) << path << " is missing: run scripts/install-deps.sh";

    TempDir dir;
    UserFolders user(dir);
    ScopedEnv folders("VST_PATH", std::string("/usr/lib/vst:/usr/lib/lxvst"));
    UseProgramFolder(dir);
    sfs::create_directories(dir / "cfg/Melvora");
    const std::string scanner = dir / "prog/kestrin";
    sfs::copy_file(std::string(MELVORA_OUTPUT_DIR) + "/kestrin", scanner);
    const std::string marker = dir / "cfg/Melvora/kestrin.out";

    // As the main program runs it: again until the marker is there. Every run
    // that ends early passes one plug-in the save before its probe recorded.
    std::vector<int> codes;
    while (!sfs::exists(marker) && codes.size() < 20) {
        const process::StartResult r = process::StartAndWait("\"" + scanner + "\"");
        ASSERT_TRUE(r.started) << r.errorText;
        codes.push_back(r.exitCode);
    }
    ASSERT_TRUE(sfs::exists(marker)) << codes.size() << " runs";
    EXPECT_EQ(codes.back(), 0);

    std::string bytes;
    ASSERT_TRUE(fs::ReadWholeFile(dir / "cfg/Melvora/vstlist.dat", bytes));
    VSTListTable list;
    const VSTListReadResult read = ReadVSTListBytes(bytes, list);
    EXPECT_FALSE(read.Damaged);
    for (const std::string& path : instruments) {
        const VSTListEntry* e = Find(list, path);
        ASSERT_NE(e, nullptr) << path;
        EXPECT_EQ(e->Loadable, -1) << path;
        EXPECT_NE(e->Info.isInstrument, 0) << path;
    }
    for (const std::string& path : effects) {
        const VSTListEntry* e = Find(list, path);
        ASSERT_NE(e, nullptr) << path;
        EXPECT_EQ(e->Loadable, -1) << path;
        EXPECT_EQ(e->Info.isInstrument, 0) << path;
        EXPECT_NE(GetVSTDisplayName(*e), "") << path;
    }
    const VSTListEntry* core = Find(list, lspCore);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->Loadable, 0);

    // For the record: what could not be loaded, and how many runs it took.
    int notLoadable = 0;
    for (std::int32_t i = 0; i < list.ValidCount(); ++i) {
        if (list[i].Loadable == 0) {
            ++notLoadable;
            std::cout << "not loadable: " << list[i].DllPath << "\n";
        }
    }
    std::cout << list.ValidCount() << " plug-in files, " << notLoadable << " not loadable, " << codes.size()
              << " scanner runs\n";
}

}  // namespace
}  // namespace mvr::test
