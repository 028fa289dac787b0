// The plug-in scanner benchmark:
//   kestrin_scan_ratio  time for a full scan by the scanner program from an empty
//                       list, from its start to its marker (started again after a
//                       run that ends early, as the main program does), over the
//                       time one plain process takes to load, open and unload the
//                       same plug-in files through the plug-in host, measured in
//                       the same run (goal <= 2.0). Median of three rounds each,
//                       taken in turns.
// The plug-in folders are those of the installed packages (/usr/lib/vst and
// /usr/lib/lxvst), or MELVORA_BENCH_VST_PATH when it is set.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/process/Process.h"
#include "support/Timing.h"
#include "vst/VSTScan.h"

namespace {

using namespace mvr;
namespace sfs = std::filesystem;

constexpr int kRounds = 3;

// The reference: every plug-in file of the folders probed in this process.
int ProbeAll() {
    if (!audio::Init(audio::kNoSoundDevice, 44100, 0)) return 1;
    PCFiles found;
    for (const std::string& folder : SystemVSTFolders()) FindFiles(folder, true, found, nullptr);
    int loaded = 0;
    for (const auto& file : found) {
        vst::PluginInfo info;
        if (ProbeVSTPlugin(file->FilePath + file->FileName, info)) ++loaded;
    }
    std::printf("%d of %d loaded\n", loaded, static_cast<int>(found.Count()));
    std::fflush(nullptr);
    std::_Exit(0);  // as the scanner ends: no plug-in's clean-up at exit is timed
}

bool Run(const std::string& commandLine) {
    const process::StartResult r = process::StartAndWait(commandLine);
    return r.started;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--probe-all") return ProbeAll();

    const char* folders = std::getenv("MELVORA_BENCH_VST_PATH");
    ::setenv("VST_PATH", folders != nullptr ? folders : "/usr/lib/vst:/usr/lib/lxvst", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    char pattern[] = "/tmp/kestrin-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const sfs::path home = pattern;
    sfs::create_directories(home / "prog");
    sfs::create_directories(home / "cfg/Melvora");
    sfs::copy_file(KESTRIN_PROGRAM, home / "prog/kestrin");
    std::ofstream(home / "prog/paths.cfg") << "config = {ApplicationData}\\Melvora\n";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
    const std::string scanner = "\"" + (home / "prog/kestrin").string() + "\"";
    const std::string reference = "\"" + sfs::read_symlink("/proc/self/exe").string() + "\" --probe-all";
    const sfs::path list = home / "cfg/Melvora/vstlist.dat";
    const sfs::path marker = home / "cfg/Melvora/kestrin.out";

    std::vector<double> scans, probes;
    int runs = 0;
    for (int round = 0; round < kRounds; ++round) {
        sfs::remove(list);
        sfs::remove(marker);
        auto t = bench::Clock::now();
        for (int run = 0; run < 20 && !sfs::exists(marker); ++run) {
            if (!Run(scanner)) return 1;
            ++runs;
        }
        scans.push_back(bench::Ms(bench::Clock::now() - t));
        if (!sfs::exists(marker)) {
            std::fprintf(stderr, "the scanner left no marker\n");
            return 1;
        }
        t = bench::Clock::now();
        if (!Run(reference)) return 1;
        probes.push_back(bench::Ms(bench::Clock::now() - t));
    }
    std::error_code ec;
    sfs::remove_all(home, ec);

    const double scan = bench::Median(scans);
    const double probe = bench::Median(probes);
    std::printf("kestrin_scan_ms: %.1f ms\n", scan);
    std::printf("kestrin_reference_ms: %.1f ms\n", probe);
    std::printf("kestrin_scanner_runs: %.1f runs\n", static_cast<double>(runs) / kRounds);
    std::printf("kestrin_scan_ratio: %.3f x\n", scan / probe);
    return 0;
}
