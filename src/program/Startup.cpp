/*
 * Takes the process from launch to the point where the output device can be opened, and writes the
 * lasting data at shut-down. Each step is a function of its own, and those that can stop the
 * start-up report it in their result. The order matters: the config folder's place comes from the
 * paths file, so Startup_LoadNamedFolders must run before Startup_EnsureConfigFolder.
 */
#include "program/Startup.h"

#include <cstdlib>
#include <filesystem>

#include "audio/AudioRecorder.h"
#include "base/AppPaths_Class.h"
#include "program/HotKeyRunner.h"
#include "program/Wiring.h"
#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "base/NoteNames.h"
#include "input/NotesStuff.h"
#include "output/DLSListClass.h"
#include "output/GCM_Midi.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "platform/eventplayer/Corvane.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/process/Process.h"
#include "platform/ui/Ui.h"
#include "platform/vst/Melvora.h"

namespace mvr {

bool Startup_IsOnlyInstance() {
    // Programs started side by side on purpose (the tests of the whole program)
    // each name their own instance.
    const char* tag = std::getenv("MELVORA_INSTANCE_TAG");
    std::string name = kInstanceLockName;
    // An empty tag counts as none; the tag "t1" gives the lock name "Melvora2-t1".
    if (tag != nullptr && *tag != '\0') name += std::string("-") + tag;
    return process::AcquireSingleInstance(name);
}

bool Startup_LoadNamedFolders() {
    if (!AppPaths().LoadPaths(fs::Join(fs::ProgramFolder(), "paths.cfg"), true)) {
        ui::MsgBox("Couldn't find paths setup. Melvora will now exit", ui::Buttons::OK, ui::Icon::Error);
        return false;
    }
    return true;
}

void Startup_CreateMutex() { process::CreateNamedMarker(kStartupMutexName); }

bool Startup_EnsureConfigFolder() {
    std::string config;
    try {
        config = AppPaths().GetPath("config");
    } catch (const PathLookupError&) {
        return false;  // GetPath has shown its message
    }
    if (!fs::Exists(config) && !fs::CreateFolder(config)) {
        ui::MsgBox("Can't create forlder: " + config + "\r\nMelvora will now exit", ui::Buttons::OK,
                   ui::Icon::Error);
        return false;
    }
    // A test sound that cannot be copied is only logged and does not stop the start-up.
    Startup_InstallTestSounds(config);
    return true;
}

void Startup_InstallTestSounds(const std::string& configFolder) {
    for (const char* name : {kDeviceTestSound, kEffectTestSound}) {
        // The search ignores case, so a user's "DXTest.ogg" also keeps the shipped sound out.
        if (fs::FindNoCase(fs::Join(configFolder, name))) continue;
        const std::string shipped = fs::Join(fs::Join(fs::ProgramFolder(), "data/sounds"), name);
        std::string bytes;
        if (!fs::ReadWholeFile(shipped, bytes)) {
            ConsoleLog(std::string("The test sound is missing beside the program: ") + shipped);
            continue;
        }
        std::string error;
        // Replaced in one step because a half-written file would pass the look-up above at the
        // next start and never be copied again.
        if (!fs::ReplaceFileAtomically(fs::Join(configFolder, name), bytes, &error))
            ConsoleLog(std::string("Could not install the test sound ") + name + ": " + error);
    }
}

bool Startup_PrepareTables() {
    ChDirToAppPath();
    (void)melvora::get_GetLevelDSP_memaddress();
    // On failure the function leaves before any hook is installed.
    if (!corvane::InitDLL()) {
        ui::MsgBox("The event player could not be started. Melvora will now exit", ui::Buttons::OK,
                   ui::Icon::Error);
        return false;
    }
    CreatePatchLists();
    Init_AudioRecorder();
    Init_CymbalNotes();
    InitNoteNames();
    InitOutputChannels();
    // Must be done before the output device opens: the DeviceOpened hook set here refreshes the
    // patch lists and renews the mixers.
    InstallProgramWiring();
    return true;
}

SoundFontCheck Startup_CheckDefaultSoundFonts(const std::function<bool()>& showSoundFontError) {
    // The list is read again after each true answer, with no limit on the tries; an empty callback
    // matters only once a load has failed.
    while (!DLSList().Load_DefaultList(true, false)) {
        if (!showSoundFontError) return SoundFontCheck::WentOnWithout;
        if (!showSoundFontError()) return SoundFontCheck::EndProgram;
    }
    return SoundFontCheck::Usable;
}

bool Shutdown_SaveSettings() {
    // Doubles as the success flag: empty means both writes worked.
    std::string failed;
    if (!Save_Settings()) failed = SettingsFile();
    // The save stands first in the condition so that the hot keys are written even when the
    // settings failed; the second test keeps the first failure's name.
    if (!Shutdown_SaveKeyAccessTable() && failed.empty()) {
        // Without a config folder in the paths file the lookup has said so.
        failed = AppPaths().HasPath("config") ? KeyAccessFilePath() : std::string("keys.dat");
    }
    if (failed.empty()) return true;
    ConsoleLog("The settings could not be saved to " + failed);
    ui::MsgBox("Can't save the settings to: " + failed, ui::Buttons::OK, ui::Icon::Warning);
    return false;
}

}  // namespace mvr
