// Reading a SoundFont's preset table as the SoundFont list does for every font
// it loads, on the largest General MIDI SoundFont Debian ships (fluid-soundfont-gm,
// installed by `make bench`). The sample data is never read, so the time does not
// grow with the font's size; the full load of the same font by the synthesizer's
// reader is measured beside it for scale. Prints "name: value unit" lines; the
// table figure is the median of several runs.
//
//   sf2_preset_table_ms   Parse_SF2_File: title and preset headers (goal <= 20)
//   sf2_full_load_ms      the same font read whole, samples included (one run)
//   sf2_presets           presets listed
//   sf2_file_mib          the font's size

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "output/DLSListClass.h"
#include "platform/audio/SoundFontData.h"

using namespace mvr;

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr int kRuns = 21;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

}  // namespace

int main() {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(kFont, ec);
    if (ec) {
        std::fprintf(stderr, "%s is missing: scripts/install-deps.sh --bench installs fluid-soundfont-gm\n", kFont);
        return 1;
    }
    DLSListClass list;  // no output device: it reads no list file of its own
    std::vector<double> runs;
    std::int32_t presets = 0;
    for (int i = 0; i < kRuns; ++i) {
        std::string title;
        std::vector<std::string> names;
        std::vector<std::uint8_t> programs, banks;
        std::vector<bool> drums;
        const auto t0 = Clock::now();
        presets = list.Parse_SF2_File(kFont, title, names, programs, banks, drums);
        runs.push_back(Ms(t0, Clock::now()));
    }
    if (presets <= 0) {
        std::fprintf(stderr, "no preset table read from %s\n", kFont);
        return 1;
    }
    std::sort(runs.begin(), runs.end());

    const auto t0 = Clock::now();
    std::string error;
    const bool loaded = audio::SoundFontData::Load(kFont, &error) != nullptr;
    const double full = Ms(t0, Clock::now());

    std::printf("sf2_preset_table_ms: %.3f ms\n", runs[runs.size() / 2]);
    if (loaded) std::printf("sf2_full_load_ms: %.1f ms\n", full);
    std::printf("sf2_presets: %d count\n", presets);
    std::printf("sf2_file_mib: %.1f MiB\n", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return 0;
}
