#pragma once
// What the keyboard set-up window decides: where its key labels stand and what
// each shows, what a choice of the function popup and the results of the note
// and QChord editors do to the key map, and the names its layout buttons use.
// The window shows these and forwards the user's acts. Main thread only.
//
// Edits here record no undo step and send no message; they mark the key map
// modified (LayoutModified), so that the layout is offered for saving when the
// next one is loaded.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/EventRecords.h"

namespace mvr {

// One key label of the drawn PC keyboard: its index in the label arrays
// (Label2 the key's name, Label4 what it plays, Shape2 its pressed-key mark),
// its caption and key code, and its place in pixels on the keyboard picture.
struct KeyLabelDef {
    std::int32_t Index = 0;
    const char* Caption = "";
    std::int32_t KeyN = 0;
    std::int32_t Left = 0;   // pixels from the keyboard picture's left edge
    std::int32_t Top = 0;    // of the name label; the second label stands below it
    std::int32_t Width = 0;  // pixels (375 twips, the space bar 2460)
};

inline constexpr std::int32_t kKeyLabelSlots = 51;      // indexes 0..50; 13 and 14 do not exist
inline constexpr std::int32_t kHiddenLabelKey = 500;    // label 0: drawn, never shown
inline constexpr std::int32_t kKeyLabelHeight = 15;     // 225 twips, each of the two labels
inline constexpr std::int32_t kKeyboardPictureWidth = 473;   // 7095 twips
inline constexpr std::int32_t kKeyboardPictureHeight = 161;  // 2415 twips

// The labels, row by row from the top, each row from the left.
std::span<const KeyLabelDef> KeyLabelDefs();
// The label of index `Index`, nullptr for 13, 14 and indexes beyond 50.
const KeyLabelDef* KeyLabelAt(std::int32_t Index);

// Colours as the program stores them, 0x00BBGGRR.
inline constexpr std::uint32_t kFreeKeyColour = 0x808080;     // RGB(128, 128, 128)
inline constexpr std::uint32_t kUsedKeyColour = 0x000000;
inline constexpr std::uint32_t kNoteKeyColour = 0x004000;     // RGB(0, 64, 0)
inline constexpr std::uint32_t kQChordKeyColour = 0xFF0000;   // RGB(0, 0, 255)
inline constexpr std::uint32_t kStyleKeyColour = 0x0040C0;    // RGB(192, 64, 0)

enum class KeyKind { Free, Note, QChord, Style, Special };
KeyKind KeyKindOf(std::int32_t KeyN);

// What the labels of key KeyN show. Empty optionals leave the label's text or
// colour as it was (a free key hides its second label without clearing it).
struct KeyLabelLook {
    std::uint32_t NameColour = kFreeKeyColour;
    bool PlaysVisible = false;
    std::optional<std::string> PlaysText;
    std::optional<std::uint32_t> PlaysColour;
};
KeyLabelLook LookOfKey(std::int32_t KeyN);

// A style key's chord as its label shows it: the root's name in the current
// notation and the chord type's symbol. Empty when the root is not 0..11 or the
// chord type has no place in the chord-type table (a damaged layout file).
std::string StyleChordText(std::int32_t Root, std::int32_t ChordType);

// The function popup's items.
inline constexpr std::int32_t kFunctionNote = 0;
inline constexpr std::int32_t kFunctionQChord = 1;
inline constexpr std::int32_t kFunctionStyle = 2;
inline constexpr std::int32_t kFunctionNone = 4;

// The popup's choice Par1 for key KeyN: "Note" plays C4 (60) at 127, "QChord" a
// C major chord in the active octave, "Style based event" a major chord on the
// keyboard tuning's root, "None" frees the key and keeps its data. Every choice
// marks the key map modified.
void ChooseKeyFunction(std::int32_t KeyN, std::int32_t Par1);

// A note key as the piano layout window opens on it: a variable-octave note
// (128 or more) shows as the note - 80 with "Variable Octave" ticked.
struct NoteKeyEdit {
    bool VariableOctave = false;
    std::int32_t Note = 0;
    std::int32_t Velocity = 0;
};
NoteKeyEdit NoteKeyEditOf(std::int32_t KeyN);
// The piano layout window's result for a note key: the note (+ 80 with
// VariableOctave) and the velocity.
void StoreNoteKeyEdit(std::int32_t KeyN, std::int32_t Note, std::int32_t Velocity, bool VariableOctave);
// The QChord dialog's result for a QChord key.
void StoreQChordKeyEdit(std::int32_t KeyN, const QChordData& Chord);
// A chord chosen for a style key.
void StoreStyleKeyChord(std::int32_t KeyN, std::int32_t Root, std::int32_t ChordType);
// The data entry of a PC key's note, QChord or style (its DataIndex), or -1.
std::int32_t KeyDataEntry(std::int32_t KeyN);

// The name the layout buttons use: the layout box's text trimmed and made a
// safe file name; empty when nothing is left.
std::string LayoutNameOf(const std::string& ComboText);
// "Save": the key map goes back to C, is written as layout `Name` (asking before
// an existing file is replaced) and moves to the keyboard tuning again; the
// layouts are listed anew. The index of `Name` in the new list (without regard
// to case), -1 when it is not there.
std::int32_t SaveLayoutAs(const std::string& Name);
// "Delete": when layout `Name` exists, asks "Delete  ?" and its path; Yes deletes
// it and lists the layouts anew. True when it was deleted.
bool DeleteLayout(const std::string& Name);

}  // namespace mvr
