#pragma once
// The program's lasting preferences: read once at start-up from the settings
// store (application "Melvora", section "Config"), written once at shut-down.

#include <array>
#include <cstdint>
#include <string>

namespace mvr {

// Settings, in the order Load_Settings reads them.
extern std::int32_t InstallationID;
extern std::int32_t Global_BASSBufferSize;
extern std::string Projects_AudioPath;
extern bool Global_Rec_WaitForKey;
extern std::int32_t Global_Current_Input;
extern std::int32_t Global_Notation;
extern std::int32_t Global_UseThreadEngine;
extern std::int32_t Global_PianoLayout_ShowStaff;
extern std::int32_t Global_ShowVideoList;
extern std::int32_t Global_FirstRun;
extern std::string VST_CustomPath;
extern std::int32_t Global_MC_BarsOpMovesMidiData;
extern bool Global_EVEd_ViewBeats;
extern std::int32_t Global_EVEd_View_NoteNumbers;
extern std::int32_t Global_EVEd_View_Always_NoteReference;
extern bool VST_EnablePlugins_Setting;
extern std::int32_t Global_MidiImport_Warning;
// The output device of this run and the one stored for the next start
// (-1000 the SoundFont synthesizer, -1 the MIDI mapper, 0.. a MIDI-out device).
extern std::int32_t ActiveOutDevice;
extern std::int32_t Global_MidiSetup_OutDevice;
extern std::int32_t Global_MidiSetup_InDevice;
extern std::int32_t Global_WMAExport_Bitrate;
extern std::int32_t Global_ShowHelpOnStartUp;
extern std::int32_t Global_MC_ShowHelp;
extern std::int32_t Global_MC_StartWindowState;
// Set by the setup dialog for this run only (never stored): the next save of the
// VST list writes it empty, so every plug-in is scanned again at the next start.
extern bool VST_ResetAllData;

// Check marks of the main window's menus that the settings set and read. The
// main window shows them and keeps them up to date as the user ticks them.
struct MainMenuChecks {
    bool RecOptions_WaitForKeyPress = false;      // record-options menu, item 0
    bool Options_UseMidiKeyboard = false;         // Options menu, item 0
    bool Options_ShowHelpOnStartUp = false;       // Options menu, item 9
    bool KeyboardTuning_MatchSongKey = false;     // keyboard-tuning menu, item 13
};
extern MainMenuChecks MenuChecks;

// The folders the file dialogs of each kind of file last chose a file in are
// settings too: Load_Settings gives them to the dialogs (ui::SetDialogFolder) and
// Save_Settings stores them (ui::DialogFolder).

// The nine most recently used projects, entry 0 the most recent.
inline constexpr int kRecentFilesCount = 9;
extern std::array<std::string, kRecentFilesCount> RecentFiles;

// Drum-sound names of notes 27 to 87 (entry i names note 27 + i).
inline constexpr int kDrumNamesCount = 61;
extern std::array<std::string, kDrumNamesCount> DrumNames;

inline constexpr const char* kSettingsApp = "Melvora";
inline constexpr const char* kSettingsSection = "Config";

void Load_Settings();
// Writes every setting back; false when any write was refused (the settings file
// is SettingsFile()).
bool Save_Settings();
// The file that holds the settings.
std::string SettingsFile();
void Load_DrumNames();
void LRU_Add(const std::string& path);

// Puts every variable above, and the file dialogs' folders, back to their values
// before the first read.
void ResetSettings();

// Text to a 32-bit number as the settings read it: blanks around it allowed, an
// optional sign, a fraction rounded half to even, "True"/"False"; false when the
// text is not a number or does not fit.
bool ParseLong(const std::string& text, std::int32_t& out);
// Text to a Boolean: "True"/"False" in any case, or a number (non-zero is true).
bool ParseBool(const std::string& text, bool& out);

}  // namespace mvr
