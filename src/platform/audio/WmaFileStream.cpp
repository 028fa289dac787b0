/*
 * Opens WMA audio from a window of a file or from a block of memory and delivers it as float
 * samples. Both ways in fill a Source and pass it to OpenSource, which gives the codec module the
 * Source's read, seek and size callbacks, so the module need not know where the bytes lie. The
 * stream owns the Source and the decoder, and must free the decoder first. Generate decodes 16-bit
 * frames into a scratch buffer and converts them, one chunk at most per call; a realtime pull gets
 * silence and leaves the decoder untouched.
 */
#include "platform/audio/WmaFileStream.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/audio/wma/WmaCodec.h"
#include "platform/files/PathUtil.h"

namespace mvr::audio::core {

namespace {

struct DecodeCalls {
    MvrWmaDecodeOpenFn* open = nullptr;
    MvrWmaDecodeReadFn* read = nullptr;
    MvrWmaDecodeFreeFn* free = nullptr;
};

// The codec module beside the program, else the one this build made; loaded
// once and kept. nullptr when it cannot be loaded.
const DecodeCalls* LoadDecodeCalls() {
    // Works like the encoder's loader but keeps its own table, so decoding does not depend on the
    // encoding calls being present in the module.
    static std::once_flag once;
    static DecodeCalls calls;
    static std::atomic<bool> loaded{false};
    std::call_once(once, [] {
        void* lib = ::dlopen(fs::Join(fs::ProgramFolder(), "libmelvora_wma.so").c_str(), RTLD_NOW | RTLD_LOCAL);
#ifdef MELVORA_WMA_MODULE
        if (lib == nullptr) lib = ::dlopen(MELVORA_WMA_MODULE, RTLD_NOW | RTLD_LOCAL);
#endif
        if (lib == nullptr) return;
        calls.open = reinterpret_cast<MvrWmaDecodeOpenFn*>(::dlsym(lib, "mvrwma_DecodeOpen"));
        calls.read = reinterpret_cast<MvrWmaDecodeReadFn*>(::dlsym(lib, "mvrwma_DecodeRead"));
        calls.free = reinterpret_cast<MvrWmaDecodeFreeFn*>(::dlsym(lib, "mvrwma_DecodeFree"));
        // Set only when all three calls were found, so a partly filled table is never handed out.
        loaded.store(calls.open != nullptr && calls.read != nullptr && calls.free != nullptr);
    });
    return loaded.load() ? &calls : nullptr;
}

long long ClampPos(long long v, long long hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

}  // namespace

// The bytes the decoder reads: a window of a file, or bytes in memory.
struct WmaFileStream::Source {
    // Owned, and closed by the destructor. Null means the data is in `bytes`.
    std::FILE* file = nullptr;
    // Where the window starts in the file; `pos` and `length` count from here, so the decoder sees
    // the window as a whole file.
    long long base = 0;
    std::vector<unsigned char> bytes;
    long long length = 0;
    long long pos = 0;
    MvrWmaSource calls{};

