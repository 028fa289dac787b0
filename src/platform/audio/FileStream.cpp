/*
 * Decodes sound through libsndfile, from a window of a file or from bytes in memory, into a ring
 * of float frames that the render calls empty. Fill writes the ring and moves written_, Generate
 * and GenerateInt16 read it and move read_, and decodeLock_ covers the decoder itself. A jump goes
 * through three steps in a fixed order: SeekFrame numbers a request, the render side drops the old
 * samples and acknowledges it, and only then does the decoder seek and fill again. The end of the
 * data is recorded under the number of the jump it belongs to, so a newer jump outdates it without
 * a reset.
 */
#include "platform/audio/FileStream.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/files/BinaryFile.h"
#include "platform/files/PathUtil.h"

namespace mvr::audio::core {

namespace {

// Has to stay a power of two: ring positions are found by masking with capacity_ - 1. At 44100 Hz
// it holds about 0.74 seconds.
constexpr std::size_t kRingFrames = 32768;
constexpr std::size_t kReadBuffer = 1 << 18;
// Floating-point files may hold any value; louder than this (or not a number) is
// taken as damage and kept from the mix.
constexpr float kLoudest = 16.0f;

void Sanitise(float* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(s[i])) s[i] = 0.0f;
        else if (s[i] > kLoudest) s[i] = kLoudest;
        else if (s[i] < -kLoudest) s[i] = -kLoudest;
    }
}

}  // namespace

// The bytes a stream decodes: a window of a file, or bytes in memory.
struct FileStream::Source {
    virtual ~Source() = default;
    // Positions count from the start of the window or block, not of the file around it. Seek
    // clamps to 0..Length() and returns where it ended up; Read returns fewer bytes than asked at
    // the end.
    virtual sf_count_t Length() = 0;
    virtual sf_count_t Seek(sf_count_t offset, int whence) = 0;
    virtual sf_count_t Read(void* dst, sf_count_t count) = 0;
    virtual sf_count_t Tell() = 0;

    // Reads `n` bytes at `at` without moving the decoder's position.
    bool Peek(sf_count_t at, void* dst, sf_count_t n) {
        const sf_count_t keep = Tell();
        // Since Seek answers with the clamped position, any answer other than `at` means the
        // offset lies outside the bytes.
        if (Seek(at, SEEK_SET) != at) return false;
        const bool ok = Read(dst, n) == n;
        Seek(keep, SEEK_SET);
        return ok;
    }
};

