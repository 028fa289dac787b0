// Quillon over the audio engine's real decoders: lossless files come back byte
// for byte, Ogg Vorbis and WMA (through the engine's WMA file stream) reach the
// output, a WMA file far from the package's size and a file that is no audio
// are refused.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>

#include "platform/audio/AudioEngine.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "tools/quillon/QuillonBuild.h"
#include "tools/quillon/QuillonTestSupport.h"

namespace mvr::test {
namespace {

// Writes 16-bit mono `samples` at 44100 Hz in a libsndfile format.
void WriteWithSndfile(const std::string& path, const std::string& samples, int format) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<short> s(samples.size() / 2);
    std::memcpy(s.data(), samples.data(), s.size() * 2);
    EXPECT_EQ(sf_write_short(f, s.data(), static_cast<sf_count_t>(s.size())), static_cast<sf_count_t>(s.size()));
    sf_close(f);
}

// Encodes with the engine's own WMA encoder.
void WriteWma(const std::string& path, const std::string& samples) {
    ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0));
    const audio::Handle enc = audio::OpenWmaFileEncoder(44100, 1, 128000, path);
    EXPECT_NE(enc, 0u);
    EXPECT_TRUE(audio::EncodeWrite(enc, samples.data(), static_cast<std::uint32_t>(samples.size())));
    EXPECT_TRUE(audio::StopFileEncoder(enc));
    audio::Free();
}

double Rms(const std::string& bytes) {
    double sum = 0;
    const std::size_t n = bytes.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const auto v = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                                 (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
        sum += static_cast<double>(v) * v;
    }
    return n == 0 ? 0 : std::sqrt(sum / static_cast<double>(n));
}

struct Built {
    bool ok = false;
    std::string samples;  // the output's sample data
    std::vector<std::string> messages;
};

Built BuildFrom(const TempDir& dir, const std::string& samplesName, std::size_t size) {
    RecordingUi ui;
    Package pkg;
    pkg.samplesName = samplesName;
    pkg.size = std::to_string(size);
    quillon::QuillonBuild build;
    build.InfoPath = dir / "pkg/info.dat";
    dir.Write("pkg/info.dat", pkg.Info());
    dir.Write("pkg/part1.bin", pkg.Part1());
    dir.Write("pkg/part2.bin", pkg.Part2());
    build.OutputPath = dir / "out.sf2";
    Built b;
    b.ok = build.BuildSoundFont();
    b.messages = ui.Texts();
    const std::string out = dir.Read("out.sf2");
    if (b.ok && out.size() >= pkg.Part1().size() + pkg.Part2().size()) {
        EXPECT_EQ(out.substr(0, pkg.Part1().size()), pkg.Part1());
        EXPECT_EQ(out.substr(out.size() - pkg.Part2().size()), pkg.Part2());
        b.samples = out.substr(pkg.Part1().size(), out.size() - pkg.Part1().size() - pkg.Part2().size());
    }
    EXPECT_FALSE(audio::IsStarted());
    return b;
}

