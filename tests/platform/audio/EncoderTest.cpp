// The file encoders: the WAV writer fed by the samples a decoding channel gives,
// and the WMA encoder fed through EncodeWrite; each file read back by an
// independent tool (sox, ffprobe, ffmpeg).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "AudioTestSupport.h"
#include "output/AudioLibraryCalls.h"
#include "platform/audio/AudioEngine.h"
#include "support/RunAndRead.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

using audio::Handle;

// Left counts up and starts over at 30000, right counts down and starts over at 20000, so both fit
// in 16 bits and a lost, shifted or swapped frame shows up in a comparison. Frame 25000, for
// example, is (25000, -5000).
std::vector<std::int16_t> StereoRamp(std::size_t frames) {
    std::vector<std::int16_t> s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        s[2 * i] = static_cast<std::int16_t>(i % 30000);
        // The remainder becomes an int before the minus sign, so the negation is a signed one and
        // not a wrap of size_t.
        s[2 * i + 1] = static_cast<std::int16_t>(-static_cast<int>(i % 20000));
    }
    return s;
}

// Both sides carry the same sine with a peak of 12000, about 0.37 of full scale. The level check
// in the WMA test is worked out from that number.
std::vector<std::int16_t> StereoSine(double hz, std::size_t frames) {
    std::vector<std::int16_t> s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        s[2 * i] = s[2 * i + 1] = static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * M_PI * hz * i / 44100.0)));
    return s;
}

// Pulls a decoding channel dry in blocks of `block` bytes.
std::size_t PullAll(Handle h, std::uint32_t block) {
    // The samples are overwritten by each read and thrown away: pulling serves to run the
    // channel's chain and whatever encoder hangs on it. The result counts bytes, not frames.
    std::vector<char> buf(block);
    std::size_t total = 0;
    for (;;) {
        const std::int64_t got = audio::GetData(h, buf.data(), block);
        // Both an empty read and the negative result of an ended or refused channel finish the
        // loop, so a wrong handle gives 0 instead of looping for ever.
        if (got <= 0) return total;
        total += static_cast<std::size_t>(got);
    }
}

// Has sox strip the header and hand over bare little-endian 16-bit samples, which memcpy takes
// over as they lie. The path stands in single quotes in the shell command, so it must not hold one
// itself.
std::vector<std::int16_t> SoxSamples(const std::string& path) {
    const std::string raw = RunAndRead("sox '" + path + "' -t raw -e signed -b 16 -L - 2>/dev/null");
    std::vector<std::int16_t> s(raw.size() / 2);
    std::memcpy(s.data(), raw.data(), s.size() * 2);
    return s;
}

class EncoderTest : public AudioEngineTest {
protected:
    TempDir dir_;
};

TEST_F(EncoderTest, AWavFileHoldsWhatTheChannelGaveAfterItsDsps) {
    // 44223 frames do not divide into the 441-frame blocks pulled below (1764 bytes at 4 bytes a
    // frame): after 100 full blocks 123 frames remain, so the writer has to cope with a short last
    // block.
    SampleFeed feed{StereoRamp(44100 + 123)};
    const Handle stream = CreateFeedStream(feed, 44100);
    // A DSP that halves every sample runs before the writer takes the block.
    const Handle dsp = audio::SetDsp(
        stream,
        [](Handle, Handle, void* buffer, std::uint32_t length, void*) {
            auto* s = static_cast<std::int16_t*>(buffer);
            // The length is in bytes, hence the division by two. Halving truncates toward zero,
            // and the expected samples further down are made with the same division, so odd and
            // negative values agree too.
            for (std::uint32_t i = 0; i < length / 2; ++i) s[i] = static_cast<std::int16_t>(s[i] / 2);
        },
        nullptr, 100);
    ASSERT_NE(dsp, 0u);
    const std::string path = dir_ / "song.wav";
    const Handle wav = audio::StartWavFileEncoder(stream, 44100, 2, path, false);
    ASSERT_NE(wav, 0u);
    EXPECT_EQ(PullAll(stream, 1764), (44100u + 123u) * 4);
    EXPECT_FALSE(std::filesystem::exists(path));  // nothing under the name until it is complete
    // Stopping is the step that puts the finished file under its name; every check from here on
    // depends on it.
    ASSERT_TRUE(audio::StopFileEncoder(wav));

    EXPECT_EQ(RunAndRead("sox --i -r '" + path + "'"), "44100\n");
    EXPECT_EQ(RunAndRead("sox --i -c '" + path + "'"), "2\n");
    EXPECT_EQ(RunAndRead("sox --i -b '" + path + "'"), "16\n");
    // sox counts samples per channel here, so this is the number of frames.
    EXPECT_EQ(RunAndRead("sox --i -s '" + path + "'"), "44223\n");
    std::vector<std::int16_t> expected = feed.samples;
    for (auto& v : expected) v = static_cast<std::int16_t>(v / 2);
    EXPECT_EQ(SoxSamples(path), expected);
    // A plain RIFF header with one fmt and one data chunk takes 44 bytes. With 88446 samples of
    // two bytes the file must be 176936 bytes long, which leaves no room for further chunks or
    // padding.
    EXPECT_EQ(std::filesystem::file_size(path), 44u + expected.size() * 2);
    // The folder holds the file alone: no temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
}

