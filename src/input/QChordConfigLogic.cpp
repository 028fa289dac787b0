/*
 * Keeps a chord record, Work, and the dialog's control state, C, in step while the user edits.
 * Load_WorkStruct fills both. Choices of root, type, octave or voicing change C and then go
 * through Rebuild, which computes the notes and copies them into Work, while custom notes go into
 * Work directly. The picking settings, name, guitar flag and repeat reach Work only when Ok or
 * PrepareTest runs StoreControls, so the record is complete only after one of them succeeds.
 */
#include "input/QChordConfigLogic.h"

#include <algorithm>
#include <cmath>

#include "base/NoteNames.h"
#include "base/TextRoutines.h"
#include "input/NotesStuff.h"
#include "model/ModelGlobals.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {

namespace {

constexpr std::int32_t kMaxNotes = 6;
constexpr std::int32_t kSpeedOptions = 5;
constexpr std::int32_t kOctaves = 6;

// Every run of blanks made one blank, then the words between the blanks (a
// leading or trailing blank gives an empty first or last word).
std::vector<std::string> PatternWords(const std::string& text) { return SplitText(SquashBlanks(text), ' '); }

// The milliseconds of one note at beats option k at tempo SongBPM.
double OptionMs(std::int32_t k) {
    // The beat is rounded before it is divided, so results can differ from a direct division: at
    // 130 BPM the beat is 462 ms and option 2 gives 115.5, rounded to 116, where 461.54 / 4 would
    // give 115.
    const double beat = SongBPM > 0 ? RoundHalfEven(60000.0 / SongBPM) : 0.0;
    return RoundHalfEven(beat / std::pow(2.0, k));
}

}  // namespace

std::vector<std::string> QChordConfigLogic::NoteListEntries() {
    std::vector<std::string> rows;
    // The row number is the root itself, 0 to 11, so this order must match what Rebuild passes on
    // as the root.
    for (std::size_t i = 0; i < 12; ++i) rows.push_back(NoteNameTable[CurrentNotation()][i]);
    return rows;
}

std::vector<std::string> QChordConfigLogic::ChordTypeListEntries() {
    std::vector<std::string> rows;
    // Row and chord type share one number; the second bound keeps the index inside the table
    // whatever ChordTypeLastIndex holds.
    for (std::int32_t i = 0; i <= ChordTypeLastIndex && i < kChordTypeSlots; ++i) {
        const ChordTypeEntry& e = ChordTypeTable[static_cast<std::size_t>(i)];
        rows.push_back(e.Name + " (" + e.Symbol + ")");
    }
    return rows;
}

std::vector<std::string> QChordConfigLogic::OctaveListEntries(bool AllowVariableOctave) {
    std::vector<std::string> rows;
    // The extra first row stands for octave 0 and shifts the others: octave 3 is row 3 with it and
    // row 2 without.
    if (AllowVariableOctave) rows.push_back("Use Active Octave");
    for (int i = 1; i <= kOctaves; ++i) rows.push_back("Octave " + std::to_string(i));
    return rows;
}

const std::vector<std::string>& QChordConfigLogic::PatternListEntries() {
    static const std::vector<std::string> rows = {"1 2 3 4 5 6", "6 5 4 3 2 1", "1 3 2 4", "1 4 3 2"};
    return rows;
}

std::string QChordConfigLogic::UseBeatsCaption() { return "Use beats (" + std::to_string(SongBPM) + " BPM)"; }

// This changes which octave a row means, so it belongs before Load_WorkStruct; a row already set
// would afterwards be read one octave higher.
void QChordConfigLogic::Disable_VariableOctave() { AllowVariableOctave = false; }

