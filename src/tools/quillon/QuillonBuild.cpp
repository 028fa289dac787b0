#include "tools/quillon/QuillonBuild.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "base/AppPaths_Class.h"
#include "base/TextRoutines.h"
#include "base/UTIL_XMLRead.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/MadeUntilKept.h"
#include "platform/files/PathUtil.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr::quillon {

namespace {

// How much decoded data is written to the output at once, at most.
constexpr std::size_t kWriteBytes = 1 << 20;

void InfoError(const std::string& text) { ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Error, kInfoTitle); }
void PlainMessage(const std::string& text) { ui::MsgBox(text, ui::Buttons::OK, ui::Icon::None, kQuillonTitle); }
void ErrorMessage(const std::string& text) { ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Error, kQuillonTitle); }

// The sizes of the font in the temporary file, against its length on disk.
std::string CheckWrittenFont(const fs::PendingFile& output, std::uint64_t samplesAt, std::uint64_t samplesBytes) {
    struct stat st {};
    if (::fstat(output.Fd(), &st) != 0) return "the written file cannot be read back";
    FontLayout font;
    font.length = static_cast<std::uint64_t>(st.st_size);
    font.samplesAt = samplesAt;
    font.samplesBytes = samplesBytes;
    font.read = [fd = output.Fd()](std::uint64_t offset, unsigned char* into, std::size_t n) {
        return ::pread(fd, into, n, static_cast<off_t>(offset)) == static_cast<ssize_t>(n);
    };
    return CheckFontSizes(font);
}

// The engine's decoding streams. The engine is started for the build and
// stopped again after it.
class EngineDecoder final : public SampleDecoder {
public:
    ~EngineDecoder() override { Close(); }

    OpenResult Open(const std::string& path) override {
        if (!audio::Init(audio::kNoSoundDevice, 44100, audio::kInitDefault)) return OpenResult::InitFailed;
        started_ = true;
        const std::string real = fs::Resolve(path);
        slack_ = 0;
        stream_ = audio::CreateFileStream(real, 0, 0, audio::kStreamDecode);
        if (stream_ == 0) {
            stream_ = audio::CreateWmaFileStream(real, 0, 0, audio::kStreamDecode);
            // It keeps whole codec frames, not its exact length: its decoder may
            // begin a frame into the data and end up to a frame short of it or past it.
            audio::ChannelInfo info;
            if (stream_ != 0 && audio::GetChannelInfo(stream_, info))
                slack_ = 2 * kWmaFrameSamples * std::max<std::uint32_t>(info.chans, 1) * 2;
        }
        return stream_ != 0 ? OpenResult::Ok : OpenResult::BadFormat;
    }

    std::uint64_t LengthSlack() const override { return slack_; }

    std::int64_t Read(void* buffer, std::uint32_t length) override {
        return stream_ != 0 ? audio::GetData(stream_, buffer, length) : -1;
    }

    void Close() override {
        if (stream_ != 0) audio::FreeStream(stream_);
        stream_ = 0;
        if (started_) audio::Free();
        started_ = false;
    }

private:
    bool started_ = false;
    audio::Handle stream_ = 0;
    std::uint64_t slack_ = 0;
};

// Marks a build as running while it lives.
class BuildingFlag {
public:
    explicit BuildingFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BuildingFlag() { flag_ = false; }
    BuildingFlag(const BuildingFlag&) = delete;
    BuildingFlag& operator=(const BuildingFlag&) = delete;

private:
    bool& flag_;
};

// A path from the root, as the system opens it ("/" only): a relative one is
// taken from the current folder, the program's, as the build's files are.
std::string WholePath(const std::string& native) {
    if (native.empty() || native.front() == '/') return native;
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(fs::ToPath(native), ec);
    return ec ? native : fs::FromPath(whole);
}

// A file of the package as the messages name it: the one opened for `path`.
std::string Shown(const std::string& path) { return WholePath(fs::Resolve(path)); }

// The folder of a path from the root.
std::string FolderOf(const std::string& whole) {
    const auto slash = whole.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : whole.substr(0, slash);
}

// Makes the folder of the file `whole` and its missing parents, noting each in
// `made`; false with `error` saying which and why when one cannot be made.
bool MakeFolderOf(const std::string& whole, fs::MadeUntilKept& made, std::string& error) {
    std::vector<std::string> missing;
    for (std::string f = FolderOf(whole); f != "/" && !fs::Exists(f); f = FolderOf(f)) missing.push_back(f);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        std::string why;
        if (!fs::CreateFolder(*it, &why)) {
            error = "cannot create the folder " + *it + ": " + why;
            return false;
        }
        made.Made(fs::Resolve(*it));
    }
    return true;
}