    Source() {
        // The callbacks find their Source through this pointer, so the object must stay at one
        // address. It lives on the heap, cannot be copied, and moving its unique_ptr does not move
        // it.
        calls.user = this;
        calls.read = [](void* user, unsigned char* buffer, int size) -> int {
            auto* s = static_cast<Source*>(user);
            // Reads stop at the window's end, even if the file goes on: with length 1000 and pos
            // 900, a request for 4096 bytes gets 100, and the next one gets 0.
            const long long n = std::min<long long>(size, s->length - s->pos);
            if (n <= 0) return 0;
            std::size_t got = 0;
            if (s->file != nullptr) {
                // The file position is set from `pos` for each read, so seek only has to change
                // `pos`. A failed seek looks like the end of the data.
                if (std::fseek(s->file, static_cast<long>(s->base + s->pos), SEEK_SET) != 0) return 0;
                got = std::fread(buffer, 1, static_cast<std::size_t>(n), s->file);
            } else {
                std::memcpy(buffer, s->bytes.data() + s->pos, static_cast<std::size_t>(n));
                got = static_cast<std::size_t>(n);
            }
            s->pos += static_cast<long long>(got);
            return static_cast<int>(got);
        };
        calls.seek = [](void* user, long long offset, int whence) -> long long {
            auto* s = static_cast<Source*>(user);
            long long to = offset;
            if (whence == SEEK_CUR) to = s->pos + offset;
            else if (whence == SEEK_END) to = s->length + offset;
            else if (whence != SEEK_SET) return -1;
            // The end itself is a valid target, and a read there gives 0. A target outside the
            // window returns -1 and leaves `pos` as it was.
            if (to < 0 || to > s->length) return -1;
            s->pos = ClampPos(to, s->length);
            return s->pos;
        };
        calls.size = [](void* user) -> long long { return static_cast<Source*>(user)->length; };
    }
    ~Source() {
        if (file != nullptr) std::fclose(file);
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
};

WmaFileStream::WmaFileStream(std::unique_ptr<Source> source, MvrWmaDecoder* decoder, std::uint32_t rate,
                             std::uint32_t chans, std::int64_t length, std::uint32_t flags)
    : Channel(ChannelKind::FileStream, rate, chans, flags), source_(std::move(source)), decoder_(decoder),
      length_(length), scratch_(kChunkFrames * chans) {}

WmaFileStream::~WmaFileStream() {
    // Runs before the members are destroyed, so the Source is still there while the decoder is
    // being freed.
    if (const DecodeCalls* calls = LoadDecodeCalls(); calls != nullptr && decoder_ != nullptr) calls->free(decoder_);
}

std::unique_ptr<WmaFileStream> WmaFileStream::Open(const std::string& path, std::uint64_t offset,
                                                   std::uint64_t length, std::uint32_t flags, ErrorCode& error) {
    std::FILE* f = std::fopen(fs::ToPath(path).c_str(), "rb");
    if (f == nullptr) {
        error = ErrorCode::FileOpen;
        return nullptr;
    }
    auto source = std::make_unique<Source>();
    // From here the Source closes the file, on the error returns below as well.
    source->file = f;
    long long size = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // The sign is tested first, because a size of -1 from ftell would turn into a huge unsigned
    // number and let any offset through.
    if (size < 0 || offset > static_cast<std::uint64_t>(size)) {
        error = ErrorCode::FileFormat;
        return nullptr;
    }
    source->base = static_cast<long long>(offset);
    source->length = size - source->base;
    // The window is cut at the file's end: for 1000 bytes and offset 300, length 0 gives 700, 500
    // gives 500 and 900 gives 700.
    if (length > 0) source->length = std::min(source->length, static_cast<long long>(length));
    return OpenSource(std::move(source), flags, error);
}

std::unique_ptr<WmaFileStream> WmaFileStream::FromMemory(std::vector<unsigned char> bytes, std::uint32_t flags,
                                                         ErrorCode& error) {
    auto source = std::make_unique<Source>();
    // The size is taken before the move, which empties `bytes`.
    source->length = static_cast<long long>(bytes.size());
    source->bytes = std::move(bytes);
    return OpenSource(std::move(source), flags, error);
}

std::unique_ptr<WmaFileStream> WmaFileStream::OpenSource(std::unique_ptr<Source> source, std::uint32_t flags,
                                                         ErrorCode& error) {
    if ((flags & kStreamDecode) == 0) {
        error = ErrorCode::NotAvailable;
        return nullptr;
    }
    const DecodeCalls* calls = LoadDecodeCalls();
    if (calls == nullptr) {
        error = ErrorCode::NoCodec;
        return nullptr;
    }
    std::uint32_t rate = 0;
    std::uint32_t chans = 0;
    long long frames = -1;
    // The decoder gets the address of the Source's callback table, which stays valid when the
    // unique_ptr moves into the stream below.
    MvrWmaDecoder* decoder = calls->open(&source->calls, &rate, &chans, &frames);
    if (decoder == nullptr) {
        error = ErrorCode::FileFormat;
        return nullptr;
    }
    // Any negative frame count is stored as -1. `error` is not written on success.
    return std::unique_ptr<WmaFileStream>(
        new WmaFileStream(std::move(source), decoder, rate, chans, frames >= 0 ? frames : -1, flags));
}

std::size_t WmaFileStream::Generate(float* out, std::size_t frames, const RenderContext& ctx) {
    if (ctx.Realtime()) {
        // The device never waits on a decoder.
        std::fill(out, out + frames * chans, 0.0f);
        return frames;
    }
    if (ended_) return 0;
    // A call gives at most kChunkFrames, the size of scratch_, so a caller that wants more has to
    // call again.
    frames = std::min(frames, kChunkFrames);
    // No null test is needed: a stream exists only if the calls were loaded, and they are kept.
    const long long got = LoadDecodeCalls()->read(decoder_, scratch_.data(), frames);
    // A negative result counts as no frames, so a decoding error ends the stream like the end of
    // the data.
    const std::size_t n = got > 0 ? static_cast<std::size_t>(got) : 0;
    Int16ToFloat(scratch_.data(), out, n * chans);
    // Compared with the request after its cut to one chunk. The frames of a short last read are
    // still returned, and the next call gives 0.
    if (n < frames) ended_ = true;
    return n;
}

}  // namespace mvr::audio::core