void QChordConfigLogic::Load_WorkStruct(const QChordData& Record) {
    Work = Record;
    Work.Count = static_cast<std::uint8_t>(std::min<std::int32_t>(Work.Count, kMaxNotes));
    // While this is set, the handlers ignore the clicks and changes that filling the controls may
    // cause, which would otherwise rebuild the chord just loaded.
    loading_ = true;
    // A record without notes is copied into Work, but the controls keep their former state.
    if (Work.Count == 0) {
        loading_ = false;
        return;
    }
    if (Work.StepTime != -1) {
        C.Picking = true;
        std::int32_t k = 0;
        if (Work.StepTime <= -1000) {
            // Steps shorter than 1/16 of a beat play as 1/16.
            k = std::min(-1000 - static_cast<std::int32_t>(Work.StepTime), kSpeedOptions - 1);
        } else {
            // A step in milliseconds is shown as the nearest beat option. At 120 BPM the options
            // are 500, 250, 125, 62 and 31 ms, so 300 selects option 1. On a tie the earlier,
            // longer option stays.
            double best = -1.0;
            for (std::int32_t option = 0; option < kSpeedOptions; ++option) {
                const double distance = std::abs(OptionMs(option) - Work.StepTime);
                if (best < 0.0 || distance < best) {
                    best = distance;
                    k = option;
                }
            }
        }
        C.SpeedOption = k;
        // From here on the speed counts in beats: storing the controls replaces a millisecond step
        // with the code of the option selected above.
        C.UseBeats = true;
        C.DelayText.clear();
        std::string steps;
        const std::int32_t count = std::min<std::int32_t>(Work.StepCount, static_cast<std::int32_t>(Work.Steps.size()));
        for (std::int32_t i = 0; i < count; ++i) {
            if (i > 0) steps += ' ';
            steps += std::to_string(Work.Steps[static_cast<std::size_t>(i)]);
        }
        C.PatternText = steps;
        C.Repeat = Work.Repeat != 0;
    }
    RefreshNotesLabel();
    if (Work.ChordType == kCustomChordType) {
        C.Voice = Voicing::Custom;
    } else {
        C.Voice = Work.Guitar != 0 ? Voicing::Guitar : Voicing::Piano;
        C.NoteRow = Work.Root <= 11 ? Work.Root : -1;
        C.ChordTypeRow = Work.ChordType <= ChordTypeLastIndex ? Work.ChordType : -1;
        const auto rows = static_cast<std::int32_t>(OctaveListEntries().size());
        const std::int32_t row = AllowVariableOctave ? Work.Octave : Work.Octave - 1;
        // With the variable octave off, octave 0 gives row -1, no selection; octave 9 gives row 8,
        // cut to the last row, 5.
        C.OctaveRow = row < 0 ? -1 : std::min(row, rows - 1);
        // Going back from a custom chord restores this chord type.
        rememberedChordType_ = C.ChordTypeRow < 0 ? 0 : C.ChordTypeRow;
    }
    C.Caption = text::TrimBlanks(Work.NameText());
    C.Volume = Work.Volume;
    C.VolumeText = std::to_string(Work.Volume);
    loading_ = false;
}

// For a custom chord this does more than build text: notes below 24 are raised by 48 in Work
// itself, so a stored 4 becomes 52 and stays so. Other chords show only the heading.
void QChordConfigLogic::RefreshNotesLabel() {
    if (Work.ChordType != kCustomChordType) {
        C.NotesLabel = "Notes: ";
        return;
    }
    std::string label = "Notes: ";
    for (std::int32_t i = 0; i < std::min<std::int32_t>(Work.Count, kMaxNotes); ++i) {
        auto& note = Work.Notes[static_cast<std::size_t>(i)];
        if (note < 24) note = static_cast<std::uint8_t>(note + 48);
        if (i > 0) label += ' ';
        label += NoteName(note, false);
    }
    C.NotesLabel = label;
}

void QChordConfigLogic::ClickNoteList(std::int32_t Row) {
    if (loading_) return;
    C.NoteRow = Row;
    // Rebuild does nothing for a custom chord, so picking a root has to leave that voicing first;
    // the custom notes are then replaced.
    if (C.Voice == Voicing::Custom) C.Voice = Voicing::Piano;
    Rebuild();
}

