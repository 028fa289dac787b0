/*
 * Takes a chosen path to an export: two checks warn the user and return false when an export may
 * not start, and the Run functions complete the file name and call the exporter.
 */
#include "program/ExchangeCommands.h"

#include <filesystem>
#include <system_error>

#include "model/GlobalChannelsManager.h"
#include "output/midiapi.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "transport/ExportRendering.h"
#include "transport/ExportServices.h"
#include "transport/RecorderClass.h"

namespace mvr {

std::string WithFileExtension(const std::string& Path, const std::string& Ext) {
    const std::size_t n = Ext.size();
    // The length test comes first so that the substr offset cannot fall below zero for
    // four-character extensions: "song" becomes "song.mid", while "a.MID" is kept.
    if (Path.size() < 5 || text::ToLower(Path.substr(Path.size() - n)) != text::ToLower(Ext)) return Path + Ext;
    return Path;
}

bool ExportAllowedNow() {
    if (PracticeRecorderRecording()) {
        ui::ShowWarning(kExportNeedsPracticeClosed);
        return false;
    }
    if (IsBusy() || RunSettingUp()) {
        ui::ShowWarning(kExportNeedsRunStopped);
        return false;
    }
    return true;
}

bool AudioExportAllowed() {
    if (DirectXOutputActive != 0) return true;
    ui::ShowWarning(kAudioExportNeedsSynth);
    return false;
}

void RunMidiExportCommand(const std::string& ChosenPath, const ProjectInfoRecord& Texts) {
    exporting::DisableMainWindows();
    Export_MidiFile(WithFileExtension(ChosenPath, ".mid"), Texts);
    exporting::EnableMainWindows();
}

void RunAudioExportCommand(const std::string& ChosenPath, std::int32_t Mode) {
    const std::string path = WithFileExtension(ChosenPath, Mode == kExportWma ? ".wma" : ".wav");
    std::error_code ec;
    // The error code overload keeps a failed folder change from throwing, and the export goes on.
    std::filesystem::current_path(fs::ToPath(fs::ProgramFolder()), ec);
    Export_AudioFile(path, Mode);
}

}  // namespace mvr
