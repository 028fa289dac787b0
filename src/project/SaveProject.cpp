#include "project/SaveProject.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <vector>

#include "audio/AudioFiles.h"
#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "platform/text/Encoding.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "output/DLSListClass.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/MadeUntilKept.h"
#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"
#include "project/NewProject.h"
#include "project/ProjectFile.h"
#include "project/ProjectSectionTable.h"
#include "project/ProjectSections.h"
#include "project/ProjectState.h"
#include "vst/VSTProjectSections.h"

namespace mvr {
namespace {

constexpr const char* kSaveError = "Error saving file";

// "Error saving file", the file and why it could not be saved.
void TellSaveError(const std::string& Path, const std::string& Reason) {
    ConsoleLog("The project could not be saved to " + Path + ": " + Reason);
    ui::ShowError(ui::FileMessageText(kSaveError, Path, Reason));
}

bool AnyAudioChannel() { return Count_AudioChannels() > 0; }

std::string MarkerPath(std::int32_t id) { return fs::Join(Projects_AudioPath, std::to_string(id) + ".idp"); }

// The clip numbers of the project with this ID: its ".wav" files "<id>-<k>.wav".
std::vector<std::int32_t> ClipNumbers(std::int32_t id) {
    std::vector<std::int32_t> clips;
    for (const AudioClipFile& f : ListAudioClipFiles(id, kAudioClipExtension))
        if (f.ClipN) clips.push_back(*f.ClipN);
    return clips;
}

// False with the reason when the copy failed.
bool CopyFileOver(const std::string& from, const std::string& to, std::string& error) {
    // The reason names the clip that could not be read or written.
    return fs::CopyWholeFile(fs::ToNative(fs::Resolve(from)), fs::ToNative(to), &error);
}

void RemoveQuietly(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(fs::ToPath(fs::Resolve(path)), ec);
}

// Copies each clip of FromID (with its overview when it has one) to the names
// of ToID, noting each target (a copy that failed half-way too); false, with
// the reason, when a copy failed.
bool CopyClips(std::int32_t FromID, std::int32_t ToID, const std::vector<std::int32_t>& clips, fs::MadeUntilKept& made,
               std::string& error) {
    for (const std::int32_t k : clips) {
        const std::string clip = AudioClipPath(ToID, k, kAudioClipExtension);
        made.Made(clip);
        if (!CopyFileOver(AudioClipPath(FromID, k, kAudioClipExtension), clip, error)) return false;
        const std::string overview = AudioClipPath(FromID, k, kAudioOverviewExtension);
        const std::string target = AudioClipPath(ToID, k, kAudioOverviewExtension);
        if (!fs::IsFile(overview)) {
            RemoveQuietly(target);  // no stale overview for the copied clip
            continue;
        }
        made.Made(target);
        if (!CopyFileOver(overview, target, error)) return false;
    }
    return true;
}

}  // namespace

namespace {

// The IDs of the marker files "<n>.idp" in the projects audio folder.
std::set<std::int32_t> MarkedProjectIDs() {
    std::set<std::int32_t> taken;
    for (const fs::FolderEntry& e : fs::ListFolder(Projects_AudioPath)) {
        if (e.isFolder || e.name.size() <= 4 || text::ToLower(e.name.substr(e.name.size() - 4)) != ".idp") continue;
        std::int32_t n = 0;
        const std::string digits = e.name.substr(0, e.name.size() - 4);
        if (digits.find_first_not_of("0123456789") == std::string::npos && ParseLong(digits, n)) taken.insert(n);
    }
    return taken;
}

}  // namespace

std::int32_t Find_FreeProjectID() {
    const std::set<std::int32_t> taken = MarkedProjectIDs();
    for (std::int32_t n = 1; n <= kMaxProjectID; ++n)
        if (taken.count(n) == 0) return n;
    return -1;
}

bool ProjectIDMarkerNames(std::int32_t ID, const std::string& Path) {
    std::string marker;
    if (!fs::ReadWholeFile(fs::Resolve(MarkerPath(ID)), marker)) return false;
    const std::string named = text::FromStoredText(marker.substr(0, marker.find_first_of("\r\n")));
    if (named.empty()) return false;
    std::error_code ec;
    const bool same = std::filesystem::equivalent(fs::ToPath(fs::Resolve(named)), fs::ToPath(fs::Resolve(Path)), ec);
    return same && !ec;
}

namespace {

// An upper bound of the file's size for the project as it stands: the sections
// of fixed size (the effect tables, the channel list, the channel table) and
// every channel's events with their records. The file is then built in one
// allocation rather than grown and copied as it is written.
std::int64_t EstimatedFileBytes() {
    std::int64_t bytes = 256 * 1024;
    for (int slot = 0; slot < kUserChannelSlots; ++slot) {
        if (!ChannelSlotInUse(slot)) continue;
        const ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get();
        if (!cc) continue;
        bytes += 64 + static_cast<std::int64_t>(cc->GetTotalEvents() + 1) * kChannelEventBytes +
                 static_cast<std::int64_t>(cc->GetStoreCount(EventType_Note)) * kNoteDataBytes +
                 static_cast<std::int64_t>(cc->GetStoreCount(EventType_QChord)) * kQChordDataBytes +
                 static_cast<std::int64_t>(cc->GetStoreCount(EventType_Block)) * kEventBlockBytes +
                 static_cast<std::int64_t>(cc->GetStoreCount(EventType_MCEvent)) * kMCEventDataBytes +
                 static_cast<std::int64_t>(cc->GetStoreCount(EventType_AudioClip)) * kAudioClipDataBytes;
    }
    return bytes;
}

}  // namespace

bool BuildProjectFile(std::string& Bytes, std::int32_t SaveID, bool SynthOutput, std::string* Reason) {
    io::BinaryWriter w;
    w.Reserve(EstimatedFileBytes());
    const std::vector<const ProjectSectionRow*> sections = WrittenSections(SynthOutput);
    WriteProjectHeader(w, static_cast<std::int32_t>(sections.size()) - 1);
    std::vector<ProjectSectionEntry> entries;
    const SectionSaveContext context{SaveID};
    for (const ProjectSectionRow* s : sections) {
        entries.push_back(ProjectSectionEntry{s->Name, static_cast<std::int32_t>(w.Pos()), s->Version});
        if (!s->Write(w, context)) {
            if (Reason) *Reason = std::string("section ") + s->Name + " cannot be written";
            return false;
        }
    }
    if (!WriteProjectDirectory(w, entries)) {
        if (Reason) *Reason = "the section directory does not fit the file's header";
        return false;
    }
    Bytes = w.Take();
    return true;
}

namespace {

// The ID of a project saved under a new name: 0 without audio channels, else the
// first free ID, reserved by its marker file (which names Path). False, with
// the message shown, when no ID can be taken.
bool TakeNewProjectID(const std::string& Path, std::int32_t& SaveID, fs::MadeUntilKept& made) {
    SaveID = 0;
    if (!AnyAudioChannel()) return true;
    SaveID = Find_FreeProjectID();
    if (SaveID == -1) {
        ui::ShowError("Can't find a free project ID.\r\nFile won't be saved");
        return false;
    }
    const std::string marker = fs::Resolve(MarkerPath(SaveID));
    made.Made(marker);
    std::string error;
    if (!fs::WriteWorkFile(marker, text::ToStoredText(Path) + "\r\n", false, &error)) {
        TellSaveError(Path, "the project ID's marker file cannot be written (" + error + ")");
        return false;
    }
    return true;
}

// The project ID that the project file at Path records ("GlobalVariables" of
// version 3), read from its directory and that section alone; nullopt for a
// file that is missing, damaged or records none.
std::optional<std::int32_t> RecordedProjectID(const std::string& Path) {
    // The file a save of Path replaces (see ReplaceProjectFile).
    const std::filesystem::path file = fs::ToPath(fs::ResolveFolder(Path));
    std::error_code ec;
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file, ec));
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) return std::nullopt;
    const auto readAt = [&](std::int64_t offset, std::int64_t count) {
        std::string bytes(static_cast<std::size_t>(count), '\0');
        in.clear();
        in.seekg(offset);
        in.read(bytes.data(), count);
        bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        return bytes;
    };
    io::BinaryReader head(readAt(0, kFirstSectionPosition - 1));
    std::vector<ProjectSectionEntry> entries;
    if (ReadProjectHeader(head).Kind != ProjectFileKind::Project || !ReadProjectDirectory(head, entries, nullptr, size))
        return std::nullopt;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].Name != Section_GlobalVariables || entries[i].Version != kGlobalVariablesVersion) continue;
        // Its three texts take 64 KiB at most each.
        constexpr std::int64_t kLargestSection = 4 * 65536;
        const std::int64_t length = std::min(SectionEnd(entries, i, size) - entries[i].Position, kLargestSection);
        io::BinaryReader r(readAt(entries[i].Position - 1, length));
        GlobalVariablesRecord g;
        io::FieldReader f(r);
        Fields(f, g, kGlobalVariablesVersion);
        if (r.Ok()) return g.ProjectID;
    }
    return std::nullopt;
}

