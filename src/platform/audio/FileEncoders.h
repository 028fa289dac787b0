#pragma once
// The engine's file encoders (inside the engine; callers use the encoder calls
// of AudioEngine.h). Each writes to a temporary file beside its target and
// replaces the target only when Finish completes it, so a failed or interrupted
// export never leaves half a file under the target's name.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioEngine.h"

namespace mvr::audio {

class FileEncoder : public Encoder {
public:
    // While paused, samples handed over are dropped.
    std::atomic<bool> Paused{false};
    // Completes the file (sizes, trailer) and puts it in place; false when a
    // write failed or the file could not be completed.
    virtual bool Finish() = 0;
    // Frames by which a decoder of the file runs ahead of the samples written:
    // its output starts with the sample written this many frames after the
    // first. 0 for a file read sample for sample.
    virtual std::int64_t DelayFrames() const { return 0; }
};

// 16-bit PCM WAV; `why` is FileCreate when the file cannot be created.
std::unique_ptr<FileEncoder> CreateWavFileWriter(const std::string& path, std::uint32_t rate, std::uint32_t chans,
                                                 ErrorCode& why);
// Windows Media Audio 2 in an ASF file, fed with 16-bit interleaved samples at
// `rate` and `chans`; `why` is FileCreate, NotAvailable for a rate, channel
// count or bit rate the codec refuses, or NoCodec when it is missing.
std::unique_ptr<FileEncoder> CreateWmaFileEncoder(const std::string& path, std::uint32_t rate, std::uint32_t chans,
                                                  std::uint32_t bitrate, ErrorCode& why);

}  // namespace mvr::audio
