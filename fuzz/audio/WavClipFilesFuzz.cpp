// One input as a clip's WAV file through the readers of clip files: the format
// reader and the overview builder. Whatever the bytes, the reader's sizes lie in
// the file, an overview is written exactly for the 16-bit PCM files it accepts,
// its size agrees with its block count, and a refused file leaves no overview.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "audio/WavClipFormat.h"
#include "audio/WavSnapshot.h"
#include "platform/files/BinaryFile.h"

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// A folder of its own for the run's files, removed at the end.
struct RunFolder {
    std::string path;
    RunFolder() {
        char tmpl[] = "/tmp/melvora-fuzz-wav-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        Require(made != nullptr);
        path = made;
    }
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::string& Folder() {
    static const RunFolder folder;
    return folder.path;
}

// The overview's checks: its size is the header and two bytes per channel of
// every block the count field gives.
void CheckOverview(const std::string& snpPath, const mvr::WavClipFormat& f, std::int32_t lengthMS) {
    std::ifstream in(snpPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Require(bytes.size() >= 22 && bytes.compare(0, 6, "Snap01") == 0);
    mvr::io::BinaryReader r(bytes);
    r.Seek(7);
    const std::int32_t channels = r.ReadInt32();
    const std::int32_t count = r.ReadInt32();
    const std::int32_t msPerBlock = r.ReadInt32();
    const std::int32_t rate = r.ReadInt32();
    Require(channels == f.Channels && msPerBlock == 10 && rate == static_cast<std::int32_t>(f.SampleRate));
    Require(count >= -2);
    Require(bytes.size() == 22 + 2 * static_cast<std::uint64_t>(channels) * (static_cast<std::uint64_t>(count) + 2));
    // A block of 10 ms holds rate / 100 frames: no more blocks than the data fills
    // (and one short block at the end).
    Require(static_cast<std::uint64_t>(count) + 2 <= f.DataSize / (2u * f.Channels * (f.SampleRate / 100)) + 1);
    Require(lengthMS >= 0);
    for (std::size_t i = 22; i < bytes.size(); ++i) Require(static_cast<unsigned char>(bytes[i]) <= 128);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string wavPath = Folder() + "/0-1.wav";
    const std::string snpPath = Folder() + "/0-1.snp";
    {
        std::ofstream out(wavPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Require(static_cast<bool>(out));
    }

    const std::optional<mvr::WavClipFormat> format = mvr::ReadWavClipFormat(wavPath);
    if (format) {
        Require(format->SampleRate >= 100 && format->SampleRate <= 384000);
        Require(format->DataSize <= format->DataSizeField);
        Require(format->FileLength == size);
        Require(format->DataOffset + format->DataSize <= format->FileLength);
    }

    std::int32_t lengthMS = -1;
    const bool written = mvr::Create_WavSnapshot(wavPath, snpPath, 10, lengthMS);
    Require(written == (format && format->Is16BitPcm()));
    if (written)
        CheckOverview(snpPath, *format, lengthMS);
    else
        Require(lengthMS == -1 && !std::filesystem::exists(snpPath));

    // ---- Clip file operations (ClipFileOps.h): the import's checks, the gain change
    // and the split on the same file go here, each target file read back through
    // ReadWavClipFormat. ----

    std::error_code ignored;
    std::filesystem::remove(snpPath, ignored);
    return 0;
}