void QChordConfigLogic::ClickChordTypeList(std::int32_t Row) {
    if (loading_) return;
    C.ChordTypeRow = Row;
    if (C.Voice == Voicing::Custom) C.Voice = Voicing::Piano;
    Rebuild();
    // Read after Rebuild, which turns a missing selection into row 0.
    rememberedChordType_ = C.ChordTypeRow < 0 ? 0 : C.ChordTypeRow;
}

void QChordConfigLogic::ChangeOctave(std::int32_t Row) {
    if (loading_) return;
    C.OctaveRow = Row;
    // With a custom voicing only the row is kept; it takes effect at the next rebuild under
    // another voicing.
    Rebuild();
}

void QChordConfigLogic::ChooseVoicing(Voicing V) {
    if (loading_) return;
    C.Voice = V;
    if (V == Voicing::Custom) {
        // Saved before the next line overwrites it. The notes and the root stay in Work, so the
        // custom chord begins as a copy of the current one.
        rememberedChordType_ = Work.ChordType;
        Work.ChordType = kCustomChordType;
        RefreshNotesLabel();
        return;
    }
    C.NoteRow = Work.Root <= 11 ? Work.Root : -1;
    // Choosing Custom twice in a row remembers the custom type itself, which cannot be rebuilt, so
    // type 0 takes its place.
    const std::int32_t type = rememberedChordType_ == kCustomChordType ? 0 : rememberedChordType_;
    C.ChordTypeRow = type <= ChordTypeLastIndex ? type : -1;
    Rebuild();
}

// Derives caption and notes from the selected rows. A custom chord returns at once, since its
// notes come from the user and not from root and type.
void QChordConfigLogic::Rebuild() {
    if (C.Voice == Voicing::Custom) return;
    // A list without a selection takes its first row.
    if (C.NoteRow < 0) C.NoteRow = 0;
    if (C.ChordTypeRow < 0) C.ChordTypeRow = 0;
    if (C.OctaveRow < 0) C.OctaveRow = 0;
    C.NotesLabel = "Notes: ";
    const std::int32_t root = C.NoteRow;
    const std::int32_t type = C.ChordTypeRow;
    const std::int32_t octave = OctaveOfRow(C.OctaveRow);
    C.Caption = NoteNameTable[CurrentNotation()][static_cast<std::size_t>(std::clamp(root, 0, 11))] +
                ChordTypeTable[static_cast<std::size_t>(std::clamp(type, 0, kChordTypeSlots - 1))].Symbol;
    // The chord is built in a copy and just five fields are taken back, so other changes to the
    // copy, including its guitar flag, do not reach Work here.
    QChordData built = Work;
    built.Guitar = C.Voice == Voicing::Guitar ? -1 : 0;
    BuildQChord(built, root, type, octave, false);
    Work.Root = built.Root;
    Work.ChordType = built.ChordType;
    Work.Octave = built.Octave;
    Work.Notes = built.Notes;
    Work.Count = built.Count;
}

void QChordConfigLogic::BeginCustomEdit() {
    if (C.Voice != Voicing::Custom) ChooseVoicing(Voicing::Custom);
}

// Notes must hold at least as many entries as Count, up to six; more are ignored. The label lists
// them only if the chord type is already custom, which BeginCustomEdit sees to.
void QChordConfigLogic::SetCustomNotes(std::int32_t Count, const std::uint8_t* Notes) {
    const std::int32_t count = std::clamp(Count, 0, kMaxNotes);
    Work.Count = static_cast<std::uint8_t>(count);
    for (std::int32_t i = 0; i < count; ++i) Work.Notes[static_cast<std::size_t>(i)] = Notes[i];
    RefreshNotesLabel();
}

void QChordConfigLogic::MoveVolumeBar(std::int32_t Value) {
    C.Volume = std::clamp(Value, 0, 127);
    C.VolumeText = std::to_string(C.Volume);
    // During loading only the control moves, and the record keeps its loaded volume.
    if (!loading_) Work.Volume = static_cast<std::uint8_t>(C.Volume);
}

