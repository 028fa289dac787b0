#pragma once
// What the QChord dialog decides: the work record it edits, the state of its
// controls, the rebuilding of the chord from the root, chord type, octave and
// voicing, the custom notes, and the reading of the picking settings with the
// dialog's messages. The window shows the controls' state and forwards the
// user's acts here. Main thread only.
//
// A record is shown as far as it makes sense: at most 6 notes, a step time
// beyond 1/16 of a beat as "1/16", an octave beyond the list's last row as the
// last row; a root above 11 or a chord type beyond the chord-type list leaves
// that list without a selection.

#include <cstdint>
#include <string>
#include <vector>

#include "model/EventRecords.h"

namespace mvr {

class QChordConfigLogic {
public:
    enum class Voicing { Piano = 0, Guitar = 1, Custom = 2 };

    // The dialog's controls. A row of -1 is a list without a selection.
    struct Controls {
        std::int32_t NoteRow = -1;                // List1
        std::int32_t ChordTypeRow = -1;           // List2
        std::int32_t OctaveRow = -1;              // Combo1
        Voicing Voice = Voicing::Piano;           // Option1
        std::string Caption;                      // Text3, at most 10 characters
        bool Picking = false;                     // Check1
        std::int32_t SpeedOption = 0;             // Option2: 0 "1/1" .. 4 "1/16", -1 none
        std::string PatternText = "1 2 3 4 5";    // Text2
        bool Repeat = false;                      // Check2
        std::string NotesLabel = "Notes: ";       // Label7
        std::int32_t Volume = 100;                // VScroll1
        std::string VolumeText = "100";           // Text4
        bool UseBeats = true;                     // Check3 (hidden)
        std::string DelayText = "300";            // Text1 (hidden), milliseconds
    };

    // Whether the octave list offers "Use Active Octave" (the keyboard window's
    // QChord keys); the events editor turns it off.
    bool AllowVariableOctave = false;
    QChordData Work{};
    Controls C;
    std::int32_t ExitValue = 0;

    // The lists' rows.
    static std::vector<std::string> NoteListEntries();
    static std::vector<std::string> ChordTypeListEntries();
    std::vector<std::string> OctaveListEntries() const { return OctaveListEntries(AllowVariableOctave); }
    static std::vector<std::string> OctaveListEntries(bool AllowVariableOctave);
    static const std::vector<std::string>& PatternListEntries();
    // The hidden "Use Beats" box's caption.
    static std::string UseBeatsCaption();

    void Disable_VariableOctave();
    // Copies the record in and sets the controls from it; the notes stay as loaded.
    void Load_WorkStruct(const QChordData& Record);
    void Get_WorkStruct(QChordData& Record) const { Record = Work; }

    // The user's acts. Nothing happens while a record is being loaded.
    void ClickNoteList(std::int32_t Row);
    void ClickChordTypeList(std::int32_t Row);
    void ChangeOctave(std::int32_t Row);
    void ChooseVoicing(Voicing V);
    // "Edit": the chord becomes a custom chord for the piano layout window, whose
    // result (ExitValue 1) SetCustomNotes takes.
    void BeginCustomEdit();
    void SetCustomNotes(std::int32_t Count, const std::uint8_t* Notes);
    void MoveVolumeBar(std::int32_t Value);
    void TypeVolume(const std::string& Text);
    void ChoosePattern(const std::string& Pattern) { C.PatternText = Pattern; }

    // "Ok": false (after "No chord selected") when the chord has no notes;
    // otherwise stores the controls into the record, sets the exit value 1 and
    // returns true. A picking message still lets it close, with picking off.
    bool Ok();
    // "Test chord": stores what "Ok" stores, without closing; false (after "No
    // chord selected") when there is nothing to play.
    bool PrepareTest();
    // Whether a test of the stored record ends by itself after 8 beats.
    bool TestEndsByItself() const { return Work.StepTime == -1 || Work.Repeat == 0; }

private:
    void Rebuild();
    void RefreshNotesLabel();
    void ReadPickingSettings();
    void StoreControls();
    void PickingOff();
    std::int32_t OctaveOfRow(std::int32_t Row) const { return AllowVariableOctave ? Row : Row + 1; }

    bool loading_ = false;
    std::int32_t rememberedChordType_ = 0;
};

}  // namespace mvr
