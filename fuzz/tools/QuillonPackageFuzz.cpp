// The SoundFont rebuild tool's package: one input is split at its first two NUL
// bytes into an info file's text, a zero list's text and the decoded sample
// bytes. The info text is parsed; when it makes a complete package, its sample
// data goes through the zero list and the cut at S'. Checked: S' is even and at
// least 100, the stream's whole length is told, no more than S' bytes come out,
// each is the decoded byte unless a range of the zero list covers it, and the
// clearing touches nothing outside the block it is given. The decoded bytes are
// also taken as a font, its sample data after their first "smpl" header: the
// size checks read nothing outside the font and nothing of its sample data.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/BinaryFile.h"
#include "tools/quillon/QuillonBuild.h"

namespace {

using namespace mvr::quillon;

class BytesDecoder final : public SampleDecoder {
public:
    explicit BytesDecoder(std::string bytes) : bytes_(std::move(bytes)) {}
    OpenResult Open(const std::string&) override { return OpenResult::Ok; }
    std::int64_t Read(void* buffer, std::uint32_t length) override {
        if (at_ >= bytes_.size()) return -1;
        const std::size_t n = std::min<std::size_t>(length, bytes_.size() - at_);
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return static_cast<std::int64_t>(n);
    }
    void Close() override {}

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

// Sample data larger than this is folded into it, so each run stays short.
constexpr std::uint64_t kLargestRun = 1u << 20;

bool Covered(const std::vector<ZeroRange>& ranges, std::uint64_t i) {
    const auto x = static_cast<double>(i);
    for (const ZeroRange& r : ranges)
        if (r.length > 0 && r.start <= x && x < r.start + r.length) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t a = input.find('\0');
    const std::size_t b = a == std::string::npos ? std::string::npos : input.find('\0', a + 1);
    const std::string infoText = input.substr(0, a);
    const std::string zeroText = a == std::string::npos ? std::string() : input.substr(a + 1, b - a - 1);
    const std::string decoded = b == std::string::npos ? std::string() : input.substr(b + 1);

    {
        FontLayout font;
        font.length = decoded.size();
        const std::size_t smpl = decoded.find("smpl");
        font.samplesAt = smpl == std::string::npos || smpl + 8 > decoded.size() ? decoded.size() : smpl + 8;
        if (font.samplesAt < decoded.size()) {
            const std::uint32_t declared =
                mvr::io::LoadUInt32LE(reinterpret_cast<const unsigned char*>(decoded.data()) + smpl + 4);
            font.samplesBytes = std::min<std::uint64_t>(declared, decoded.size() - font.samplesAt);
        }
        font.read = [&](std::uint64_t offset, unsigned char* into, std::size_t n) {
            if (offset + n > font.length) __builtin_trap();
            if (offset < font.samplesAt + font.samplesBytes && offset + n > font.samplesAt) __builtin_trap();
            std::memcpy(into, decoded.data() + offset, n);
            return true;
        };
        (void)CheckFontSizes(font);
        (void)CheckPlannedFont(decoded, font.samplesBytes, infoText.size());
    }

    PackageInfo info;
    ParseInfoText(infoText, "pkg\\", info);
    if (!InfoComplete(info)) return 0;
    const std::uint64_t kept = SamplesBytes(info);
    if (kept % 2 != 0 || kept < 100 || kept > 4294967294ull) __builtin_trap();
    std::uint64_t samplesSize = static_cast<std::uint64_t>(info.samplesSize);
    if (samplesSize > kLargestRun) samplesSize = 100 + samplesSize % kLargestRun;
    const std::uint64_t limit = samplesSize + (samplesSize & 1);

    std::vector<ZeroRange> ranges = ParseZeroList(zeroText);
    if (ranges.size() > 64) ranges.resize(64);

    // The clearing of one block with guard bytes around it.
    {
        constexpr std::size_t kGuard = 64;
        const std::size_t blockSize = std::min<std::size_t>(static_cast<std::size_t>(limit), 3000);
        const std::uint64_t at = limit - blockSize;
        std::vector<unsigned char> block(blockSize + 2 * kGuard, 0xA5);
        ClearRanges(ranges, at, block.data() + kGuard, blockSize, limit);
        for (std::size_t i = 0; i < kGuard; ++i)
            if (block[i] != 0xA5 || block[kGuard + blockSize + i] != 0xA5) __builtin_trap();
        for (std::size_t i = 0; i < blockSize; ++i)
            if ((block[kGuard + i] == 0) != Covered(ranges, at + i)) __builtin_trap();
    }

    // The whole stream: its first S' bytes go out, and its length is told.
    BytesDecoder decoder(decoded);
    std::vector<unsigned char> out;
    const StreamedSamples streamed = StreamSamples(
        decoder, samplesSize, &ranges,
        [&out, limit](const unsigned char* bytes, std::size_t n) {
            if (out.size() + n > limit) __builtin_trap();
            out.insert(out.end(), bytes, bytes + n);
            return true;
        },
        {});
    if (!streamed.written || streamed.decoded != decoded.size()) __builtin_trap();
    if (out.size() != std::min<std::uint64_t>(limit, decoded.size())) __builtin_trap();
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned char want = Covered(ranges, i) ? 0 : static_cast<unsigned char>(decoded[i]);
        if (out[i] != want) __builtin_trap();
    }
    return 0;
}