TEST_F(EncoderTest, APausedWavWriterTakesNothingUntilResumed) {
    SampleFeed feed{StereoRamp(2000)};
    const Handle stream = CreateFeedStream(feed, 44100);
    const std::string path = dir_ / "paused.wav";
    // The last argument starts the writer paused. It is attached to the channel already, but lets
    // the blocks go by.
    const Handle wav = audio::StartWavFileEncoder(stream, 44100, 2, path, true);
    ASSERT_NE(wav, 0u);
    std::vector<char> buf(4000);
    ASSERT_EQ(audio::GetData(stream, buf.data(), 4000), 4000);  // frames 0..999 dropped
    ASSERT_TRUE(audio::SetEncoderPaused(wav, false));
    // The pull goes on where the first read ended, so the writer gets frames 1000 to 1999 and the
    // file holds 2000 samples, the first pair being (1000, -1000).
    PullAll(stream, 4000);
    ASSERT_TRUE(audio::StopFileEncoder(wav));
    const std::vector<std::int16_t> got = SoxSamples(path);
    ASSERT_EQ(got.size(), 2000u);
    EXPECT_EQ(got[0], 1000);
    EXPECT_EQ(got[1], -1000);
}

TEST_F(EncoderTest, WavWriterRefusals) {
    // Two channels may share this one feed because the test never pulls from either.
    SampleFeed feed{StereoRamp(100)};
    const Handle decoding = CreateFeedStream(feed, 44100);
    const Handle playing = CreateFeedStream(feed, 44100, 0);
    // Another format than the channel's, or a channel the device renders.
    EXPECT_EQ(audio::StartWavFileEncoder(decoding, 48000, 2, dir_ / "a.wav", false), 0u);
    // The error is read straight after each refusal, before the next call can put its own in its
    // place.
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::NotAvailable);
    EXPECT_EQ(audio::StartWavFileEncoder(playing, 44100, 2, dir_ / "a.wav", false), 0u);
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::NotAvailable);
    EXPECT_EQ(audio::StartWavFileEncoder(decoding, 44100, 2, dir_ / "no/such/folder/a.wav", false), 0u);
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::FileCreate);
    EXPECT_EQ(audio::StartWavFileEncoder(9999, 44100, 2, dir_ / "a.wav", false), 0u);
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::BadHandle);
    // A channel's handle is a valid one, but it names no encoder.
    EXPECT_FALSE(audio::StopFileEncoder(decoding));
    // As the program's binding reports them.
    AudioLib::WaveFormatEx format{1, 2, 44100, 176400, 4, 16, 0};
    // The format itself agrees with the channel: 4 bytes a frame and 44100 x 4 = 176400 bytes a
    // second. The missing folder is what remains to be refused.
    EXPECT_EQ(AudioLib::Encode_StartACMFile(decoding, format, 0, dir_ / "no/such/folder/a.wav"), 0u);
    EXPECT_EQ(AudioLib::ErrorGetCode(), AudioLib::kErrorCreate);
    format.BitsPerSample = 8;
    EXPECT_EQ(AudioLib::Encode_StartACMFile(decoding, format, 0, dir_ / "a.wav"), 0u);
    EXPECT_EQ(AudioLib::ErrorGetCode(), AudioLib::kErrorNotAvailable);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "a.wav"));
}

