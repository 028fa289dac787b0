/*
 * Brings the whole program up around one end-to-end test and takes it down again. Start clears the
 * process-wide state, points the paths at folders under the test's directory, installs the wiring,
 * and only then opens the output device and loads the font. Stop undoes this, so that the globals
 * do not carry over into the next test.
 */
#include "AccompanimentProgram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "AccompanimentSong.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "output/DLSListClass.h"
#include "output/GCM_Midi.h"
#include "output/PartPlayers.h"
#include "output/RenderModule.h"
#include "output/midiapi.h"
#include "platform/files/PathUtil.h"
#include "platform/vst/Melvora.h"
#include "program/Wiring.h"
#include "support/ProgramFolder.h"
#include "support/SoundOutputState.h"
#include "support/SystemSoundFonts.h"
#include "transport/ExportServices.h"
#include "transport/Player_Recorder.h"
#include "transport/ProjectTempoMap.h"
#include "transport/RunServices.h"
#include "vst/VstDsp.h"

namespace mvr::test::accsong {

// A failed ASSERT returns from this function only: without the patterns folder Start is skipped,
// and the calling test runs on unless it checks HasFatalFailure.
void AccompanimentProgram::StartWithShippedPatterns(const TempDir& dir) {
    const std::string patterns = std::string(MELVORA_OUTPUT_DIR) + "/patterns";
    ASSERT_TRUE(std::filesystem::exists(patterns + "/guitarclean.txt")) << "the build has not written " << patterns;
    Start(dir, patterns);
}

void AccompanimentProgram::Start(const TempDir& dir, const std::string& patterns) {
    test::ResetSoundOutputState();
    ResetRunServices();
    ResetSongPlayer();
    ResetExportServices();
    ResetAudioRouting();
    ResetMusicCreatorSong();
    TempoMap.Clear();
    // MsOfBeat reckons with the same constant, 60000 / 120 = 500 ms a beat, so another tempo here
    // would move the sound away from the expected attacks.
    SongBPM = kBpm;
    UseProjectTempoMap();
    melvora::SetLibraryFile(MELVORA_LIBRARY);
    fs::SetProgramFolder(dir / "prog");
    for (const char* f : {"prog", "config", "temp", "templates", "audio", "sf2"})
        std::filesystem::create_directories(dir / f);
    AppPaths().Clear();
    ASSERT_TRUE(AppPaths().LoadPaths(dir.Write("prog/paths.cfg", "config=" + (dir / "config") + "\ntemp=" +
                                                                      (dir / "temp") + "\ntemplates=" +
                                                                      (dir / "templates") + "\npatterns=" +
                                                                      patterns + "\n"),
                                     true));
    // A new project loads the system's SoundFont; the song's project names the test's own.
    SetSystemDir(SystemSoundFontFolder(dir));
    WriteSystemSoundFont(dir);
    Projects_AudioPath = dir / "audio";
    InstallProgramWiring();
    ASSERT_TRUE(PartPlayers().MC_PreparePlayback && PartPlayers().MC_RenderSong && PartPlayers().NewMCPart)
        << "the Music Creator is not wired";
    // Assigned after the wiring, so these empty handlers stand whatever it installed.
    ExportViews().ShowStatus = [](const std::string&, const std::string&, std::atomic<bool>*) {};
    ExportViews().CloseStatus = [] {};
    ExportViews().DisableMainWindows = [] {};
    ExportViews().EnableMainWindows = [] {};

    OpenOutputDevice(DirectXDeviceID, true);
    ASSERT_TRUE(SynthRunning);
    font = dir.Write("ping.sf2", DecayingFont());
    DLSList().Set_CurList({font});
    ASSERT_EQ(DLSList().Load_SF2_List({font}), 2);
}

// Holds no assertion, so it runs to its end even after a Start that broke off halfway. The note
// bridge and the engine flag go first, and the device is closed before the render module, the
// channels and the font list are reset.
void AccompanimentProgram::Stop() {
    SetMCNoteBridge(nullptr);
    ThreadEngineRunning = false;
    ResetExportServices();
    ResetRunServices();
    ResetSongPlayer();
    ResetProgramWiring();
    CloseOutputDevice(true);
    ResetAudioRouting();
    ResetRenderModule();
    ResetGlobalChannels();
    ResetGCMMidi();
    ResetMusicCreatorSong();
    TempoMap.Clear();
    ResetDLSList();
    AppPaths().Clear();
    test::UseTestSystemSoundFonts();
    SetSongTempoMap(nullptr);
}

}  // namespace mvr::test::accsong
