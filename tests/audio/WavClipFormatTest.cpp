// What the clip readers take from a WAV file: the format block, and the data's
// size cut to the bytes really there; what they refuse.

#include <gtest/gtest.h>

#include "audio/WavClipFormat.h"
#include "audio/WavTestFiles.h"
#include "support/TempDir.h"

namespace mvr {
namespace {

using test::WavFileBytes;
using test::WavLayout;

// One row of the table: a file's bytes and what ReadWavClipFormat must make of them. dataSizeField
// is the size written in the data header, dataSize that size cut to the bytes present. The default
// offset of 44 is 12 bytes of RIFF header, 24 of a 16-byte fmt chunk with its own header and 8 of
// data header. Refused rows leave the numbers at their defaults, since the test does not compare
// them.
struct FormatCase {
    const char* name;
    std::string bytes;
    bool accepted;
    std::uint32_t dataSizeField = 0;
    std::uint32_t dataSize = 0;
    std::uint64_t dataOffset = 44;
};

// Starts from the default layout, 16-bit mono PCM at 44100 Hz, so that a row names just what
// departs from it. The callback runs before Layout returns, which lets a row capture locals by
// reference.
WavLayout Layout(std::function<void(WavLayout&)> change) {
    WavLayout l;
    change(l);
    return l;
}

// The size fields stay as they were written, so they go on claiming the bytes that were cut away.
std::string Cut(std::string bytes, std::size_t keep) { return bytes.substr(0, keep); }

TEST(WavClipFormatTest, ReadsFormatAndDataOrRefuses) {
    const std::string data1000(1000, '\x01');
    const std::string data2000(2000, '\x01');
    // The length of 16 is spelled out because the text holds zero bytes. With its 8-byte header
    // the chunk takes 24 bytes, which puts the data at 44 + 24 = 68.
    const std::string list = test::ChunkBytes("LIST", std::string("INFOISFT\x04\0\0\0abc\0", 16));
    const std::vector<FormatCase> cases = {
        {"plain mono", WavFileBytes({}, data1000), true, 1000, 1000},
        {"stereo 48000",
         WavFileBytes(Layout([](WavLayout& l) {
                          l.Channels = 2;
                          l.SampleRate = 48000;
                      }),
                      data1000),
         true, 1000, 1000},
        // The placeholder a recording that never stopped leaves behind, over fewer
        // and over more bytes than it claims.
        {"placeholder over 1000 bytes", WavFileBytes(Layout([](WavLayout& l) { l.DataSizeField = 1234; }), data1000),
         true, 1234, 1000},
        {"placeholder over 2000 bytes", WavFileBytes(Layout([](WavLayout& l) { l.DataSizeField = 1234; }), data2000),
         true, 1234, 1234},
        {"cut off, both sizes too large", Cut(WavFileBytes({}, data2000), 44 + 777), true, 2000, 777},
        {"cut inside the data header", Cut(WavFileBytes({}, data2000), 40), false},
        {"18-byte fmt chunk", WavFileBytes(Layout([](WavLayout& l) { l.FmtBytes = 18; }), data1000), true, 1000, 1000,
         46},
        {"a LIST chunk before the data",
         WavFileBytes(Layout([&](WavLayout& l) { l.ChunksBeforeData = list; }), data1000), true, 1000, 1000,
         44 + list.size()},
        {"data before fmt", WavFileBytes(Layout([](WavLayout& l) { l.DataFirst = true; }), data1000), true, 1000, 1000,
         20},
        {"12-byte fmt chunk", WavFileBytes(Layout([](WavLayout& l) { l.FmtBytes = 12; }), data1000), false},
        {"rate 0", WavFileBytes(Layout([](WavLayout& l) { l.SampleRate = 0; }), data1000), false},
        {"rate 50", WavFileBytes(Layout([](WavLayout& l) { l.SampleRate = 50; }), data1000), false},
        {"rate 99", WavFileBytes(Layout([](WavLayout& l) { l.SampleRate = 99; }), data1000), false},
        {"rate 100", WavFileBytes(Layout([](WavLayout& l) { l.SampleRate = 100; }), data1000), true, 1000, 1000},
        {"rate 384000", WavFileBytes(Layout([](WavLayout& l) { l.SampleRate = 384000; }), data1000), true, 1000, 1000},
        {"rate 384001", WavFileBytes(Layout([](WavLayout& l) { l.SampleRate = 384001; }), data1000), false},
        {"no data chunk", Cut(WavFileBytes({}, ""), 36), false},
        {"no fmt chunk", "RIFF" + std::string("\x0c\0\0\0WAVE", 8) + test::ChunkBytes("data", ""), false},
        {"RIFF of another form", "RIFF" + std::string("\x0c\0\0\0AVI ", 8) + test::ChunkBytes("data", ""), false},
        {"not RIFF", "RIFX" + WavFileBytes({}, data1000).substr(4), false},
        {"empty file", "", false},
    };
    test::TempDir dir;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("clip.wav", c.bytes);
        const std::optional<WavClipFormat> f = ReadWavClipFormat(path);
        ASSERT_EQ(f.has_value(), c.accepted);
        if (!f) continue;
        EXPECT_EQ(f->DataSizeField, c.dataSizeField);
        EXPECT_EQ(f->DataSize, c.dataSize);
        EXPECT_EQ(f->DataOffset, c.dataOffset);
        // The length is that of the file itself, not one worked out from its size fields: 44 + 777
        // = 821 for the cut-off row, whose headers still promise 2044.
        EXPECT_EQ(f->FileLength, c.bytes.size());
    }
}

TEST(WavClipFormatTest, FormatBlockFieldsAndMissingFile) {
    test::TempDir dir;
    WavLayout l;
    l.FormatTag = 3;
    l.Channels = 2;
    l.SampleRate = 96000;
    l.BitsPerSample = 32;
    // Eight sample bytes are one whole frame of two 32-bit channels.
    const std::optional<WavClipFormat> f = ReadWavClipFormat(dir.Write("f.wav", WavFileBytes(l, "12345678")));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->FormatTag, 3);
    EXPECT_EQ(f->Channels, 2);
    EXPECT_EQ(f->SampleRate, 96000u);
    // Two channels of 4 bytes make a frame of 8 bytes, so a second takes 768,000 bytes.
    EXPECT_EQ(f->BytesPerSec, 96000u * 8);
    EXPECT_EQ(f->BlockAlign, 8);
    EXPECT_EQ(f->BitsPerSample, 32);
    // A float file is read like any other; callers that need 16-bit samples have to ask for this.
    EXPECT_FALSE(f->Is16BitPcm());

    EXPECT_FALSE(ReadWavClipFormat(dir / "missing.wav"));
    EXPECT_FALSE(ReadWavClipFormat(dir.Path()));  // a folder
}

}  // namespace
}  // namespace mvr
