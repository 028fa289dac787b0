/*
 * Cuts a SoundFont at its "smpl" data and writes the pieces out as a package folder. SplitFont
 * fills a FontSplit, and WritePackage only reads it, so one split can be packed in several
 * formats. WAV and FLAC go through libsndfile, WMA through the audio engine's encoder. Failures
 * are handed back as false or an empty path.
 */
#include "tools/quillon/PackageMaker.h"

#include <sndfile.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/PathUtil.h"
#include "platform/files/RiffParserClass.h"

namespace mvr::test {

namespace {

// Goes into every samples file, whatever rate the font's own "shdr" records give.
constexpr std::uint32_t kRate = 44100;
// A sample header ("shdr") record: name (20), start, end, loop start, loop end,
// rate (4 each), pitch, correction (1 each), link, type (2 each).
constexpr std::size_t kSampleHeaderBytes = 46;
// The zero points the format asks after each sample's end.
constexpr std::size_t kGuardPoints = 46;

bool WriteFile(const std::string& path, const std::string& bytes) {
    return fs::WriteWorkFile(path, bytes);
}

bool WriteSndfile(const std::string& path, const std::string& samples, int format) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) return false;
    // Two bytes make one sample, so an odd last byte is dropped: 1001 bytes give 500 samples.
    std::vector<short> s(samples.size() / 2);
    std::memcpy(s.data(), samples.data(), s.size() * 2);
    const bool ok = sf_write_short(f, s.data(), static_cast<sf_count_t>(s.size())) == static_cast<sf_count_t>(s.size());
    // The close stands before ok so that the file is closed after a short write too.
    return sf_close(f) == 0 && ok;
}

// Uses an engine that is already running and leaves it running; one started here, without a sound
// device, is freed again before the return.
bool WriteWma(const std::string& path, const std::string& samples) {
    const bool started = audio::IsStarted();
    if (!started && !audio::Init(audio::kNoSoundDevice, kRate, 0)) return false;
    const audio::Handle enc = audio::OpenWmaFileEncoder(kRate, 1, 128000, path);
    bool ok = enc != 0;
    // Blocks of 65536 bytes, an even number, so no 16-bit sample is split between two writes.
    for (std::size_t at = 0; ok && at < samples.size(); at += 1 << 16) {
        const std::size_t n = std::min<std::size_t>(1 << 16, samples.size() - at);
        ok = audio::EncodeWrite(enc, samples.data() + at, static_cast<std::uint32_t>(n));
    }
    // The encoder is stopped even when a write failed, hence the call before ok.
    if (enc != 0) ok = audio::StopFileEncoder(enc) && ok;
    if (!started) audio::Free();
    return ok;
}

}  // namespace

// On false the split is left untouched, as both chunks are looked up before anything is stored.
bool SplitFont(const std::string& fontPath, FontSplit& split) {
    std::string font;
    if (!fs::ReadWholeFile(fontPath, font)) return false;
    io::RiffParserClass riff;
    riff.OpenMemory(font);
    riff.ParseFile();
    const std::int32_t smpl = riff.FindChunk(0, "smpl", "", io::RiffParserClass::kAnywhere);
    const std::int32_t shdr = riff.FindChunk(0, "shdr", "", io::RiffParserClass::kAnywhere);
    if (smpl < 0 || shdr < 0) return false;
    // DataPos counts from 1, string offsets from 0.
    const auto at = static_cast<std::size_t>(riff.Chunk(smpl).DataPos - 1);
    const auto size = static_cast<std::size_t>(riff.Chunk(smpl).DataSize);
    split.part1 = font.substr(0, at);
    split.samples = font.substr(at, size);
    split.part2 = font.substr(at + size);

    // Each sample's guard points: the 46 points after its end (the terminal
    // record names no sample).
    split.guardPoints.clear();
    const auto headers = static_cast<std::size_t>(riff.Chunk(shdr).DataSize) / kSampleHeaderBytes;
    const char* h = font.data() + riff.Chunk(shdr).DataPos - 1;
    // Written as i + 1 < headers because headers - 1 would wrap around for an empty chunk.
    for (std::size_t i = 0; i + 1 < headers; ++i) {
        // The end field lies 24 bytes into the record, after the name (20) and the start (4).
        const std::uint32_t end = io::LoadUInt32LE(reinterpret_cast<const unsigned char*>(h + i * kSampleHeaderBytes + 24));
        // Points become bytes: an end at 22050 gives "44100;92". Widened first, since doubling a
        // large 32-bit end would overflow.
        split.guardPoints += std::to_string(std::uint64_t{end} * 2) + ";" + std::to_string(kGuardPoints * 2) + "\r\n";
    }
    return true;
}

std::string WritePackage(const FontSplit& split, const std::string& folder, SamplesFormat format) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string info = "part1: part1.bin\r\npart2: part2.bin\r\n";
    bool ok = WriteFile(fs::Join(folder, "part1.bin"), split.part1) && WriteFile(fs::Join(folder, "part2.bin"), split.part2);
    switch (format) {
        case SamplesFormat::Wav:
            ok = ok && WriteSndfile(fs::Join(folder, "samples.wav"), split.samples, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
            info += "samples: samples.wav\r\n";
            break;
        case SamplesFormat::Flac:
            ok = ok && WriteSndfile(fs::Join(folder, "samples.flac"), split.samples, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
            info += "samples: samples.flac\r\n";
            break;
        case SamplesFormat::Wma:
            ok = ok && WriteWma(fs::Join(folder, "samples.wma"), split.samples);
            ok = ok && WriteFile(fs::Join(folder, "zerolist.txt"), split.guardPoints);
            info += "samples: samples.wma\r\nzerolist: zerolist.txt\r\n";
            break;
    }
    // The size of the raw sample data, not of the encoded file.
    info += "samples size: " + std::to_string(split.samples.size()) + "\r\n";
    const std::string infoPath = fs::Join(folder, "info.dat");
    // Skipped after any failure, so a new info file never names a piece that was not written.
    ok = ok && WriteFile(infoPath, info);
    return ok ? infoPath : std::string();
}

}  // namespace mvr::test