namespace {

sf_count_t Clamp(sf_count_t v, sf_count_t lo, sf_count_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Owns the open file and shows the decoder only `length_` bytes from `base_` on. With base_ 1000
// and pos_ 20, the next byte comes from file offset 1020.
class FileWindow final : public FileStream::Source {
public:
    FileWindow(std::FILE* f, sf_count_t base, sf_count_t length)
        : f_(f), base_(base), length_(length), buffer_(std::make_unique<char[]>(kReadBuffer)) {
        // The decoder asks for a few kilobytes at a time: a larger buffer saves a
        // system call for each of them. The C library keeps its own block-sized
        // buffer unless it is handed one.
        std::setvbuf(f_, buffer_.get(), _IOFBF, kReadBuffer);
    }
    ~FileWindow() override { std::fclose(f_); }
    sf_count_t Length() override { return length_; }
    sf_count_t Seek(sf_count_t offset, int whence) override {
        // Only pos_ changes here; the file itself is moved by the next Read, so seeks that cancel
        // out, as in Peek, need not cost the buffer.
        sf_count_t to = offset;
        if (whence == SEEK_CUR) to = pos_ + offset;
        if (whence == SEEK_END) to = length_ + offset;
        pos_ = Clamp(to, 0, length_);
        return pos_;
    }
    sf_count_t Read(void* dst, sf_count_t count) override {
        // Stops the decoder at the end of the window even when the file goes on: with length_ 500
        // and pos_ 480, a request for 100 bytes becomes 20.
        count = Clamp(count, 0, length_ - pos_);
        if (count == 0) return 0;
        // Seeking drops what the buffer holds: only when the decoder has moved.
        if (filePos_ != pos_) {
            if (std::fseek(f_, static_cast<long>(base_ + pos_), SEEK_SET) != 0) {
                filePos_ = -1;
                return 0;
            }
            filePos_ = pos_;
        }
        const auto got = static_cast<sf_count_t>(std::fread(dst, 1, static_cast<std::size_t>(count), f_));
        pos_ += got;
        // After a short read the position is marked unknown, so the next Read seeks first, which
        // also clears the C stream's end-of-file state.
        filePos_ = got == count ? pos_ : -1;
        return got;
    }
    sf_count_t Tell() override { return pos_; }

private:
    std::FILE* f_;
    sf_count_t base_;
    sf_count_t length_;
    sf_count_t pos_ = 0;
    sf_count_t filePos_ = -1;  // where the file stands, relative to base_; -1 unknown
    std::unique_ptr<char[]> buffer_;  // the stream's buffer; outlives f_ (closed in the destructor body)
};

class MemoryBytes final : public FileStream::Source {
public:
    explicit MemoryBytes(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    sf_count_t Length() override { return static_cast<sf_count_t>(bytes_.size()); }
    sf_count_t Seek(sf_count_t offset, int whence) override {
        sf_count_t to = offset;
        if (whence == SEEK_CUR) to = pos_ + offset;
        if (whence == SEEK_END) to = Length() + offset;
        pos_ = Clamp(to, 0, Length());
        return pos_;
    }
    sf_count_t Read(void* dst, sf_count_t count) override {
        count = Clamp(count, 0, Length() - pos_);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (count > 0) std::memcpy(dst, bytes_.data() + pos_, static_cast<std::size_t>(count));
        pos_ += count;
        return count;
    }
    sf_count_t Tell() override { return pos_; }

private:
    std::vector<unsigned char> bytes_;
    sf_count_t pos_ = 0;
};

// The pointer must have been turned into void* from a Source*, as OpenDecoder does; one made from
// a derived class pointer could not be cast back this way.
FileStream::Source* SourceOf(void* user) { return static_cast<FileStream::Source*>(user); }

// The entries follow libsndfile's order: length, seek, read, write, tell. Write reports 0 bytes
// because the files are opened for reading only.
SF_VIRTUAL_IO kVirtualIo = {
    [](void* user) -> sf_count_t { return SourceOf(user)->Length(); },
    [](sf_count_t offset, int whence, void* user) -> sf_count_t { return SourceOf(user)->Seek(offset, whence); },
    [](void* ptr, sf_count_t count, void* user) -> sf_count_t { return SourceOf(user)->Read(ptr, count); },
    [](const void*, sf_count_t, void*) -> sf_count_t { return 0; },
    [](void* user) -> sf_count_t { return SourceOf(user)->Tell(); },
};

// A WAV file whose sample data is declared longer than the file holds has been
// cut short (a copy broken off, a disk that filled up). Such a file is refused
// rather than played in part.
bool IsCutShortWave(FileStream::Source& src) {
    unsigned char head[12];
    const sf_count_t total = src.Length();
    // False here means only "not a WAV cut short"; whether the bytes are a sound file at all is
    // left to the decoder.
    if (total < 12 || !src.Peek(0, head, 12)) return false;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
    // Walks the chunks, each an 8-byte header and its body. A 16-byte chunk at 12 puts the next at
    // 36; if that is "data" with size 1000, the file needs 36 + 8 + 1000 = 1044 bytes, and 1043
    // count as cut short.
    for (sf_count_t at = 12; at + 8 <= total;) {
        unsigned char chunk[8];
        if (!src.Peek(at, chunk, 8)) return false;
        const std::uint32_t size = io::LoadUInt32LE(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            // 0 and 0xFFFFFFFF mark a size never filled in: the data runs to the end.
            if (size == 0 || size == 0xFFFFFFFFu) return false;
            return at + 8 + static_cast<sf_count_t>(size) > total;
        }
        // Chunks start at even offsets, so an odd size is followed by one padding byte: size 17 at
        // offset 12 leads to 38. The sum is made in sf_count_t, where a 32-bit size cannot
        // overflow it.
        at += 8 + static_cast<sf_count_t>(size) + (size & 1);
    }
    return false;
}

}  // namespace

// Takes over both the source and the decoder. ring_ is sized in samples, capacity_ in frames, so
// ring indexes are multiplied by the channel count.
FileStream::FileStream(std::unique_ptr<Source> source, SNDFILE* file, std::uint32_t rate, std::uint32_t chans,
                       std::int64_t length, std::uint32_t flags)
    : Channel(ChannelKind::FileStream, rate, chans, flags), source_(std::move(source)), file_(file), length_(length),
      ring_(kRingFrames * chans), capacity_(kRingFrames) {}

FileStream::~FileStream() {
    // Closing in the destructor body comes before source_ is destroyed; the decoder holds a bare
    // pointer to that source.
    if (file_ != nullptr) sf_close(file_);
}

// Applies the same checks as Open but builds no stream and decodes nothing into a ring. None means
// the file would be accepted.
ErrorCode FileStream::Probe(const std::string& path) {
    ErrorCode error = ErrorCode::None;
    std::unique_ptr<Source> source = OpenFileSource(path, 0, 0, error);
    if (!source) return error;
    SF_INFO info{};
    SNDFILE* file = OpenDecoder(*source, info, error);
    if (file != nullptr) sf_close(file);
    return error;
}

std::unique_ptr<FileStream::Source> FileStream::OpenFileSource(const std::string& path, std::uint64_t offset,
                                                              std::uint64_t length, ErrorCode& error) {
    std::FILE* f = std::fopen(fs::ToPath(path).c_str(), "rb");
    if (f == nullptr) {
        error = ErrorCode::FileOpen;
        return nullptr;
    }
    sf_count_t size = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // An offset equal to the size is allowed and gives an empty window.
    if (size < 0 || offset > static_cast<std::uint64_t>(size)) {
        std::fclose(f);
        error = ErrorCode::FileFormat;
        return nullptr;
    }
    sf_count_t windowLength = size - static_cast<sf_count_t>(offset);
    // A length of 0 means up to the end. For a 1000-byte file and offset 200, lengths 0 and 900
    // both give 800 bytes, and 300 gives 300.
    if (length > 0) windowLength = std::min(windowLength, static_cast<sf_count_t>(length));
    return std::make_unique<FileWindow>(f, static_cast<sf_count_t>(offset), windowLength);
}

// `error` is written only on failure, so a null result, not the value of `error`, tells whether
// opening failed.
std::unique_ptr<FileStream> FileStream::Open(const std::string& path, std::uint64_t offset, std::uint64_t length,
                                             std::uint32_t flags, ErrorCode& error) {
    std::unique_ptr<Source> source = OpenFileSource(path, offset, length, error);
    if (!source) return nullptr;
    return OpenSource(std::move(source), flags, error);
}

std::unique_ptr<FileStream> FileStream::FromMemory(std::vector<unsigned char> bytes, std::uint32_t flags,
                                                   ErrorCode& error) {
    return OpenSource(std::make_unique<MemoryBytes>(std::move(bytes)), flags, error);
}

// On success the caller must close the decoder and keep `source` alive and in place until then, as
// the decoder reads through its address.
SNDFILE* FileStream::OpenDecoder(Source& source, SF_INFO& info, ErrorCode& error) {
    if (IsCutShortWave(source)) {
        error = ErrorCode::FileFormat;
        return nullptr;
    }
    SNDFILE* file = sf_open_virtual(&kVirtualIo, SFM_READ, &info, &source);
    if (file == nullptr) {
        error = ErrorCode::FileFormat;
        return nullptr;
    }
    if (info.channels < 1 || info.channels > 2 || info.samplerate < 1000 || info.samplerate > 384000) {
        sf_close(file);
        error = ErrorCode::BadFormat;
        return nullptr;
    }
    return file;
}

std::unique_ptr<FileStream> FileStream::OpenSource(std::unique_ptr<Source> source, std::uint32_t flags,
                                                   ErrorCode& error) {
    SF_INFO info{};
    SNDFILE* file = OpenDecoder(*source, info, error);
    if (file == nullptr) return nullptr;
    // -1 stands for an unknown length; SeekFrame then skips its range check.
    const std::int64_t frames = info.frames >= 0 && info.frames < SF_COUNT_MAX ? info.frames : -1;
    std::unique_ptr<FileStream> s(new FileStream(std::move(source), file, static_cast<std::uint32_t>(info.samplerate),
                                                 static_cast<std::uint32_t>(info.channels), frames, flags));
    const int sub = info.format & SF_FORMAT_SUBMASK;
    // Float and double data pass through Sanitise in Fill; 16-bit data may take the direct path of
    // GenerateInt16.
    s->floatData_ = sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
    s->pcm16_ = sub == SF_FORMAT_PCM_16;
    {
        std::lock_guard lock(s->decodeLock_);
        // Half the ring is decoded before anyone gets the stream, so the first pull finds samples
        // waiting.
        s->Fill(s->capacity_ / 2);
    }
    return s;
}

std::size_t FileStream::FreeFrames() const {
    // Both counters run on without being wrapped to the ring, so their difference is the number of
    // frames held: written_ 40000 and read_ 30000 leave 10000 held and 22768 free.
    return capacity_ - static_cast<std::size_t>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

// Brings the decoder to the latest jump; call it with decodeLock_ held. False means nothing may be
// decoded yet, or the seek failed.
bool FileStream::TakeJump() {
    const std::uint32_t request = requests_.load(std::memory_order_acquire);
    if (request == moved_) return true;
    // The ring still holds samples from before the jump until the renderer drops them.
    if (acked_.load(std::memory_order_acquire) != request) return false;
    if (sf_seek(file_, target_.load(std::memory_order_relaxed), SEEK_SET) < 0) {
        // A failed seek counts as taken and as ended, so the stream finishes and the same seek is
        // not tried again on each call.
        moved_ = request;
        endedAt_.store(moved_, std::memory_order_release);
        return false;
    }
    moved_ = request;
    return true;
}

// Decodes up to `maxFrames` into the free part of the ring and returns the frames added. The
// caller must hold decodeLock_, which makes it the only writer of written_.
std::size_t FileStream::Fill(std::size_t maxFrames) {
    if (!TakeJump()) return 0;
    if (endedAt_.load(std::memory_order_relaxed) == moved_) return 0;
    std::size_t want = std::min(maxFrames, FreeFrames());
    std::size_t total = 0;
    while (want > 0) {
        const std::uint64_t w = written_.load(std::memory_order_relaxed);
        const std::size_t at = static_cast<std::size_t>(w & (capacity_ - 1));
        // One read cannot cross the end of the ring: at written_ 40000 the index is 7232, so at
        // most 25536 frames go in before the loop continues at index 0.
        const std::size_t run = std::min(want, capacity_ - at);
        const sf_count_t got = sf_readf_float(file_, ring_.data() + at * chans, static_cast<sf_count_t>(run));
        const std::size_t n = got > 0 ? static_cast<std::size_t>(got) : 0;
        if (floatData_) Sanitise(ring_.data() + at * chans, n * chans);
        // Published only after the samples are stored and sanitised; a reader that sees the new
        // count also sees them.
        written_.store(w + n, std::memory_order_release);
        total += n;
        want -= n;
        // A short read is taken as the end. If the data stops exactly where a read does, the next
        // read returns 0 and marks it then.
        if (n < run) {
            endedAt_.store(moved_, std::memory_order_release);
            break;
        }
    }
    return total;
}

void FileStream::TopUp() {
    // Waits until at least 8192 frames are free, so decoding goes in larger batches. A busy lock
    // is not waited for either; a later call can fill the gap.
    if (FreeFrames() < capacity_ / 4) return;
    std::unique_lock lock(decodeLock_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    Fill(capacity_);
}

// The render side's half of a jump. It must come before any sample is read, or sound from before
// the jump would be played.
void FileStream::AckJump() {
    const std::uint32_t request = requests_.load(std::memory_order_acquire);
    if (request != seen_) {
        read_.store(written_.load(std::memory_order_acquire), std::memory_order_release);
        seen_ = request;
        // Set again although SeekFrame did so: a pull still running at that time may have added
        // its old frames to position_ since.
        position_.store(target_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        // Stored last, so a decoder that sees the acknowledgement also sees the emptied ring. Were
        // it to write sooner, the new samples would be dropped with the old.
        acked_.store(request, std::memory_order_release);
    }
}

std::size_t FileStream::GenerateInt16(std::int16_t* out, std::size_t frames, const RenderContext& ctx) {
    // Reading the decoder directly means waiting for decodeLock_, so this path is for offline
    // pulls. Refusing before AckJump leaves the stream untouched for Generate.
    if (!pcm16_ || ctx.Realtime()) return kNoDirect;
    AckJump();
    std::lock_guard lock(decodeLock_);
    // First what the ring holds (16-bit samples made floating point and back are
    // the same samples), then from the file where the ring left it.
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    const std::size_t avail = static_cast<std::size_t>(written_.load(std::memory_order_acquire) - r);
    std::size_t n = std::min(avail, frames);
    const std::size_t at = static_cast<std::size_t>(r & (capacity_ - 1));
    const std::size_t first = std::min(n, capacity_ - at);
    FloatToInt16(ring_.data() + at * chans, out, first * chans);
    if (n > first) FloatToInt16(ring_.data(), out + first * chans, (n - first) * chans);
    read_.store(r + n, std::memory_order_release);
    if (n < frames) {
        const bool moved = TakeJump();
        if (endedAt_.load(std::memory_order_relaxed) == moved_) {
            // At the end: fewer frames than asked.
        } else if (moved) {
            // The decoder stands right after the last frame in the ring, so this read joins on
            // without a gap: of 1024 frames with 300 in the ring, 724 come from here. written_
            // stays as it is, since these frames bypass the ring.
            const sf_count_t got = sf_readf_short(file_, out + n * chans, static_cast<sf_count_t>(frames - n));
            n += got > 0 ? static_cast<std::size_t>(got) : 0;
            if (n < frames) endedAt_.store(moved_, std::memory_order_release);
        } else {
            // A jump asked for since this pull began: silence until the next one takes it.
            std::fill(out + n * chans, out + frames * chans, std::int16_t{0});
            // Reported as a full chunk because a short count would read as the end. The silent
            // frames added to position_ are corrected by the next AckJump.
            n = frames;
        }
    }
    position_.fetch_add(static_cast<std::int64_t>(n), std::memory_order_relaxed);
    return n;
}

// In real time this takes no lock and never calls the decoder; it lives on what the ring holds.
// Fewer frames than asked are returned only at the end.
std::size_t FileStream::Generate(float* out, std::size_t frames, const RenderContext& ctx) {
    AckJump();
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    std::size_t avail = static_cast<std::size_t>(written_.load(std::memory_order_acquire) - r);
    if (avail < frames && !ctx.Realtime()) {
        // Pulled offline: decode what is missing here and now.
        std::lock_guard lock(decodeLock_);
        Fill(capacity_);
        avail = static_cast<std::size_t>(written_.load(std::memory_order_acquire) - r);
    }
    const std::size_t n = std::min(avail, frames);
    const std::size_t at = static_cast<std::size_t>(r & (capacity_ - 1));
    // The copy splits where the ring wraps: 1024 frames from index 32000 are 768 up to the end and
    // 256 from the start.
    const std::size_t first = std::min(n, capacity_ - at);
    std::memcpy(out, ring_.data() + at * chans, first * chans * sizeof(float));
    if (n > first) std::memcpy(out + first * chans, ring_.data(), (n - first) * chans * sizeof(float));
    // Moving read_ gives the slots back to the decoder, so it must follow the copies.
    read_.store(r + n, std::memory_order_release);
    position_.fetch_add(static_cast<std::int64_t>(n), std::memory_order_relaxed);
    if (n < frames) {
        // endedAt_ is read before written_, the reverse of the order in which Fill stores them.
        // Frames that arrived after `avail` was taken are thus noticed, and the end is not
        // reported while they wait in the ring.
        const bool atEnd = endedAt_.load(std::memory_order_acquire) == seen_ &&
                           written_.load(std::memory_order_acquire) == r + n;
        if (atEnd) return n;
        // The decoder is late: silence for the rest of this chunk.
        std::fill(out + n * chans, out + frames * chans, 0.0f);
        return frames;
    }
    return n;
}

bool FileStream::SeekFrame(std::uint64_t frame) {
    // Jumping to exactly length_ is allowed and leads straight to the end.
    if (length_ >= 0 && frame > static_cast<std::uint64_t>(length_)) return false;
    // Keeps a Fill from being under way when the request appears. Later ones stop in TakeJump
    // until it is acknowledged, so no old samples can slip in behind the dropped ones.
    std::lock_guard lock(decodeLock_);
    target_.store(static_cast<std::int64_t>(frame), std::memory_order_relaxed);
    position_.store(static_cast<std::int64_t>(frame), std::memory_order_relaxed);
    // Raised after target_ is stored, so whoever sees the new number also reads the matching
    // target.
    const std::uint32_t request = requests_.fetch_add(1, std::memory_order_acq_rel) + 1;
    ended.store(false, std::memory_order_release);
    jumps.fetch_add(1, std::memory_order_acq_rel);
    // Only tried, not waited for: an offline render may itself be waiting for the decodeLock_ held
    // here. If it is taken, the next AckJump drops the ring instead.
    if (renderLock.try_lock()) {
        // Nothing renders the stream right now: drop the ring here and decode ahead.
        read_.store(written_.load(std::memory_order_acquire), std::memory_order_release);
        seen_ = request;
        acked_.store(request, std::memory_order_release);
        renderLock.unlock();
        // Has to follow the store to acked_, without which TakeJump would refuse and nothing would
        // be decoded.
        Fill(capacity_ / 2);
    }
    return true;
}

}  // namespace mvr::audio::core
