#pragma once
// The WMA codec module's calls: FFmpeg's Windows Media Audio 2 encoder writing an
// ASF file, built as a library of its own (libmelvora_wma.so beside the program)
// that the engine loads on the first WMA export. FFmpeg and the many libraries it
// brings are then mapped only into a process that exports WMA, not into every
// process that links the engine.

#include <cstddef>
#include <cstdint>

extern "C" {

struct MvrWmaEncoder;

// What mvrwma_Open answers.
enum MvrWmaResult : int {
    kMvrWmaOk = 0,
    kMvrWmaNoCodec = 1,       // FFmpeg has no WMA 2 encoder or ASF writer
    kMvrWmaNotAvailable = 2,  // the codec refuses the rate, channels or bit rate
    kMvrWmaFileCreate = 3,    // the file cannot be written
    kMvrWmaOutOfMemory = 4,
};

// 1 when FFmpeg has the WMA 2 encoder.
using MvrWmaAvailableFn = int();
// Starts an ASF file at `path` (created or emptied), fed with 16-bit samples at
// `rate` with `chans` channels; nullptr with `result` saying why.
using MvrWmaOpenFn = MvrWmaEncoder*(const char* path, std::uint32_t rate, std::uint32_t chans,
                                    std::uint32_t bitrate, int* result);
// Encodes `frames` interleaved 16-bit frames; 0 once a write has failed.
using MvrWmaWriteFn = int(MvrWmaEncoder* encoder, const std::int16_t* samples, std::size_t frames);
// Encodes the last, partly filled frame (filled up with silence), writes the
// trailer and closes the file; 0 when any of it failed.
using MvrWmaFinishFn = int(MvrWmaEncoder* encoder);
// Closes the file (if still open) and frees the encoder.
using MvrWmaFreeFn = void(MvrWmaEncoder* encoder);

}  // extern "C"
