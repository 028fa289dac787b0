#pragma once
// Quillon's work: a SoundFont rebuilt from its package of parts. The package's
// info file names the bytes before the sample data (part1), the compressed audio
// file holding the sample data (samples), the bytes after it (part2), an optional
// zero list of byte ranges to clear in the decoded data, and the sample data's
// size. The output is part1, then exactly S' decoded bytes (S rounded up to even),
// then part2. A samples file that decodes to more or fewer bytes than S' is not
// the package's sample data: the build is refused, saying both counts. Only a
// WMA file, which keeps whole codec frames rather than its exact length, may be
// off by up to two frames: it is cut, or filled up with zeros, to S'.
//
// The output is written beside its target and put in place only when the whole
// build has succeeded, so a failed build leaves the former file as it was; the
// target's folder is made when missing (and taken away again when the build
// fails). The decoded data streams through in blocks: memory stays bounded
// whatever size the info file gives. Every path a message names or the config
// file receives is the one the build opened: from the root, with "/" only.
//
// Plain C++: the window, the command line and the fuzz target share it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mvr::fs {
class PendingFile;
}

namespace mvr::quillon {

// The title of the info file's messages.
inline constexpr const char* kInfoTitle = "GetfileInfo";
// The title of Quillon's other message boxes.
inline constexpr const char* kQuillonTitle = "Quillon";

// The size of one decoded block.
inline constexpr std::uint32_t kBlockBytes = 10000;
// The largest sample data a RIFF chunk holds (its size field is 32 bits, and
// the data is padded to even).
inline constexpr double kLargestSamplesSize = 4294967294.0;
inline constexpr double kSmallestSamplesSize = 100.0;

// The five values of the info file: the build state.
struct PackageInfo {
    std::string part1;
    std::string part2;
    std::string samples;
    std::string zerolist;
    double samplesSize = 0;  // S, already rounded to a whole number
};

// The folder the package's files are named in: the info path up to and including
// its last separator ("\" or "/"), else the program's folder and a "\".
std::string BaseFolderOf(const std::string& infoPath);

// Reads the lines of an info file into `info` (what is there already stays
// unless a line gives it again). Lines are "key: value"; a line with no colon or
// more than one is skipped; keys are trimmed and compared in lower case, values
// trimmed; file names are joined to `baseFolder` ("/" only).
void ParseInfoText(const std::string& text, const std::string& baseFolder, PackageInfo& info);
// What keeps the info from making a package ("names no part2"); empty when the
// three parts are named and S lies in 100..4294967294.
std::string WhatInfoLacks(const PackageInfo& info);
bool InfoComplete(const PackageInfo& info);
// S' = S rounded up to even (S must be complete).
std::uint64_t SamplesBytes(const PackageInfo& info);

// One zero-list range: the first byte and the length, both whole numbers.
struct ZeroRange {
    double start = 0;
    double length = 0;
};
// The ranges of a zero list's text: lines "start;length" (leading numbers,
// rounded to whole numbers); a line without exactly one semicolon is skipped.
std::vector<ZeroRange> ParseZeroList(const std::string& text);
// Clears the bytes of `ranges` that lie in a block of the sample data: `block`
// holds `size` bytes starting at sample byte `at`; nothing outside the block and
// nothing at or past `limit` (S') is touched.
void ClearRanges(const std::vector<ZeroRange>& ranges, std::uint64_t at, unsigned char* block, std::size_t size,
                 std::uint64_t limit);

// A SoundFont as it is laid out in the output: `length` bytes in all, the sample
// data (`samplesBytes` bytes) starting at `samplesAt`. `read` gives `n` bytes
// from an offset of the file (false when it cannot).
struct FontLayout {
    std::uint64_t length = 0;
    std::uint64_t samplesAt = 0;
    std::uint64_t samplesBytes = 0;
    std::function<bool(std::uint64_t offset, unsigned char* into, std::size_t n)> read;
};
// The largest file a RIFF chunk can describe: its size field is 32 bits.
inline constexpr std::uint64_t kLargestRiffFile = 0xFFFFFFFFull + 8;
// Why the layout is not one whole RIFF file whose "smpl" chunk holds exactly
// the sample data; empty when it is. Every size is checked against the bytes
// there are: the outer RIFF chunk's against the file's length, each chunk's
// (a LIST's with its own chunks) against its container's, and the smpl chunk's
// against the sample data. No chunk header may lie inside the sample data.
std::string CheckFontSizes(const FontLayout& font);
// Why S' bytes of sample data do not fit the package, before any is decoded:
// the font part1, the sample data and part2 (of `part2Bytes`, when known) would
// make is larger than a RIFF file can be, or part1's own chunk headers (its
// closing smpl header, its RIFF header) ask for another amount. Empty when
// they fit; a part1 that says nothing of the sizes passes.
std::string CheckPlannedFont(const std::string& part1, std::uint64_t samplesBytes,
                             std::optional<std::uint64_t> part2Bytes);

// Where the decoded samples come from: the audio engine, or a test's double.
class SampleDecoder {
public:
    enum class OpenResult { Ok, InitFailed, BadFormat };
    virtual ~SampleDecoder() = default;
    // Starts the decoder and opens the whole file as a decoding stream.
    virtual OpenResult Open(const std::string& path) = 0;
    // Up to `length` bytes of 16-bit samples; fewer (or -1) at the end.
    virtual std::int64_t Read(void* buffer, std::uint32_t length) = 0;
    // Frees the stream and the decoder (also after a failed Open).
    virtual void Close() = 0;
    // How many bytes the open stream may give more or fewer than the data it was
    // made from: 0 for a file that keeps its exact length (WAV, FLAC, Ogg
    // Vorbis); a WMA file holds whole codec frames, begun and ended where its
    // codec's framing puts them.
    virtual std::uint64_t LengthSlack() const { return 0; }
};
// The audio engine on its "no sound" device at 44100 Hz: its file stream, else
// its WMA file stream, whose length may be off by up to two codec frames.
std::unique_ptr<SampleDecoder> MakeEngineDecoder();
// The samples of one WMA codec frame at the rates a package is made at (up to
// 48000 Hz).
inline constexpr std::uint64_t kWmaFrameSamples = 2048;

// What a stream of sample data gave.
struct StreamedSamples {
    bool written = true;        // every piece went to `write`
    std::uint64_t decoded = 0;  // the bytes the decoder gave in all (when written)
};
// Where the decoded data goes: the first S' bytes, with the zero list cleared.
// `write` takes each piece in order; false from it stops. The stream is read to
// its end, so that `decoded` tells its length: a stream of other than S' bytes
// is the package's sample data only within its decoder's LengthSlack (and what
// went to `write` is then to be cut or filled up to S' with zeros).
// `progress` hears the offset after each block (10000, 20000, ...).
StreamedSamples StreamSamples(SampleDecoder& decoder, std::uint64_t samplesSize, const std::vector<ZeroRange>* ranges,
                              const std::function<bool(const unsigned char*, std::size_t)>& write,
                              const std::function<void(std::uint64_t)>& progress);

// One build, as the window and the command line run it.
class QuillonBuild {
public:
    QuillonBuild();
    ~QuillonBuild();

