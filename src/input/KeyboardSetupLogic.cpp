/*
 * Holds the rules behind the keyboard set-up window: where each key label stands, what a key
 * shows, and how an edit reaches the key map. A key code selects a record in KeyAssign, whose
 * DataIndex leads to an entry in the note, QChord or style table according to its type.
 * ChooseKeyFunction gives a key its function and starting values, and the Store functions then
 * change the entry; they leave the type alone, so the function has to be chosen first. Edits raise
 * LayoutModified, which makes LoadKeyboardSettings offer to save before it loads another layout.
 */
#include "input/KeyboardSetupLogic.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/NoteNames.h"
#include "base/Utilities.h"
#include "input/KeyMap.h"
#include "input/KeyboardLayouts.h"
#include "input/NotesStuff.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {

namespace {

// The drawn keys are 31 pixels square, five rows from the picture's top; each
// row starts as far in as on a PC keyboard. A key's name label stands 3 pixels
// in from the key's left edge and 1 below its top.
constexpr std::int32_t kKeyPitch = 31;
// Converted at 15 twips to the pixel: 375 / 15 = 25, and 2460 / 15 = 164 for the space bar.
constexpr std::int32_t kLabelWidth = 25;     // 375 twips
constexpr std::int32_t kSpaceWidth = 164;    // 2460 twips

// The column counts key widths and may be fractional, which gives each row its indent; the product
// is cut to whole pixels. For "Q" in row 1 at column 1.5, 46.5 becomes 46, so the label stands at
// 3 + 46 + 3 = 52 across and 3 + 31 + 1 = 35 down.
constexpr KeyLabelDef Key(std::int32_t index, const char* caption, std::int32_t keyN, std::int32_t row,
                          double column, std::int32_t width = kLabelWidth) {
    return {index, caption, keyN, 3 + static_cast<std::int32_t>(column * kKeyPitch) + 3, 3 + row * kKeyPitch + 1,
            width};
}

// Ordered by rows, not by label index: "-" follows "0" but has index 1. The indexes run from 0 to
// 50 without 13 and 14, so a label must be found through KeyLabelAt and not by position. Two
// labels show a backslash, for key codes 41 and 43.
constexpr std::array<KeyLabelDef, 49> kLabels = {
    // Row 1: the grave accent's label exists but is never shown.
    Key(0, "`", kHiddenLabelKey, 0, 0), Key(15, "1", 2, 0, 1), Key(16, "2", 3, 0, 2), Key(17, "3", 4, 0, 3),
    Key(18, "4", 5, 0, 4), Key(19, "5", 6, 0, 5), Key(20, "6", 7, 0, 6), Key(21, "7", 8, 0, 7),
    Key(22, "8", 9, 0, 8), Key(23, "9", 10, 0, 9), Key(24, "0", 11, 0, 10), Key(1, "-", 12, 0, 11),
    Key(12, "=", 13, 0, 12),
    // Row 2.
    Key(25, "Q", 16, 1, 1.5), Key(26, "W", 17, 1, 2.5), Key(27, "E", 18, 1, 3.5), Key(28, "R", 19, 1, 4.5),
    Key(29, "T", 20, 1, 5.5), Key(30, "Y", 21, 1, 6.5), Key(31, "U", 22, 1, 7.5), Key(32, "I", 23, 1, 8.5),
    Key(33, "O", 24, 1, 9.5), Key(34, "P", 25, 1, 10.5), Key(3, "[", 26, 1, 11.5), Key(4, "]", 27, 1, 12.5),
    // Row 3.
    Key(35, "A", 30, 2, 1.75), Key(36, "S", 31, 2, 2.75), Key(37, "D", 32, 2, 3.75), Key(38, "F", 33, 2, 4.75),
    Key(39, "G", 34, 2, 5.75), Key(40, "H", 35, 2, 6.75), Key(41, "J", 36, 2, 7.75), Key(42, "K", 37, 2, 8.75),
    Key(43, "L", 38, 2, 9.75), Key(5, ";", 39, 2, 10.75), Key(6, "'", 40, 2, 11.75), Key(7, "\\", 41, 2, 12.75),
    // Row 4.
    Key(9, "\\", 43, 3, 1.25), Key(45, "Z", 44, 3, 2.25), Key(46, "X", 45, 3, 3.25), Key(44, "C", 46, 3, 4.25),
    Key(47, "V", 47, 3, 5.25), Key(48, "B", 48, 3, 6.25), Key(49, "N", 49, 3, 7.25), Key(50, "M", 50, 3, 8.25),
    Key(8, ",", 51, 3, 9.25), Key(10, ".", 52, 3, 10.25), Key(11, "/", 53, 3, 11.25),
    // Row 5.
    Key(2, "Space", 57, 4, 4, kSpaceWidth),
};

// The entry is the place in the data table, which can differ from the key code when a key's
// DataIndex points elsewhere.
void MarkEdited(std::uint8_t type, std::int32_t entry) {
    KeyEntryEdited(type, entry);
    LayoutModified = true;
}

}  // namespace

