/*
 * Turns a block's chord, pattern text and speed into the chord record fields. BuildGuitarVoicing
 * packs the played notes and their count, and FitPickingPattern then uses that count to decide
 * which pattern numbers can be played. Blocks are passed by value, yet the writes reach the data
 * they were built on.
 */
#include "musiccreator/parts/CleanGuitarVoicing.h"

#include <algorithm>
#include <vector>

#include "base/NoteNames.h"
#include "base/TextRoutines.h"
#include "input/NotesStuff.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"

namespace mvr {

using namespace cleanguitar;

std::int32_t ShownSpeedExp(std::uint8_t SpeedExp) { return std::min<std::int32_t>(SpeedExp, kMaxSpeedExp); }

// The cap keeps the shift small: 3 gives 1 << 3, shown as "1/8", and 9 counts as 4, shown as
// "1/16".
std::string PickSpeedCaption(std::uint8_t SpeedExp) { return "1/" + std::to_string(1 << ShownSpeedExp(SpeedExp)); }

std::int16_t PickingDelay(std::uint8_t SpeedExp) { return static_cast<std::int16_t>(-1000 - ShownSpeedExp(SpeedExp)); }

void BuildGuitarVoicing(MCCtrlBlock Block) {
    const std::uint8_t type = Block.ChordType();
    Block.SetByte(kRoot, Block.ChordNote());
    Block.SetByte(kChordType, type);
    Block.SetByte(kOctave, 3);
    GuitarFrets frets;
    GetGuitarFingering(60 + static_cast<std::int32_t>(type), Get_PitchClass(Block.ChordNote()), frets);
    std::size_t count = 0;
    // The test comes before the decrement, so the unsigned index runs from the last string down to
    // 0 without wrapping.
    for (std::size_t s = frets.size(); s-- > 0;) {  // from the lowest string
        // A negative fret marks a string that is not played. Skipping it without advancing count
        // leaves no gap, so pattern number n matches the n-th stored note.
        if (frets[s] < 0) continue;
        const std::int32_t note = OpenStringNotes[0][s] + frets[s];
        Block.SetByte(kNotes + count++, static_cast<std::uint8_t>(std::clamp(note, 0, 127)));
    }
    Block.SetByte(kNoteCount, static_cast<std::uint8_t>(count));
    Block.SetInt16(kGuitarFlag, -1);
}

FittedPattern ParsePickingPattern(std::string_view Source, std::int32_t Mode, std::int32_t NoteCount) {
    FittedPattern none;
    none.Shown = kNoPattern;
    if (text::TrimBlanks(Source) == kNoPattern) return none;
    const std::vector<std::string> tokens = SplitText(SquashBlanks(std::string(Source)), ' ');
    // The limit is checked before any number is dropped, so Steps cannot overflow; ten numbers are
    // refused even if fitting would leave nine.
    if (tokens.size() < static_cast<std::size_t>(kMinPatternSteps) ||
        tokens.size() > static_cast<std::size_t>(kMaxPatternSteps))
        return none;
    FittedPattern out;
    for (const std::string& token : tokens) {
        const double value = RoundHalfEven(LeadingNumber(token));
        // Written as a negated range test so that a NaN is refused too.
        if (!(value >= 0.0 && value <= kMaxStringNumber)) return none;
        const auto n = static_cast<std::int32_t>(value);
        // With four notes, "1 2 3 5" keeps 1, 2 and 3 and shows "1 2 3 ", while "5 6 1" keeps one
        // step and gives no pattern.
        if (Mode == -1 && n > NoteCount) continue;
        out.Steps[out.StepCount++] = static_cast<std::uint8_t>(n);
        if (Mode == -1) out.Shown += std::to_string(n) + " ";
    }
    if (out.StepCount < kMinPatternSteps) return none;
    out.HasPattern = true;
    return out;
}

FittedPattern FitPickingPattern(MCCtrlBlock Block, std::int32_t Mode, std::string& FieldCaption) {
    // Fitting from the base brings dropped steps back: a 6 lost on a four-note chord returns on a
    // six-note one.
    const std::string source = Mode == -1 ? Block.PickPatternBase() : FieldCaption;
    const FittedPattern fit = ParsePickingPattern(source, Mode, Block.Byte(kNoteCount));
    if (fit.HasPattern) {
        for (std::int32_t i = 0; i < fit.StepCount; ++i) Block.SetByte(kSteps + static_cast<std::size_t>(i), fit.Steps[i]);
        Block.SetByte(kStepCount, static_cast<std::uint8_t>(fit.StepCount));
        Block.SetInt16(kPickingDelay, PickingDelay(Block.SpeedExp()));
    } else {
        // A count of 0 is what marks the pattern as absent; the old step bytes stay in the block.
        Block.SetByte(kStepCount, 0);
        Block.SetInt16(kPickingDelay, -1);
    }
    if (Mode == -1) {
        Block.SetPickPattern(fit.Shown);
        FieldCaption = fit.Shown;
    }
    return fit;
}

}  // namespace mvr
