#include "audio/WavSnapshot.h"

// The overview file: "Snap01", then channels, the block count (two less than the
// blocks written; -2 for none), the milliseconds per block and the sample rate,
// each a 32-bit little-endian integer, then one block after another of two bytes
// per channel: the mean magnitude of the block's negative samples and that of its
// non-negative samples, each divided by 256 and rounded (halves to even).
//
// Block k covers the frames from floor(k x F) to floor((k + 1) x F) - 1, where F =
// rate x MsPerBlock / 1000 frames; at 44,100 and 48,000 Hz (F = 441 and 480 for 10
// ms) every block is F frames, and at 22,050 Hz the blocks take 220 and 221 frames
// by turns, so that no block starts inside a frame. A last, shorter block takes
// the whole samples that remain when more than 4 bytes remain.

#include <algorithm>
#include <bit>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "audio/OverviewSums.h"
#include "audio/WavClipFormat.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/files/RiffParserClass.h"
#include "platform/time/Clock.h"
#include "platform/ui/Ui.h"

namespace mvr {

namespace {

constexpr char kOverviewTag[] = "Snap01";
// The overview goes to its file in pieces of this size, the samples come in
// pieces of about this size, and pending window events run once per this much work.
constexpr std::size_t kOutputPieceBytes = 400000;
constexpr std::size_t kReadPieceSamples = 128 * 1024;
constexpr std::int64_t kYieldEveryMs = 10;

// a / b rounded to the nearest whole number, halves to even.
std::uint64_t DivideRounded(std::uint64_t a, std::uint64_t b) {
    std::uint64_t q = a / b;
    const std::uint64_t r = a % b;
    if (2 * r > b || (2 * r == b && (q & 1) != 0)) ++q;
    return q;
}

void AppendInt32(std::string& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// The mean of `total` over `count` samples (over 1 when there are none), divided
// by 256 and rounded; 255 at most.
std::uint8_t Level(std::int64_t total, std::int64_t count) {
    const std::uint64_t v = DivideRounded(static_cast<std::uint64_t>(total),
                                          256u * static_cast<std::uint64_t>(std::max<std::int64_t>(count, 1)));
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(v, 255));
}

// Reads a 16-bit PCM file's samples piece by piece.
class SampleReader {
public:
    SampleReader(io::RiffParserClass& file, std::uint64_t dataOffset, std::uint64_t dataSize)
        : file_(file), dataOffset_(dataOffset), dataSize_(dataSize) {}

