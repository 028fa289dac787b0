#pragma once
// A decoding stream of the WMA audio in an ASF file, through the WMA codec module
// (wma/WmaCodec.h, FFmpeg's ASF demuxer and WMA decoders), as 16-bit samples at
// the file's own rate and channel count. The engine's file stream (libsndfile)
// reads no WMA; a caller tries this stream when that one refuses a file.
//
// It is pulled where it is rendered: offline (GetData, a mixer pulled offline) it
// decodes on the pulling thread. The output device never waits on a decoder, so
// played live through the device's mixer it is silent.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/EngineCore.h"

struct MvrWmaDecoder;

namespace mvr::audio::core {

class WmaFileStream final : public Channel {
public:
    // A file (a window of it: `offset` bytes in, `length` bytes long, 0 = to its
    // end) or bytes in memory. nullptr with FileOpen, FileFormat (no WMA stream in
    // it), NoCodec (the codec module is missing) or NotAvailable (not a decoding
    // channel).
    static std::unique_ptr<WmaFileStream> Open(const std::string& path, std::uint64_t offset, std::uint64_t length,
                                               std::uint32_t flags, ErrorCode& error);
    static std::unique_ptr<WmaFileStream> FromMemory(std::vector<unsigned char> bytes, std::uint32_t flags,
                                                     ErrorCode& error);
    ~WmaFileStream() override;

    std::size_t Generate(float* out, std::size_t frames, const RenderContext& ctx) override;
    std::int64_t LengthFrames() const override { return length_; }

    struct Source;

private:
    WmaFileStream(std::unique_ptr<Source> source, MvrWmaDecoder* decoder, std::uint32_t rate, std::uint32_t chans,
                  std::int64_t length, std::uint32_t flags);
    static std::unique_ptr<WmaFileStream> OpenSource(std::unique_ptr<Source> source, std::uint32_t flags,
                                                     ErrorCode& error);

    std::unique_ptr<Source> source_;
    MvrWmaDecoder* decoder_;
    const std::int64_t length_;
    std::vector<std::int16_t> scratch_;
    bool ended_ = false;
};

}  // namespace mvr::audio::core