TEST(QuillonDecoders, LosslessFilesComeBackByteForByte) {
    const std::string samples = ToneBytes(44100 + 777);
    TempDir dir;
    dir.Write("pkg/s.wav", Wav16(samples));
    WriteWithSndfile(dir / "pkg/s.flac", samples, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    for (const char* name : {"s.wav", "s.flac"}) {
        SCOPED_TRACE(name);
        const Built b = BuildFrom(dir, name, samples.size());
        ASSERT_TRUE(b.ok);
        EXPECT_TRUE(b.messages.empty());
        EXPECT_TRUE(b.samples == samples);
    }
}

TEST(QuillonDecoders, OggVorbisAndWmaReachTheOutput) {
    const std::string samples = ToneBytes(44100);
    TempDir dir;
    std::filesystem::create_directories(dir / "pkg");
    WriteWithSndfile(dir / "pkg/s.ogg", samples, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    WriteWma(dir / "pkg/s.wma", samples);
    for (const char* name : {"s.ogg", "s.wma"}) {
        SCOPED_TRACE(name);
        const Built b = BuildFrom(dir, name, samples.size());
        ASSERT_TRUE(b.ok);
        EXPECT_TRUE(b.messages.empty());
        ASSERT_EQ(b.samples.size(), samples.size());
        // Lossy, but the tone is there: about the original's loudness.
        EXPECT_NEAR(Rms(b.samples), Rms(samples), Rms(samples) * 0.25);
    }
}

// A WMA file keeps whole codec frames, not its exact length: one within two
// frames of the package's size builds (above); one of another font does not.
TEST(QuillonDecoders, AWmaFileOfAnotherLengthIsRefused) {
    TempDir dir;
    std::filesystem::create_directories(dir / "pkg");
    WriteWma(dir / "pkg/s.wma", ToneBytes(20000));
    dir.Write("out.sf2", "former");
    const Built b = BuildFrom(dir, "s.wma", 88200);
    EXPECT_FALSE(b.ok);
    ASSERT_EQ(b.messages.size(), 1u);
    const std::string start = "Invalid samples file " + (dir / "pkg/s.wma") + ": it gives ";
    const std::string end = " bytes of sample data, but the package needs 88200; its codec's framing may make it 8192 "
                            "bytes off, no more";
    EXPECT_EQ(b.messages[0].substr(0, start.size()), start) << b.messages[0];
    ASSERT_GT(b.messages[0].size(), end.size());
    EXPECT_EQ(b.messages[0].substr(b.messages[0].size() - end.size()), end) << b.messages[0];
    EXPECT_EQ(dir.Read("out.sf2"), "former");
}

TEST(QuillonDecoders, TheWmaStreamTakesOnlyWma) {
    const std::string samples = ToneBytes(20000);
    TempDir dir;
    WriteWma(dir / "s.wma", samples);
    dir.Write("s.wav", Wav16(samples));
    ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0));
    // libsndfile reads no WMA; the WMA stream reads it, as 16-bit mono at 44100 Hz.
    EXPECT_EQ(audio::CreateFileStream(dir / "s.wma", 0, 0, audio::kStreamDecode), 0u);
    const audio::Handle wma = audio::CreateWmaFileStream(dir / "s.wma", 0, 0, audio::kStreamDecode);
    ASSERT_NE(wma, 0u);
    audio::ChannelInfo info;
    ASSERT_TRUE(audio::GetChannelInfo(wma, info));
    EXPECT_EQ(info.rate, 44100u);
    EXPECT_EQ(info.chans, 1u);
    std::string decoded;
    std::vector<char> block(10000);
    for (std::int64_t got; (got = audio::GetData(wma, block.data(), 10000)) > 0;) decoded.append(block.data(), got);
    EXPECT_GT(decoded.size(), samples.size() - 4096);
    EXPECT_LT(decoded.size(), samples.size() + 8192);
    EXPECT_TRUE(audio::FreeStream(wma));
    // Any file without a WMA stream is refused, and only a decoding stream is made.
    EXPECT_EQ(audio::CreateWmaFileStream(dir / "s.wav", 0, 0, audio::kStreamDecode), 0u);
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::FileFormat);
    EXPECT_EQ(audio::CreateWmaFileStream(dir / "s.wma", 0, 0, 0), 0u);
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::NotAvailable);
    EXPECT_EQ(audio::CreateWmaFileStream(dir / "missing.wma", 0, 0, audio::kStreamDecode), 0u);
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::FileOpen);
    audio::Free();
}

TEST(QuillonDecoders, ATextFileIsNoSamplesFile) {
    TempDir dir;
    dir.Write("pkg/s.txt", "These are not samples.\r\n");
    dir.Write("out.sf2", "former");
    const Built b = BuildFrom(dir, "s.txt", 1000);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.messages, std::vector<std::string>{"Invalid samples file format: " + (dir / "pkg/s.txt")});
    EXPECT_EQ(dir.Read("out.sf2"), "former");
}

}  // namespace
}  // namespace mvr::test