    // The samples of the data bytes [from, from + bytes), from even; nullptr when
    // they cannot be read.
    const std::int16_t* Samples(std::uint64_t from, std::uint64_t bytes) {
        if (from >= pieceFrom_ && from + bytes <= pieceFrom_ + pieceBytes_)
            return buffer_.data() + (from - pieceFrom_) / 2;
        const std::uint64_t want = std::max<std::uint64_t>(bytes, kReadPieceSamples * 2);
        const std::uint64_t take = std::min(want, dataSize_ - from) & ~std::uint64_t{1};
        if (take < bytes) return nullptr;
        if (buffer_.size() < take / 2) buffer_.resize(take / 2);
        if (!file_.ReadAt(static_cast<std::int64_t>(dataOffset_ + from) + 1, buffer_.data(), take)) return nullptr;
        if constexpr (std::endian::native == std::endian::big) {
            for (std::size_t i = 0; i < take / 2; ++i) {
                const auto u = static_cast<std::uint16_t>(buffer_[i]);
                buffer_[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
            }
        }
        pieceFrom_ = from;
        pieceBytes_ = take;
        ++piecesRead_;
        return buffer_.data();
    }
    std::uint64_t PiecesRead() const { return piecesRead_; }

private:
    io::RiffParserClass& file_;
    std::uint64_t dataOffset_;
    std::uint64_t dataSize_;
    std::vector<std::int16_t> buffer_;
    std::uint64_t pieceFrom_ = 0;
    std::uint64_t pieceBytes_ = 0;
    std::uint64_t piecesRead_ = 0;
};

// Lets pending window events run once per kYieldEveryMs of work.
class Yielder {
public:
    void Tick() {
        const std::int64_t now = clock::MonotonicMs();
        if (now - last_ < kYieldEveryMs) return;
        ui::DoEvents();
        last_ = clock::MonotonicMs();
    }

private:
    std::int64_t last_ = clock::MonotonicMs();
};

void RemoveOverview(const std::string& SnpPath) {
    std::error_code ignored;
    std::filesystem::remove(fs::ToPath(fs::Resolve(SnpPath)), ignored);
}

}  // namespace

bool Create_WavSnapshot(const std::string& WavPath, const std::string& SnpPath, std::int32_t MsPerBlock,
                        std::int32_t& LengthMS) {
    // Whatever is refused, an older overview of this name goes too: the refused
    // file must not be drawn with another file's overview.
    const auto refuse = [&SnpPath] {
        RemoveOverview(SnpPath);
        return false;
    };
    const std::optional<WavClipFormat> format = ReadWavClipFormat(WavPath);
    if (!format || !format->Is16BitPcm()) return refuse();
    const WavClipFormat& f = *format;
    const std::uint64_t framesPerBlockTimes1000 =
        std::uint64_t{f.SampleRate} * static_cast<std::uint64_t>(std::max(MsPerBlock, 0));
    if (framesPerBlockTimes1000 < 1000) return refuse();  // a block shorter than one frame

    io::RiffParserClass wav;
    if (!wav.OpenFile(WavPath)) return refuse();
    fs::PendingFile snp;
    if (!snp.Open(SnpPath)) return refuse();

    const int channels = f.Channels;
    const std::uint64_t frameBytes = 2u * static_cast<std::uint64_t>(channels);
    const std::uint64_t dataSize = f.DataSize;
    // The first frame of block k: floor(k x F).
    const auto firstFrame = [framesPerBlockTimes1000](std::uint64_t k) {
        return static_cast<std::uint64_t>(static_cast<unsigned __int128>(k) * framesPerBlockTimes1000 / 1000);
    };

    std::string out;
    out.reserve(kOutputPieceBytes + 4);
    out.append(kOverviewTag, sizeof kOverviewTag - 1);
    AppendInt32(out, channels);
    AppendInt32(out, channels);  // the block count, written at the end
    AppendInt32(out, MsPerBlock);
    AppendInt32(out, static_cast<std::int32_t>(f.SampleRate));

    SampleReader samples(wav, f.DataOffset, dataSize);
    Yielder yielder;
    std::uint64_t blocks = 0;
    std::uint64_t pieces = 0;
    for (std::uint64_t k = 0;; ++k) {
        const std::uint64_t start = firstFrame(k) * frameBytes;
        const std::uint64_t remaining = start < dataSize ? dataSize - start : 0;
        std::uint64_t bytes = (firstFrame(k + 1) - firstFrame(k)) * frameBytes;
        if (remaining < bytes) {
            if (remaining <= 4) break;
            bytes = remaining & ~std::uint64_t{1};  // the whole samples left
        }
        const std::int16_t* s = samples.Samples(start, bytes);
        if (!s) return refuse();
        if (samples.PiecesRead() != pieces) {
            pieces = samples.PiecesRead();
            yielder.Tick();
        }
        const auto n = static_cast<std::size_t>(bytes / 2);
        overview::ParitySums sums;
        overview::AddSamples(s, n, sums);
        if (channels == 1) {
            sums.Sum[0] += sums.Sum[1];
            sums.BelowZero[0] += sums.BelowZero[1];
            sums.Negative[0] += sums.Negative[1];
        }
        for (int c = 0; c < channels; ++c) {
            const auto samplesOfChannel =
                static_cast<std::int64_t>(channels == 1 ? n : (n + 1 - static_cast<std::size_t>(c)) / 2);
            const std::int64_t negative = -sums.BelowZero[c];
            const std::int64_t positive = sums.Sum[c] - sums.BelowZero[c];
            out.push_back(static_cast<char>(Level(negative, sums.Negative[c])));
            out.push_back(static_cast<char>(Level(positive, samplesOfChannel - sums.Negative[c])));
        }
        ++blocks;
        if (out.size() >= kOutputPieceBytes) {
            if (!snp.Write(out)) return refuse();
            out.clear();
        }
    }
    if (!out.empty() && !snp.Write(out)) return refuse();
    std::string count;
    AppendInt32(count, static_cast<std::int32_t>(static_cast<std::int64_t>(blocks) - 2));
    if (!snp.Write(count, 10) || !snp.Commit()) return refuse();

    const std::uint64_t frames = DivideRounded(dataSize, frameBytes);
    const std::uint64_t ms = DivideRounded(frames * 1000, f.SampleRate);
    LengthMS = static_cast<std::int32_t>(std::min<std::uint64_t>(ms, std::numeric_limits<std::int32_t>::max()));
    return true;
}

}  // namespace mvr
