#include "audio/ClipFileOps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include "audio/AudioFiles.h"
#include "audio/SampleGain.h"
#include "audio/WavClipFormat.h"
#include "audio/WavSnapshot.h"
#include "base/TextRoutines.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "model/ViewInterfaces.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/files/RiffParserClass.h"
#include "platform/ui/Ui.h"

namespace mvr {
namespace {

ClipFileServices gServices;

constexpr const char* kInvalidFile = "Invalid file";
constexpr const char* kImportableFormats =
    "WAV files of 16, 24 or 32-bit integer or 32 or 64-bit floating-point samples, mono or stereo, can be imported.";
constexpr const char* kErrorCreatingFile = "Error creating file";
constexpr const char* kErrorSplitting = "Error spliting file";

// The overviews of clips have one peak per 10 ms.
constexpr std::int32_t kOverviewMsPerBlock = 10;
// The pieces data is processed in.
constexpr std::size_t kGainPieceSamples = 40000;
constexpr std::size_t kCopyPieceBytes = 100000;
// Offsets of the two size fields a target's header is given afresh.
constexpr std::uint64_t kRiffSizeOffset = 4;
// "RIFF" size "WAVE", "fmt " 16 and its block, "data" size.
constexpr std::size_t kPlainHeaderBytes = 44;
constexpr std::uint64_t kSmallestDataOffset = 20;  // "RIFF" size "WAVE", "data" size

// The status window shown over the main window while an operation works, and
// the main windows switched off meanwhile; whatever is still on when the
// operation ends, by any path, is taken back.
class Working {
public:
    explicit Working(const std::string& Text) {
        if (MainFrameView* frame = Views().Frame) frame->ShowStatus(Text, "", true);
    }
    ~Working() {
        HideStatus();
        EnableMainWindows();
    }
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;

    void DisableMainWindows() {
        if (disabled_) return;
        disabled_ = true;
        if (gServices.DisableMainWindows) gServices.DisableMainWindows();
    }
    void EnableMainWindows() {
        if (!disabled_) return;
        disabled_ = false;
        if (gServices.EnableMainWindows) gServices.EnableMainWindows();
    }
    void HideStatus() {
        if (hidden_) return;
        hidden_ = true;
        if (MainFrameView* frame = Views().Frame) frame->UnloadStatus();
    }

private:
    bool disabled_ = false;
    bool hidden_ = false;
};

void PutLE16(char* at, std::uint16_t v) {
    at[0] = static_cast<char>(v & 0xFF);
    at[1] = static_cast<char>(v >> 8);
}

void PutLE32(char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::int16_t LoadInt16LE(const char* at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(at[0])) |
                                     static_cast<std::uint16_t>(static_cast<unsigned char>(at[1]) << 8));
}

// A file read piece by piece at the positions asked for.
class SourceFile {
public:
    bool Open(const std::string& Path) {
        in_.open(fs::ToPath(fs::Resolve(Path)), std::ios::binary);
        return in_.is_open();
    }
    // Exactly Count bytes from Pos into To.
    bool Read(std::uint64_t Pos, char* To, std::size_t Count) {
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(Pos));
        in_.read(To, static_cast<std::streamsize>(Count));
        return in_.gcount() == static_cast<std::streamsize>(Count);
    }

private:
    std::ifstream in_;
};

// A target written at its end and put in place only when complete.
class TargetFile {
public:
    bool Open(const std::string& Path) { return file_.Open(fs::ToNative(Path)); }
    bool Append(const char* Bytes, std::size_t Count) {
        if (!file_.Write(std::string_view(Bytes, Count))) return false;
        length_ += Count;
        return true;
    }
    bool WriteLE32At(std::uint64_t Pos, std::uint32_t Value) {
        char b[4];
        PutLE32(b, Value);
        return file_.Write(std::string_view(b, 4), static_cast<long long>(Pos));
    }
    std::uint64_t Length() const { return length_; }
    bool Commit() { return file_.Commit(); }

private:
    fs::PendingFile file_;
    std::uint64_t length_ = 0;
};

// Copies Count bytes of Source from From to the end of Target, in pieces.
bool CopyBytes(SourceFile& Source, std::uint64_t From, std::uint64_t Count, TargetFile& Target) {
    std::vector<char> piece(static_cast<std::size_t>(std::min<std::uint64_t>(Count, kCopyPieceBytes)));
    while (Count > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(Count, kCopyPieceBytes));
        if (!Source.Read(From, piece.data(), n) || !Target.Append(piece.data(), n)) return false;
        From += n;
        Count -= n;
    }
    return true;
}

