// The start-up check of the plug-in scan:
//   vst_check_only_ratio  time of the check that runs at every start (read the
//                         VST list, drop entries whose file is gone, search the
//                         VST folders, find nothing new or changed, trim and
//                         save the list) over the system's VST folders, against
//                         the plain work it cannot avoid, measured in the same
//                         run: a recursive listing of the same folders with
//                         every file's size, plus reading a file of the list's
//                         size and writing it back the safe way (a temporary
//                         file, flushed, renamed over the old one) (goal <= 1.5).
//                         Median of 41 rounds each, taken in turns.
// The list is made first by a scan whose probes only say "loaded" (no plug-in
// is started), so every file found has its entry and its size.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "output/midiapi.h"
#include "platform/files/AtomicFile.h"
#include "support/Timing.h"
#include "vst/VSTList.h"
#include "vst/VSTScan.h"

namespace {

using namespace mvr;
namespace sfs = std::filesystem;

constexpr int kRounds = 41;

// Keeps the sizes read from being optimised away.
volatile std::uintmax_t gSink = 0;

// The plain peer: every file of the folders with its size, then the list's
// bytes read and written back through a flushed temporary file.
std::size_t ListAndCopy(const std::vector<std::string>& folders, const std::string& listFile) {
    std::size_t files = 0;
    std::uintmax_t bytes = 0;
    for (const std::string& folder : folders) {
        std::error_code ec;
        for (auto it = sfs::recursive_directory_iterator(folder, ec); !ec && it != sfs::recursive_directory_iterator();
             it.increment(ec)) {
            std::error_code e2;
            if (it->is_regular_file(e2)) {
                bytes += it->file_size(e2);
                ++files;
            }
        }
    }
    std::string content;
    if (!fs::ReadWholeFile(listFile, content)) return 0;
    const std::string temp = listFile + ".copy";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 0;
    bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    ok = ::rename(temp.c_str(), listFile.c_str()) == 0 && ok;
    const int dfd = ::open(sfs::path(listFile).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    gSink = gSink + bytes;
    return ok ? files : 0;
}

}  // namespace

int main() {
    // A config folder, settings and home of the benchmark's own, so only the
    // system's VST folders are searched.
    char tmpl[] = "/dev/shm/melvora-bench-vstcheck-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) return 1;
    const std::string root = tmpl;
    sfs::create_directories(root + "/config");
    sfs::create_directories(root + "/home");
    ::setenv("XDG_CONFIG_HOME", (root + "/cfg").c_str(), 1);
    ::setenv("HOME", (root + "/home").c_str(), 1);
    ::unsetenv("VST_PATH");
    std::ofstream(root + "/paths.cfg") << "config = " << root << "/config\n";
    if (!AppPaths().LoadPaths(root + "/paths.cfg", true)) return 1;
    DirectXOutputActive = -1;

    const std::vector<std::string> folders = SystemVSTFolders();
    if (folders.empty()) {
        std::fprintf(stderr, "no VST folder on this machine (/usr/lib/vst, /usr/lib/lxvst, ...)\n");
        return 1;
    }

    VSTScanOptions fill;
    fill.Probe = [](const std::string&, vst::PluginInfo& info) {
        info.effectName[0] = 'x';
        return true;
    };
    ClearVSTList();
    ScanVSTPlugins(false, false, false, fill);
    const std::int32_t entries = VSTList().ValidCount();
    const std::string listFile = GetVSTListPath();
    const auto listBytes = sfs::file_size(listFile);

    std::vector<double> check, peer;
    std::size_t files = 0;
    for (int round = 0; round < kRounds; ++round) {
        ClearVSTList();
        auto t = bench::Clock::now();
        const std::int32_t result = ScanVSTPlugins(true, false, true);
        check.push_back(bench::Ms(bench::Clock::now() - t));
        if (result != 0 || VSTList().ValidCount() != entries) {
            std::fprintf(stderr, "the check found a change in an unchanged set\n");
            return 1;
        }
        t = bench::Clock::now();
        files = ListAndCopy(folders, listFile);
        peer.push_back(bench::Ms(bench::Clock::now() - t));
        if (files == 0) {
            std::fprintf(stderr, "the listing or the copy failed\n");
            return 1;
        }
    }
    const double c = bench::Median(check);
    const double p = bench::Median(peer);
    std::printf("folders: %zu, files listed: %zu, plug-ins: %d, list file: %ju bytes\n", folders.size(), files,
                entries, static_cast<std::uintmax_t>(listBytes));
    std::printf("vst_check_only_ms: %.3f ms\n", c);
    std::printf("vst_check_only_reference_ms: %.3f ms\n", p);
    std::printf("vst_check_only_ratio: %.2f x\n", c / p);
    std::error_code ec;
    sfs::remove_all(root, ec);
    return 0;
}
