// The audio file openers on arbitrary bytes (WAV, OGG and whatever else libsndfile
// reads; then, as callers try it after, the WMA file stream): each must refuse or
// decode without fault, giving finite samples, and a jump must stay inside the
// stream.

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/FileStream.h"
#include "platform/audio/WmaFileStream.h"

// libsndfile leaks the Vorbis header state of an OGG file whose headers break
// off (it does so outside our code, with sf_open on a plain file too).
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mvr::audio;
    ErrorCode error = ErrorCode::None;
    std::unique_ptr<core::Channel> stream =
        core::FileStream::FromMemory(std::vector<unsigned char>(data, data + size), kStreamDecode, error);
    if (!stream) {
        if (error == ErrorCode::None) __builtin_trap();
        error = ErrorCode::None;
        stream = core::WmaFileStream::FromMemory(std::vector<unsigned char>(data, data + size), kStreamDecode, error);
    }
    if (!stream) {
        if (error == ErrorCode::None) __builtin_trap();
        return 0;
    }
    if (stream->chans < 1 || stream->chans > 2) __builtin_trap();
    std::vector<float> out(core::kChunkFrames * 2);
    const core::RenderContext offline;
    for (int chunk = 0; chunk < 64; ++chunk) {
        std::lock_guard lock(stream->renderLock);
        const std::size_t got = stream->Render(out.data(), core::kChunkFrames, offline);
        for (std::size_t i = 0; i < got * stream->chans; ++i)
            if (!std::isfinite(out[i])) __builtin_trap();
        if (got < core::kChunkFrames) break;
    }
    if (stream->LengthFrames() >= 0 && stream->SeekFrame(static_cast<std::uint64_t>(stream->LengthFrames() / 2))) {
        std::lock_guard lock(stream->renderLock);
        stream->Render(out.data(), 256, offline);
    }
    return 0;
}
