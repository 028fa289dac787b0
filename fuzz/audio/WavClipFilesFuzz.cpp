// One input as a clip's WAV file through the readers of clip files: the format
// reader, the overview builder, the import, the clip view over the imported
// clip, the gain change and the split.
// Whatever the bytes, the reader's sizes lie in the file; an overview is written
// exactly for the 16-bit PCM files it accepts, its size agrees with its block
// count, and a refused file leaves no overview; the import takes what the
// overview builder takes, copied, and the files of more bits or of floating
// point, as 16-bit PCM of their rate and channels; a missing file is refused; the imported clip's
// overview reads back in the clip view as written, drawn over the clip's length
// exactly where it has blocks; every file the gain and the split write reads back as
// 16-bit PCM whose data size field holds its data, and a refused one leaves none.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "audio/AudioFiles.h"
#include "audio/ClipFileOps.h"
#include "audio/WavClipFormat.h"
#include "audio/WavSnapshot.h"
#include "audio/editor/ClipOverview.h"
#include "audio/editor/WavViewLogic.h"
#include "base/Settings.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "platform/files/BinaryFile.h"
#include "platform/ui/Ui.h"
#include "../FuzzSupport.h"

namespace {

using mvr::fuzz::QuietUi;
using mvr::fuzz::Require;

// A folder of its own for the run's files (the projects audio folder of project
// 1 as well), removed at the end.
const std::string& Folder() {
    static const mvr::fuzz::RunFolder folder("/tmp/melvora-fuzz-wav-XXXXXX");
    return folder.Path();
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// A file a clip operation wrote: PCM of its source's format, with a data size
// field that holds its data, in whole frames.
std::uint32_t WrittenDataSize(const std::string& path, const mvr::WavClipFormat& source) {
    const std::optional<mvr::WavClipFormat> f = mvr::ReadWavClipFormat(path);
    Require(f && f->FormatTag == source.FormatTag && f->Channels == source.Channels &&
            f->SampleRate == source.SampleRate && f->BitsPerSample == source.BitsPerSample);
    Require(f->DataSizeField == f->DataSize);
    return f->DataSize;
}

// The overview's checks: its size is the header and two bytes per channel of
// every block the count field gives.
void CheckOverview(const std::string& snpPath, const mvr::WavClipFormat& f, std::int32_t lengthMS) {
    std::ifstream in(snpPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Require(bytes.size() >= 22 && bytes.compare(0, 6, "Snap01") == 0);
    mvr::io::BinaryReader r(bytes);
    r.Seek(7);
    const std::int32_t channels = r.ReadInt32();
    const std::int32_t count = r.ReadInt32();
    const std::int32_t msPerBlock = r.ReadInt32();
    const std::int32_t rate = r.ReadInt32();
    Require(channels == f.Channels && msPerBlock == 10 && rate == static_cast<std::int32_t>(f.SampleRate));
    Require(count >= -2);
    Require(bytes.size() == 22 + 2 * static_cast<std::uint64_t>(channels) * (static_cast<std::uint64_t>(count) + 2));
    // A block of 10 ms holds rate / 100 frames: no more blocks than the data fills
    // (and one short block at the end).
    Require(static_cast<std::uint64_t>(count) + 2 <= f.DataSize / (2u * f.Channels * (f.SampleRate / 100)) + 1);
    Require(lengthMS >= 0);
    for (std::size_t i = 22; i < bytes.size(); ++i) Require(static_cast<unsigned char>(bytes[i]) <= 128);
}

// The imported clip as the audio editor shows it: its overview file read by the
// clip view gives the fields and blocks written (the count field is two less
// than the blocks, so the file always holds it); at 120 BPM and 50 pixels a beat
// a column is 10 ms, one block, and the view over the clip's length draws a
// column exactly where its block lies within that count.
void CheckClipView(const std::string& snpPath, const mvr::WavClipFormat& f, std::int32_t lengthMS) {
    std::ifstream in(snpPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    mvr::io::BinaryReader r(bytes);
    r.Seek(11);
    const std::int32_t count = r.ReadInt32();
    mvr::TempoMap.Clear();
    mvr::SongBPM = 120;
    mvr::WavViewLogic view;
    const std::int32_t width = std::min(lengthMS / 10 + 1, 5000);
    view.Move(0, 0, width, 60);
    view.InitData(snpPath, 0.0, 0, 50.0, width, 0, lengthMS);
    Require(view.Loaded() == (count >= 0));
    if (!view.Loaded()) return;
    Require(view.Snapshot.SnpChannels == f.Channels && view.Snapshot.SnpMsPerBlock == 10 &&
            view.Snapshot.SnpSampleRate == static_cast<std::int32_t>(f.SampleRate));
    Require(view.Snapshot.SnpBlockCount == count);
    Require(view.Snapshot.Overview.size() == 2u * f.Channels * static_cast<std::size_t>(count) &&
            std::equal(view.Snapshot.Overview.begin(), view.Snapshot.Overview.end(), bytes.begin() + 22,
                       [](std::uint8_t a, char b) { return a == static_cast<unsigned char>(b); }));
    const mvr::ColumnRange drawn = view.DrawnColumns();
    for (std::int32_t x = drawn.StartX; x <= drawn.EndX; ++x)
        for (std::int32_t lane = 0; lane < f.Channels; ++lane) {
            std::int32_t y1 = 0, y2 = 0;
            Require(view.ColumnLine(x, lane, y1, y2) == (x < count));
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string wavPath = Folder() + "/0-1.wav";
    const std::string snpPath = Folder() + "/0-1.snp";
    {
        std::ofstream out(wavPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Require(static_cast<bool>(out));
    }

    const std::optional<mvr::WavClipFormat> format = mvr::ReadWavClipFormat(wavPath);
    if (format) {
        Require(format->SampleRate >= 100 && format->SampleRate <= 384000);
        Require(format->DataSize <= format->DataSizeField);
        Require(format->FileLength == size);
        Require(format->DataOffset + format->DataSize <= format->FileLength);
    }

    std::int32_t lengthMS = -1;
    const bool written = mvr::Create_WavSnapshot(wavPath, snpPath, 10, lengthMS);
    Require(written == (format && format->Is16BitPcm()));
    if (written)
        CheckOverview(snpPath, *format, lengthMS);
    else
        Require(lengthMS == -1 && !std::filesystem::exists(snpPath));

    // The import: a new clip file of project 1 with its overview, for exactly the
    // files the overview builder takes (a copy) and those it converts.
    static QuietUi quiet;
    mvr::ui::InstallUi(&quiet);
    mvr::Projects_AudioPath = Folder();
    mvr::ProjectID = 1;
    static const bool missingRefused = [] {
        std::int32_t n = -1, ms = -1;
        return !mvr::Import_WavFile(Folder() + "/missing.wav", n, ms) && !Exists(Folder() + "/missing.wav");
    }();
    Require(missingRefused);
    std::int32_t fileN = -1;
    std::int32_t importMS = -1;
    const bool converts = format && mvr::ImportConverts(*format);
    const bool imported = mvr::Import_WavFile(wavPath, fileN, importMS);
    Require(imported == (written || converts));
    if (imported && converts) {
        const std::optional<mvr::WavClipFormat> clip = mvr::ReadWavClipFormat(mvr::Get_AudioFilePath(fileN));
        Require(clip && clip->Is16BitPcm() && clip->Channels == format->Channels &&
                clip->SampleRate == format->SampleRate && clip->DataSizeField == clip->DataSize);
        Require(clip->DataSize == format->DataSize / format->BlockAlign * 2u * format->Channels);
        Require(clip->FileLength == 44u + clip->DataSize);
        CheckOverview(mvr::Get_SnapshotPath(fileN), *clip, importMS);
        CheckClipView(mvr::Get_SnapshotPath(fileN), *clip, importMS);
    } else if (imported) {
        Require(importMS == lengthMS);
        Require(std::filesystem::file_size(mvr::Get_AudioFilePath(fileN)) == size);
        Require(Exists(mvr::Get_SnapshotPath(fileN)));
        CheckClipView(mvr::Get_SnapshotPath(fileN), *format, importMS);
    } else {
        Require(!Exists(mvr::Get_AudioFilePath(fileN)) && !Exists(mvr::Get_SnapshotPath(fileN)));
    }

    // The gain (16-bit PCM only) and the split (any PCM) in the middle of the
    // data, each on the whole frames of the data.
    const std::string gained = Folder() + "/gain.wav";
    const std::string part1 = Folder() + "/part1.wav";
    const std::string part2 = Folder() + "/part2.wav";
    const std::uint64_t frame = format ? std::uint64_t{format->BitsPerSample} / 8 * format->Channels : 0;
    const std::uint64_t wholeFrames = frame > 0 ? format->DataSize / frame * frame : 0;
    if (mvr::Apply_WavGain(wavPath, gained, 0.5)) {
        Require(format && format->Is16BitPcm());
        Require(WrittenDataSize(gained, *format) == wholeFrames);
    } else {
        Require(!Exists(gained));
    }
    const std::int32_t middleMS =
        frame > 0 ? static_cast<std::int32_t>(wholeFrames / 2 / frame * 1000 / format->SampleRate) : 0;
    if (mvr::Split_WavFile(wavPath, part1, part2, middleMS)) {
        Require(format && format->FormatTag == 1);
        const std::uint32_t first = WrittenDataSize(part1, *format);
        const std::uint32_t second = WrittenDataSize(part2, *format);
        Require(first > 0 && second > 0 && first % frame == 0 && first + second == wholeFrames);
    } else {
        Require(!Exists(part1) && !Exists(part2));
    }

    std::error_code ignored;
    for (const std::string& made :
         {snpPath, mvr::Get_AudioFilePath(fileN), mvr::Get_SnapshotPath(fileN), gained, part1, part2})
        std::filesystem::remove(made, ignored);
    return 0;
}
