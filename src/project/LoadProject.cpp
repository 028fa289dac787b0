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
#include "project/ProjectSections.h"
#include "project/ProjectState.h"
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

// Reads one channel payload of Channel_Class_Data into a new event list and
// gives it to the channel in use with its ID, with a hidden editor window.
bool ReadChannelPayload(io::BinaryReader& r, std::int32_t Version, LoadState& state) {
    auto cc = std::make_shared<ChannelClass>();
    const LoadResult result =
        Version == 1 ? cc->LoadData_From_File_V1(r, r.Pos()) : cc->LoadData_From_File_V2(r, r.Pos());
    if (!result.ok || !r.Ok()) return false;
    const std::int32_t slot = GetChannelIndex(cc->ChannelID);
    if (slot < 0) return true;  // a list of no channel in the table is dropped
    ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(slot)];
    if (o.ChannelClass) return true;  // a second list for the same channel is dropped
    o.ChannelClass = std::move(cc);
    CreateChannelEditor(slot, true);
    if (IsAudioChannel(ChannelTable[static_cast<std::size_t>(slot)])) ++state.audioChannelsLoaded;
    return true;
}

// Reads the section of a directory entry; Failed for a section that cannot be read.
Outcome ReadSection(io::BinaryReader& r, const std::vector<ProjectSectionEntry>& entries, std::size_t index,
                    LoadState& state) {
    const ProjectSectionEntry& e = entries[index];
    const std::string& name = e.Name;
    const std::int32_t v = e.Version;
    r.ClearFailure();
    if (!r.Seek(e.Position)) return Outcome::Failed;
    const auto ok = [](bool b) { return b ? Outcome::Loaded : Outcome::Failed; };

    if (name == Section_GlobalVariables) return ok(ReadGlobalVariables(r, v, state.fileInstallationID));
    if (name == Section_GlobalChannelsArray) return ok((v == 3 ? ReadChannelsArray(r) : ReadChannelsArrayOld(r, v)).ok);
    if (name == Section_PanVolData) return ok(ReadPanVolData(r, v));
    if (name == Section_ChannelClassData) {
        for (std::int32_t k = 0; k < ChannelCount; ++k)
            if (!ReadChannelPayload(r, v, state)) return Outcome::Failed;
        return Outcome::Loaded;
    }
    if (name == Section_ChannelsListData) {
        return ok(ProjectChannelsList().LoadData_From_File_V1(r, e.Position));
    }
    if (name == Section_MarksArray) return ok((v == 3 ? ReadMarksArray(r) : ReadMarksArrayOld(r, v)).ok);
    if (name == Section_FXData) return ok(ReadFXData(r, v));
    if (name == Section_EventsEditorSetup) return ok(ReadEventsEditorSetup(r, v, SectionEnd(entries, index, r.Size())));
    if (name == Section_MusicCreatorData) {
        if (v == 1) return ok(ReadMusicCreatorDataV1(r, e.Position));
        if (v == 2) return ok(ReadMusicCreatorDataV2(r, e.Position));
        return ok(ReadMusicCreatorDataV3(r, e.Position));
    }
    if (name == Section_TempoListData) return ok(TempoMap.Load_From_File_V1(r, e.Position));
    if (name == Section_SFListData) return ok(DLSList().Load_From_File_V1(r, e.Position));
    if (name == Section_PCMChannelsDSPData) {
        if (!LoadAudioChannelFxChains(r)) ui::MsgBox("Error loading VST Plugins settings (Audio Channels)");
        return Outcome::Loaded;
    }
    if (name == Section_OutputChannelsDSPData) {
        if (!LoadOutputFxChains(r)) ui::MsgBox("Error loading VST Plugins settings (Midi Channels)");
        return Outcome::Loaded;
    }
    if (name == Section_OutputChannelVSTi) {
        if (!LoadVSTInstruments(r)) ui::MsgBox("Error loading VST Instruments");
        return Outcome::Loaded;
    }
    if (name == Section_OutputChannelSettings) return ok(ReadOutputChannelSection(r));
    return Outcome::Loaded;
}

// Reads every section of the directory in the loader's order.
Outcome ReadSections(io::BinaryReader& r, const std::vector<ProjectSectionEntry>& entries, LoadState& state) {
    for (const SectionReadInfo& s : kSectionReadOrder) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const ProjectSectionEntry& e = entries[i];
            if (e.Name != s.Name) continue;
            if (e.Name == Section_OutputChannelsDSPData || e.Name == Section_OutputChannelVSTi) state.pluginData = true;
            if (s.SynthOnly && !SynthOutput()) continue;
            if (e.Version < 1 || e.Version > s.MaxVersion) return Outcome::NewerVersion;
            const Outcome o = ReadSection(r, entries, i, state);
            if (o != Outcome::Loaded) return o;
        }
    }
    return Outcome::Loaded;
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
    // another installation: its project ID then names another project's clips.
    if (!otherInstallation && ProjectHooks().Delete_UnusedAudioFiles) ProjectHooks().Delete_UnusedAudioFiles(false);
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