// Gives a target written as Source's header followed by DataBytes of samples the
// sizes of what it holds (the RIFF size and the data chunk's), and puts it in
// place.
bool CompleteWav(TargetFile& Target, std::uint64_t DataOffset, std::uint64_t DataBytes) {
    const std::uint64_t riffSize = Target.Length() - 8;
    if (riffSize > std::numeric_limits<std::uint32_t>::max()) return false;
    return Target.WriteLE32At(kRiffSizeOffset, static_cast<std::uint32_t>(riffSize)) &&
           Target.WriteLE32At(DataOffset - 4, static_cast<std::uint32_t>(DataBytes)) && Target.Commit();
}

// Starts a target with a plain header of the format: "RIFF", "WAVE", a 16-byte
// "fmt " block and the "data" chunk's header, whose sizes CompleteWav fills in.
bool StartPlainTarget(const WavClipFormat& Format, TargetFile& Target) {
    char h[kPlainHeaderBytes] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    PutLE32(h + 16, 16);
    PutLE16(h + 20, Format.FormatTag);
    PutLE16(h + 22, Format.Channels);
    PutLE32(h + 24, Format.SampleRate);
    PutLE32(h + 28, Format.BytesPerSec);
    PutLE16(h + 32, Format.BlockAlign);
    PutLE16(h + 34, Format.BitsPerSample);
    std::memcpy(h + 36, "data", 4);
    return Target.Append(h, sizeof h);
}

// Starts a target with Source's header: its bytes up to the samples where they
// hold the format, else (a "fmt " chunk after the data) a plain header of the
// same format. Gives where the target's samples start; nullopt when it cannot
// be written.
std::optional<std::uint64_t> StartTarget(SourceFile& Source, const WavClipFormat& Format, TargetFile& Target) {
    if (Format.FormatOffset < Format.DataOffset) {
        if (!CopyBytes(Source, 0, Format.DataOffset, Target)) return std::nullopt;
        return Format.DataOffset;
    }
    if (!StartPlainTarget(Format, Target)) return std::nullopt;
    return kPlainHeaderBytes;
}

// The format of a WAV file whose header a target can take: the data chunk's
// header lies inside the file before the data.
std::optional<WavClipFormat> ReadSourceFormat(const std::string& Path) {
    std::optional<WavClipFormat> format = ReadWavClipFormat(Path);
    if (format && format->DataOffset < kSmallestDataOffset) return std::nullopt;
    return format;
}

// Whether the file is a RIFF file of form "WAVE" at all (what a gain change
// tells the user about, as against a WAVE file it cannot take).
bool IsRiffWave(const std::string& Path) {
    io::RiffParserClass riff;
    if (!riff.OpenFile(fs::Resolve(Path))) return false;
    riff.ParseFile();
    return riff.FindChunk(0, "RIFF", "WAVE", io::RiffParserClass::kAnywhere) >= 0;
}

// The channel's event list (by its ID among the user channels) and the clip the
// event is; nullopt when either is not there.
struct ClipEvent {
    ChannelClass* Events = nullptr;
    double Start = 0.0;
    AudioClipData Clip;
};
std::optional<ClipEvent> FindClip(std::int32_t ChannelID, std::int32_t EventID) {
    const std::int32_t slot = GetChannelIndex(ChannelID);
    if (slot < 0) return std::nullopt;
    ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get();
    if (!cc) return std::nullopt;
    const std::int32_t index = cc->GetEvent_I(EventID);
    double start = 0.0;
    std::int32_t type = 0;
    std::int32_t id = 0;
    EventData data;
    if (index < 0 || cc->ReadEvent(index, start, type, id, data) < 0 || type != EventType_AudioClip) return std::nullopt;
    const AudioClipData* const* clip = std::get_if<const AudioClipData*>(&data);
    if (!clip || !*clip) return std::nullopt;
    return ClipEvent{cc, start, **clip};
}

// Removes the files made under a clip number an operation did not complete.
void RemoveClipFiles(std::int32_t FileN) {
    KillFileQuiet(Get_AudioFilePath(FileN));
    KillFileQuiet(Get_SnapshotPath(FileN));
}

// Copies the whole file Source to Target, put in place once complete.
bool CopyIntoClipFile(const std::string& Source, const std::string& Target) {
    SourceFile in;
    TargetFile out;
    std::error_code ec;
    const std::uintmax_t length = std::filesystem::file_size(fs::ToPath(fs::Resolve(Source)), ec);
    return !ec && in.Open(Source) && out.Open(Target) && CopyBytes(in, 0, length, out) && out.Commit();
}

// --- Samples of other encodings ---------------------------------------------------------------

