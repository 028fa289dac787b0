#include "project/LoadProject.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "audio/AudioFiles.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "input/KeyMap.h"
#include "model/ChannelsListModel.h"
#include "model/ClipboardClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PatchLists.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "output/DLSListClass.h"
#include "output/GCM_Midi.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"
#include "project/ImportProjectV1.h"
#include "project/NewProject.h"
#include "project/ProjectFile.h"
#include "project/ProjectSectionTable.h"
#include "project/ProjectSections.h"
#include "project/ProjectState.h"
#include "project/SaveProject.h"
#include "vst/VSTProjectSections.h"

namespace mvr {
namespace {

constexpr const char* kLoadError = "Error loading file";
constexpr const char* kNewerVersion = "Error loading file. This file was saved using \r\na newer Melvora version";
constexpr const char* kInvalidFormat = "Invalid file format (mvr)";
constexpr const char* kVersionNotSupported = "File version not supported";

// What one load learns from the file besides the sections' content.
struct LoadState {
    bool pluginData = false;          // the file has plug-in sections
    std::int32_t fileInstallationID;  // the installation that wrote it
    std::int32_t audioChannelsLoaded = 0;
};

// Why a file was refused: the program's message and, after the file's path,
// the reason in words; a message without a reason is shown alone.
struct Refusal {
    std::string Message;
    std::string Reason;
};

// The refusal's message, on the console too.
void Tell(const Refusal& f, const std::string& Path) {
    ConsoleLog("The file " + Path + " was refused: " + (f.Reason.empty() ? f.Message : f.Reason));
    ui::ShowError(f.Reason.empty() ? f.Message : ui::FileMessageText(f.Message, Path, f.Reason));
}

bool SynthOutput() { return DirectXOutputActive != 0; }

// A section of a version this program does not read.
std::optional<Refusal> VersionRefusal(const ProjectSectionEntry& e, const ProjectSectionRow& s) {
    if (e.Version >= 1 && e.Version <= s.Version) return std::nullopt;
    return Refusal{kNewerVersion, "section " + e.Name + " has version " + std::to_string(e.Version) +
                                      "; this version reads " +
                                      (s.Version == 1 ? std::string("version 1") : "versions 1 to " + std::to_string(s.Version))};
}

// Calls f(entry index, row) for every section the load reads, in the loader's order.
template <class F>
std::optional<Refusal> ForEachSectionRead(const std::vector<ProjectSectionEntry>& entries, F&& f) {
    for (const ProjectSectionRow* s : SectionsInReadOrder()) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].Name != s->Name) continue;
            if (std::optional<Refusal> refused = f(i, *s)) return refused;
        }
    }
    return std::nullopt;
}

// What can be told about a file before the open project is touched: the
// version of every section that will be read.
std::optional<Refusal> CheckSectionVersions(const std::vector<ProjectSectionEntry>& entries) {
    return ForEachSectionRead(entries, [&](std::size_t i, const ProjectSectionRow& s) -> std::optional<Refusal> {
        if (s.When == SectionWritten::WithSynthOutput && !SynthOutput()) return std::nullopt;
        return VersionRefusal(entries[i], s);
    });
}

// Reads every section of the directory in the loader's order, each through its
// row of the section table.
std::optional<Refusal> ReadSections(io::BinaryReader& r, const std::vector<ProjectSectionEntry>& entries,
                                    LoadState& state) {
    SectionLoadContext context{entries};
    context.FileInstallationID = state.fileInstallationID;
    const std::optional<Refusal> refused =
        ForEachSectionRead(entries, [&](std::size_t i, const ProjectSectionRow& s) -> std::optional<Refusal> {
            const ProjectSectionEntry& e = entries[i];
            if (e.Name == Section_OutputChannelsDSPData || e.Name == Section_OutputChannelVSTi) state.pluginData = true;
            if (s.When == SectionWritten::WithSynthOutput && !SynthOutput()) return std::nullopt;
            if (std::optional<Refusal> version = VersionRefusal(e, s)) return version;
            r.ClearFailure();
            context.Index = i;
            if (r.Seek(e.Position) && s.Read(r, context)) return std::nullopt;
            // A section that runs to the end of the file and cannot be read was
            // cut short (most readers check their sizes before they read).
            const bool endsTheFile = SectionEnd(entries, i, r.Size()) == r.Size() + 1;
            return Refusal{kLoadError, r.RanPastEnd() || endsTheFile ? "the file ends inside section " + e.Name
                                                                     : "section " + e.Name + " is damaged"};
        });
    state.fileInstallationID = context.FileInstallationID;
    state.audioChannelsLoaded = context.AudioChannelsLoaded;
    return refused;
}