// A part's whole bytes; false (after "Invalid file:" with its path and why) when
// it is missing, unreadable or empty.
bool ReadPart(const std::string& path, std::string& bytes) {
    std::string error;
    std::string why;
    if (!fs::ReadWholeFile(path, bytes, &error))
        why = fs::Exists(path) ? "cannot be read: " + error : std::string("does not exist");
    else if (bytes.empty())
        why = "is empty";
    if (why.empty()) return true;
    PlainMessage("Invalid file:" + Shown(path) + " " + why);
    return false;
}

// What went wrong with the output: the file and the system's reason.
bool OutputError(const std::string& path, const std::string& why) {
    PlainMessage("Error opening output file " + path + ": " + why);
    return false;
}
std::string WriteError() { return std::string("cannot write to it: ") + std::strerror(errno); }

// The config file of a job, which names the font: written beside its target
// while the font is built, it goes in place just before the font, and back to
// what it was when the font then cannot, so that both change or neither.
// Without a path it does nothing.
class PendingConfig {
public:
    // Makes its folder when missing, keeps the former file's bytes and writes
    // the font's path beside it; false with `error` saying why.
    bool Prepare(const std::string& path, const std::string& font, std::string& error) {
        if (path.empty()) return true;
        path_ = Shown(path);
        if (fs::IsFolder(path_)) {
            error = "it is a folder";
            return false;
        }
        std::string why;
        if (fs::Exists(path_) && !fs::ReadWholeFile(path_, former_.emplace(), &why)) {
            error = "the former one cannot be read: " + why;
            return false;
        }
        if (!MakeFolderOf(path_, folders_, error) || !file_.Open(path_, &error)) return false;
        if (!file_.Write(text::ToStoredText(font) + "\r\n")) {
            error = WriteError();
            return false;
        }
        return true;
    }
    const std::string& Path() const { return path_; }
    bool Commit(std::string& error) {
        if (path_.empty()) return true;
        if (!file_.Commit(&error)) return false;
        // A new one goes again with its new folders when the font fails.
        if (!former_) folders_.Made(path_);
        return true;
    }
    // The font could not go in place: the former config again.
    bool PutBack(std::string& error) { return !former_ || fs::ReplaceFileAtomically(path_, *former_, &error); }
    // Both went in place.
    void Keep() { folders_.Keep(); }

private:
    std::string path_;
    fs::MadeUntilKept folders_;
    fs::PendingFile file_;
    std::optional<std::string> former_;
};

bool ConfigError(const std::string& config, const std::string& font, const std::string& why) {
    ErrorMessage("The config file " + config + " could not be written, so neither it nor " + font +
                 " was changed: " + why);
    return false;
}

}  // namespace

namespace {

// How deep LIST chunks may nest in a font we accept (a SoundFont has two levels).
constexpr int kDeepestList = 16;

std::uint64_t Padded(std::uint32_t size) { return std::uint64_t{size} + (size & 1u); }

std::string Id(const unsigned char* p) {
    std::string id(reinterpret_cast<const char*>(p), 4);
    for (char& c : id)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    return id;
}

// Walks the chunks from `from` to `end` inside the container `name`.
std::string CheckChunks(const FontLayout& font, std::uint64_t from, std::uint64_t end, const std::string& name,
                        int depth, bool& smplSeen) {
    if (depth > kDeepestList) return "the LIST chunks nest deeper than " + std::to_string(kDeepestList) + " levels";
    const std::uint64_t samplesEnd = font.samplesAt + font.samplesBytes;
    for (std::uint64_t at = from; at < end;) {
        if (end - at < 8) return "the " + name + " chunk ends inside the header of a chunk of its own";
        if (at < samplesEnd && at + 8 > font.samplesAt)
            return "a chunk of " + name + " would begin inside the sample data";
        unsigned char header[12];
        if (!font.read(at, header, 8)) return "the chunk headers cannot be read";
        const std::string id = Id(header);
        const std::uint32_t size = io::LoadUInt32LE(header + 4);
        const std::uint64_t next = at + 8 + Padded(size);
        if (next > end)
            return "the " + id + " chunk's size (" + std::to_string(size) + " bytes) runs past the end of " + name;
        if (id == "LIST") {
            if (size < 4) return "a LIST chunk of " + name + " is too short for its type";
            if (at + 12 > font.samplesAt && at < samplesEnd)
                return "a LIST chunk of " + name + " would begin inside the sample data";
            if (!font.read(at + 8, header + 8, 4)) return "the chunk headers cannot be read";
            std::string why = CheckChunks(font, at + 12, next, "LIST " + Id(header + 8), depth + 1, smplSeen);
            if (!why.empty()) return why;
        } else if (id == "smpl") {
            if (smplSeen) return "the font has a second smpl chunk";
            smplSeen = true;
            if (at + 8 != font.samplesAt) return "the smpl chunk does not begin where the sample data does";
            if (Padded(size) != font.samplesBytes)
                return "the smpl chunk's size says " + std::to_string(size) + " bytes, but the sample data is " +
                       std::to_string(font.samplesBytes) + " bytes";
        }
        at = next;
    }
    return {};
}

}  // namespace