// The bytes of one sample that an import turns into 16 bits: integer PCM of 16,
// 24 or 32 bits or floating point of 32 or 64 bits, each sample in a container
// of its own size, mono or stereo; 0 for any other encoding.
std::uint32_t ConvertibleSampleBytes(const WavClipFormat& f) {
    if ((f.Channels != 1 && f.Channels != 2) || f.BlockAlign % f.Channels != 0) return 0;
    const std::uint32_t bytes = f.BlockAlign / f.Channels;
    if (f.BitsPerSample != 8 * bytes) return 0;
    if (f.SampleTag == kWavTagPcm && bytes >= 2 && bytes <= 4) return bytes;
    if (f.SampleTag == kWavTagFloat && (bytes == 4 || bytes == 8)) return bytes;
    return 0;
}

// A value on the 16-bit scale to the nearest sample (halves to even), clipped.
std::int16_t Nearest16(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
}

std::int16_t SampleTo16(const unsigned char* p, std::uint32_t Bytes, bool Float) {
    std::uint64_t bits = 0;
    for (std::uint32_t i = 0; i < Bytes; ++i) bits |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    if (Float) {
        const double v = Bytes == 4 ? static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits)))
                                    : std::bit_cast<double>(bits);
        return Nearest16(v * 32768.0);
    }
    // Sign-extended from its top bit, then scaled down to 16 bits.
    const unsigned shift = 64 - 8 * Bytes;
    const auto v = static_cast<std::int64_t>(bits << shift) >> shift;
    return Nearest16(std::ldexp(static_cast<double>(v), -static_cast<int>(8 * (Bytes - 2))));
}

// Writes Source's samples, of an encoding ConvertibleSampleBytes takes, to
// Target as 16-bit PCM of the same rate and channels; false (and no Target)
// when Source cannot be read or Target cannot be written.
bool ConvertWavTo16Bit(const std::string& Source, const WavClipFormat& Format, const std::string& Target) {
    const std::uint32_t sampleBytes = ConvertibleSampleBytes(Format);
    if (sampleBytes == 0) return false;
    const bool isFloat = Format.SampleTag == kWavTagFloat;
    WavClipFormat plain = Format;
    plain.FormatTag = kWavTagPcm;
    plain.BitsPerSample = 16;
    plain.BlockAlign = static_cast<std::uint16_t>(2 * Format.Channels);
    plain.BytesPerSec = Format.SampleRate * plain.BlockAlign;

    SourceFile in;
    TargetFile out;
    if (!in.Open(Source) || !out.Open(Target) || !StartPlainTarget(plain, out)) return false;
    const std::uint64_t frames = Format.DataSize / Format.BlockAlign;
    const std::uint64_t piece = kGainPieceSamples / Format.Channels;  // frames at a time
    std::vector<char> from(static_cast<std::size_t>(piece * Format.BlockAlign));
    std::vector<char> to(static_cast<std::size_t>(piece * plain.BlockAlign));
    for (std::uint64_t done = 0; done < frames;) {
        const std::uint64_t n = std::min(frames - done, piece);
        const std::uint64_t samples = n * Format.Channels;
        const auto bytes = static_cast<std::size_t>(n * Format.BlockAlign);
        if (!in.Read(Format.DataOffset + done * Format.BlockAlign, from.data(), bytes)) return false;
        for (std::uint64_t i = 0; i < samples; ++i) {
            const auto* at = reinterpret_cast<const unsigned char*>(from.data()) + i * sampleBytes;
            const std::int16_t sample = SampleTo16(at, sampleBytes, isFloat);
            PutLE16(&to[static_cast<std::size_t>(2 * i)], static_cast<std::uint16_t>(sample));
        }
        if (!out.Append(to.data(), static_cast<std::size_t>(2 * samples))) return false;
        done += n;
    }
    return CompleteWav(out, kPlainHeaderBytes, frames * plain.BlockAlign);
}

}  // namespace

ClipFileServices& ClipFileHooks() { return gServices; }

bool ImportConverts(const WavClipFormat& Format) {
    return !Format.Is16BitPcm() && ConvertibleSampleBytes(Format) != 0;
}

// --- Import --------------------------------------------------------------------------------