// What a file may leave out or hold inconsistently and the program relies on:
// every channel in use has an event list and an editor, every audio channel its
// own curves.
void CompleteChannels() {
    for (int slot = 0; slot < kUserChannelSlots; ++slot) {
        if (!ChannelSlotInUse(slot)) continue;
        const ChannelRecord& rec = ChannelTable[static_cast<std::size_t>(slot)];
        ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(slot)];
        if (!o.ChannelClass) {
            o.ChannelClass = std::make_shared<ChannelClass>();
            o.ChannelClass->ChannelID = rec.ChannelID;
            CreateChannelEditor(slot, true);
        }
        if (!IsAudioChannel(rec)) continue;
        std::int32_t a = AudioPanVol_FindSlot(rec.ChannelID);
        if (a < 0) a = AudioPanVol_AllocSlot(rec.ChannelID);
        if (a < 0) continue;
        AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(a)];
        if (!s.VolumeCurve) s.VolumeCurve = std::make_unique<PanVol_Class>();
        if (!s.PanCurve) s.PanCurve = std::make_unique<PanVol_Class>();
    }
}

// How the after-load steps run: for a file the user opened, or quietly for the
// open project given back after another file was refused (its messages were
// shown when it was opened, its clips are not sorted out again, and its path
// and ID are put back by the caller).
enum class AfterLoadKind { Opened, GivenBack };

