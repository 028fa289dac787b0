// The waveform overview of a clip's WAV file: its bytes, the blocks' slicing at
// whole and fractional frames per block, the clip's length, and the files it
// refuses without leaving an overview behind.

#include <gtest/gtest.h>

#include <filesystem>

#include "audio/WavSnapshot.h"
#include "audio/WavTestFiles.h"
#include "platform/files/BinaryFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace mvr {
namespace {

using test::Pcm16Wav;
using test::WavFileBytes;
using test::WavLayout;

constexpr std::int32_t kUnset = -12345;

// An overview file as read back.
struct Overview {
    std::string tag;
    std::int32_t channels = 0;
    std::int32_t countField = 0;
    std::int32_t msPerBlock = 0;
    std::int32_t rate = 0;
    std::string blocks;  // the level bytes
};

Overview ReadOverview(const std::string& bytes) {
    io::BinaryReader r(bytes);
    Overview o;
    o.tag = r.ReadBytes(6);
    o.channels = r.ReadInt32();
    o.countField = r.ReadInt32();
    o.msPerBlock = r.ReadInt32();
    o.rate = r.ReadInt32();
    o.blocks = r.ReadBytes(r.Remaining());
    EXPECT_TRUE(r.Ok());
    return o;
}

// The bytes of the expected blocks, one level pair per channel from `levels(k, c)`.
std::string ExpectedBlocks(int count, int channels, const std::function<std::pair<int, int>(int k, int c)>& levels) {
    std::string out;
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < channels; ++c) {
            const auto [neg, pos] = levels(k, c);
            out.push_back(static_cast<char>(neg));
            out.push_back(static_cast<char>(pos));
        }
    return out;
}

// The block holding each frame when block k starts at frame floor(k x F), F = rate / 100.
std::vector<int> BlockOfFrame(std::uint32_t rate, std::size_t frames) {
    std::vector<int> block(frames);
    int k = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        while (static_cast<std::uint64_t>(k + 1) * rate / 100 <= f) ++k;
        block[f] = k;
    }
    return block;
}

struct SnapshotCase {
    const char* name;
    std::string wav;
    std::int32_t lengthMS;
    std::int32_t channels;
    std::int32_t countField;
    std::int32_t rate;
    std::string blocks;  // the expected level bytes
};

class WavSnapshotTest : public ::testing::Test {
protected:
    test::TempDir dir;
    const std::string wavPath = dir / "27-12.wav";
    const std::string snpPath = dir / "27-12.snp";

    // Builds the overview of `wav`; the overview's bytes, or nullopt when refused.
    std::optional<std::string> Build(const std::string& wav, std::int32_t& lengthMS) {
        dir.Write("27-12.wav", wav);
        if (!Create_WavSnapshot(wavPath, snpPath, 10, lengthMS)) return std::nullopt;
        return dir.Read("27-12.snp");
    }
    // Only the two files: no temporary file left beside them.
    std::size_t FilesInFolder() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.Path()), {}));
    }
};

