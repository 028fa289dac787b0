#include "project/LoadProject.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/KeyMap.h"
#include "model/ChannelsListModel.h"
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

enum class Outcome { Loaded, Failed, NewerVersion };

// What one load learns from the file besides the sections' content.
struct LoadState {
    bool pluginData = false;          // the file has plug-in sections
    std::int32_t fileInstallationID;  // the installation that wrote it
    std::int32_t audioChannelsLoaded = 0;
};

bool SynthOutput() { return DirectXOutputActive != 0; }

// Reads every section of the directory in the loader's order, each through its
// row of the section table.
Outcome ReadSectionsInOrder(io::BinaryReader& r, SectionLoadContext& context, bool& pluginData) {
    for (const ProjectSectionRow* s : SectionsInReadOrder()) {
        for (std::size_t i = 0; i < context.Entries.size(); ++i) {
            const ProjectSectionEntry& e = context.Entries[i];
            if (e.Name != s->Name) continue;
            if (e.Name == Section_OutputChannelsDSPData || e.Name == Section_OutputChannelVSTi) pluginData = true;
            if (s->When == SectionWritten::WithSynthOutput && !SynthOutput()) continue;
            if (e.Version < 1 || e.Version > s->Version) return Outcome::NewerVersion;
            r.ClearFailure();
            context.Index = i;
            if (!r.Seek(e.Position) || !s->Read(r, context)) return Outcome::Failed;
        }
    }
    return Outcome::Loaded;
}

Outcome ReadSections(io::BinaryReader& r, const std::vector<ProjectSectionEntry>& entries, LoadState& state) {
    SectionLoadContext context{entries};
    context.FileInstallationID = state.fileInstallationID;
    const Outcome outcome = ReadSectionsInOrder(r, context, state.pluginData);
    state.fileInstallationID = context.FileInstallationID;
    state.audioChannelsLoaded = context.AudioChannelsLoaded;
    return outcome;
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

// The after-load steps of a project read from its sections or imported.
void AfterLoad(const std::string& Path, bool AddToRecent, const LoadState& state, bool keepPath) {
    Check_PatchIndexes();

    PluginHost* host = InstalledPluginHost();
    if (SynthOutput()) {
        if (host) {
            host->UpdateNextVSTKey();
            host->EnsureFxChains();
        }
        RebuildProjectRouting();
    } else if (state.pluginData) {
        ui::MsgBox("VST effects/instruments won't be applied to the project, unless you change the\r\n"
                   "output device to DirectX.\r\n"
                   "If you save the project, the OLD VST data won't be retained",
                   ui::Buttons::OK, ui::Icon::Warning);
        keepPath = false;
    }

    const bool otherInstallation = state.fileInstallationID != InstallationID;
    if (otherInstallation && state.audioChannelsLoaded > 0)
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
        ui::ShowError("Some soundfont files used by this project don't exist.\r\n"
                      "The default soundfont list will be used instead.\r\n"
                      "This might result in midi channels without sound (to fix\r\n"
                      "the problem select a valid patch for the channel)");
        fonts.Load_DefaultList(false, false);
    }

    ProjectPath = keepPath ? Path : std::string();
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

// The end of every load that reached the file: drawing back, the status window
// gone, the main window enabled, the first channel selected.
void EndLoad() {
    if (MainFrameView* frame = Views().Frame) {
        frame->LockUpdate(false);
        frame->UnloadStatus();
        frame->Enable_And_SetFocus();
    }
    for (int slot = 0; slot < kUserChannelSlots; ++slot) {
        if (!ChannelSlotInUse(slot)) continue;
        if (ProjectHooks().SendSelectChannel)
            ProjectHooks().SendSelectChannel(ChannelTable[static_cast<std::size_t>(slot)].ChannelID);
        break;
    }
    if (MusicCreatorView* mc = Views().MusicCreator) mc->LoadHelp_BasedOnChannels();
}

// A file that could not be read: a new project in place of what was read.
bool FailLoad(const char* message) {
    if (MainFrameView* frame = Views().Frame) {
        frame->LockUpdate(false);
        frame->UnloadStatus();
        frame->Enable_And_SetFocus();
    }
    ui::ShowError(message);
    NewProject();
    return false;
}

}  // namespace

namespace {
bool LoadProject(io::BinaryReader& r, bool readable, const std::string& Path, bool AddToRecent, bool ShowStatus);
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
    const bool readable = r.LoadFile(real);
    return LoadProject(r, readable, real, AddToRecent, ShowStatus);
}

bool LoadProject_From_Bytes(std::string Bytes, const std::string& Path, bool AddToRecent, bool ShowStatus) {
    io::BinaryReader r(std::move(Bytes));
    return LoadProject(r, true, Path, AddToRecent, ShowStatus);
}

namespace {

bool LoadProject(io::BinaryReader& r, bool readable, const std::string& Path, bool AddToRecent, bool ShowStatus) {
    MainFrameView* frame = Views().Frame;
    if (frame) {
        frame->ShowStatus("Loading file", "", ShowStatus);
        frame->LockUpdate(true);
    }

    // The path is the file's only once the whole file has been read.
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

    if (!readable) return FailLoad(kLoadError);
    const ProjectHeader header = ReadProjectHeader(r);
    LoadState state;
    state.fileInstallationID = InstallationID;

    switch (header.Kind) {
        case ProjectFileKind::InvalidFormat:
        case ProjectFileKind::VersionNotSupported:
            // The status window goes and the main window draws again before the
            // message, so that nothing unpainted stands behind it.
            EndLoad();
            ui::ShowError(header.Kind == ProjectFileKind::InvalidFormat ? "Invalid file format (mvr)"
                                                                        : "File version not supported");
            return false;
        case ProjectFileKind::Version1: {
            NewProject();
            r.ClearFailure();
            r.Seek(18);
            const bool imported = Import_ProjectV1(r, header.Version1Text);
            if (!imported) return FailLoad(kLoadError);
            ProjectChanged = true;
            AfterLoad(Path, AddToRecent, state, false);
            ProjectChanged = true;
            EndLoad();
            return true;
        }
        case ProjectFileKind::Project: break;
    }

    std::vector<ProjectSectionEntry> entries;
    if (!ReadProjectDirectory(r, entries)) return FailLoad(kLoadError);
    const Outcome outcome = ReadSections(r, entries, state);
    if (outcome == Outcome::NewerVersion) return FailLoad(kNewerVersion);
    if (outcome == Outcome::Failed) return FailLoad(kLoadError);
    CompleteChannels();
    AfterLoad(Path, AddToRecent, state, true);
    EndLoad();
    return true;
}

}  // namespace
}  // namespace mvr