// The after-load steps of a project read from its sections or imported.
void AfterLoad(const std::string& Path, bool AddToRecent, const LoadState& state, bool keepPath,
               AfterLoadKind kind = AfterLoadKind::Opened) {
    const bool tell = kind == AfterLoadKind::Opened;
    Check_PatchIndexes();

    PluginHost* host = InstalledPluginHost();
    if (SynthOutput()) {
        if (host) {
            host->UpdateNextVSTKey();
            host->EnsureFxChains();
        }
        RebuildProjectRouting();
    } else if (state.pluginData) {
        if (tell)
            ui::MsgBox("VST effects/instruments won't be applied to the project, unless you change the\r\n"
                       "output device to DirectX.\r\n"
                       "If you save the project, the OLD VST data won't be retained",
                       ui::Buttons::OK, ui::Icon::Warning);
        keepPath = false;
    }

    const bool otherInstallation = state.fileInstallationID != InstallationID;
    if (tell && otherInstallation && state.audioChannelsLoaded > 0)
        ui::MsgBox("The installation of Melvora used to create this file\r\n"
                   "is not the same as this one, this might result in invalid\r\n"
                   "audio channels.",
                   ui::Buttons::OK, ui::Icon::Warning);

    NotesOctave = std::clamp(NotesOctave, 0, 5);
    QChordsOctave = std::clamp(QChordsOctave, 0, 5);
    MainWindowView* main = Views().Main;
    if (main) {
        main->CoolToolBar1_ButtonClicked(NotesOctave);
        main->CoolToolBar2_ButtonClicked(QChordsOctave);
    }

    Editors_LoadMarks();
    PanVolEditors_LoadMarks();
    MusicCreatorView* mc = Views().MusicCreator;
    if (mc) mc->LoadFile_UpdateView();

    if (ProjectHooks().SendSetTempo) ProjectHooks().SendSetTempo(SongBPM);
    if (mc) {
        mc->SetTempoText(std::to_string(SongBPM));
        mc->Update_View();
        mc->UpdateMarksComboBox();
    }
    if (MarksView* marks = Views().Marks) marks->Update_View();
    if (Services().SendUpdateSongLength) Services().SendUpdateSongLength();

    SendAllPatches();
    ApplyAllOutChannelsFX();
    ApplyVolumeAutomationStart();
    // A file whose channel list is missing lists none of its channels: the list
    // is mended as a damaged one is, against the channels just read.
    ProjectChannelsList().RepairEntries();
    if (ChannelsListView* list = Views().ChannelsList) list->UpdateVolume_From_GlobalChannels();

    const std::string key = NoteNameTable[CurrentNotation()][static_cast<std::size_t>(Get_PitchClass(MCSong.KeyNote))];
    if (main) main->SetSongKeyText(key + (MCSong.KeyMode == 0 ? " Major" : " Minor"));
    if (TempoView* tempo = Views().Tempo) tempo->Update_View();

    DLSListClass& fonts = DLSList();
    if (fonts.CheckFiles_Curlist()) {
        if (fonts.TotalFilesInList > 0) fonts.Load_CurList_Fonts();
        else fonts.Load_DefaultList(false, false);
    } else if (SynthOutput()) {
        if (tell)
            ui::ShowError("Some soundfont files used by this project don't exist.\r\n"
                          "The default soundfont list will be used instead.\r\n"
                          "This might result in midi channels without sound (to fix\r\n"
                          "the problem select a valid patch for the channel)");
        fonts.Load_DefaultList(false, false);
    }

    ProjectPath = keepPath ? Path : std::string();
    if (!tell) return;
    // Clips whose files are gone or damaged would play silent without a word.
    if (const std::string clips = UnreadableClipsMessage(FindUnreadableClips()); !clips.empty()) {
        ConsoleLog(clips);
        ui::ShowWarning(clips);
    }
    // Clips this project does not use are deleted, unless the file comes from
    // another installation (its project ID then names another project's clips)
    // or its ID's marker names another file: a copy of this file made outside the
    // program shares the ID, and what only the other copy uses would go.
    ProjectIDBorrowed = ProjectID != 0 && !ProjectIDMarkerNames(ProjectID, Path);
    if (!otherInstallation && !ProjectIDBorrowed && ProjectHooks().Delete_UnusedAudioFiles)
        ProjectHooks().Delete_UnusedAudioFiles(false);
    if (AddToRecent) {
        Update_MainCaption();
        LRU_Add(Path);
    }
}

// The status window gone, drawing back and the main window enabled.
void GiveControlsBack() {
    if (MainFrameView* frame = Views().Frame) {
        frame->LockUpdate(false);
        frame->UnloadStatus();
        frame->Enable_And_SetFocus();
    }
}

// The end of a load that replaced the project: the controls back, a channel
// selected (the one named when it is in use, else the first), the Music
// Creator's help page chosen.
void EndLoad(std::int32_t SelectChannelID = Const_NoValue) {
    GiveControlsBack();
    std::int32_t select = Const_NoValue;
    for (int slot = 0; slot < kUserChannelSlots; ++slot) {
        if (!ChannelSlotInUse(slot)) continue;
        const std::int32_t id = ChannelTable[static_cast<std::size_t>(slot)].ChannelID;
        if (select == Const_NoValue || id == SelectChannelID) select = id;
    }
    if (select != Const_NoValue && ProjectHooks().SendSelectChannel) ProjectHooks().SendSelectChannel(select);
    if (MusicCreatorView* mc = Views().MusicCreator) mc->LoadHelp_BasedOnChannels();
}

// The open project while a file is read in its place: its file's bytes and
// what the file does not keep.
struct OpenProject {
    std::string Bytes;
    std::string Path;
    bool Changed = false;
    std::int32_t ID = 0;
    bool IDBorrowed = false;
    UndoModule::SavedSteps Steps;
    std::uint64_t Session = 0;
    double RecStart = -1.0, RecEnd = -1.0, Play = 0.0;
    std::int32_t ShownChannelID = Const_NoValue;
};

