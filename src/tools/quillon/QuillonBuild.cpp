#include "tools/quillon/QuillonBuild.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/AppPaths_Class.h"
#include "base/TextRoutines.h"
#include "base/UTIL_XMLRead.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/AtomicFile.h"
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

// The engine's decoding streams. The engine is started for the build and
// stopped again after it.
class EngineDecoder final : public SampleDecoder {
public:
    ~EngineDecoder() override { Close(); }

    OpenResult Open(const std::string& path) override {
        if (!audio::Init(audio::kNoSoundDevice, 44100, audio::kInitDefault)) return OpenResult::InitFailed;
        started_ = true;
        const std::string real = fs::Resolve(path);
        stream_ = audio::CreateFileStream(real, 0, 0, audio::kStreamDecode);
        if (stream_ == 0) stream_ = audio::CreateWmaFileStream(real, 0, 0, audio::kStreamDecode);
        return stream_ != 0 ? OpenResult::Ok : OpenResult::BadFormat;
    }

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

// Whole-file bytes; empty when the file is missing, empty or unreadable.
std::string ReadPart(const std::string& path) {
    std::string bytes;
    if (!fs::ReadWholeFile(path, bytes)) return {};
    return bytes;
}

}  // namespace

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
        if (key == "part1") info.part1 = baseFolder + value;
        else if (key == "part2") info.part2 = baseFolder + value;
        else if (key == "samples") info.samples = baseFolder + value;
        else if (key == "zerolist") info.zerolist = baseFolder + value;
        else if (key == "samples size") {
            const double size = RoundHalfEven(LeadingNumber(value));
            info.samplesSize = std::isfinite(size) ? size : 0.0;
        }
    }
}

bool InfoComplete(const PackageInfo& info) {
    return !info.part1.empty() && !info.part2.empty() && !info.samples.empty() &&
           info.samplesSize >= kSmallestSamplesSize && info.samplesSize <= kLargestSamplesSize;
}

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

bool StreamSamples(SampleDecoder& decoder, std::uint64_t samplesSize, const std::vector<ZeroRange>* ranges,
                   const std::function<bool(const unsigned char*, std::size_t)>& write,
                   const std::function<void(std::uint64_t)>& progress) {
    const std::uint64_t keep = samplesSize + (samplesSize & 1);
    // The blocks are decoded one after the other into one buffer, which goes to
    // `write` whenever it cannot take another block.
    std::vector<unsigned char> buffer(kWriteBytes);
    std::size_t filled = 0;
    const auto flush = [&]() {
        const bool ok = filled == 0 || write(buffer.data(), filled);
        filled = 0;
        return ok;
    };
    std::uint64_t offset = 0;
    std::uint64_t written = 0;
    // Blocks at 0, 10000, ... up to the one starting at S + 10000, or until one
    // comes back short.
    while (offset <= samplesSize + kBlockBytes) {
        if (buffer.size() - filled < kBlockBytes && !flush()) return false;
        unsigned char* block = buffer.data() + filled;
        const std::int64_t got = decoder.Read(block, kBlockBytes);
        const std::size_t have = got > 0 ? static_cast<std::size_t>(std::min<std::int64_t>(got, kBlockBytes)) : 0;
        if (offset < keep && have > 0) {
            const std::size_t use = static_cast<std::size_t>(std::min<std::uint64_t>(have, keep - offset));
            if (ranges != nullptr) ClearRanges(*ranges, offset, block, use, keep);
            filled += use;
            written = offset + use;
        }
        offset += kBlockBytes;
        if (progress) progress(offset);
        if (have < kBlockBytes) break;
    }
    // A short stream is padded with zeros up to S'.
    while (written < keep) {
        if (filled == buffer.size() && !flush()) return false;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size() - filled, keep - written));
        std::fill_n(buffer.data() + filled, n, static_cast<unsigned char>(0));
        filled += n;
        written += n;
    }
    return flush();
}

std::unique_ptr<SampleDecoder> MakeEngineDecoder() { return std::make_unique<EngineDecoder>(); }

QuillonBuild::QuillonBuild() : MakeDecoder(MakeEngineDecoder) {}
QuillonBuild::~QuillonBuild() = default;

bool QuillonBuild::ReadPackageInfo(const std::string& infoPath, const std::string& baseFolder) {
    if (!fs::Exists(infoPath)) {
        InfoError("Input file doesn't exist");
        return false;
    }
    std::string bytes;
    if (!fs::ReadWholeFile(infoPath, bytes)) {
        InfoError("Error reading from file");
        return false;
    }
    ParseInfoText(text::FromStoredText(bytes), baseFolder, Info);
    if (!InfoComplete(Info)) {
        InfoError("Invalid file");
        return false;
    }
    return true;
}

bool QuillonBuild::DecodeSamples(fs::PendingFile& output) {
    // The zero list first: a list named but unreadable fails the build, since a
    // font built without its clearing is not the font the package describes.
    std::vector<ZeroRange> ranges;
    const bool clear = UseZeroList && !Info.zerolist.empty();
    if (clear) {
        std::string text;
        if (!fs::ReadWholeFile(Info.zerolist, text)) {
            InfoError("Error reading from file");
            return false;
        }
        ranges = ParseZeroList(text);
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
            PlainMessage("Invalid samples file format");
            return false;
    }
    const auto samplesSize = static_cast<std::uint64_t>(Info.samplesSize);
    const bool ok = StreamSamples(
        *decoder, samplesSize, clear ? &ranges : nullptr,
        [&output](const unsigned char* bytes, std::size_t n) {
            return output.Write(std::string_view(reinterpret_cast<const char*>(bytes), n));
        },
        [this](std::uint64_t offset) {
            if (ShowProgress) ShowProgress("Extracting sample data: " + std::to_string(offset));
            ui::DoEvents();
        });
    decoder->Close();
    if (!ok) PlainMessage("Error opening output file");
    return ok;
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
    const std::string infoPath = InfoPath;
    const std::string outputPath = OutputPath;
    if (!ReadPackageInfo(infoPath, BaseFolderOf(infoPath))) return false;

    // The new font goes beside the target and replaces it only once complete.
    fs::PendingFile output;
    if (outputPath.empty() || !output.Open(fs::ResolveFolder(outputPath), nullptr, fs::TargetName::AsGiven)) {
        PlainMessage("Error opening output file");
        return false;
    }
    const std::string part1 = ReadPart(Info.part1);
    if (part1.empty()) {
        PlainMessage("Invalid file:" + Info.part1);
        return false;
    }
    if (!output.Write(part1)) {
        PlainMessage("Error opening output file");
        return false;
    }
    if (!DecodeSamples(output)) return false;
    const std::string part2 = ReadPart(Info.part2);
    if (part2.empty()) {
        PlainMessage("Invalid file:" + Info.part2);
        return false;
    }
    if (!output.Write(part2) || !output.Commit()) {
        PlainMessage("Error opening output file");
        return false;
    }
    return true;
}

int RunJobFile(const std::string& commandLine, QuillonBuild& build) {
    std::string job = ReadFileText(commandLine);
    if (job.empty()) return 1;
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
    if (in.empty() || out.empty()) return 1;
    build.InfoPath = ExpandPathVars(in);
    build.OutputPath = ExpandPathVars(out);
    if (!build.BuildSoundFont()) return 1;
    if (!cfg.empty() && !WriteTextFile(ExpandPathVars(cfg), build.OutputPath)) {
        std::fprintf(stderr, "Quillon: the file %s could not be written\n", ExpandPathVars(cfg).c_str());
        return 1;
    }
    return 0;
}

}  // namespace mvr::quillon
