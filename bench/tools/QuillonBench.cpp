// Quillon's command-line rebuild of FluidR3_GM.sf2 (fluid-soundfont-gm) against
// what a peer does with the same bytes, in the same run:
//   quillon_rebuild_vs_copy_ratio      the rebuild from a WAV package against a
//                                      plain copy of part1, the WAV's sample bytes
//                                      and part2 into one file, written beside the
//                                      target, flushed and renamed the same way;
//   quillon_rebuild_flac_vs_sox_ratio  the rebuild from a FLAC package against sox
//                                      decoding the FLAC file to raw bytes plus the
//                                      same copy.
// Every run checks that the rebuilt font equals the original byte for byte.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "support/Timing.h"
#include "tools/quillon/PackageMaker.h"

namespace {

namespace sfs = std::filesystem;
using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;

constexpr const char* kFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr int kRounds = 3;

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "quillon bench: %s\n", why.c_str());
    std::exit(1);
}

// Copies files (whole, or from an offset) into one file replacing `target`.
void CopyInto(const std::string& target, const std::vector<std::pair<std::string, std::uint64_t>>& parts) {
    mvr::fs::PendingFile out;
    if (!out.Open(target)) Fail("cannot write " + target);
    std::vector<char> buffer(1 << 20);
    for (const auto& [path, skip] : parts) {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (in == nullptr) Fail("cannot read " + path);
        std::fseek(in, static_cast<long>(skip), SEEK_SET);
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
            if (!out.Write(std::string_view(buffer.data(), n))) Fail("write failed");
        std::fclose(in);
    }
    if (!out.Commit()) Fail("commit failed");
}

// Runs Quillon on a job file building `output` from `info`; returns the time.
double RunQuillon(const std::string& work, const std::string& info, const std::string& output) {
    const std::string job = work + "/job.xml";
    if (!mvr::fs::WriteWorkFile(job, "<job><Input>" + info + "</Input><Output>" + output + "</Output></job>"))
        Fail("cannot write the job file");
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" MELVORA_OUTPUT_DIR "/Quillon' '" + job + "'";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double ms = Ms(Clock::now() - start);
    if (status != 0) Fail("Quillon failed");
    return ms;
}

void CheckSame(const std::string& path, const std::string& original) {
    std::string bytes;
    if (!mvr::fs::ReadWholeFile(path, bytes) || bytes != original) Fail(path + " is not the original font");
}

}  // namespace

int main() {
    std::string original;
    if (!mvr::fs::ReadWholeFile(kFont, original)) Fail(std::string(kFont) + " is missing: run make bench");
    mvr::test::FontSplit split;
    if (!mvr::test::SplitFont(kFont, split)) Fail("no sample data");
    std::printf("font: %zu bytes, %zu of them sample data\n", original.size(), split.samples.size());

    char tmpl[] = "/tmp/quillon-bench-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) Fail("no temporary folder");
    const std::string work = tmpl;
    const std::string wavInfo = mvr::test::WritePackage(split, work + "/wav", mvr::test::SamplesFormat::Wav);
    const std::string flacInfo = mvr::test::WritePackage(split, work + "/flac", mvr::test::SamplesFormat::Flac);
    if (wavInfo.empty() || flacInfo.empty()) Fail("cannot write the packages");
    const std::string wav = work + "/wav/samples.wav";
    const std::uint64_t wavHeader = sfs::file_size(wav) - split.samples.size();
    const std::string target = work + "/out.sf2";

    std::vector<double> rebuild, copy, rebuildFlac, sox;
    for (int round = 0; round < kRounds; ++round) {
        rebuild.push_back(RunQuillon(work, wavInfo, target));
        CheckSame(target, original);

        auto start = Clock::now();
        CopyInto(target, {{work + "/wav/part1.bin", 0}, {wav, wavHeader}, {work + "/wav/part2.bin", 0}});
        copy.push_back(Ms(Clock::now() - start));
        CheckSame(target, original);

        rebuildFlac.push_back(RunQuillon(work, flacInfo, target));
        CheckSame(target, original);

        start = Clock::now();
        const std::string raw = work + "/flac/samples.raw";
        const std::string command = "sox '" + work + "/flac/samples.flac' -t raw '" + raw + "'";
        if (std::system(command.c_str()) != 0) Fail("sox failed");
        CopyInto(target, {{work + "/flac/part1.bin", 0}, {raw, 0}, {work + "/flac/part2.bin", 0}});
        sox.push_back(Ms(Clock::now() - start));
        CheckSame(target, original);
        sfs::remove(raw);
    }
    std::error_code ec;
    sfs::remove_all(work, ec);

    std::printf("quillon_rebuild_wav_ms: %.1f ms\n", Median(rebuild));
    std::printf("plain_copy_ms: %.1f ms\n", Median(copy));
    std::printf("quillon_rebuild_vs_copy_ratio: %.2f x (goal <= 1.5)\n", Median(rebuild) / Median(copy));
    std::printf("quillon_rebuild_flac_ms: %.1f ms\n", Median(rebuildFlac));
    std::printf("sox_decode_and_copy_ms: %.1f ms\n", Median(sox));
    std::printf("quillon_rebuild_flac_vs_sox_ratio: %.2f x (goal <= 1.3)\n", Median(rebuildFlac) / Median(sox));
    return 0;
}
