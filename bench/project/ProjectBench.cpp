// Saving and opening a whole project of 100 channels of 10,000 events each.
// project_save_load_ms: one save and one load, the median of several runs.
// project_save_vs_copy_ratio: the save over a plain copy of the same number of
// bytes in the same folder (read, written and flushed to disk as the save
// flushes its file), measured in the same run; the goal is 2.0 or less.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "platform/files/AtomicFile.h"
#include "program/Wiring.h"
#include "project/LoadProject.h"
#include "project/NewProject.h"
#include "project/SaveProject.h"
#include "support/Timing.h"

namespace {

using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;
constexpr int kChannels = 100;
constexpr int kEventsPerChannel = 10000;
constexpr int kRuns = 9;

void BuildSong() {
    using namespace mvr;
    NewProject();
    for (int c = 0; c < kChannels; ++c) {
        const std::int32_t slot = AddChannel(GetFreeChannelID(), false, -1, true, "");
        ChannelClass& cc = *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass;
        for (int k = 0; k < kEventsPerChannel; ++k) {
            NoteData n;
            n.Note = static_cast<std::uint8_t>(36 + (k * 7 + c) % 60);
            n.Velocity = 100;
            n.Length = 0.5;
            cc.AddNewEvent(EventType_Note, k * 0.25, &n, true);
        }
    }
}

// Reads a file and writes the same bytes as a new file, flushed to disk.
void PlainCopy(const std::string& from, const std::string& to) {
    std::string bytes;
    mvr::fs::ReadWholeFile(from, bytes);
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

int main() {
    using namespace mvr;
    const std::string root = (std::filesystem::temp_directory_path() / "melvora-project-bench").string();
    std::filesystem::remove_all(root);
    for (const char* f : {"config", "temp", "templates", "audio"}) std::filesystem::create_directories(root + "/" + f);
    std::ofstream(root + "/paths.cfg") << "config=" << root << "/config\ntemp=" << root << "/temp\ntemplates="
                                       << root << "/templates\n";
    AppPaths().LoadPaths(root + "/paths.cfg", true);
    Projects_AudioPath = root + "/audio";
    CreatePatchLists();
    InitNoteNames();
    InitOutputChannels();
    InstallProgramWiring();
    BuildSong();

    const std::string path = root + "/song.mvr";
    // One save and load first: the first save after the song was built compacts
    // every channel's event list once, which is the edits' cost, not the save's.
    if (!SaveProject_To_File(path, false, false) || !LoadProject_From_File(path, false, false)) return 1;
    std::vector<double> saveLoad, save, copy;
    for (int run = 0; run < kRuns; ++run) {
        const auto t0 = Clock::now();
        if (!SaveProject_To_File(path, false, false)) return 1;
        const auto t1 = Clock::now();
        if (!LoadProject_From_File(path, false, false)) return 1;
        const auto t2 = Clock::now();
        PlainCopy(path, root + "/copy.mvr");
        const auto t3 = Clock::now();
        save.push_back(Ms(t1 - t0));
        saveLoad.push_back(Ms(t2 - t0));
        copy.push_back(Ms(t3 - t2));
    }
    if (CountChannels() != kChannels) return 1;
    std::printf("project_file_mib: %.1f MiB\n", static_cast<double>(std::filesystem::file_size(path)) / 1048576.0);
    std::printf("project_save_load_ms: %.1f ms\n", Median(saveLoad));
    std::printf("project_save_ms: %.1f ms\n", Median(save));
    std::printf("project_plain_copy_ms: %.1f ms\n", Median(copy));
    std::printf("project_save_vs_copy_ratio: %.2f x\n", Median(save) / Median(copy));
    std::filesystem::remove_all(root);
    return 0;
}
