#pragma once
// The SoundFonts of the synthesizer output: the default list (the file
// "defaultsf2.cfg" in the config folder, used for new projects) and the current
// list (the project's, stored in its "SFList_Data" section); loading a list's
// fonts onto the 32 synthesizer streams; and the two patch lists a channel's
// patch number indexes, built from the loaded fonts' preset headers. With a
// MIDI-out device no font is touched and the lists hold the General MIDI names.
//
// Paths are the program's own ("\" or "/", found on disk without regard to case).
// An empty entry of a list is free and skipped by every operation.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioTypes.h"
#include "platform/files/BinaryFile.h"

namespace mvr {

class DLSListClass {
public:
    // Starts with empty lists and no font, then reads the default list (without
    // loading its fonts) and makes it the current list.
    DLSListClass();
    // Frees every font it loaded.
    ~DLSListClass();
    DLSListClass(const DLSListClass&) = delete;
    DLSListClass& operator=(const DLSListClass&) = delete;

    // The non-empty entries of the current list counted by the last
    // CheckFiles_Curlist that succeeded.
    std::int32_t TotalFilesInList = 0;

    // The current list (same indexes, empty entries included), and for each entry
    // whether the default list names the same file (compared without case).
    void Get_CurList(std::vector<std::string>& wList, std::vector<bool>& IsDefault) const;
    // Replaces the current list; the fonts are not reloaded.
    void Set_CurList(const std::vector<std::string>& wList);
    // Reads the default list file (the system's General MIDI SoundFont when it
    // names no existing file), makes it the current list unless
    // DontSetDefaultAsCurlist, and loads its fonts unless SkipSFLoad. False when
    // no SoundFont can be named, or when the fonts loaded hold no preset. With a
    // MIDI-out device: the General MIDI names, and true.
    bool Load_DefaultList(bool SkipSFLoad, bool DontSetDefaultAsCurlist);
    // Starts reading the default list's fonts in the background, so that loading
    // the list soon after finds them read.
    void PrefetchDefaultList() const;
    // True when every entry of the current list names an existing file; then
    // TotalFilesInList is their number.
    bool CheckFiles_Curlist();
    void Load_CurList_Fonts();
    // Frees the loaded fonts, loads those of FileList and rebuilds both patch
    // lists; sets the fonts on every synthesizer stream, the last file's first.
    // Returns the number of presets loaded (234 with a MIDI-out device).
    std::int32_t Load_SF2_List(const std::vector<std::string>& FileList);
    // The title of a SoundFont: its first "INAM" chunk, blanks trimmed; empty
    // when it has none or cannot be read.
    std::string Get_SF2File_Title(const std::string& FilePath) const;
    // Reads the title (left as it was when the file has none) and the preset
    // headers into lists indexed 1..count (index 0 stays empty): name, program,
    // bank (drum kits counted from 0) and drum flag. A preset numbered above 255
    // is left out. Returns the number of presets listed, or -1 when the file is
    // missing or holds no usable preset table.
    std::int32_t Parse_SF2_File(const std::string& FilePath, std::string& SF2Title,
                                std::vector<std::string>& list_PatchName, std::vector<std::uint8_t>& list_Byte1,
                                std::vector<std::uint8_t>& list_Byte2, std::vector<bool>& list_IsDrums) const;
    std::string Get_DefaultList_Path() const;

    // The project section "SFList_Data" (version 1): the number of non-empty
    // entries of the current list as a 32-bit value, then each path as a 16-bit
    // length and its bytes. Written and read at a 1-based position; a read that
    // fails (short, a count the bytes cannot hold, a negative length) leaves the
    // current list as it was. The fonts are not loaded.
    bool Save_to_File_V1(io::BinaryWriter& FileN, std::int64_t FilePos) const;
    bool Load_From_File_V1(io::BinaryReader& FileN, std::int64_t FilePos);

    // Brings the patch lists in line with the output device just opened: the
    // General MIDI names with a MIDI-out device; with the synthesizer, the current
    // list's fonts loaded again when the lists held the General MIDI names or the
    // synthesizer was started anew since they were loaded. Before the first load
    // (start-up) it leaves everything to the start-up's own load.
    void Refresh_PatchLists();

    // What tests and the start-up read.
    const std::vector<std::string>& DefaultList() const { return defaultList_; }
    const std::vector<std::string>& CurList() const { return curList_; }
    const std::vector<audio::Handle>& FontHandles() const { return fontHandles_; }

private:
    enum class ListsHold { Nothing, GeneralMidi, Fonts };

    void FreeFonts();
    void ClearStreamFonts();
    void UseGeneralMidiNames();

    std::vector<std::string> curList_;
    std::vector<std::string> defaultList_;
    std::vector<audio::Handle> fontHandles_;
    ListsHold lists_ = ListsHold::Nothing;
    // The first synthesizer stream when the fonts were loaded: a different one
    // means the synthesizer was started anew and the fonts went with the old one.
    audio::Handle fontsStream_ = 0;
};

// The program's one list, created at its first use.
DLSListClass& DLSList();
// Frees the list and its fonts; the next use creates it again (for tests).
void ResetDLSList();
// Refresh_PatchLists of the program's list once it exists; before that (an output
// device opened during the start-up) the start-up's own load fills the lists.
void RefreshPatchListsForDevice();

// The file name of the default list in the config folder, and the General MIDI
// SoundFont of the system's SoundFont folder used when that list names nothing.
inline constexpr const char* kDefaultListFileName = "defaultsf2.cfg";
inline constexpr const char* kSystemGMSoundFont = "default-GM.sf2";

}  // namespace mvr
