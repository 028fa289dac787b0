#include "audio/AudioFiles.h"

#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <unordered_set>

#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/UndoModule.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"

namespace mvr {

std::int32_t ProjectID = 0;
std::int32_t AudioFilesCreated = 0;

namespace {

// The bound of the clean-up before any number is marked.
constexpr std::int64_t kFirstBound = 10;
// How far above a marked number the bound goes when that number raises it.
constexpr std::int64_t kBoundMargin = 50;

// The numbers the clips use, as the last list built holds them, and the largest
// number the clean-up looks at. The bound follows the marks in their order, as
// a list that grows to hold each number (and 50 more) would: a set keeps the
// numbers, so a damaged number near 2^31 costs no memory.
std::unordered_set<std::int32_t> gUsed;
std::int64_t gBound = kFirstBound;

}  // namespace

std::string AudioClipPath(std::int32_t ProjectID, std::int32_t ClipN, std::string_view Extension) {
    return fs::Join(Projects_AudioPath, std::to_string(ProjectID) + "-" + std::to_string(ClipN) + std::string(Extension));
}

std::vector<AudioClipFile> ListAudioClipFiles(std::int32_t ProjectID, std::string_view Extension) {
    std::vector<AudioClipFile> files;
    const std::string prefix = std::to_string(ProjectID) + "-";
    for (const fs::FolderEntry& e : fs::ListFolder(Projects_AudioPath)) {
        if (e.isFolder || e.name.size() < prefix.size() + Extension.size()) continue;
        if (e.name.compare(0, prefix.size(), prefix) != 0) continue;
        if (text::ToLower(e.name.substr(e.name.size() - Extension.size())) != text::ToLower(Extension)) continue;
        AudioClipFile f{e.path, std::nullopt};
        const std::string number = e.name.substr(prefix.size(), e.name.size() - prefix.size() - Extension.size());
        std::int32_t k = 0;
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos && ParseLong(number, k))
            f.ClipN = k;
        files.push_back(std::move(f));
    }
    return files;
}

std::string Get_AudioFilePath(std::int32_t FileN) { return AudioClipPath(ProjectID, FileN, kAudioClipExtension); }

std::string Get_SnapshotPath(std::int32_t FileN) { return AudioClipPath(ProjectID, FileN, kAudioOverviewExtension); }

std::int32_t Get_FreeAudioFileN(std::int32_t StartN) {
    std::int32_t n = StartN;
    // The largest number is taken as free rather than wrapped round to negative ones.
    while (n < std::numeric_limits<std::int32_t>::max() && fs::IsFile(Get_AudioFilePath(n))) ++n;
    return n;
}

void Mark_AudioFileUsed(std::int32_t FileN) {
    if (FileN < 0) return;
    if (FileN > gBound) gBound = static_cast<std::int64_t>(FileN) + kBoundMargin;
    gUsed.insert(FileN);
}

void Build_UsedAudioFileList(bool IncludeUndo) {
    gUsed.clear();
    gBound = kFirstBound;
    for (int slot = 0; slot < kUserChannelSlots; ++slot) {
        const ChannelRecord& rec = ChannelTable[static_cast<std::size_t>(slot)];
        if (!ChannelSlotInUse(slot) || !IsAudioChannel(rec)) continue;
        if (const ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get())
            cc->wGen_CC_UsedWav_List();
    }
    if (!IncludeUndo) return;
    // The steps from the newest (slot 0) to the oldest (the stack's "count").
    for (std::int32_t i = 0; i <= UndoModule::UndoCount(); ++i)
        if (const UndoClass* step = UndoModule::UndoStep(i)) step->wGen_CC_UsedWav_List();
    for (std::int32_t i = 0; i <= UndoModule::RedoCount(); ++i)
        if (const UndoClass* step = UndoModule::RedoStep(i)) step->wGen_CC_UsedWav_List();
}

bool AudioFileUsed(std::int32_t FileN) { return gUsed.count(FileN) != 0; }

void Delete_UnusedAudioFiles(bool IncludeUndo) {
    // Without the list of used numbers every file would look unused.
    if (!Services().Mark_AudioFileUsed) {
        ConsoleLog("The unused audio files were kept: no clip can be marked as used");
        return;
    }
    try {
        Build_UsedAudioFileList(IncludeUndo);
    } catch (const std::exception& e) {
        ConsoleLog(std::string("The unused audio files were kept: ") + e.what());
        return;
    }
    // The files of the numbers 0 to the bound that exist: the project's ".wav"
    // files, whatever their number, rather than every number up to the bound.
    for (const AudioClipFile& f : ListAudioClipFiles(ProjectID, kAudioClipExtension)) {
        if (!f.ClipN || *f.ClipN > gBound || AudioFileUsed(*f.ClipN)) continue;
        const std::int32_t n = *f.ClipN;
        // Only the file of the number itself ("7-3.wav", not "7-03.wav").
        const std::string name = std::filesystem::path(f.Path).filename().string();
        const std::string own = std::filesystem::path(fs::ToNative(Get_AudioFilePath(n))).filename().string();
        if (text::ToLower(name) != text::ToLower(own)) continue;
        KillFileQuiet(f.Path);
        KillFileQuiet(fs::Resolve(Get_SnapshotPath(n)));
    }
}

namespace {

// Why a clip's file cannot be played; "" when it can.
std::string ClipFileProblem(const std::string& path) {
    // Looked up once, without regard to case.
    const std::optional<std::string> found = fs::FindNoCase(path);
    std::error_code ec;
    if (!found || !std::filesystem::is_regular_file(*found, ec)) return "the file is missing";
    switch (audio::ProbeFileStream(*found)) {
        case audio::ErrorCode::None: return {};
        case audio::ErrorCode::FileOpen: return "the file cannot be opened";
        case audio::ErrorCode::BadFormat: return "the file's sample rate or channel count cannot be played";
        default: return "the file is damaged or is no sound file";
    }
}

}  // namespace

std::vector<UnreadableClip> FindUnreadableClips() {
    std::vector<UnreadableClip> found;
    for (int slot = 0; slot < kUserChannelSlots; ++slot) {
        const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        if (!ChannelSlotInUse(slot) || !IsAudioChannel(r)) continue;
        const ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get();
        if (!cc) continue;
        cc->ForEachEventInOrder([&](std::int32_t, double start, std::int32_t type, std::int32_t, const EventData& data) {
            if (type != EventType_AudioClip) return true;
            const auto* clip = std::get_if<const AudioClipData*>(&data);
            if (!clip || !*clip) return true;
            const std::string path = Get_AudioFilePath((*clip)->FileN);
            if (std::string problem = ClipFileProblem(path); !problem.empty())
                found.push_back(UnreadableClip{text::TrimBlanks(r.Name), start, path, std::move(problem)});
            return true;
        });
    }
    return found;
}

std::string UnreadableClipsMessage(const std::vector<UnreadableClip>& Clips) {
    if (Clips.empty()) return {};
    std::string text = Clips.size() == 1 ? "An audio clip of this project cannot be read and plays silent:"
                                         : "These audio clips of this project cannot be read and play silent:";
    for (const UnreadableClip& c : Clips)
        text += "\r\n" + c.ChannelName + ", bar " + BeatsToBarBeatText(c.StartBeats, 0) + ": " + c.Path + " (" +
                c.Reason + ")";
    return text;
}

}  // namespace mvr