// After a save of Path completed: the IDs whose marker names that file belong
// to no project file (they were taken by saves that never completed, as one
// killed half-way), except those in Keep: the ID saved, and the one the file
// recorded before it was replaced, which a copy of that file made outside the
// program may still use. Their clips, overviews and markers go, the marker
// last. Nothing of an ID whose marker names another file is touched.
void RemoveIDsLeftFor(const std::string& Path, const std::set<std::int32_t>& Keep) {
    for (const std::int32_t id : MarkedProjectIDs()) {
        if (id == 0 || Keep.count(id) != 0 || !ProjectIDMarkerNames(id, Path)) continue;
        ConsoleLog("Project ID " + std::to_string(id) + " was taken for " + Path +
                   ", which no longer records it: its clips are removed");
        for (const std::string_view extension : {kAudioClipExtension, kAudioOverviewExtension})
            for (const AudioClipFile& f : ListAudioClipFiles(id, extension)) RemoveQuietly(f.Path);
        RemoveQuietly(MarkerPath(id));
    }
}

bool ReplaceProjectFile(const std::string& Path, const std::string& Bytes) {
    std::string error;
    // The file the user named, not another whose name differs only in case.
    if (fs::ReplaceFileAtomically(Path, Bytes, &error, fs::TargetName::AsGiven)) return true;
    TellSaveError(Path, error);
    return false;
}