std::string CheckFontSizes(const FontLayout& font) {
    if (font.length > kLargestRiffFile)
        return "the font would be " + std::to_string(font.length) + " bytes, more than a RIFF file can be (" +
               std::to_string(kLargestRiffFile) + ")";
    unsigned char header[12];
    if (font.length < 12 || font.samplesAt < 12 || !font.read(0, header, 12) || Id(header) != "RIFF")
        return "the font does not begin with a RIFF chunk";
    const std::uint32_t size = io::LoadUInt32LE(header + 4);
    if (8 + Padded(size) != font.length)
        return "the RIFF chunk's size says " + std::to_string(std::uint64_t{size} + 8) + " bytes, but the font is " +
               std::to_string(font.length) + " bytes";
    bool smplSeen = false;
    std::string why = CheckChunks(font, 12, font.length, "RIFF " + Id(header + 8), 1, smplSeen);
    if (why.empty() && !smplSeen) why = "the font has no smpl chunk";
    return why;
}

std::string CheckPlannedFont(const std::string& part1, std::uint64_t samplesBytes,
                             std::optional<std::uint64_t> part2Bytes) {
    const std::uint64_t length = part1.size() + samplesBytes + part2Bytes.value_or(0);
    if (length > kLargestRiffFile)
        return "the font would be " + std::to_string(length) + " bytes, more than a RIFF file can be (" +
               std::to_string(kLargestRiffFile) + ")";
    const auto* bytes = reinterpret_cast<const unsigned char*>(part1.data());
    if (part1.size() >= 8 && part1.compare(part1.size() - 8, 4, "smpl") == 0) {
        const std::uint32_t size = io::LoadUInt32LE(bytes + part1.size() - 4);
        if (Padded(size) != samplesBytes)
            return "the package's smpl chunk holds " + std::to_string(size) + " bytes of sample data, not " +
                   std::to_string(samplesBytes);
    }
    if (part2Bytes && part1.size() >= 12 && part1.compare(0, 4, "RIFF") == 0) {
        const std::uint32_t size = io::LoadUInt32LE(bytes + 4);
        if (8 + Padded(size) != length)
            return "the package's RIFF chunk makes the font " + std::to_string(std::uint64_t{size} + 8) +
                   " bytes, not " + std::to_string(length);
    }
    return {};
}

std::string BaseFolderOf(const std::string& infoPath) {
    const auto at = infoPath.find_last_of("\\/");
    if (at == std::string::npos) return fs::ProgramFolder() + "\\";
    return infoPath.substr(0, at + 1);
}

void ParseInfoText(const std::string& text, const std::string& baseFolder, PackageInfo& info) {
    for (const std::string& line : SplitLines(text)) {
        const std::vector<std::string> parts = SplitText(line, ':');
        if (parts.size() != 2) continue;
        const std::string key = text::ToLower(text::TrimBlanks(parts[0]));
        const std::string value = text::TrimBlanks(parts[1]);
        if (key == "part1") info.part1 = fs::Join(baseFolder, value);
        else if (key == "part2") info.part2 = fs::Join(baseFolder, value);
        else if (key == "samples") info.samples = fs::Join(baseFolder, value);
        else if (key == "zerolist") info.zerolist = fs::Join(baseFolder, value);
        else if (key == "samples size") {
            const double size = RoundHalfEven(LeadingNumber(value));
            info.samplesSize = std::isfinite(size) ? size : 0.0;
        }
    }
}