std::span<const KeyLabelDef> KeyLabelDefs() { return kLabels; }

// Returns null for an index that no label has, such as 13, so callers must test the result.
const KeyLabelDef* KeyLabelAt(std::int32_t Index) {
    for (const KeyLabelDef& d : kLabels)
        if (d.Index == Index) return &d;
    return nullptr;
}

// Gives -1 when the key code or the DataIndex stored for it lies outside the map. The Store
// functions then change nothing, and LookOfKey shows an empty text.
std::int32_t KeyDataEntry(std::int32_t KeyN) {
    if (KeyN < 0 || KeyN >= kKeyMapEntries) return -1;
    const std::int32_t d = KeyAssign[static_cast<std::size_t>(KeyN)].DataIndex;
    return d >= 0 && d < kKeyMapEntries ? d : -1;
}

KeyKind KeyKindOf(std::int32_t KeyN) {
    if (KeyN < 0 || KeyN >= kKeyMapEntries) return KeyKind::Free;
    const KeyAssignRecord& a = KeyAssign[static_cast<std::size_t>(KeyN)];
    // Tested before the type because a freed key keeps its old type: a former note key must count
    // as free.
    if (a.Assigned == 0) return KeyKind::Free;
    switch (a.Type) {
        case KeyType_Note: return KeyKind::Note;
        case KeyType_QChord: return KeyKind::QChord;
        case KeyType_Style: return KeyKind::Style;
        // Any type other than the three with a data table here counts as special.
        default: return KeyKind::Special;
    }
}

std::string StyleChordText(std::int32_t Root, std::int32_t ChordType) {
    // The root is used directly as an index into the twelve note names, so anything outside 0..11
    // gives an empty text, as does an unknown chord type.
    if (Root < 0 || Root > 11 || !IsChordTypeInTable(ChordType)) return {};
    return NoteNameTable[CurrentNotation()][static_cast<std::size_t>(Root)] +
           ChordTypeTable[static_cast<std::size_t>(ChordType)].Symbol;
}

KeyLabelLook LookOfKey(std::int32_t KeyN) {
    KeyLabelLook look;
    const KeyKind kind = KeyKindOf(KeyN);
    // A free key keeps the default look, with nothing shown for what it plays.
    if (kind == KeyKind::Free) return look;
    look.NameColour = kUsedKeyColour;
    look.PlaysVisible = true;
    const std::int32_t d = KeyDataEntry(KeyN);
    switch (kind) {
        case KeyKind::Note:
            // A key without a valid entry still gets its colour and visibility, just no text.
            look.PlaysText = d < 0 ? std::string() : NoteName(KeyNotes[static_cast<std::size_t>(d)].Note, true);
            look.PlaysColour = kNoteKeyColour;
            break;
        case KeyKind::QChord:
            look.PlaysText = d < 0 ? std::string() : text::TrimBlanks(KeyQChords[static_cast<std::size_t>(d)].NameText());
            look.PlaysColour = kQChordKeyColour;
            break;
        case KeyKind::Style:
            look.PlaysText = d < 0 ? std::string()
                                   : StyleChordText(KeyStyles[static_cast<std::size_t>(d)].ChordNote,
                                                    KeyStyles[static_cast<std::size_t>(d)].ChordType);
            look.PlaysColour = kStyleKeyColour;
            break;
        // A special key is shown as used, but its text and colour stay at their defaults.
        default:
            break;
    }
    return look;
}

void ChooseKeyFunction(std::int32_t KeyN, std::int32_t Par1) {
    // Raised before any check, so each call counts as an edit, whatever the key or function.
    LayoutModified = true;
    if (KeyN < 0 || KeyN >= kKeyMapEntries) return;
    const auto s = static_cast<std::size_t>(KeyN);
    KeyAssignRecord& a = KeyAssign[s];
    switch (Par1) {
        case kFunctionNote: {
            a.Type = KeyType_Note;
            // Points the key at its own entry, so that the values written next do not land in an
            // entry it was using before, possibly together with another key.
            a.DataIndex = static_cast<std::int16_t>(KeyN);
            KeyNotes[s].Note = 60;
            KeyNotes[s].Velocity = 127;
            // Any value but 0 means assigned; KeyKindOf tests only for 0.
            a.Assigned = -1;
            KeyEntryEdited(KeyType_Note, KeyN);
            break;
        }
        case kFunctionQChord: {
            a.Type = KeyType_QChord;
            a.DataIndex = static_cast<std::int16_t>(KeyN);
            QChordData& q = KeyQChords[s];
            q.SetNameText("C");
            // Count tells how many places of Notes are used. The values are semitones above the
            // root, so 0, 4 and 7 over root 0 make the C major triad named above.
            q.Count = 3;
            q.Notes[0] = 0;
            q.Notes[1] = 4;
            q.Notes[2] = 7;
            q.Root = 0;
            q.ChordType = 0;
            q.Octave = 0;
            q.Guitar = 0;
            q.Volume = 127;
            q.StepTime = -1;
            a.Assigned = -1;
            KeyEntryEdited(KeyType_QChord, KeyN);
            break;
        }
        case kFunctionStyle: {
            a.Type = KeyType_Style;
            a.DataIndex = static_cast<std::int16_t>(KeyN);
            // The starting root follows the tuning instead of being fixed: with a KeyboardTuning
            // of 2 the new key begins on pitch class 2, which is D.
            KeyStyles[s].ChordNote = static_cast<std::uint8_t>(Get_PitchClass(KeyboardTuning));
            KeyStyles[s].ChordType = 0;
            a.Assigned = -1;
            KeyEntryEdited(KeyType_Style, KeyN);
            break;
        }
        // Only the assignment is cleared. Type, index and data stay in the tables, and since no
        // entry changed, KeyEntryEdited is not called.
        case kFunctionNone:
            a.Assigned = 0;
            break;
        default:
            break;
    }
}