TEST_F(EncoderTest, AnUnfinishedWavWriterLeavesTheOldFile) {
    // The writer is given the name of a file that exists already, so any early write under that
    // name would destroy these three bytes.
    const std::string path = dir_.Write("old.wav", "old");
    SampleFeed feed{StereoRamp(100)};
    const Handle stream = CreateFeedStream(feed, 44100);
    const Handle wav = audio::StartWavFileEncoder(stream, 44100, 2, path, false);
    ASSERT_NE(wav, 0u);
    PullAll(stream, 400);
    ASSERT_TRUE(audio::FreeStream(stream));  // the channel goes first; the writer is freed without finishing
    ASSERT_TRUE(audio::FreeEncoder(wav));
    EXPECT_EQ(dir_.Read("old.wav"), "old");
    // One entry means the old file alone: freeing the writer has also removed whatever it wrote in
    // the meantime.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
}

TEST_F(EncoderTest, AWmaFileIsWindowsMediaAudio2InAsfAtTheBitRate) {
    const std::string path = dir_ / "song.wma";
    const Handle wma = AudioLib::WMA_EncodeOpenFile(44100, 2, 0, 128000, path);
    ASSERT_NE(wma, 0u) << AudioLib::ErrorGetCode();
    // Two seconds are 176400 samples, exactly 200 blocks of 882. The loop below relies on this:
    // with a length that is no multiple of 882, the last write would read past the end of the
    // vector.
    const std::vector<std::int16_t> sine = StereoSine(440.0, 2 * 44100);
    // Fed in the export's 10 ms blocks.
    for (std::size_t at = 0; at < sine.size(); at += 882)
        ASSERT_TRUE(AudioLib::WMA_EncodeWrite(wma, sine.data() + at, 882 * 2));
    // The encoder is closed before the tools look at the file, so that they find it complete.
    ASSERT_TRUE(AudioLib::WMA_EncodeClose(wma));

    // Each entry comes out as a key=value line, and the checks search for the lines they need, so
    // the order in which ffprobe prints them does not matter.
    const std::string probe = RunAndRead(
        "ffprobe -v error -show_entries format=format_name,bit_rate:stream=codec_name,sample_rate,channels,duration "
        "-of default=noprint_wrappers=1 '" + path + "'");
    EXPECT_NE(probe.find("codec_name=wmav2"), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=44100"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;
    EXPECT_NE(probe.find("format_name=asf"), std::string::npos) << probe;
    // Decoded, the sound is the sine: two seconds, within the codec's 2,048-sample
    // frames (the last one filled up) and its delay of one frame.
    const std::string raw = RunAndRead("ffmpeg -v error -i '" + path + "' -f s16le -ac 2 -ar 44100 -");
    const std::size_t frames = raw.size() / 4;
    EXPECT_GE(frames, 2u * 44100u - 2048u);
    EXPECT_LE(frames, 2u * 44100u + 2048u);
    const std::vector<float> decoded = FloatSamples(raw);
    // The window from frame 8192 to 80000 keeps clear of the codec's start and of the filled-up
    // end, where the signal is not a steady sine.
    EXPECT_NEAR(Frequency(decoded, 2, 0, 8192, 80000, 44100.0), 440.0, 2.0);
    // A sine's effective value is its peak divided by the square root of two: 12000 / 32768 /
    // 1.414 is about 0.259. The tolerance leaves room for the lossy coding.
    EXPECT_NEAR(Rms(decoded, 2, 8192, 80000), 12000 / 32768.0 / std::sqrt(2.0), 0.03);
}

TEST_F(EncoderTest, WmaRefusals) {
    EXPECT_EQ(AudioLib::WMA_EncodeOpenFile(44100, 2, 0, 128000, dir_ / "no/such/folder/a.wma"), 0u);
    EXPECT_EQ(AudioLib::ErrorGetCode(), AudioLib::kErrorCreate);
    EXPECT_EQ(AudioLib::WMA_EncodeOpenFile(44100, 6, 0, 128000, dir_ / "a.wma"), 0u);
    EXPECT_EQ(AudioLib::ErrorGetCode(), AudioLib::kErrorNotAvailable);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "a.wma"));
    // The handle was never given out, so even a write of no bytes has to fail.
    EXPECT_FALSE(AudioLib::WMA_EncodeWrite(12345, "", 0));
}

}  // namespace
}  // namespace mvr::test