std::string WhatInfoLacks(const PackageInfo& info) {
    if (info.part1.empty()) return "names no part1";
    if (info.part2.empty()) return "names no part2";
    if (info.samples.empty()) return "names no samples";
    if (!(info.samplesSize >= kSmallestSamplesSize)) return "gives no samples size of 100 or more";
    if (!(info.samplesSize <= kLargestSamplesSize)) return "gives a samples size above 4294967294";
    return {};
}

bool InfoComplete(const PackageInfo& info) { return WhatInfoLacks(info).empty(); }

std::uint64_t SamplesBytes(const PackageInfo& info) {
    const auto s = static_cast<std::uint64_t>(info.samplesSize);
    return s + (s & 1);
}

std::vector<ZeroRange> ParseZeroList(const std::string& text) {
    std::vector<ZeroRange> ranges;
    for (const std::string& line : SplitLines(text)) {
        const std::vector<std::string> parts = SplitText(line, ';');
        if (parts.size() != 2) continue;
        ZeroRange r;
        r.start = RoundHalfEven(LeadingNumber(parts[0]));
        r.length = RoundHalfEven(LeadingNumber(parts[1]));
        if (!std::isfinite(r.start) || !std::isfinite(r.length) || !(r.length > 0)) continue;
        ranges.push_back(r);
    }
    return ranges;
}

void ClearRanges(const std::vector<ZeroRange>& ranges, std::uint64_t at, unsigned char* block, std::size_t size,
                 std::uint64_t limit) {
    // Everything in doubles until clamped to the block: starts and lengths may be
    // anything a text can hold.
    const double blockStart = static_cast<double>(at);
    const double blockEnd = std::min(static_cast<double>(at) + static_cast<double>(size), static_cast<double>(limit));
    for (const ZeroRange& r : ranges) {
        if (!(r.length > 0)) continue;
        const double from = std::max(r.start, blockStart);
        const double to = std::min(r.start + r.length, blockEnd);
        if (!(from < to)) continue;
        const auto first = static_cast<std::size_t>(from - blockStart);
        const auto last = static_cast<std::size_t>(to - blockStart);
        std::memset(block + first, 0, last - first);
    }
}

StreamedSamples StreamSamples(SampleDecoder& decoder, std::uint64_t samplesSize, const std::vector<ZeroRange>* ranges,
                              const std::function<bool(const unsigned char*, std::size_t)>& write,
                              const std::function<void(std::uint64_t)>& progress) {
    const std::uint64_t keep = samplesSize + (samplesSize & 1);
    // The blocks are decoded one after the other into one buffer, which goes to
    // `write` whenever it cannot take another block.
    std::vector<unsigned char> buffer(kWriteBytes);
    std::size_t filled = 0;
    StreamedSamples result;
    const auto flush = [&]() {
        result.written = filled == 0 || write(buffer.data(), filled);
        filled = 0;
        return result.written;
    };
    // Blocks at 0, 10000, ... until one comes back short. As many blocks as the
    // buffer has room for are asked of the decoder at once: a decoder gives
    // fewer bytes than asked only at the end of its stream, so a short answer
    // is a short last block, and large reads let the file's bytes go straight
    // into the buffer. Past S' the bytes are only counted.
    for (;;) {
        if (buffer.size() - filled < kBlockBytes && !flush()) return result;
        const std::size_t blocks = (buffer.size() - filled) / kBlockBytes;
        const std::size_t asked = blocks * kBlockBytes;
        unsigned char* block = buffer.data() + filled;
        const std::int64_t got = decoder.Read(block, static_cast<std::uint32_t>(asked));
        const std::size_t have = got > 0 ? static_cast<std::size_t>(std::min<std::int64_t>(got, static_cast<std::int64_t>(asked))) : 0;
        const std::uint64_t offset = result.decoded;
        if (offset < keep && have > 0) {
            const std::size_t use = static_cast<std::size_t>(std::min<std::uint64_t>(have, keep - offset));
            if (ranges != nullptr) ClearRanges(*ranges, offset, block, use, keep);
            filled += use;
        }
        result.decoded += have;
        // Every block read, the short last one too, is one step of the progress.
        const std::size_t read = have < asked ? have / kBlockBytes + 1 : blocks;
        for (std::size_t i = 1; i <= read; ++i)
            if (progress) progress(offset + i * kBlockBytes);
        if (have < asked) break;
    }
    flush();
    return result;
}

std::unique_ptr<SampleDecoder> MakeEngineDecoder() { return std::make_unique<EngineDecoder>(); }

QuillonBuild::QuillonBuild() : MakeDecoder(MakeEngineDecoder) {}
QuillonBuild::~QuillonBuild() = default;