// Puts the open project aside; nullopt (logged) when its bytes cannot be made,
// so that a refused file leaves a new project instead.
std::optional<OpenProject> SetOpenProjectAside() {
    OpenProject open;
    std::string reason;
    if (!BuildProjectFile(open.Bytes, ProjectID, SynthOutput(), &reason)) {
        ConsoleLog("The open project cannot be kept should the file be refused: " + reason);
        return std::nullopt;
    }
    open.Path = ProjectPath;
    open.Changed = ProjectChanged;
    open.ID = ProjectID;
    open.IDBorrowed = ProjectIDBorrowed;
    open.Steps = UndoModule::TakeAllSteps();
    open.Session = CurrentProjectSession();
    open.RecStart = RecStartPos;
    open.RecEnd = RecEndPos;
    open.Play = PlayPos;
    open.ShownChannelID = CurrentPropertiesChannelID();
    return open;
}

// The project emptied for a file's sections.
void ClearForFile() {
    ProjectChanged = false;
    ProjectPath.clear();
    Clear_ProjectData();
    // The table is empty: a file without a channel table has no channels, and
    // its channel payloads are not read against the count of the old project.
    ChannelCount = 0;
    DLSList().Load_DefaultList(true, false);
    UpdateSongLength_Enabled = true;
    ProjectID = 0;
    const ProjectServices& send = ProjectHooks();
    if (send.SendSetRecStart) send.SendSetRecStart(-1.0);
    if (send.SendSetRecEnd) send.SendSetRecEnd(-1.0);
    if (send.SendSetPlayPos) send.SendSetPlayPos(0.0);
}

// Reads a project file of the current format into the cleared project.
std::optional<Refusal> ReadProjectFile(io::BinaryReader& r, const std::vector<ProjectSectionEntry>& entries,
                                       LoadState& state) {
    ClearForFile();
    state.fileInstallationID = InstallationID;
    if (std::optional<Refusal> refused = ReadSections(r, entries, state)) return refused;
    CompleteChannels();
    return std::nullopt;
}

// The open project back as it was before a file was read in its place.
void GiveBack(OpenProject& open) {
    io::BinaryReader r(std::move(open.Bytes));
    std::vector<ProjectSectionEntry> entries;
    LoadState state;
    if (ReadProjectHeader(r).Kind != ProjectFileKind::Project || !ReadProjectDirectory(r, entries) ||
        ReadProjectFile(r, entries, state)) {
        // Bytes this program has just written read as they were written.
        ConsoleLog("The open project could not be given back; a new project takes its place");
        NewProjectKeepingClipFiles();
        return;
    }
    AfterLoad(open.Path, false, state, true, AfterLoadKind::GivenBack);
    ProjectPath = open.Path;
    ProjectChanged = open.Changed;
    ProjectID = open.ID;
    ProjectIDBorrowed = open.IDBorrowed;
    UndoModule::GiveBackSteps(std::move(open.Steps));
    ResumeProjectSession(open.Session);
    const ProjectServices& send = ProjectHooks();
    if (send.SendSetRecStart) send.SendSetRecStart(open.RecStart);
    if (send.SendSetRecEnd) send.SendSetRecEnd(open.RecEnd);
    if (send.SendSetPlayPos) send.SendSetPlayPos(open.Play);
    Update_MainCaption();
}

// A file refused after the open project was set aside: that project back (a
// new one when it could not be set aside), and the message.
bool Refuse(const Refusal& refused, const std::string& Path, std::optional<OpenProject>& open) {
    if (open) {
        GiveBack(*open);
        EndLoad(open->ShownChannelID);
    } else {
        NewProject();
        GiveControlsBack();
    }
    Tell(refused, Path);
    return false;
}

// A file refused before anything was changed: the controls back, and the message.
bool RefuseUntouched(const Refusal& refused, const std::string& Path) {
    GiveControlsBack();
    Tell(refused, Path);
    return false;
}

}  // namespace

namespace {
bool LoadProject(io::BinaryReader& r, const std::string& readError, const std::string& Path, bool AddToRecent,
                 bool ShowStatus);
}  // namespace