bool Import_WavFile(const std::string& Source, std::int32_t& FileN, std::int32_t& LengthMS) {
    const std::int32_t n = Get_FreeAudioFileN(0);
    FileN = n;
    Working working("Loading wav file");
    ui::DoEvents();

    // Samples of more bits or of floating point become the clips' 16 bits
    // (rounded to the nearest value, no dither), and the overview is built from
    // the clip file that holds them; a 16-bit file is copied as it is, once its
    // overview could be built.
    const std::optional<WavClipFormat> format = ReadSourceFormat(Source);
    const bool convert = format && ImportConverts(*format);
    if (!convert && !Create_WavSnapshot(Source, Get_SnapshotPath(n), kOverviewMsPerBlock, LengthMS)) {
        // A WAVE file of another encoding is told which ones are taken.
        const bool otherEncoding = format && !format->Is16BitPcm();
        ui::ShowError(otherEncoding ? std::string(kInvalidFile) + "\r\n" + kImportableFormats : kInvalidFile);
        return false;
    }

    working.DisableMainWindows();
    const std::string target = Get_AudioFilePath(n);
    if (!(convert ? ConvertWavTo16Bit(Source, *format, target) : CopyIntoClipFile(Source, target))) {
        KillFileQuiet(Get_SnapshotPath(n));
        working.HideStatus();
        ui::ShowError(kErrorCreatingFile);
        return false;
    }
    if (convert && !Create_WavSnapshot(target, Get_SnapshotPath(n), kOverviewMsPerBlock, LengthMS)) {
        KillFileQuiet(target);
        working.HideStatus();
        ui::ShowError(kInvalidFile);
        return false;
    }
    ++AudioFilesCreated;
    return true;
}

// --- Gain ----------------------------------------------------------------------------------

bool Apply_WavGain(const std::string& Source, const std::string& Target, double Factor) {
    if (!fs::IsFile(Source)) return false;
    const std::optional<WavClipFormat> format = ReadSourceFormat(Source);
    if (!format) {
        if (!IsRiffWave(Source)) ui::MsgBox(kInvalidFile);
        return false;
    }
    // Only 16-bit samples can be scaled as such; a factor that is no number
    // would give none.
    if (!format->Is16BitPcm() || !std::isfinite(Factor)) return false;

    // Whole frames of the samples really present.
    const std::uint64_t frame = 2u * format->Channels;
    const std::uint64_t dataBytes = format->DataSize / frame * frame;

    SourceFile in;
    TargetFile out;
    if (!in.Open(Source) || !out.Open(Target)) return false;
    const std::optional<std::uint64_t> targetData = StartTarget(in, *format, out);
    if (!targetData) return false;
    std::vector<char> piece(kGainPieceSamples * 2);
    std::vector<std::int16_t> samples(kGainPieceSamples);
    for (std::uint64_t done = 0; done < dataBytes;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(dataBytes - done, piece.size()));
        if (!in.Read(format->DataOffset + done, piece.data(), n)) return false;
        for (std::size_t i = 0; i + 1 < n; i += 2) samples[i / 2] = LoadInt16LE(&piece[i]);
        ApplyGain(samples.data(), n / 2, Factor);
        for (std::size_t i = 0; i + 1 < n; i += 2) {
            const auto s = static_cast<std::uint16_t>(samples[i / 2]);
            piece[i] = static_cast<char>(s & 0xFF);
            piece[i + 1] = static_cast<char>(s >> 8);
        }
        if (!out.Append(piece.data(), n)) return false;
        done += n;
    }
    return CompleteWav(out, *targetData, dataBytes);
}

void Change_AudioClipVolume(std::int32_t ChannelID, std::int32_t EventID, double Factor) {
    Working working("Changing volume");
    working.DisableMainWindows();
    ui::DoEvents();

    std::optional<ClipEvent> found = FindClip(ChannelID, EventID);
    if (!found) return;
    AudioClipData clip = found->Clip;
    const std::int32_t n = Get_FreeAudioFileN(0);
    const std::uint64_t messagesBefore = ui::MessagesShown();
    // The clip keeps its length: the overview's is not taken.
    std::int32_t lengthMS = 0;
    const bool written = Apply_WavGain(Get_AudioFilePath(clip.FileN), Get_AudioFilePath(n), Factor);
    if (!written || !Create_WavSnapshot(Get_AudioFilePath(n), Get_SnapshotPath(n), kOverviewMsPerBlock, lengthMS)) {
        // The clip keeps the file it has; the file written for it goes (a
        // failed overview removes itself).
        if (written) KillFileQuiet(Get_AudioFilePath(n));
        working.HideStatus();
        if (ui::MessagesShown() == messagesBefore) ui::ShowError(kErrorCreatingFile);
        return;
    }
    clip.FileN = n;
    found->Events->Set_Event_Properties(EventID, EventData(&clip));
    ++AudioFilesCreated;
}

// --- Split ---------------------------------------------------------------------------------