TEST_F(WavSnapshotTest, OverviewBytesLengthAndSlicing) {
    const auto square = [](int, int) { return std::pair{64, 64}; };
    // Levels b + 1 for the negative half of channel 0 and the positive half of
    // channel 1, where b is the frame's block (mod 100): a block cut anywhere
    // else mixes two levels or the two channels.
    const auto ramp = [](std::uint32_t rate, std::uint16_t channels, std::size_t frames) {
        const std::vector<int> block = BlockOfFrame(rate, frames);
        return Pcm16Wav(rate, channels, frames, [block](std::size_t f, int c) {
            const int level = block[f] % 100 + 1;
            return static_cast<std::int16_t>(c == 0 ? -256 * level : 256 * level);
        });
    };
    const auto rampLevels = [](int k, int c) { return c == 0 ? std::pair{k % 100 + 1, 0} : std::pair{0, k % 100 + 1}; };
    // A lone full-scale negative sample among zeros, which count as positive.
    const std::string loneMinimum =
        Pcm16Wav(44100, 1, 441, [](std::size_t f, int) { return static_cast<std::int16_t>(f == 200 ? -32768 : 0); });
    // Means that fall on halves: the negative 127.5 (to 128), the positive 2.5
    // (to 2) over the 439 samples of 640.
    const std::string halves = Pcm16Wav(44100, 1, 441, [](std::size_t f, int) {
        return static_cast<std::int16_t>(f == 0 ? -32768 : f == 1 ? -32512 : 640);
    });
    // 1000 ms of mono cut off after 10,001 (odd) of its 88,200 data bytes.
    const std::string cutOff = test::SquareWav(44100, 1, 44100).substr(0, 44 + 10001);
    WavLayout placeholder;
    placeholder.DataSizeField = 1234;
    WavLayout stereo;
    stereo.Channels = 2;

    const std::vector<SnapshotCase> cases = {
        {"1000 ms mono square wave", test::SquareWav(44100, 1, 44100), 1000, 1, 98, 44100,
         ExpectedBlocks(100, 1, square)},
        {"stereo 10 ms and 3 frames", test::SquareWav(44100, 2, 444), 10, 2, 0, 44100, ExpectedBlocks(2, 2, square)},
        {"no data", WavFileBytes({}, ""), 0, 1, -2, 44100, ""},
        {"1 byte", WavFileBytes({}, "\x01"), 0, 1, -2, 44100, ""},
        {"2 bytes", WavFileBytes({}, std::string("\x00\x80", 2)), 0, 1, -2, 44100, ""},
        {"3 bytes", WavFileBytes({}, "\x01\x02\x03"), 0, 1, -2, 44100, ""},
        {"4 bytes stereo", WavFileBytes(stereo, std::string("\x00\x80\x00\x80", 4)), 0, 2, -2, 44100, ""},
        // 5 bytes: one block of the two whole samples.
        {"5 bytes", WavFileBytes({}, std::string("\x00\x80\x00\x40\x07", 5)), 0, 1, -1, 44100,
         std::string("\x80\x40", 2)},
        {"-32768 alone", loneMinimum, 10, 1, -1, 44100, std::string("\x80\x00", 2)},
        {"halves to even", halves, 10, 1, -1, 44100, std::string("\x80\x02", 2)},
        {"48000 Hz stereo, 480 frames a block", ramp(48000, 2, 48000), 1000, 2, 98, 48000,
         ExpectedBlocks(100, 2, rampLevels)},
        {"22050 Hz stereo, 220 and 221 frames by turns", ramp(22050, 2, 22050 + 300), 1014, 2, 100, 22050,
         ExpectedBlocks(102, 2, rampLevels)},
        {"11025 Hz mono, 110 or 111 frames", ramp(11025, 1, 11025), 1000, 1, 98, 11025,
         ExpectedBlocks(100, 1, rampLevels)},
        // Levels past 100 blocks wrap; 2,100,000 frames at 1000 Hz are 210,000
        // blocks, 420,000 bytes: the overview goes out in two pieces, and the
        // samples in several, one block lying across two of them.
        {"210,000 blocks at 1000 Hz", ramp(1000, 1, 2100000), 2100000, 1, 209998, 1000,
         ExpectedBlocks(210000, 1, rampLevels)},
        // The size field says 1234; 1000 bytes are there: one block and 59 samples.
        {"placeholder size", WavFileBytes(placeholder, test::PcmBytes(std::vector<std::int16_t>(500, -16384))), 11, 1,
         0, 44100, std::string("\x40\x00\x40\x00", 4)},
        {"cut off", cutOff, 113, 1, 10, 44100, ExpectedBlocks(12, 1, square)},
    };
    for (const SnapshotCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t lengthMS = kUnset;
        const std::optional<std::string> snp = Build(c.wav, lengthMS);
        ASSERT_TRUE(snp);
        EXPECT_EQ(lengthMS, c.lengthMS);
        const Overview o = ReadOverview(*snp);
        EXPECT_EQ(o.tag, "Snap01");
        EXPECT_EQ(o.channels, c.channels);
        EXPECT_EQ(o.countField, c.countField);
        EXPECT_EQ(o.msPerBlock, 10);
        EXPECT_EQ(o.rate, c.rate);
        EXPECT_EQ(o.blocks.size(), c.blocks.size());
        EXPECT_TRUE(o.blocks == c.blocks) << "the level bytes differ";
        EXPECT_EQ(snp->size(), 22 + c.blocks.size());
        EXPECT_EQ(FilesInFolder(), 2u);
    }
}