bool QuillonBuild::ReadPackageInfo(const std::string& infoPath, const std::string& baseFolder) {
    const std::string shown = Shown(infoPath);
    if (!fs::Exists(infoPath)) {
        InfoError("Input file doesn't exist: " + shown);
        return false;
    }
    std::string bytes, error;
    if (!fs::ReadWholeFile(infoPath, bytes, &error)) {
        InfoError("Error reading from file " + shown + ": " + error);
        return false;
    }
    ParseInfoText(text::FromStoredText(bytes), baseFolder, Info);
    if (const std::string lacks = WhatInfoLacks(Info); !lacks.empty()) {
        InfoError("Invalid file: " + shown + " " + lacks);
        return false;
    }
    return true;
}

bool QuillonBuild::DecodeSamples(fs::PendingFile& output, const std::string& outputPath) {
    // The zero list first: a list named but unreadable fails the build, since a
    // font built without its clearing is not the font the package describes.
    std::vector<ZeroRange> ranges;
    const bool clear = UseZeroList && !Info.zerolist.empty();
    if (clear) {
        std::string text, error;
        if (!fs::ReadWholeFile(Info.zerolist, text, &error)) {
            InfoError("Error reading from file " + Shown(Info.zerolist) + ": " + error);
            return false;
        }
        ranges = ParseZeroList(text);
    }
    const std::string samples = Shown(Info.samples);
    if (!fs::Exists(Info.samples)) {
        PlainMessage("Invalid file:" + samples + " does not exist");
        return false;
    }
    std::unique_ptr<SampleDecoder> decoder = MakeDecoder ? MakeDecoder() : MakeEngineDecoder();
    switch (decoder->Open(Info.samples)) {
        case SampleDecoder::OpenResult::Ok: break;
        case SampleDecoder::OpenResult::InitFailed:
            decoder->Close();
            PlainMessage("Error initializing bass");
            return false;
        case SampleDecoder::OpenResult::BadFormat:
            decoder->Close();
            PlainMessage("Invalid samples file format: " + samples);
            return false;
    }
    const auto samplesSize = static_cast<std::uint64_t>(Info.samplesSize);
    std::string writeError;
    const StreamedSamples streamed = StreamSamples(
        *decoder, samplesSize, clear ? &ranges : nullptr,
        [&](const unsigned char* bytes, std::size_t n) {
            if (output.Write(std::string_view(reinterpret_cast<const char*>(bytes), n))) return true;
            writeError = WriteError();
            return false;
        },
        [this](std::uint64_t offset) {
            if (ShowProgress) ShowProgress("Extracting sample data: " + std::to_string(offset));
            ui::DoEvents();
        });
    const std::uint64_t slack = decoder->LengthSlack();
    decoder->Close();
    if (!streamed.written) return OutputError(outputPath, writeError);
    // A samples file of another length is not this package's: a short one would
    // leave zeros where the font has sound, a long one holds sound the font has
    // no place for. Only a codec's framing may make it a little off.
    const std::uint64_t needed = SamplesBytes(Info);
    const std::uint64_t off = streamed.decoded > needed ? streamed.decoded - needed : needed - streamed.decoded;
    if (off > slack) {
        std::string why = "it gives " + std::to_string(streamed.decoded) + " bytes of sample data, but the package needs " +
                          std::to_string(needed);
        if (needed != samplesSize) why += " (its samples size " + std::to_string(samplesSize) + " rounded up to even)";
        if (slack > 0) why += "; its codec's framing may make it " + std::to_string(slack) + " bytes off, no more";
        ErrorMessage("Invalid samples file " + samples + ": " + why);
        return false;
    }
    for (std::uint64_t left = needed - std::min(needed, streamed.decoded); left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kWriteBytes));
        if (!output.Write(std::string(n, '\0'))) return OutputError(outputPath, WriteError());
        left -= n;
    }
    return true;
}

