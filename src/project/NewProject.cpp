/*
 * Puts the global project state back to its start in two layers. Clear_ProjectData empties the
 * tables and unloads plug-ins; NewProjectKeepingClipFiles calls it first, then writes the defaults
 * and passes them to the views, the hooks and the plug-in host. NewProject is that plus the
 * removal of clip files. Views, host and hooks may each be absent, so calls to them stand behind a
 * test, and the state itself is reset without them.
 */
#include "project/NewProject.h"

#include "audio/AudioFiles.h"
#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "platform/text/Encoding.h"
#include "input/KeyMap.h"
#include "model/ChannelsListModel.h"
#include "model/ClipboardClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "output/DLSListClass.h"
#include "output/GCM_Midi.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"
#include "project/ProjectState.h"
#include "vst/VSTProjectSections.h"
#include "vst/VstDsp.h"

#include <filesystem>

namespace mvr {
namespace {

// Both fixed end points of every output volume curve start at this value; pan curves keep what
// their constructor gives.
constexpr std::int32_t kCurveVolumeStart = 124;

void SetFixedPoints(PanVol_Class& curve, std::int32_t value) {
    curve.Set_Point_Val(PanVol_Class::Get_FirstPoint_ID(), value, Const_NoValue);
    curve.Set_Point_Val(PanVol_Class::Get_LastPoint_ID(), value, Const_NoValue);
}

// Deletes "<id>-*<extension>" in the projects audio folder, ignoring every error.
void DeleteClipFiles(std::int32_t id, std::string_view extension) {
    for (const AudioClipFile& f : ListAudioClipFiles(id, extension)) {
        // The overload with an error code does not throw for a file that cannot be removed, so the
        // loop goes on to the next one.
        std::error_code ec;
        std::filesystem::remove(fs::ToPath(f.Path), ec);
    }
}

}  // namespace

// The defaults are those a newly made FXTablesData holds, so a changed default belongs in that
// type.
void Reset_FxDefaults() { FXTables = FXTablesData{}; }

void Update_MainCaption() {
    if (MainFrameView* frame = Views().Frame)
        frame->SetCaption("Melvora - " + ProjectInfo.Title + " [" + ProjectPath + "]");
}

void RebuildProjectRouting() {
    if (DirectXOutputActive == 0) return;
    if (PluginHost* host = InstalledPluginHost()) {
        host->RebuildAudioRouting(false, 0);
    } else {
        RebuildAudioRouting(false, false);
    }
}

// Everything is replaced in place by default-made objects. ChannelCount is not touched here;
// NewProjectKeepingClipFiles sets it to 0 afterwards.
void Clear_ProjectData() {
    // What the clipboards hold from now on belongs to the next project.
    NewProjectSession();
    ClearOutputChannels();

    PluginHost* host = InstalledPluginHost();
    if (host) {
        host->NewFxChainCollection();
        host->UnloadAllVSTInstruments();
        host->UnloadAllVSTEffects();
        // Built after both unload calls, so that the menu is made from what is left.
        host->BuildLoadedVSTiMenu();
    }

    Reset_FxDefaults();
    FXEnableFlags.fill(FXEnableRecord{});

    UndoModule::ClearAllSteps();

    // The panels drop their channel while ChannelTable still holds it; the records are replaced
    // only at the end of this function.
    if (ChannelPropertiesView* props = Views().ChannelProperties) props->UnselectChannel();
    if (RecorderView* rec = Views().Recorder) rec->UnselectChannel();
    if (KeyboardSetupView* kb = Views().KeyboardSetup) kb->UpdateChannelStyle(-1, Const_NoValue, false);

    if (ProjectHooks().StopPractice) ProjectHooks().StopPractice();

    // The curves go with their editors; the channels with their event lists and windows.
    for (std::size_t o = 0; o < 32; ++o) {
        OutputPanMaps[o] = PanVol_Class();
        OutputVolumeMaps[o] = PanVol_Class();
        OutputPanEditors[o] = CurveEditorSlot{};
        OutputVolumeEditors[o] = CurveEditorSlot{};
    }
    // These loops run over the whole tables, not just the first ChannelCount entries, so no slot
    // keeps data of the old project.
    for (AudioPanVolSlot& s : AudioPanVolTable) s = AudioPanVolSlot{};
    for (ChannelObjectsEntry& o : ChannelObjects) o = ChannelObjectsEntry{};
    for (ChannelRecord& r : ChannelTable) r = ChannelRecord{};
}

// The files go last, when the channels of the old project have already been cleared.
void NewProject() {
    NewProjectKeepingClipFiles();
    DeleteUnsavedClipFiles();
}

void DeleteUnsavedClipFiles() {
    // Id 0 is the ProjectID a new project gets; the clips and their overview files are deleted
    // separately because they differ in extension.
    DeleteClipFiles(0, kAudioClipExtension);
    DeleteClipFiles(0, kAudioOverviewExtension);
}

void NewProjectKeepingClipFiles() {
    Clear_ProjectData();

    // A failed load does not stop the reset: after the message the list file is deleted, with
    // errors ignored, and the defaults below are still installed.
    if (!DLSList().Load_DefaultList(false, false)) {
        ui::MsgBox("Could not load the default sf2 file(s).\r\n"
                   "Use the 'Project menu ->Soundfont file list' option to specify a new file\r\n"
                   "or change the Output device (Options menu) to use the soundcard \r\n"
                   "default midi sounds.",
                   ui::Buttons::OK, ui::Icon::Error);
        std::error_code ec;
        std::filesystem::remove(fs::ToPath(fs::Resolve(DLSList().Get_DefaultList_Path())), ec);
    }

    PluginHost* host = InstalledPluginHost();
    if (host) host->ClearFxChains();

    ProjectChannelsList().ClearData();
    ProjectChannelsList().UpdateChannelsView();

    ProjectID = 0;
    ProjectIDBorrowed = false;
    KeyboardTuning = 0;
    SongBPM = 80;
    MetronomeVolume = 70;
    MetronomeNote = 44;
    ShowMCBarNotes = true;
    ShowBars = true;
    ReservedB = -1;
    ReservedC = 4;
    TempoMap.Clear();
    // The tempo window lists no change now.
    if (TempoView* tempo = Views().Tempo) tempo->Update_View();
    // Sent after SongBPM is set and TempoMap emptied, so the receiver gets 80 with no tempo
    // changes left.
    if (ProjectHooks().SendSetTempo) ProjectHooks().SendSetTempo(SongBPM);
    SongEndTime = 10000.0;

    NotesOctave = 3;
    QChordsOctave = 3;
    ChannelNameCounter = 0;
    if (MainWindowView* main = Views().Main) {
        main->CoolToolBar1_ButtonClicked(3);
        main->CoolToolBar2_ButtonClicked(3);
    }
    UpdateSongLength_Enabled = true;
    ChannelCount = 0;

    ApplyAllOutChannelsFX();

    // Path and title must be set before the caption is made from them; here it reads "Melvora -
    // Untitled []".
    ProjectPath.clear();
    ProjectInfo.Title = "Untitled";
    Update_MainCaption();

    for (std::size_t o = 0; o < 32; ++o) {
        OutputPanMaps[o] = PanVol_Class();
        OutputVolumeMaps[o] = PanVol_Class();
        // Only the volume maps need their end points written, and only after the new map is in
        // place, since the assignment above would discard them.
        SetFixedPoints(OutputVolumeMaps[o], kCurveVolumeStart);
        OutputPanEditors[o].Open = 0;
        OutputVolumeEditors[o].Open = 0;
    }

    if (host) {
        // The order counts: a new collection first, then the output chains, which a later renewal
        // would drop.
        host->NewFxChainCollection();
        host->CreateOutputFxChains();
        host->UpdateNextVSTKey();
    }

    const ProjectServices& send = ProjectHooks();
    if (Services().SendUpdateSongLength) Services().SendUpdateSongLength();
    // -1.0 for both start and end stands for no recording area.
    if (send.SendSetRecStart) send.SendSetRecStart(-1.0);
    if (send.SendSetRecEnd) send.SendSetRecEnd(-1.0);
    if (send.SendSetPlayPos) send.SendSetPlayPos(0.0);
    if (send.SendSetMetronome) send.SendSetMetronome(true);

    // Table and count are emptied before "Start" is added, so that it is the first mark and not
    // one behind old entries.
    for (MarkRecord& m : MarksTable) m = MarkRecord{};
    MarksCount = 0;
    if (send.SendAddMark) send.SendAddMark(0.0, -1.0, "Start");
    // Cleared after the hooks have run, so a changed flag set by one of them does not stay.
    ProjectChanged = false;

    ResetMusicCreatorSong();
    if (MainWindowView* main = Views().Main) main->SetSongKeyText("C Major");

    if (MusicCreatorView* mc = Views().MusicCreator) mc->SetHelpFile("intro.html");
    // Runs last, when the channels, effect chains and output maps are in their final state.
    RebuildProjectRouting();
}

}  // namespace mvr
