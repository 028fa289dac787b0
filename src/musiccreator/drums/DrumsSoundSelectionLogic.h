#pragma once
// What the drum sound picker decides, without its window: the entries it lists
// (the drum names of notes 27 to 87, then any patches SetMode appends), the
// entry a word or a number selects, the note an entry plays and reports, and
// what Set and Cancel do.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mvr {

// List entry i stands for drum note i + kFirstPickerNote.
inline constexpr std::int32_t kFirstPickerNote = 27;
inline constexpr std::int32_t kLastPickerNote = 87;
inline constexpr std::int32_t kPickerTestVelocity = 127;
inline constexpr const char* kSelectPatchMessage = "Please select a patch from the list";

// The two ways the picker can be told to end: "Set" (also Enter and a double
// click on an entry) and "Cancel" (also Esc and the window's close box).
enum class DrumPickerAct { Set, Cancel };

struct DrumPickerOutcome {
    bool Closes = false;
    std::optional<std::int32_t> Note;  // the note reported to the owner; none for no report
    std::string Message;               // shown first (OK only, no icon); empty for none
};

class DrumsSoundSelectionLogic {
public:
    // The list's texts, in list order.
    std::vector<std::string> Entries;
    // What the last SetMode appended: each entry's patch name and patch-list
    // index, and the number of those entries minus 1 (-1 before any).
    std::vector<std::string> PatchNames;
    std::vector<std::int32_t> PatchIndexes;
    std::int32_t PatchCount = -1;

    // Empties the list, then lists every drum name in order.
    void Load();
    // Appends one entry per used patch ("index - name") of the melodic list
    // (WMode 0) or of the drum-kit list (any other WMode) after the entries
    // already listed.
    void SetMode(std::int32_t WMode);

    // The first entry whose text holds every word of Text (trimmed, any case,
    // split at each single blank, so that two blanks make an empty word that
    // every entry holds); nullopt for a text without a word or for no match.
    std::optional<std::int32_t> WordSearch(const std::string& Text) const;
    // The entry of the note a typed number names (rounded; 0 for a text that is
    // no number); nullopt for a note outside 27..87.
    std::optional<std::int32_t> NumberSearch(const std::string& Text) const;
    // The entry of a drum note; nullopt outside 27..87 or past the list.
    std::optional<std::int32_t> EntryOfNote(std::int32_t Note) const;
    static std::int32_t NoteOfEntry(std::int32_t Entry) { return Entry + kFirstPickerNote; }

    // Plays the selected entry's note on the drum output; nothing without a selection.
    void Play(std::optional<std::int32_t> Selected) const;
    // What an act does with the selected entry (nullopt: none).
    DrumPickerOutcome Outcome(DrumPickerAct Act, std::optional<std::int32_t> Selected) const;

private:
    bool Listed(std::optional<std::int32_t> Entry) const;
};

}  // namespace mvr