NoteKeyEdit NoteKeyEditOf(std::int32_t KeyN) {
    NoteKeyEdit e;
    const std::int32_t d = KeyDataEntry(KeyN);
    if (d < 0) return e;
    const NoteData& n = KeyNotes[static_cast<std::size_t>(d)];
    // Notes of 128 and above lie beyond the MIDI range and mark a variable octave. The offset is
    // taken off here for editing and added again by StoreNoteKeyEdit.
    e.VariableOctave = n.Note >= 128;
    e.Note = e.VariableOctave ? n.Note - kVariableNoteOffset : n.Note;
    e.Velocity = n.Velocity;
    return e;
}

void StoreNoteKeyEdit(std::int32_t KeyN, std::int32_t Note, std::int32_t Velocity, bool VariableOctave) {
    const std::int32_t d = KeyDataEntry(KeyN);
    if (d < 0) return;
    NoteData& n = KeyNotes[static_cast<std::size_t>(d)];
    // The offset is added before clamping, so the sum is what must fit the byte; a note of -5
    // without the offset is stored as 0.
    n.Note = static_cast<std::uint8_t>(std::clamp(Note + (VariableOctave ? kVariableNoteOffset : 0), 0, 255));
    n.Velocity = static_cast<std::uint8_t>(std::clamp(Velocity, 0, 127));
    MarkEdited(KeyType_Note, d);
}

void StoreQChordKeyEdit(std::int32_t KeyN, const QChordData& Chord) {
    const std::int32_t d = KeyDataEntry(KeyN);
    if (d < 0) return;
    // The whole entry is replaced, so the caller must fill every field, including those the user
    // did not change.
    KeyQChords[static_cast<std::size_t>(d)] = Chord;
    MarkEdited(KeyType_QChord, d);
}

void StoreStyleKeyChord(std::int32_t KeyN, std::int32_t Root, std::int32_t ChordType) {
    const std::int32_t d = KeyDataEntry(KeyN);
    if (d < 0) return;
    MCEventData& e = KeyStyles[static_cast<std::size_t>(d)];
    // The octave is dropped, so a root of 14 is stored as 2.
    e.ChordNote = static_cast<std::uint8_t>(Get_PitchClass(Root));
    // Clamped only to what a byte holds; a type missing from the chord table is stored all the
    // same and shows as an empty text.
    e.ChordType = static_cast<std::uint8_t>(std::clamp(ChordType, 0, 255));
    MarkEdited(KeyType_Style, d);
}

std::string LayoutNameOf(const std::string& ComboText) {
    // Trimmed a second time because making the name fit for a file can leave blanks at its ends.
    // The result may be empty, which SaveLayoutAs and DeleteLayout refuse.
    return text::TrimBlanks(SafeFileName(text::TrimBlanks(ComboText)));
}

std::int32_t SaveLayoutAs(const std::string& Name) {
    if (Name.empty()) return -1;
    // The two transpositions must stay paired around the save, or the live map would remain in C.
    TransposeKeys(-KeyboardTuning);
    // An existing layout is replaced whatever the case of its file name.
    SaveLayoutFile(fs::Resolve(LayoutFilePath(Name)), false);
    TransposeKeys(KeyboardTuning);
    const std::vector<std::string> names = ListLayoutFiles();
    // The index is the place in the fresh list, found without regard to case because a layout
    // saved as "my layout" is listed as "My Layout". It shows that such a layout exists, also when
    // the user has just declined to overwrite it.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (text::EqualsNoCase(names[i], Name)) return static_cast<std::int32_t>(i);
    return -1;
}

bool DeleteLayout(const std::string& Name) {
    if (Name.empty()) return false;
    const std::string path = LayoutFilePath(Name);
    if (!fs::IsFile(path)) return false;
    if (ui::MsgBox("Delete  ?\r\n" + path, ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes) return false;
    // With an error code passed in, remove reports a failure through its result instead of
    // throwing.
    std::error_code error;
    const bool deleted = std::filesystem::remove(fs::ToPath(fs::Resolve(path)), error);
    // Listed again whether or not the removal worked, so that the window shows what is really in
    // the folder. The key map in memory is not touched.
    ListLayoutFiles();
    return deleted;
}

}  // namespace mvr