void Check_PatchIndexes() {
    for (int slot = 0; slot < kChannelTableSlots; ++slot) {
        if (!ChannelSlotInUse(slot)) continue;
        ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        if (IsAudioChannel(r)) continue;
        const std::vector<PatchEntry>& list = r.OutputIndex == 9 ? DrumPatchList : MelodicPatchList;
        const auto upper = static_cast<std::int32_t>(list.size()) - 1;
        if (r.Patch < 0 || r.Patch >= upper) r.Patch = 0;
    }
}

bool LoadProject_From_File(const std::string& Path, bool AddToRecent, bool ShowStatus) {
    if (!fs::IsFile(Path)) {
        ui::ShowError("File does not exist");
        return false;
    }
    // The project's path is the file's name as it is on disk, so that a later
    // save writes that file (a save writes exactly the name it is given).
    const std::string real = fs::Resolve(Path);
    // What saves killed half-way left beside it goes first.
    RemoveAbandonedProjectSaves(real);
    io::BinaryReader r;
    std::string error;
    r.LoadFile(real, &error);  // a file that cannot be read is refused below, with the system's reason
    return LoadProject(r, error, real, AddToRecent, ShowStatus);
}

bool LoadProject_From_Bytes(std::string Bytes, const std::string& Path, bool AddToRecent, bool ShowStatus) {
    io::BinaryReader r(std::move(Bytes));
    return LoadProject(r, std::string(), Path, AddToRecent, ShowStatus);
}

namespace {

bool LoadProject(io::BinaryReader& r, const std::string& readError, const std::string& Path, bool AddToRecent,
                 bool ShowStatus) {
    MainFrameView* frame = Views().Frame;
    if (frame) {
        frame->ShowStatus("Loading file", "", ShowStatus);
        frame->LockUpdate(true);
    }

    // What the file's first bytes and directory tell is checked before the open
    // project is touched: a file refused there leaves it as it was.
    if (!readError.empty()) return RefuseUntouched(Refusal{kLoadError, readError}, Path);
    const ProjectHeader header = ReadProjectHeader(r);
    switch (header.Kind) {
        // Named as every other refusal names its file: what is wrong is the reason.
        case ProjectFileKind::InvalidFormat: return RefuseUntouched(Refusal{kLoadError, kInvalidFormat}, Path);
        case ProjectFileKind::VersionNotSupported:
            return RefuseUntouched(Refusal{kLoadError, kVersionNotSupported}, Path);
        case ProjectFileKind::Version1: {
            std::optional<OpenProject> open = SetOpenProjectAside();
            ClearForFile();
            NewProjectKeepingClipFiles();
            r.ClearFailure();
            r.Seek(18);
            if (!Import_ProjectV1(r, header.Version1Text))
                return Refuse(Refusal{kLoadError, "the first-generation project cannot be read"}, Path, open);
            // The open project's unsaved recordings go with it now.
            DeleteUnsavedClipFiles();
            LoadState state;
            state.fileInstallationID = InstallationID;
            ProjectChanged = true;
            AfterLoad(Path, AddToRecent, state, false);
            ProjectChanged = true;
            EndLoad();
            return true;
        }
        case ProjectFileKind::Project: break;
    }
    std::vector<ProjectSectionEntry> entries;
    std::string reason;
    if (!ReadProjectDirectory(r, entries, &reason)) return RefuseUntouched(Refusal{kLoadError, reason}, Path);
    if (std::optional<Refusal> refused = CheckSectionVersions(entries)) return RefuseUntouched(*refused, Path);

    // The sections themselves are read into the project: the open one waits
    // aside until the whole file has been read.
    std::optional<OpenProject> open = SetOpenProjectAside();
    LoadState state;
    if (std::optional<Refusal> refused = ReadProjectFile(r, entries, state)) return Refuse(*refused, Path, open);
    open.reset();
    AfterLoad(Path, AddToRecent, state, true);
    EndLoad();
    return true;
}

}  // namespace
}  // namespace mvr
