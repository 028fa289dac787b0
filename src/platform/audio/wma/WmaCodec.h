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
// The samples the codec holds back before its first: a decoder's output starts
// with the sample written this many frames after the first (the encoder's
// initial padding). A file meant to start on its first sample is handed this
// many frames of silence first.
using MvrWmaDelayFn = int(MvrWmaEncoder* encoder);
// Encodes the last, partly filled frame (filled up with silence), writes the
// trailer and closes the file; 0 when any of it failed.
using MvrWmaFinishFn = int(MvrWmaEncoder* encoder);
// Closes the file (if still open) and frees the encoder.
using MvrWmaFreeFn = void(MvrWmaEncoder* encoder);

}  // extern "C"

// ---- Decoding -----------------------------------------------------------------
// A WMA stream of an ASF file (WMA 1, 2, Pro, Lossless or Voice) read through the
// caller's routines and decoded to 16-bit interleaved samples at the file's own
// rate and channel count.

extern "C" {

struct MvrWmaDecoder;

// Where the ASF bytes come from: `read` fills up to `size` bytes (0 at the end);
// `seek` moves as fseek does (whence 0, 1, 2) and returns the new position, or -1;
// `size` gives the whole length.
struct MvrWmaSource {
    void* user;
    int (*read)(void* user, unsigned char* buffer, int size);
    long long (*seek)(void* user, long long offset, int whence);
    long long (*size)(void* user);
};

// Opens the source's first WMA stream; nullptr when the bytes are not an ASF file
// holding one (or it has more than two channels). `frames` is -1 when the length
// is not known.
using MvrWmaDecodeOpenFn = MvrWmaDecoder*(const MvrWmaSource* source, std::uint32_t* rate, std::uint32_t* chans,
                                          long long* frames);
// Decodes up to `frames` interleaved frames; fewer only at the end (0 there).
using MvrWmaDecodeReadFn = long long(MvrWmaDecoder* decoder, std::int16_t* samples, std::size_t frames);
using MvrWmaDecodeFreeFn = void(MvrWmaDecoder* decoder);

}  // extern "C"