bool Split_WavFile(const std::string& Source, const std::string& Target1, const std::string& Target2,
                   std::int32_t SplitMS) {
    if (!fs::IsFile(Source)) return false;
    const std::optional<WavClipFormat> format = ReadSourceFormat(Source);
    if (!format || format->FormatTag != 1) return false;
    const std::uint64_t frame = static_cast<std::uint64_t>(format->BitsPerSample / 8) * format->Channels;
    if (frame == 0) return false;

    // The split's byte offset: the time's bytes rounded to a whole byte, then
    // down to a whole frame.
    const double bytesPerMs =
        static_cast<double>(format->BitsPerSample / 8) * format->Channels * format->SampleRate / 1000.0;
    const double at = std::nearbyint(bytesPerMs * static_cast<double>(SplitMS));
    const std::uint64_t dataBytes = format->DataSize / frame * frame;
    // Each part must hold data.
    if (!(at > 0.0) || at >= static_cast<double>(dataBytes)) return false;
    const std::uint64_t first = static_cast<std::uint64_t>(at) / frame * frame;
    if (first == 0) return false;
    const std::uint64_t second = dataBytes - first;

    SourceFile in;
    TargetFile out1;
    TargetFile out2;
    if (!in.Open(Source) || !out1.Open(Target1) || !out2.Open(Target2)) return false;
    const std::optional<std::uint64_t> targetData1 = StartTarget(in, *format, out1);
    const std::optional<std::uint64_t> targetData2 = targetData1 ? StartTarget(in, *format, out2) : std::nullopt;
    if (!targetData2 || !CopyBytes(in, format->DataOffset, first, out1) ||
        !CopyBytes(in, format->DataOffset + first, second, out2) || !CompleteWav(out1, *targetData1, first))
        return false;
    if (!CompleteWav(out2, *targetData2, second)) {
        KillFileQuiet(Target1);  // no half of a split alone
        return false;
    }
    return true;
}

void Split_AudioClip(std::int32_t ChannelID, std::int32_t EventID, std::int32_t SplitMS) {
    Working working("Splitting file");
    working.DisableMainWindows();
    ui::DoEvents();

    const std::optional<ClipEvent> found = FindClip(ChannelID, EventID);
    if (!found) return;
    const AudioClipData& clip = found->Clip;
    // Neither file exists yet: the second number is looked for past the first.
    const std::int32_t d = Get_FreeAudioFileN(0);
    const std::int32_t e = Get_FreeAudioFileN(d + 1);

    std::int32_t length1 = 0;
    std::int32_t length2 = 0;
    const bool split = Split_WavFile(Get_AudioFilePath(clip.FileN), Get_AudioFilePath(d), Get_AudioFilePath(e), SplitMS);
    if (!split || !Create_WavSnapshot(Get_AudioFilePath(e), Get_SnapshotPath(e), kOverviewMsPerBlock, length2) ||
        !Create_WavSnapshot(Get_AudioFilePath(d), Get_SnapshotPath(d), kOverviewMsPerBlock, length1)) {
        // The clip stays whole; the files written for its parts go.
        if (split) {
            RemoveClipFiles(d);
            RemoveClipFiles(e);
        }
        ui::ShowError(kErrorSplitting);
        return;
    }

    AudioClipData head;
    head.Used = 0;
    head.LengthMS = length1;
    head.FadeInEndMS = clip.FadeInEndMS;
    head.FadeOutStartMS = -1;
    head.Take = clip.Take;
    head.FileN = d;
    AudioClipData tail;
    tail.Used = 0;
    tail.LengthMS = length2;
    tail.FadeInEndMS = -1;
    // A fade-out that began before the split covers the whole second part.
    tail.FadeOutStartMS = clip.FadeOutStartMS == -1 ? -1 : std::max(clip.FadeOutStartMS - SplitMS, 0);
    tail.Take = clip.Take;
    tail.FileN = e;
    const double tailStart = TimeMS_To_TimePos(TimePos_To_TimeMS(found->Start) + SplitMS);
    if (gServices.SendAddClip) {
        gServices.SendAddClip(ChannelID, found->Start, head);
        gServices.SendAddClip(ChannelID, tailStart, tail);
    }
    AudioFilesCreated += 2;

    // One song-length update for the whole change, at the end.
    struct SongLengthOff {
        SongLengthOff() { UpdateSongLength_Enabled = false; }
        ~SongLengthOff() { UpdateSongLength_Enabled = true; }
    };
    {
        const SongLengthOff off;
        if (gServices.SendDeleteEvent) gServices.SendDeleteEvent(ChannelID, EventID);
    }
    if (gServices.SendAddEventsDone) gServices.SendAddEventsDone(ChannelID);
}

}  // namespace mvr