    // The window's fields: the info path (Text1), the output path (Text2) and
    // "Use zero list" (Check1).
    std::string InfoPath = "output\\info.dat";
    std::string OutputPath = "test.sf2";
    bool UseZeroList = true;
    // A file that receives the path of the font built (the job's Config); empty
    // for none. It goes in place together with the font: when either cannot be
    // written, neither is, and both stay as they were.
    std::string ConfigPath;

    // What the window shows: the two path boxes enabled or not, and the progress
    // label's text (shown and redrawn). Either may be empty.
    std::function<void(bool)> SetPathsEnabled;
    std::function<void(const std::string&)> ShowProgress;
    // Makes the decoder of each build (the engine's by default).
    std::function<std::unique_ptr<SampleDecoder>()> MakeDecoder;

    // The build state of the last build.
    PackageInfo Info;
    // The file the last successful build wrote, from the root ("/" only); empty
    // after a failed one.
    std::string WrittenPath;

    // Builds the output; false (after its message) when it failed. A call while
    // a build runs (from an event let through during it) starts nothing.
    bool BuildSoundFont();
    bool ReadPackageInfo(const std::string& infoPath, const std::string& baseFolder);
    // Appends the S' bytes to `output` (named `outputPath` in its messages).
    bool DecodeSamples(fs::PendingFile& output, const std::string& outputPath);
    bool Building() const { return building_; }

private:
    bool building_ = false;
};

// The command-line mode: `commandLine` names an XML job file with Input, Output
// and an optional Config, which receives the path of the file built (from the
// root, "/" only; its folder is made when missing), put in place with the font
// (ConfigPath). Returns the exit status: 0 after a successful build, 1
// otherwise, with the reason on standard error (a job file that is missing,
// empty or names no Input or Output is told there; a failed build tells its own
// message). `build` is used for the build (the caller sets its hooks).
int RunJobFile(const std::string& commandLine, QuillonBuild& build);

}  // namespace mvr::quillon
