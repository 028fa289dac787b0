#pragma once
// A stream that plays an audio file through libsndfile. The engine's I/O thread
// decodes ahead into a ring of samples, so a rendering thread only copies from
// the ring and never reads the file; a thread that pulls the stream offline
// decodes what it needs itself.
//
// Roles: the decoder (libsndfile) is used under `decodeLock` only; the ring is
// filled by whoever holds `decodeLock` and emptied by whoever holds the render
// lock. A jump (SetPosition, a restart) is asked for under `decodeLock`; the
// renderer drops what the ring holds before the decoder moves, so no stale
// samples are heard.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/EngineCore.h"

typedef struct sf_private_tag SNDFILE;
struct SF_INFO;

namespace mvr::audio::core {

class FileStream final : public Channel {
public:
    // Opens a file (a window of it: `offset` bytes in, `length` bytes long, 0 = to
    // its end) or bytes in memory; nullptr with the reason's error code.
    static std::unique_ptr<FileStream> Open(const std::string& path, std::uint64_t offset, std::uint64_t length,
                                            std::uint32_t flags, ErrorCode& error);
    static std::unique_ptr<FileStream> FromMemory(std::vector<unsigned char> bytes, std::uint32_t flags,
                                                  ErrorCode& error);
    // What Open would say of a whole file, without a stream: None, or its error.
    static ErrorCode Probe(const std::string& path);
    ~FileStream() override;

    std::size_t Generate(float* out, std::size_t frames, const RenderContext& ctx) override;
    // Pulled offline from a 16-bit file: what the ring holds, then straight from the file.
    std::size_t GenerateInt16(std::int16_t* out, std::size_t frames, const RenderContext& ctx) override;
    bool SeekFrame(std::uint64_t frame) override;
    std::int64_t PositionFrames() const override { return position_.load(std::memory_order_relaxed); }
    std::int64_t LengthFrames() const override { return length_; }

    // Decodes into the free part of the ring (the I/O thread calls it).
    void TopUp();

    struct Source;  // where the bytes come from (file window or memory)

private:
    FileStream(std::unique_ptr<Source> source, SNDFILE* file, std::uint32_t rate, std::uint32_t chans,
               std::int64_t length, std::uint32_t flags);
    static std::unique_ptr<FileStream> OpenSource(std::unique_ptr<Source> source, std::uint32_t flags, ErrorCode& error);
    static std::unique_ptr<Source> OpenFileSource(const std::string& path, std::uint64_t offset, std::uint64_t length,
                                                  ErrorCode& error);
    // The decoder of a source, after the checks every stream passes; nullptr with the error.
    static SNDFILE* OpenDecoder(Source& source, ::SF_INFO& info, ErrorCode& error);

    // Under decodeLock_: carries out a jump the renderer has taken; false while
    // the ring still holds samples from before it.
    bool TakeJump();
    // Under decodeLock_.
    std::size_t Fill(std::size_t maxFrames);
    // The renderer's side of a jump: drops the ring once per request.
    void AckJump();
    // Frames the ring can take now.
    std::size_t FreeFrames() const;

    std::unique_ptr<Source> source_;
    SNDFILE* file_ = nullptr;
    const std::int64_t length_;
    bool floatData_ = false;  // the file holds floating-point samples, which may be anything
    bool pcm16_ = false;      // the file holds 16-bit integer samples

    std::mutex decodeLock_;
    std::vector<float> ring_;
    std::size_t capacity_ = 0;  // frames, a power of two
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> read_{0};

    // Jumps: asked (requests_, target_), taken by the renderer (acked_), carried
    // out by the decoder (moved_). The decoder reached the end during `endedAt_`.
    std::atomic<std::uint32_t> requests_{0};
    std::atomic<std::uint32_t> acked_{0};
    std::uint32_t moved_ = 0;  // under decodeLock_
    std::atomic<std::uint32_t> endedAt_{0xFFFFFFFFu};
    std::atomic<std::int64_t> target_{0};
    std::uint32_t seen_ = 0;  // the renderer's last acknowledged request
    std::atomic<std::int64_t> position_{0};
};

}  // namespace mvr::audio::core