void QChordConfigLogic::TypeVolume(const std::string& Text) {
    if (loading_) return;
    const double value = RoundHalfEven(LeadingNumber(Text));
    // A number outside 0 to 127 leaves both volumes as they were, so an unfinished entry does no
    // harm to the last valid one.
    if (value >= 0.0 && value <= 127.0) {
        C.Volume = static_cast<std::int32_t>(value);
        Work.Volume = static_cast<std::uint8_t>(C.Volume);
    }
}

// Changes the record only; the Picking box and the typed pattern stay, so the user's entries are
// not lost.
void QChordConfigLogic::PickingOff() {
    Work.StepTime = -1;
    Work.StepCount = 0;
}

void QChordConfigLogic::ReadPickingSettings() {
    if (!C.Picking) {
        PickingOff();
        return;
    }
    const std::vector<std::string> words = PatternWords(C.PatternText);
    // The upper limit also keeps the words within the ten entries of the step array. A leading or
    // trailing blank adds an empty word to the count.
    if (words.size() < 2 || words.size() > 8) {
        ui::MsgBox("The number of the notes of the pattern must be between 2 and 8.");
        PickingOff();
        return;
    }
    // Collected apart from Work, so an invalid word leaves the stored steps untouched; entries
    // past the last word stay 0.
    std::array<std::uint8_t, 10> steps{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        const double step = RoundHalfEven(LeadingNumber(words[i]));
        // Written as a negated range so that a NaN is refused too. Step 0 is accepted here, and
        // the player leaves it out of the cycle.
        if (!(step >= 0.0 && step <= 6.0)) {
            ui::MsgBox("Invalid value: " + words[i], ui::Buttons::OK, ui::Icon::Warning);
            PickingOff();
            return;
        }
        steps[i] = static_cast<std::uint8_t>(step);
    }
    Work.Steps = steps;
    Work.StepCount = static_cast<std::uint8_t>(words.size());
    if (!C.UseBeats) {
        // The millisecond delay of the hidden field.
        const double ms = RoundHalfEven(LeadingNumber(C.DelayText));
        // The upper limit keeps the delay within the 16-bit step time, and a delay of 0 plays as
        // no arpeggio.
        if (!(ms >= 0.0 && ms <= 9999.0)) {
            ui::MsgBox("Invalid picking delay", ui::Buttons::OK, ui::Icon::Warning);
            PickingOff();
            return;
        }
        Work.StepTime = static_cast<std::int16_t>(ms);
        return;
    }
    if (C.SpeedOption < 0 || C.SpeedOption >= kSpeedOptions) {
        ui::MsgBox("Please select the beats per note", ui::Buttons::OK, ui::Icon::Warning);
        PickingOff();
        return;
    }
    // Option 2 gives -1002, a quarter of a beat per note, which follows the tempo, unlike a delay
    // in milliseconds.
    Work.StepTime = static_cast<std::int16_t>(-1000 - C.SpeedOption);
}

void QChordConfigLogic::StoreControls() {
    ReadPickingSettings();
    Work.SetNameText(C.Caption);
    // Any nonzero value means guitar to the player; piano and custom voicings both store 0.
    Work.Guitar = C.Voice == Voicing::Guitar ? -1 : 0;
    Work.Repeat = C.Repeat ? 1 : 0;
}

bool QChordConfigLogic::Ok() {
    // Tested before anything is stored, so a refusal leaves both the record and ExitValue
    // unchanged.
    if (Work.Count == 0) {
        ui::MsgBox("No chord selected", ui::Buttons::OK, ui::Icon::Warning);
        return false;
    }
    StoreControls();
    ExitValue = 1;
    return true;
}

bool QChordConfigLogic::PrepareTest() {
    if (Work.Count == 0) {
        ui::MsgBox("No chord selected", ui::Buttons::OK, ui::Icon::Warning);
        return false;
    }
    // Stores into Work just as closing would, so a test already changes the record; ExitValue is
    // left alone because the dialog goes on.
    StoreControls();
    return true;
}

}  // namespace mvr
