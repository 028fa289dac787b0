#include "audio/WavClipFormat.h"

#include "platform/files/BinaryFile.h"
#include "platform/files/RiffParserClass.h"

namespace mvr {

namespace {

// The rates a clip file may have: below 100 Hz a block of the overview holds no
// whole frame, and a rate of 0 would divide every length by zero.
constexpr std::uint32_t kLowestRate = 100;
constexpr std::uint32_t kHighestRate = 384000;
// Format tag, channels, rate, bytes per second, block align, bits per sample.
constexpr std::int32_t kFormatBlockBytes = 16;
// An extensible format's block: the above, its size (2), valid bits (2), the
// speaker mask (4) and the sub-format's GUID (16), whose first two bytes are
// the tag it stands for.
constexpr std::int32_t kExtensibleBlockBytes = 40;
constexpr std::int32_t kSubFormatOffset = 24;

std::uint16_t LoadUInt16LE(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (static_cast<unsigned>(p[1]) << 8));
}

}  // namespace

std::optional<WavClipFormat> ReadWavClipFormat(const std::string& Path) {
    io::RiffParserClass riff;
    if (!riff.OpenFile(Path)) return std::nullopt;
    riff.ParseFile();
    // The chunks may lie anywhere in the file; the reader has cut each one to the
    // container holding it and to the file, so every size below is of bytes present.
    if (riff.FindChunk(0, "RIFF", "WAVE", io::RiffParserClass::kAnywhere) < 0) return std::nullopt;
    const std::int32_t fmtI = riff.FindChunk(0, "fmt ", "", io::RiffParserClass::kAnywhere);
    const std::int32_t dataI = riff.FindChunk(0, "data", "", io::RiffParserClass::kAnywhere);
    if (fmtI < 0 || dataI < 0) return std::nullopt;
    const io::RiffChunk& fmt = riff.Chunk(fmtI);
    // A shorter block would be read on from the next chunk's header.
    if (fmt.DataSize < kFormatBlockBytes) return std::nullopt;
    unsigned char b[kFormatBlockBytes];
    if (!riff.ReadAt(fmt.DataPos, b, sizeof b)) return std::nullopt;

    WavClipFormat f;
    f.FormatTag = LoadUInt16LE(b);
    f.Channels = LoadUInt16LE(b + 2);
    f.SampleRate = io::LoadUInt32LE(b + 4);
    f.BytesPerSec = io::LoadUInt32LE(b + 8);
    f.BlockAlign = LoadUInt16LE(b + 12);
    f.BitsPerSample = LoadUInt16LE(b + 14);
    if (f.SampleRate < kLowestRate || f.SampleRate > kHighestRate) return std::nullopt;
    f.SampleTag = f.FormatTag;
    if (f.FormatTag == kWavTagExtensible) {
        unsigned char sub[2] = {0, 0};
        f.SampleTag = fmt.DataSize >= kExtensibleBlockBytes && riff.ReadAt(fmt.DataPos + kSubFormatOffset, sub, 2)
                          ? LoadUInt16LE(sub)
                          : 0;
    }

    const io::RiffChunk& data = riff.Chunk(dataI);
    f.FormatOffset = static_cast<std::uint64_t>(fmt.DataPos - 1);
    f.DataOffset = static_cast<std::uint64_t>(data.DataPos - 1);
    f.DataSizeField = static_cast<std::uint32_t>(data.DeclaredSize);
    f.DataSize = static_cast<std::uint32_t>(data.DataSize);
    f.FileLength = static_cast<std::uint64_t>(riff.FileLength());
    return f;
}

}  // namespace mvr