bool QuillonBuild::BuildSoundFont() {
    if (building_) return false;
    const BuildingFlag flag(building_);
    if (SetPathsEnabled) SetPathsEnabled(false);
    struct EnableAgain {
        QuillonBuild& b;
        ~EnableAgain() {
            if (b.SetPathsEnabled) b.SetPathsEnabled(true);
        }
    } enableAgain{*this};

    Info = PackageInfo{};
    WrittenPath.clear();
    const std::string infoPath = InfoPath;
    const std::string outputPath = OutputPath;
    if (!ReadPackageInfo(infoPath, BaseFolderOf(infoPath))) return false;

    // The new font goes beside the target and replaces it only once complete;
    // the target's folder is made when missing, and taken away again when the
    // build fails.
    if (outputPath.empty()) {
        PlainMessage("Error opening output file: no file is named");
        return false;
    }
    std::string target = WholePath(fs::ResolveFolder(outputPath));
    fs::MadeUntilKept folders;
    std::string error;
    if (!MakeFolderOf(target, folders, error)) return OutputError(target, error);
    target = WholePath(fs::ResolveFolder(target));
    fs::PendingFile output;
    if (!output.Open(target, &error, fs::TargetName::AsGiven)) return OutputError(target, error);
    PendingConfig config;
    if (!config.Prepare(ConfigPath, target, error)) return ConfigError(config.Path(), target, error);
    std::string part1;
    if (!ReadPart(Info.part1, part1)) return false;
    // The parts' own chunk sizes say how much sample data lies between them: a
    // samples size that disagrees would make a font no reader takes (or one of
    // gigabytes of zeros), so it is refused before anything is decoded.
    // A part2 that is missing or empty is refused after the decoding, as ever.
    std::error_code ec;
    const std::uint64_t part2Size = std::filesystem::file_size(fs::Resolve(Info.part2), ec);
    const std::string why = CheckPlannedFont(
        part1, SamplesBytes(Info), ec || part2Size == 0 ? std::nullopt : std::optional<std::uint64_t>(part2Size));
    if (!why.empty()) {
        ErrorMessage("Invalid samples size in " + Shown(infoPath) + ": " + why);
        return false;
    }
    if (!output.Write(part1)) return OutputError(target, WriteError());
    if (!DecodeSamples(output, target)) return false;
    std::string part2;
    if (!ReadPart(Info.part2, part2)) return false;
    if (!output.Write(part2)) return OutputError(target, WriteError());
    // The font as written, read back, before it replaces the former one.
    if (const std::string why = CheckWrittenFont(output, part1.size(), SamplesBytes(Info)); !why.empty()) {
        ErrorMessage("The rebuilt SoundFont is damaged, so " + target + " was left as it was: " + why);
        return false;
    }
    // The config first: unlike the font, it can be put back as it was.
    if (!config.Commit(error)) return ConfigError(config.Path(), target, error);
    if (!output.Commit(&error)) {
        OutputError(target, error);
        if (!config.PutBack(error))
            ErrorMessage("The config file " + config.Path() +
                         " names a font that was not written, and it could not be put back as it was: " + error);
        return false;
    }
    config.Keep();
    folders.Keep();
    WrittenPath = target;
    return true;
}

int RunJobFile(const std::string& commandLine, QuillonBuild& build) {
    // Every end but a built font says why on standard error; a failed build has
    // said it in its own message.
    const auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "Quillon: the job file %s %s\n", commandLine.c_str(), why.c_str());
        return 1;
    };
    std::string bytes, readError;
    if (!fs::ReadWholeFile(commandLine, bytes, &readError))
        return refuse(fs::Exists(commandLine) ? "cannot be read: " + readError : std::string("does not exist"));
    std::string job = text::FromStoredText(bytes);
    if (job.empty()) return refuse("is empty");
    StripXmlDeclaration(job);
    UTIL_XMLRead xml;
    xml.SetHasMasterTag(true);
    xml.ReadElementType = false;
    xml.SetXMLString(job);
    UTIL_XMLRead::XMLValue input = std::string();
    UTIL_XMLRead::XMLValue output = std::string();
    UTIL_XMLRead::XMLValue config = std::string();
    xml.ReadElement("Input", input, std::string(), true);
    xml.ReadElement("Output", output, std::string(), true);
    xml.ReadElement("Config", config, std::string(), true);
    const auto text = [](const UTIL_XMLRead::XMLValue& v) {
        const auto* s = std::get_if<std::string>(&v);
        return s != nullptr ? *s : std::string();
    };
    const std::string in = text(input);
    const std::string out = text(output);
    const std::string cfg = text(config);
    if (in.empty()) return refuse("names no Input");
    if (out.empty()) return refuse("names no Output");
    build.InfoPath = ExpandPathVars(in);
    build.OutputPath = ExpandPathVars(out);
    build.ConfigPath = cfg.empty() ? std::string() : ExpandPathVars(cfg);
    return build.BuildSoundFont() ? 0 : 1;
}

}  // namespace mvr::quillon