TEST_F(WavSnapshotTest, RefusedFilesLeaveNoOverview) {
    const std::string pcm(8820, '\x10');
    const auto with = [&pcm](std::function<void(WavLayout&)> change) {
        WavLayout l;
        change(l);
        return WavFileBytes(l, pcm);
    };
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"8-bit", with([](WavLayout& l) { l.BitsPerSample = 8; })},
        {"24-bit", with([](WavLayout& l) { l.BitsPerSample = 24; })},
        {"float", with([](WavLayout& l) {
             l.FormatTag = 3;
             l.BitsPerSample = 32;
         })},
        {"compressed", with([](WavLayout& l) {
             l.FormatTag = 2;
             l.BitsPerSample = 4;
         })},
        {"16-bit extensible", with([](WavLayout& l) {
             l.FormatTag = 0xFFFE;
             l.FmtBytes = 40;
         })},
        {"3 channels", with([](WavLayout& l) { l.Channels = 3; })},
        {"12-byte fmt chunk", with([](WavLayout& l) { l.FmtBytes = 12; })},
        {"rate 0", with([](WavLayout& l) { l.SampleRate = 0; })},
        {"rate 50", with([](WavLayout& l) { l.SampleRate = 50; })},
        {"no data chunk", with([](WavLayout&) {}).substr(0, 36)},
    };
    for (const auto& [name, wav] : cases) {
        SCOPED_TRACE(name);
        // An overview of an earlier file of this number must not stay to be drawn.
        dir.Write("27-12.snp", "an older overview");
        std::int32_t lengthMS = kUnset;
        EXPECT_FALSE(Build(wav, lengthMS));
        EXPECT_EQ(lengthMS, kUnset);
        EXPECT_FALSE(std::filesystem::exists(snpPath));
        EXPECT_EQ(FilesInFolder(), 1u);
    }
    std::int32_t lengthMS = kUnset;
    std::filesystem::remove(wavPath);
    dir.Write("27-12.snp", "an older overview");
    EXPECT_FALSE(Create_WavSnapshot(wavPath, snpPath, 10, lengthMS));
    EXPECT_EQ(lengthMS, kUnset);
    EXPECT_FALSE(std::filesystem::exists(snpPath));
}

// A disk that fills while the overview is written: no half-written overview, no
// temporary file, the older one gone as well.
TEST_F(WavSnapshotTest, FailedWriteLeavesNothing) {
    dir.Write("27-12.wav", test::SquareWav(44100, 2, 441000));  // 4,022 overview bytes
    dir.Write("27-12.snp", "an older overview");
    std::int32_t lengthMS = kUnset;
    {
        test::FileSizeLimit limit(2048);
        EXPECT_FALSE(Create_WavSnapshot(wavPath, snpPath, 10, lengthMS));
    }
    EXPECT_EQ(lengthMS, kUnset);
    EXPECT_FALSE(std::filesystem::exists(snpPath));
    EXPECT_EQ(FilesInFolder(), 1u);
    ASSERT_TRUE(Create_WavSnapshot(wavPath, snpPath, 10, lengthMS));
    EXPECT_EQ(lengthMS, 10000);
    EXPECT_EQ(std::filesystem::file_size(snpPath), 22u + 4000u);
}

}  // namespace
}  // namespace mvr