// The file's bytes, or the message and false.
bool BuildFileFor(const std::string& Path, std::string& Bytes, std::int32_t SaveID) {
    std::string reason;
    if (BuildProjectFile(Bytes, SaveID, DirectXOutputActive != 0, &reason)) return true;
    TellSaveError(Path, reason);
    return false;
}

}  // namespace

namespace {

// The folder that holds the file at Path, found as a save of Path finds it.
std::string FolderOf(const std::string& Path) {
    const std::filesystem::path folder = fs::ToPath(fs::ResolveFolder(Path)).parent_path();
    return folder.empty() ? std::string(".") : fs::FromPath(folder);
}

}  // namespace

void RemoveAbandonedProjectSaves(const std::string& ProjectFile) {
    fs::RemoveAbandonedTempsOfKind(FolderOf(ProjectFile), kProjectExtension);
}

void RemoveAbandonedSavesOfRecentProjects() {
    std::set<std::string> folders;
    for (const std::string& file : RecentFiles)
        if (!file.empty()) folders.insert(FolderOf(file));
    for (const std::string& folder : folders) fs::RemoveAbandonedTempsOfKind(folder, kProjectExtension);
}

bool SaveProjectCopy_To_File(const std::string& Path) {
    fs::MadeUntilKept made;
    std::int32_t saveID = 0;
    if (!TakeNewProjectID(Path, saveID, made)) return false;
    std::string bytes;
    if (!BuildFileFor(Path, bytes, saveID)) return false;
    // The copy gets clips of its own; the project's stay where they are.
    std::string error;
    if (saveID != 0 && !CopyClips(ProjectID, saveID, ClipNumbers(ProjectID), made, error)) {
        TellSaveError(Path, error);
        return false;
    }
    const std::optional<std::int32_t> before = RecordedProjectID(Path);
    if (!ReplaceProjectFile(Path, bytes)) return false;
    made.Keep();
    RemoveIDsLeftFor(Path, {saveID, ProjectID, before.value_or(0)});
    return true;
}

bool SaveProject_To_File(const std::string& Path, bool NewIDFlag, bool UpdateCaption) {
    // The ID to save: the project's own unless a new one is asked for or the ID
    // is another file's; a project with audio channels takes the first free ID,
    // reserved by its marker file. A save that fails leaves none of what it made
    // (the marker, the copied clips).
    fs::MadeUntilKept made;
    const bool idStays = ProjectID != 0 && !NewIDFlag && !ProjectIDBorrowed;
    std::int32_t saveID = ProjectID;
    if (!idStays && !TakeNewProjectID(Path, saveID, made)) return false;

    std::string bytes;
    if (!BuildFileFor(Path, bytes, saveID)) return false;

    // The clips go to the new ID's names first (the old names stay for now).
    const bool moveClips = !idStays && saveID != 0;
    std::vector<std::int32_t> clips;
    if (moveClips) {
        clips = ClipNumbers(ProjectID);
        std::string error;
        if (!CopyClips(ProjectID, saveID, clips, made, error)) {
            TellSaveError(Path, error);
            return false;
        }
    }

    const std::optional<std::int32_t> before = RecordedProjectID(Path);
    if (!ReplaceProjectFile(Path, bytes)) return false;
    made.Keep();

    // The file now records saveID. A project saved before under a new name keeps
    // its clips (copy mode); a project that had no ID leaves no clips behind.
    const std::int32_t oldID = ProjectID;
    ProjectID = saveID;
    ProjectIDBorrowed = false;
    if (moveClips && oldID == 0) {
        for (const std::int32_t k : clips) {
            RemoveQuietly(AudioClipPath(oldID, k, kAudioClipExtension));
            RemoveQuietly(AudioClipPath(oldID, k, kAudioOverviewExtension));
        }
    }
    RemoveIDsLeftFor(Path, {saveID, before.value_or(0)});

    ProjectChanged = false;
    ProjectPath = Path;
    if (UpdateCaption) {
        Update_MainCaption();
        LRU_Add(Path);
    }
    return true;
}

}  // namespace mvr
