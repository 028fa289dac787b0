#pragma once
// The main window's export and import commands, after their file dialogs: the
// name the chosen path becomes, and each command's run with the main windows
// switched off around it.

#include <cstdint>
#include <string>

#include "project/MidiFileExport.h"

namespace mvr {

inline constexpr const char* kExportNeedsPracticeClosed = "You need to close the Practice window to export";
inline constexpr const char* kExportNeedsRunStopped = "You need to stop playing or recording to export";
inline constexpr const char* kAudioExportNeedsSynth =
    "Export to wav is only available when using DirectX\r\nas Output device (Options->Output device Setup)";

// The chosen path with Ext (".mvr", ".mid", ".wav", ".wma") appended when it is shorter
// than 5 characters or does not end with Ext (compared without regard to case).
std::string WithFileExtension(const std::string& Path, const std::string& Ext);

// Whether an export may start now: an exported file holds the song and nothing
// played live, so none starts while a practice runs or the song plays or
// records; the user is told why (warning icon).
bool ExportAllowedNow();

// Whether the audio exports may run: only with the SoundFont synthesizer as the
// output; else the user is told so (warning icon).
bool AudioExportAllowed();

// "Midi file..." of the export menu with the chosen path: the file is written
// with the main windows switched off.
void RunMidiExportCommand(const std::string& ChosenPath, const ProjectInfoRecord& Texts = ProjectInfo);
// "Wave (WAV) file..." (Mode 1) and "Windows media audio (WMA) file..." (Mode 2)
// with the chosen path: the program folder becomes the current folder and the
// song is exported.
void RunAudioExportCommand(const std::string& ChosenPath, std::int32_t Mode);

}  // namespace mvr
