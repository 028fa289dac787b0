/*
 * Holds the program's preferences in global variables, fills them from the settings store and
 * writes them back as text. Load_Settings passes stored numbers and Booleans through ParseLong or
 * ParseBool, so damaged text leads to a fallback instead of a failure. Some settings are mirrored
 * as menu ticks in MenuChecks, and several of those are saved from the tick. Save_Settings writes
 * the variables as they stand, so it must come after Load_Settings, or the starting zeros and
 * empty texts would replace the stored values.
 */
#include "base/Settings.h"

#include <cstdlib>
#include <fstream>

#include "base/AppPaths_Class.h"
#include "platform/files/PathUtil.h"
#include "platform/numeric/ParseNumber.h"
#include "platform/numeric/Rounding.h"
#include "platform/registry/Registry.h"
#include "platform/text/Encoding.h"
#include "platform/time/Clock.h"
#include "platform/ui/Ui.h"

namespace mvr {

// The starting values here are not the settings' defaults, which stand in Load_Settings: the
// buffer size, for one, is 0 until the load makes it 100. A new stored setting needs its line in
// Load_Settings, Save_Settings and ResetSettings as well.
std::int32_t InstallationID = 0;
std::int32_t Global_BASSBufferSize = 0;
std::string Projects_AudioPath;
bool Global_Rec_WaitForKey = false;
std::int32_t Global_Current_Input = 0;
std::int32_t Global_Notation = 0;
std::int32_t Global_UseThreadEngine = 0;
std::int32_t Global_PianoLayout_ShowStaff = 0;
std::int32_t Global_ShowVideoList = 0;
std::int32_t Global_FirstRun = 0;
std::string VST_CustomPath;
std::int32_t Global_MC_BarsOpMovesMidiData = 0;
bool Global_EVEd_ViewBeats = false;
std::int32_t Global_EVEd_View_NoteNumbers = 0;
std::int32_t Global_EVEd_View_Always_NoteReference = 0;
bool VST_EnablePlugins_Setting = false;
std::int32_t Global_MidiImport_Warning = 0;
std::int32_t ActiveOutDevice = 0;
std::int32_t Global_MidiSetup_OutDevice = 0;
std::int32_t Global_MidiSetup_InDevice = 0;
std::int32_t Global_WMAExport_Bitrate = 0;
std::int32_t Global_ShowHelpOnStartUp = 0;
std::int32_t Global_MC_ShowHelp = 0;
std::int32_t Global_MC_StartWindowState = 0;
bool VST_ResetAllData = false;
MainMenuChecks MenuChecks;
std::array<std::string, kRecentFilesCount> RecentFiles;
std::array<std::string, kDrumNamesCount> DrumNames;

namespace {

std::string Get(const std::string& key, const std::string& def) {
    return registry::GetSetting(kSettingsApp, kSettingsSection, key, def);
}

// False when the store refused the write (a read-only config folder): the run
// goes on, and the shut-down tells the user once.
bool Put(const std::string& key, const std::string& value) {
    return registry::SaveSetting(kSettingsApp, kSettingsSection, key, value);
}

// Reads a number with its default; a text that is not a number (or does not
// fit) gives the default too, so a damaged value never becomes 0.
void ReadLong(const std::string& key, std::int32_t def, std::int32_t& var) {
    std::int32_t v;
    // v has no value unless ParseLong succeeds, so it is read only in that case.
    var = ParseLong(Get(key, std::to_string(def)), v) ? v : def;
}

// Accepts both forms the save writes, "True"/"False" and "1"/"0", since ParseBool goes through
// ParseLong; other text gives the default.
void ReadBool(const std::string& key, bool def, bool& var) {
    bool v;
    var = ParseBool(Get(key, def ? "True" : "False"), v) ? v : def;
}

// The kinds of file whose dialogs open in the folder last used for them, with the
// value that keeps that folder; the project dialogs open in the folder of the
// most recent project instead.
constexpr struct {
    const char* kind;   // the pattern of the dialogs' first filter
    const char* value;
} kDialogFolders[] = {
    {"*.mid", "LastFolder_Midi"},      {"*.wav", "LastFolder_Wav"},           {"*.wma", "LastFolder_Wma"},
    {"*.sf2", "LastFolder_SoundFont"}, {"*.txt", "LastFolder_SoundFontList"},
};

std::string BoolText(bool v) { return v ? "True" : "False"; }
std::string OneZero(bool v) { return v ? "1" : "0"; }

}  // namespace

// Tries the words first, then hexadecimal, then decimal. out is written only on success, which
// callers rely on to keep a preset value when the text is damaged.
bool ParseLong(const std::string& textIn, std::int32_t& out) {
    const std::string t = text::TrimBlanks(textIn);
    if (t.empty()) return false;
    const std::string lower = text::ToLower(t);
    if (lower == "true") {
        // True is -1, all bits set, so callers that want a Boolean must test for non-zero and not
        // for 1.
        out = -1;
        return true;
    }
    if (lower == "false") {
        out = 0;
        return true;
    }
    // Hexadecimal as the program writes it: &H followed by digits.
    if (lower.size() > 2 && lower[0] == '&' && lower[1] == 'h') {
        char* end = nullptr;
        const unsigned long long v = std::strtoull(lower.c_str() + 2, &end, 16);
        // Ten characters are the prefix and eight digits, the most that fit 32 bits. The digits
        // are taken as a bit pattern, so "&HFFFFFFFF" gives -1.
        if (*end != '\0' || lower.size() > 10) return false;
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return true;
    }
    const auto number = ParseDecimal(t);
    if (!number) return false;
    // Rounding comes before the range check: "2.5" gives 2, "3.5" gives 4, and "3000000000" is
    // refused.
    const auto v = RoundToLong(*number);
    if (!v) return false;
    out = *v;
    return true;
}

bool ParseBool(const std::string& textIn, bool& out) {
    std::int32_t v;
    if (!ParseLong(textIn, v)) return false;
    // The number has already been rounded, so "0.4" reads as false and "0.6" as true.
    out = v != 0;
    return true;
}

void Load_Settings() {
    Global_EVEd_ViewBeats = true;

    {
        const std::int32_t now = clock::TickCount32();
        // The tick count serves as the number for a store that has none yet.
        std::int32_t id = now;  // ParseLong leaves it when the stored text is no number
        ParseLong(Get("InstallationID", std::to_string(now)), id);
        InstallationID = id;
        // Written back at once because Save_Settings does not store this value; the next start
        // then reads the same number.
        Put("InstallationID", std::to_string(InstallationID));
    }

    ReadLong("Global_BASSBufferSize", 100, Global_BASSBufferSize);

    {
        std::string def;
        try {
            def = AppPaths().GetPath("projectsaudio");
        } catch (const PathLookupError&) {
            // Without a known audio folder the default is empty, and the folder creation below is
            // skipped unless a path was stored.
            def.clear();
        }
        // A folder stored by an older run with "\\" separators is kept in this
        // system's form from now on.
        Projects_AudioPath = fs::ToNative(Get("Projects_AudioPath", def));
        if (!Projects_AudioPath.empty()) fs::CreateFolder(Projects_AudioPath);
    }

    {
        std::int32_t v = 0;
        // Text that is no number counts as false here.
        Global_Rec_WaitForKey = ParseLong(Get("Global_Rec_WaitForKey", "0"), v) && v != 0;
        MenuChecks.RecOptions_WaitForKeyPress = Global_Rec_WaitForKey;
    }
    ReadLong("Global_Current_Input", 0, Global_Current_Input);
    MenuChecks.Options_UseMidiKeyboard = Global_Current_Input == 1;
    ReadLong("Global_Notation", 0, Global_Notation);
    ReadLong("Global_UseThreadEngine", 1, Global_UseThreadEngine);
    // Whatever was stored, the value after a load is 1.
    Global_UseThreadEngine = 1;
    ReadLong("Global_PianoLayout_ShowStaff", 0, Global_PianoLayout_ShowStaff);
    ReadLong("Global_ShowVideoList", 1, Global_ShowVideoList);
    // A store without this value reads as a first run; Save_Settings writes 0, so later starts do
    // not.
    ReadLong("Global_FirstRun", 1, Global_FirstRun);
    VST_CustomPath = Get("VST_CustomPath", "");
    ReadLong("Global_MC_BarsOpMovesMidiData", 1, Global_MC_BarsOpMovesMidiData);
    ReadBool("Global_EVEd_ViewBeats", true, Global_EVEd_ViewBeats);
    ReadLong("Global_EVEd_View_NoteNumbers", 0, Global_EVEd_View_NoteNumbers);
    ReadLong("Global_EVEd_View_Always_NoteReference", 0, Global_EVEd_View_Always_NoteReference);
    ReadBool("VST_EnablePlugins_Setting", true, VST_EnablePlugins_Setting);
    ReadLong("Global_MidiImport_Warning", 0, Global_MidiImport_Warning);
    {
        // The devices keep what the main window preset (the MIDI mapper, no input)
        // when the stored text is not a number.
        std::int32_t v;
        if (ParseLong(Get("Global_MidiSetup_OutDevice", "-1000"), v)) ActiveOutDevice = v;
        // Both start equal, but only Global_MidiSetup_OutDevice is saved, so a device chosen for
        // the next start can differ from the one in use.
        Global_MidiSetup_OutDevice = ActiveOutDevice;
        if (ParseLong(Get("Global_MidiSetup_InDevice", "-1"), v)) Global_MidiSetup_InDevice = v;
    }
    ReadLong("Global_WMAExport_Bitrate", 128, Global_WMAExport_Bitrate);
    ReadLong("Global_ShowHelpOnStartUp", 0, Global_ShowHelpOnStartUp);
    // The save writes the tick back: a value that opens help keeps it.
    MenuChecks.Options_ShowHelpOnStartUp = Global_ShowHelpOnStartUp == 1;
    ReadLong("Global_MC_ShowHelp", 1, Global_MC_ShowHelp);
    ReadLong("Global_MC_StartWindowState", 1, Global_MC_StartWindowState);
    ReadBool("Keyboard_Match_SongKey", true, MenuChecks.KeyboardTuning_MatchSongKey);

    Load_DrumNames();

    // Empty slots are closed up while the order is kept: with LRU0 empty and LRU1 set, the path
    // from LRU1 becomes entry 0. next never passes i, so it stays within the array.
    int next = 0;
    for (int i = 0; i < kRecentFilesCount; ++i) {
        const std::string v = Get("LRU" + std::to_string(i), "");
        if (!v.empty()) RecentFiles[next++] = v;
    }

    // Load and save walk the same table, so a kind of file added there is both read and stored.
    for (const auto& f : kDialogFolders) ui::SetDialogFolder(f.kind, Get(f.value, ""));
}

bool Save_Settings() {
    bool saved = true;
    // Put stands before saved in the condition, so the remaining settings are still written after
    // one write is refused. With the order reversed, the first failure would stop all later
    // writes.
    const auto put = [&saved](const std::string& key, const std::string& value) { saved = Put(key, value) && saved; };
    put("Projects_AudioPath", Projects_AudioPath);
    // The tick is stored, not Global_Rec_WaitForKey, so a change made to the variable alone is not
    // kept.
    put("Global_Rec_WaitForKey", OneZero(MenuChecks.RecOptions_WaitForKeyPress));
    put("Global_BASSBufferSize", std::to_string(Global_BASSBufferSize));
    put("Global_Notation", std::to_string(Global_Notation));
    put("Global_EVEd_View_NoteNumbers", std::to_string(Global_EVEd_View_NoteNumbers));
    put("Global_EVEd_View_Always_NoteReference", std::to_string(Global_EVEd_View_Always_NoteReference));
    put("Global_MC_BarsOpMovesMidiData", std::to_string(Global_MC_BarsOpMovesMidiData));
    put("Global_UseThreadEngine", std::to_string(Global_UseThreadEngine));
    put("Global_MidiImport_Warning", std::to_string(Global_MidiImport_Warning));
    put("Global_Current_Input", std::to_string(Global_Current_Input));
    put("Global_MidiSetup_OutDevice", std::to_string(Global_MidiSetup_OutDevice));
    put("Global_MidiSetup_InDevice", std::to_string(Global_MidiSetup_InDevice));
    put("Global_EVEd_ViewBeats", BoolText(Global_EVEd_ViewBeats));
    put("VST_CustomPath", VST_CustomPath);
    put("Global_PianoLayout_ShowStaff", std::to_string(Global_PianoLayout_ShowStaff));
    put("Global_ShowVideoList", std::to_string(Global_ShowVideoList));
    put("Global_FirstRun", "0");
    put("Global_WMAExport_Bitrate", std::to_string(Global_WMAExport_Bitrate));
    put("VST_EnablePlugins_Setting", BoolText(VST_EnablePlugins_Setting));
    // Brings the variable in line with the tick, so that both agree with the text stored next.
    Global_ShowHelpOnStartUp = MenuChecks.Options_ShowHelpOnStartUp ? 1 : 0;
    put("Global_ShowHelpOnStartUp", OneZero(MenuChecks.Options_ShowHelpOnStartUp));
    put("Global_MC_ShowHelp", std::to_string(Global_MC_ShowHelp));
    put("Global_MC_StartWindowState", std::to_string(Global_MC_StartWindowState));
    put("Keyboard_Match_SongKey", OneZero(MenuChecks.KeyboardTuning_MatchSongKey));
    // Empty entries are written too, so that they replace whatever an earlier save left in the
    // same slot.
    for (int i = 0; i < kRecentFilesCount; ++i) put("LRU" + std::to_string(i), RecentFiles[i]);
    for (const auto& f : kDialogFolders) put(f.value, ui::DialogFolder(f.kind));
    return saved;
}

std::string SettingsFile() { return registry::SettingsFilePath(kSettingsApp); }

void Load_DrumNames() {
    const auto real = fs::FindNoCase(fs::Join(fs::ProgramFolder(), "data\\drums.txt"));
    // Without the file the names stay as they were, empty on a first load.
    if (!real) return;
    std::ifstream in(*real, std::ios::binary);
    if (!in) return;
    std::string line;
    for (int i = 0; i < kDrumNamesCount; ++i) {
        // A file with fewer than 61 lines leaves the remaining names unchanged.
        if (!std::getline(in, line)) break;
        // The file is opened in binary mode, so a line ending in CR LF still carries its CR here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        DrumNames[i] = text::FromStoredText(line);
    }
}

// Moves a project to the front of the list, comparing paths without regard to case so that one
// project does not take two places. The new spelling of the path replaces the old one.
void LRU_Add(const std::string& path) {
    int found = -1;
    for (int i = 0; i < kRecentFilesCount; ++i) {
        if (text::EqualsNoCase(RecentFiles[i], path)) {
            found = i;
            break;
        }
    }
    // Only the entries before the old place move down: adding c to a, b, c, d gives c, a, b, d. A
    // path not in the list shifts all entries, and the last one drops out.
    const int from = found >= 0 ? found : kRecentFilesCount - 1;
    for (int i = from; i > 0; --i) RecentFiles[i] = RecentFiles[i - 1];
    RecentFiles[0] = path;
}

// Gives the variables their values from before the first load, not the defaults of Load_Settings,
// so a load has to follow before they are used as preferences.
void ResetSettings() {
    InstallationID = 0;
    Global_BASSBufferSize = 0;
    Projects_AudioPath.clear();
    Global_Rec_WaitForKey = false;
    Global_Current_Input = 0;
    Global_Notation = 0;
    Global_UseThreadEngine = 0;
    Global_PianoLayout_ShowStaff = 0;
    Global_ShowVideoList = 0;
    Global_FirstRun = 0;
    VST_CustomPath.clear();
    Global_MC_BarsOpMovesMidiData = 0;
    Global_EVEd_ViewBeats = false;
    Global_EVEd_View_NoteNumbers = 0;
    Global_EVEd_View_Always_NoteReference = 0;
    VST_EnablePlugins_Setting = false;
    Global_MidiImport_Warning = 0;
    ActiveOutDevice = 0;
    Global_MidiSetup_OutDevice = 0;
    Global_MidiSetup_InDevice = 0;
    Global_WMAExport_Bitrate = 0;
    Global_ShowHelpOnStartUp = 0;
    Global_MC_ShowHelp = 0;
    Global_MC_StartWindowState = 0;
    VST_ResetAllData = false;
    MenuChecks = MainMenuChecks{};
    RecentFiles.fill({});
    DrumNames.fill({});
    ui::ResetCommonDialogs();
}

}  // namespace mvr
