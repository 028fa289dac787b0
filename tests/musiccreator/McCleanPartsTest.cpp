// The clean-guitar and drums part boxes' decisions without their widgets: the
// guitar voicing, the fitting of picking patterns, the speed, the box's
// defaults, recompute and actions; the drum pattern file's groups, the pattern
// menu over a patterns folder and the row toggles.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "McPartBoxSupport.h"
#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "input/FingerpickCatalogue.h"
#include "input/NotesStuff.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/PatternFiles.h"
#include "musiccreator/engine/mc_DrumsClass.h"
#include "musiccreator/parts/CleanGuitarBoxLogic.h"
#include "musiccreator/parts/CleanGuitarVoicing.h"
#include "musiccreator/parts/DrumsBoxLogic.h"
#include "support/TempDir.h"

namespace mvr::test::mc_clean {
namespace {

using namespace cleanguitar;
using Bytes = PartBlock;
using Clean = CleanGuitarBoxLogic;
using Steps = std::vector<int>;

// Fills the global note-name, tuning, open-string and chord tables once before the first test,
// since voicings and chord captions in the tests below are looked up in them.
class ChordTables : public ::testing::Environment {
public:
    void SetUp() override {
        InitNoteNames();
        InitGuitarTuning();
        InitGuitarOpenStrings();
        InitChordTypes();
        LoadChordDictionary(std::string(MELVORA_SOURCE_DIR) + "/data/chords.txt");
    }
};
// Initialising this constant makes the registration happen before main runs the tests. GoogleTest
// takes ownership of the environment and deletes it, so nothing here may.
const auto* const kTables = ::testing::AddGlobalTestEnvironment(new ChordTables);

// The count byte decides how many note bytes are read; bytes past it may be leftovers and take no
// part in the comparison.
std::vector<int> Notes(const Bytes& b) {
    std::vector<int> out;
    for (int i = 0; i < b[kNoteCount]; ++i) out.push_back(b[kNotes + static_cast<std::size_t>(i)]);
    return out;
}
Steps StepsOf(const Bytes& b) {
    Steps out;
    for (int i = 0; i < b[kStepCount]; ++i) out.push_back(b[kSteps + static_cast<std::size_t>(i)]);
    return out;
}
// For the two-byte signed fields: delays such as -1003 and flags of -1 would come out wrong if
// read as one byte.
std::int16_t I16(const Bytes& b, std::size_t at) { return ConstMCCtrlBlock(b.data()).Int16(at); }

// ---------------------------------------------------------------------------
// Voicing, fitting and speed

TEST(CleanGuitarVoicing, ChordsGiveTheirPlayedStringsFromTheLowest) {
    struct Case {
        std::uint8_t note, type;
        std::vector<int> notes;
    };
    // C x-3-2-0-1-0; G 3-2-0-0-0-3; D x-x-0-2-3-2; a type outside the table plays nothing;
    // a root byte above 11 is named through its pitch class.
    for (const Case& c : {Case{0, 0, {48, 52, 55, 60, 64}}, Case{7, 0, {43, 47, 50, 55, 59, 67}},
                          Case{2, 0, {50, 57, 62, 66}}, Case{0, 200, {}}, Case{14, 0, {50, 57, 62, 66}}}) {
        Bytes b;
        // A fill that is no expected value makes untouched bytes recognisable: C writes five
        // notes, so only the sixth slot must still hold 99, and type 200 writes none, so all six
        // must.
        b.fill(99);
        MCCtrlBlock(b.data()).SetChordNote(c.note);
        MCCtrlBlock(b.data()).SetChordType(c.type);
        BuildGuitarVoicing(MCCtrlBlock(b.data()));
        EXPECT_EQ(Notes(b), c.notes) << int(c.note) << "/" << int(c.type);
        // The root is copied as stored, not folded: note 14 stays 14 here although the notes are
        // those of 14 % 12 = 2, D.
        EXPECT_EQ(b[kRoot], c.note);
        EXPECT_EQ(b[kChordType], c.type);
        EXPECT_EQ(b[kOctave], 3);
        EXPECT_EQ(I16(b, kGuitarFlag), -1);
        for (std::size_t i = c.notes.size(); i < 6; ++i) EXPECT_EQ(b[kNotes + i], 99);  // past the count: kept
        // Building the voicing leaves the picking steps alone; a caller that wants them to match
        // the new strings has to fit the pattern afterwards.
        EXPECT_EQ(b[kStepCount], 99);
    }
}

// Mode -1 fits the text to the number of sounding strings, and mode 0 takes the steps without
// regard to them. Either way fewer than two steps is no pattern.
TEST(CleanGuitarVoicing, PatternsFitTheVoicingOrGiveNone) {
    struct Case {
        const char* text;
        int mode, notes;
        Steps steps;  // empty: no pattern
        const char* shown;
    };
    // A step from 1 to 6 above the note count is dropped alone: "1 6" over four notes leaves only
    // 1, hence none. A step of 7, a negative one or a list of ten refuses the whole text, or "1 2
    // 7" would still have given 1 2.
    const Case cases[] = {
        {"1 2 3 4 5 6", -1, 4, {1, 2, 3, 4}, "1 2 3 4 "},
        {"6 5 4 3 2 1", -1, 4, {4, 3, 2, 1}, "4 3 2 1 "},
        {"1 6", -1, 4, {}, "--"},
        {"1    2  3", -1, 6, {1, 2, 3}, "1 2 3 "},
        {"0 5", -1, 4, {0}, "--"},  // 5 dropped, one step left
        {"0 1", -1, 4, {0, 1}, "0 1 "},
        {"1 2 7", -1, 6, {}, "--"},
        {"1 -1 2", -1, 6, {}, "--"},
        {"1 2 3 4 5 6 1 2 3 4", -1, 6, {}, "--"},
        {"3", -1, 6, {}, "--"},
        {"--", -1, 6, {}, "--"},
        {"  --  ", 0, 6, {}, "--"},
        {"1 2 3 4 5 6", 0, 4, {1, 2, 3, 4, 5, 6}, ""},  // taken as it stands
        {"2.5 1", 0, 4, {2, 1}, ""},                    // halves to even
    };
    for (const Case& c : cases) {
        const FittedPattern fit = ParsePickingPattern(c.text, c.mode, c.notes);
        Steps got(fit.Steps, fit.Steps + fit.StepCount);
        // The "0 5" row lists the one step that is left, so the size, not emptiness, decides here;
        // that lone step is never compared.
        const bool expectPattern = c.steps.size() >= 2;
        EXPECT_EQ(fit.HasPattern, expectPattern) << c.text;
        if (expectPattern) EXPECT_EQ(got, c.steps) << c.text;
        // In mode 0 the shown text is checked only where no pattern results, so the empty text in
        // the last two rows is a filler and no expectation.
        if (!expectPattern || c.mode == -1) EXPECT_EQ(fit.Shown, c.shown) << c.text;
    }
}

// The block keeps two texts: the base is what was chosen, the other is what fits the present
// chord. Fitting reads the base and writes the other, so a later chord with more strings can get
// the dropped steps back.
TEST(CleanGuitarVoicing, FittingWritesStepsDelayAndShownTextButKeepsTheChoice) {
    Bytes b;
    b.fill(77);
    MCCtrlBlock block(b.data());
    // The note count is set by hand, because fitting takes the number of strings from the block
    // and not from the chord.
    block.SetByte(kNoteCount, 4);
    block.SetSpeedExp(3);
    block.SetPickPatternBase("1 2 3 4 5 6");
    std::string field = "old";
    FitPickingPattern(block, -1, field);
    EXPECT_EQ(StepsOf(b), (Steps{1, 2, 3, 4}));
    EXPECT_EQ(b[kSteps + 4], 77);  // past the count: kept
    // -1000 less the speed exponent: -1000 - 3 = -1003.
    EXPECT_EQ(I16(b, kPickingDelay), -1003);
    EXPECT_EQ(block.PickPattern(), "1 2 3 4");  // read back trimmed
    // The display field gets the text with its trailing blank, while the block's reader trims it,
    // so the two must not be compared with each other directly.
    EXPECT_EQ(field, "1 2 3 4 ");
    EXPECT_EQ(block.PickPatternBase(), "1 2 3 4 5 6");

    // Over four notes only step 1 is left, so the count goes to 0 and the delay to -1, although
    // the speed exponent is still 3.
    block.SetPickPatternBase("1 6");
    FitPickingPattern(block, -1, field);
    EXPECT_EQ(b[kStepCount], 0);
    EXPECT_EQ(I16(b, kPickingDelay), -1);
    EXPECT_EQ(field, "--");
    EXPECT_EQ(block.PickPattern(), "--");
}

// The exponent is limited before both the caption and the delay are derived from it: 9 gives
// "1/16" and -1000 - 4 = -1004, the same as 4.
TEST(CleanGuitarVoicing, SpeedAboveFourCountsAsFour) {
    const std::pair<int, const char*> cases[] = {{0, "1/1"}, {1, "1/2"}, {2, "1/4"}, {3, "1/8"}, {4, "1/16"}, {9, "1/16"}, {255, "1/16"}};
    for (const auto& [n, caption] : cases) {
        EXPECT_EQ(PickSpeedCaption(static_cast<std::uint8_t>(n)), caption);
        EXPECT_EQ(PickingDelay(static_cast<std::uint8_t>(n)), -1000 - std::min(n, 4));
    }
}

// ---------------------------------------------------------------------------
// The clean-guitar box's logic

struct CleanBox {
    Clean logic;
    Bytes data{};
    std::vector<std::string> reports;
    CleanBox() {
        // The callback captures this, so a CleanBox has to stay where it was built; a copy would
        // still add its reports to the first one.
        logic.ctrlDataChanged = [this](const PartBlock& b, const std::string& c) {
            // The report has to hand over the logic's own block, not a copy, so the addresses are
            // compared and not the bytes.
            EXPECT_EQ(&b, &logic.Block());
            reports.push_back(c);
        };
    }
    const Bytes& b() const { return logic.Block(); }
    // Edits of the block as a host makes them: on a copy, loaded back.
    template <class F>
    void Edit(F&& edit) {
        // Starting from the current block keeps every byte the edit does not touch. The view
        // writes into data, and the logic sees nothing of it until LoadData.
        data = logic.Block();
        edit(MCCtrlBlock(data.data()));
        logic.LoadData(data);
    }
    ConstMCCtrlBlock block() const { return ConstMCCtrlBlock(logic.Block().data()); }
    // A block given its defaults, reports cleared.
    static void Default(CleanBox& box) {
        // On a block not yet initialised this writes the defaults and makes one report, which is
        // cleared so that a test counts only what it causes itself.
        box.logic.UpdateView();
        box.reports.clear();
    }
    // Group 0 makes the text an ordinary picking pattern that is fitted to the chord;
    // kFingerPickGroup would store the last argument as the pattern's number instead.
    void Pattern(const std::string& text) { logic.ChoosePattern(0, text, 0, 0); }
};

TEST(CleanGuitarPart, ZeroBlockGetsItsDefaultsOnce) {
    CleanBox box;
    box.logic.UpdateView();
    EXPECT_EQ(box.logic.ChordCaption(), "C");
    EXPECT_EQ(box.logic.PatternField(), "--");
    EXPECT_EQ(box.logic.SpeedCaption(), "1/2");
    EXPECT_EQ(box.b()[mcblock::kSpeedExp], 1);
    EXPECT_EQ(box.block().PickPattern(), "--");
    EXPECT_EQ(box.block().PickPatternBase(), "--");
    EXPECT_EQ(box.b()[kStepCount], 0);
    // Not -1001, although the speed exponent is 1: without a pattern the delay is -1 whatever the
    // speed.
    EXPECT_EQ(I16(box.b(), kPickingDelay), -1);
    EXPECT_EQ(I16(box.b(), kFingerpick), 0);
    EXPECT_EQ(Notes(box.b()), (std::vector<int>{48, 52, 55, 60, 64}));
    EXPECT_EQ(box.b()[mcblock::kInitialised], 255);
    EXPECT_EQ(box.reports, std::vector<std::string>{""});
    // The first pass left 255 in the initialised byte, so this one takes the block as it is and
    // the number of reports stays at one.
    box.logic.UpdateView();
    EXPECT_EQ(box.reports.size(), 1u);
}

TEST(CleanGuitarPart, RecomputeRefitsInPickingModeAndOnlyCopiesTheChordInFingerPickMode) {
    CleanBox box;
    CleanBox::Default(box);
    box.Pattern("1 2 3 4 5 6");
    box.reports.clear();
    box.Edit([](MCCtrlBlock b) {
        b.SetChordNote(2);  // D: four strings
        // This byte tells the box that the chord was changed from outside. UpdateView then
        // rebuilds what depends on the chord and sets the byte back to 0, so the work is done
        // once.
        b.SetRecompute(255);
    });
    box.logic.UpdateView();
    EXPECT_EQ(box.block().PickPattern(), "1 2 3 4");
    EXPECT_EQ(StepsOf(box.b()), (Steps{1, 2, 3, 4}));
    EXPECT_EQ(Notes(box.b()), (std::vector<int>{50, 57, 62, 66}));
    EXPECT_EQ(box.b()[mcblock::kRecompute], 0);
    EXPECT_EQ(box.reports, std::vector<std::string>{""});

    box.logic.ChoosePattern(3, "Travis", Clean::kFingerPickGroup, 12);
    box.reports.clear();
    // Taken after the switch to finger picking, so it holds D's notes, 50 57 62 66. They must
    // survive the change to G minor below, where only root and type follow.
    const Bytes before = box.b();
    box.Edit([](MCCtrlBlock b) {
        b.SetChordNote(7);
        b.SetChordType(1);
        b.SetRecompute(255);
    });
    box.logic.UpdateView();
    EXPECT_EQ(box.b()[kRoot], 7);
    EXPECT_EQ(box.b()[kChordType], 1);
    EXPECT_EQ(Notes(box.b()), Notes(before));
    EXPECT_EQ(box.b()[mcblock::kRecompute], 0);
    EXPECT_EQ(box.reports, std::vector<std::string>{""});
}

TEST(CleanGuitarPart, MarkerShowsAPatternShortenedForTheChord) {
    CleanBox box;
    CleanBox::Default(box);
    box.Pattern("1 2 3 4 5 6");  // C major: five strings
    EXPECT_EQ(box.logic.PatternField(), "1 2 3 4 5 ");
    EXPECT_EQ(box.logic.PatternFieldGround(), Clean::kChangedColour);
    EXPECT_EQ(box.logic.PatternTooltip(), Clean::kChangedTip);
    EXPECT_EQ(box.block().PickPatternBase(), "1 2 3 4 5 6");
    EXPECT_EQ(box.reports, std::vector<std::string>{Clean::kUndoSetup});

    box.reports.clear();
    // The fit starts again from the stored base and not from the shortened text, so G's six
    // strings bring back the sixth step that C had dropped, and the marker goes out.
    box.logic.ChooseChord(7, 0);  // "Major" -> G: six strings
    EXPECT_EQ(box.logic.ChordCaption(), "G");
    EXPECT_EQ(StepsOf(box.b()), (Steps{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(box.logic.PatternFieldGround(), Clean::kFieldColour);
    EXPECT_EQ(box.logic.PatternTooltip(), "");
    EXPECT_EQ(box.reports, std::vector<std::string>{""});
}

TEST(CleanGuitarPart, HoveredFieldStaysWhiteUntilTheHoverClears) {
    CleanBox box;
    CleanBox::Default(box);
    // The hover colour covers the marker colour without replacing it: MarkerColour still tells
    // that the pattern was changed, and PatternFieldGround shows that again once the mouse has
    // left.
    box.logic.MouseMove(0, 0, 40, 30);  // over the pattern field
    box.Pattern("1 2 3 4 5 6");
    EXPECT_EQ(box.logic.MarkerColour(), Clean::kChangedColour);
    EXPECT_EQ(box.logic.PatternFieldGround(), Clean::kHoverColour);
    box.logic.Leave();
    EXPECT_EQ(box.logic.PatternFieldGround(), Clean::kChangedColour);
}

TEST(CleanGuitarPart, SpeedButtonsReportEvenAtTheirLimits) {
    struct Case {
        int from;
        bool faster;
        int to;
    };
    // A stored speed above 4 counts as 4 (the mend for bytes from files).
    for (const Case& c : {Case{4, true, 4}, Case{0, false, 0}, Case{1, true, 2}, Case{3, false, 2}, Case{9, true, 4},
                          Case{9, false, 3}}) {
        CleanBox box;
        CleanBox::Default(box);
        // A pattern has to be present, because without one the delay would be -1 and would not
        // show the speed.
        box.Pattern("1 2 3");
        box.Edit([&](MCCtrlBlock b) { b.SetSpeedExp(static_cast<std::uint8_t>(c.from)); });
        box.reports.clear();
        // 9 is limited to 4 before the step is taken: faster stays at 4, while slower gives 3 and
        // not 8, with a delay of -1003.
        c.faster ? box.logic.Faster() : box.logic.Slower();
        EXPECT_EQ(box.b()[mcblock::kSpeedExp], c.to) << c.from;
        EXPECT_EQ(box.logic.SpeedCaption(), PickSpeedCaption(static_cast<std::uint8_t>(c.to)));
        EXPECT_EQ(I16(box.b(), kPickingDelay), -1000 - c.to);
        EXPECT_EQ(box.reports, std::vector<std::string>{Clean::kUndoSpeed});
    }
}

TEST(CleanGuitarPart, FingerPickStoresTheTagAndLeavingItRebuildsTheVoicing) {
    CleanBox box;
    CleanBox::Default(box);
    box.Pattern("1 2 3");
    box.reports.clear();
    // Holds the steps 1 2 3 and their delay of -1001, both of which finger picking has to leave in
    // the block.
    const Bytes picked = box.b();
    box.logic.ChoosePattern(2, "Ballad 3", Clean::kFingerPickGroup, 31);
    EXPECT_EQ(I16(box.b(), kFingerpick), -1);
    EXPECT_EQ(I16(box.b(), kFingerpickNumber), 31);
    EXPECT_EQ(box.block().PickPattern(), "Ballad 3");
    EXPECT_EQ(box.block().PickPatternBase(), "Ballad 3");
    EXPECT_EQ(StepsOf(box.b()), StepsOf(picked));
    EXPECT_EQ(I16(box.b(), kPickingDelay), I16(picked, kPickingDelay));
    EXPECT_EQ(box.reports, std::vector<std::string>{Clean::kUndoSetup});

    // In picking mode the delay would now become -1002. In finger-pick mode the exponent alone
    // goes from 1 to 2.
    box.logic.Faster();  // only the speed
    EXPECT_EQ(box.b()[mcblock::kSpeedExp], 2);
    EXPECT_EQ(I16(box.b(), kPickingDelay), I16(picked, kPickingDelay));

    box.logic.ChooseChord(7, 0);  // G: only root and type follow
    EXPECT_EQ(box.b()[kRoot], 7);
    EXPECT_EQ(Notes(box.b()), Notes(picked));

    box.reports.clear();
    // Leaving finger picking must rebuild the notes from the chord, since they were left at C's
    // when G was chosen. "--" holds no steps, so the delay becomes -1.
    box.logic.ChoosePattern(12, "--", -1, 0);
    EXPECT_EQ(I16(box.b(), kFingerpick), 0);
    EXPECT_EQ(Notes(box.b()), (std::vector<int>{43, 47, 50, 55, 59, 67}));
    EXPECT_EQ(box.b()[kStepCount], 0);
    EXPECT_EQ(I16(box.b(), kPickingDelay), -1);
    EXPECT_EQ(box.logic.PatternField(), "--");
    EXPECT_EQ(box.reports, std::vector<std::string>{Clean::kUndoSetup});
}

TEST(CleanGuitarPart, PatternNamesAreCutAtTwentyAndReadBackTrimmed) {
    CleanBox box;
    CleanBox::Default(box);
    box.logic.ChoosePattern(4, "Slow ballad arpeggio in six", Clean::kFingerPickGroup, 7);
    EXPECT_EQ(box.block().PickPattern(), "Slow ballad arpeggio");
    EXPECT_EQ(box.block().PickPatternBase(), "Slow ballad arpeggio");
    box.logic.ChoosePattern(0, "  1 2  ", 0, 0);
    EXPECT_EQ(box.block().PickPatternBase(), "1 2");
    // The text takes three bytes, so a blank this far on shows that the field is padded with
    // blanks and not with zeros; the reader trims them again.
    EXPECT_EQ(box.b()[mcblock::kPickPatternBase + 38], ' ');  // blank-padded
}

TEST(CleanGuitarPart, RepeatTogglesTheByte) {
    CleanBox box;
    CleanBox::Default(box);
    box.logic.ToggleRepeat();
    // The repeat byte is 1 when on, unlike the two-byte finger-pick flag, which is -1.
    EXPECT_EQ(box.b()[kRepeat], 1);
    EXPECT_TRUE(box.logic.RepeatShown());
    box.logic.ToggleRepeat();
    EXPECT_EQ(box.b()[kRepeat], 0);
    EXPECT_EQ(box.reports, (std::vector<std::string>{Clean::kUndoSetup, Clean::kUndoSetup}));
}

TEST(CleanGuitarPart, ChordMenuTakesOnlyTheSevenInKeyEntries) {
    CleanBox box;
    CleanBox::Default(box);
    box.logic.SetKey(9, 1);  // A minor: in-key entry 2 is C
    // With -1 as the second argument the first counts the key's chords from 0: A, B, C. With a
    // type of 0 or more, as in (7, 0), it is the root itself.
    box.logic.ChooseChord(2, -1);
    EXPECT_EQ(box.logic.ChordCaption(), "C");
    box.logic.SetKey(0, 0);
    box.reports.clear();
    const Bytes before = box.b();
    box.logic.ChooseChord(-1, -1);  // dismissed
    // Index 7 is refused here, though as a root it would be G: the in-key entries end at 6.
    box.logic.ChooseChord(7, -1);   // past the seventh entry
    EXPECT_EQ(box.b(), before);
    EXPECT_TRUE(box.reports.empty());
    box.logic.ChooseChord(1, -1);
    EXPECT_EQ(box.logic.ChordCaption(), "Dm");
    EXPECT_EQ(box.b()[mcblock::kChordNote], 2);
    EXPECT_EQ(box.b()[mcblock::kChordType], 1);
    EXPECT_EQ(box.reports, std::vector<std::string>{""});
}

TEST(CleanGuitarPart, KeyChangeMovesTheChordAndKeepsTheSteps) {
    CleanBox box;
    box.Edit([](MCCtrlBlock b) { b.SetChordNote(7); });
    CleanBox::Default(box);
    box.Pattern("1 2 3 4 5 6");
    box.reports.clear();
    box.logic.SetKey(0, 0);
    // From C to D the chord moves up by two semitones, 7 + 2 = 9, so G becomes A.
    box.logic.KeyChanged(2, 0);
    EXPECT_EQ(box.b()[mcblock::kChordNote], 9);
    EXPECT_EQ(box.b()[kRoot], 9);
    EXPECT_EQ(Notes(box.b()).size(), 5u);  // A: x-0-2-2-2-0
    // The notes are rebuilt but the steps are not fitted again: step 6 stays although A sounds
    // only five strings, where a recompute would drop it.
    EXPECT_EQ(StepsOf(box.b()), (Steps{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(box.reports, std::vector<std::string>{""});
}

TEST(CleanGuitarPart, OutOfTableBytesNameNothingOutside) {
    CleanBox box;
    box.Edit([](MCCtrlBlock b) {
        b.SetChordNote(200);
        b.SetChordType(40);
        b.SetSpeedExp(250);
        // Marked as initialised, the block gets no defaults, so the odd values reach the captions,
        // stay as they are in the block and cause no report.
        b.SetInitialised(255);
    });
    box.logic.UpdateView();
    // 200 % 12 = 8 picks the root's name, and type 40, outside the table, adds nothing to it.
    EXPECT_EQ(box.logic.ChordCaption(), NoteNameTable[0][static_cast<std::size_t>(200 % 12)]);
    EXPECT_EQ(box.logic.SpeedCaption(), "1/16");
    EXPECT_EQ(box.b()[mcblock::kChordNote], 200);  // stored as read
    EXPECT_EQ(box.b()[mcblock::kSpeedExp], 250);
    EXPECT_TRUE(box.reports.empty());
}

// In finger-pick mode the box names what the chord plays: the Travis that a
// seventh plays (its triad's), and "--" for a fifth, which no Travis fits and
// which strums, with the marker telling the pattern was changed.
TEST(CleanGuitarPart, FingerPickModeNamesThePatternTheChordPlays) {
    TempDir dir;
    AppPaths().Clear();
    AppPaths().LoadPaths(dir.Write("prog/paths.cfg", "patterns=" + (dir / "prog/patterns") + "\n"), true);
    dir.Write("prog/patterns/fingerpick/1.txt",
              "name=Travis\nbasechord=C\nchordtype=major\n[pick pattern]\n0=x3xxx0\n0.5=xxxx1x\n");
    // The index is built from the patterns folder, so the paths have to be loaded and the file
    // written before this call.
    IndexFingerpickPatterns();
    CleanBox box;
    CleanBox::Default(box);
    box.logic.ChoosePattern(0, "Travis", Clean::kFingerPickGroup, 1);
    box.logic.ChooseChord(7, 3);  // G7
    EXPECT_EQ(box.logic.PatternField(), "Travis");
    EXPECT_EQ(box.logic.MarkerColour(), Clean::kFieldColour);
    box.logic.ChooseChord(7, 8);  // G5
    EXPECT_EQ(box.logic.PatternField(), "--");
    // The base keeps the chosen name while the field shows "--", which is what lets the field name
    // Travis again at G major seventh below.
    EXPECT_EQ(box.block().PickPatternBase(), "Travis");
    EXPECT_EQ(box.logic.MarkerColour(), Clean::kChangedColour);
    EXPECT_EQ(box.logic.PatternTooltip(), Clean::kChangedTip);
    // The bar's chord changed by the arranger: the same naming at the recompute.
    box.Edit([](MCCtrlBlock b) {
        b.SetChordType(4);  // Gm7: its triad is minor, and no minor Travis ships here
        b.SetRecompute(255);
    });
    box.logic.UpdateView();
    EXPECT_EQ(box.logic.PatternField(), "--");
    box.Edit([](MCCtrlBlock b) {
        b.SetChordType(5);  // Gmaj7
        b.SetRecompute(255);
    });
    box.logic.UpdateView();
    EXPECT_EQ(box.logic.PatternField(), "Travis");
    EXPECT_EQ(box.logic.MarkerColour(), Clean::kFieldColour);
    // The index and the paths are global and outlive the test, while the folder they describe is
    // temporary; left filled, they would reach later tests.
    FingerpickPatterns.clear();
    FingerpickLast = -1;
    AppPaths().Clear();
}

// ---------------------------------------------------------------------------
// Drums

class DrumsPart : public ::testing::Test {
protected:
    void SetUp() override {
        // Damage is told once per pattern and remembered outside the fixture, so without this a
        // notice told in one test would be lacking in the next.
        ResetDamagedPatternNotices();
        AppPaths().Clear();
        AppPaths().LoadPaths(dir.Write("prog/paths.cfg", "patterns=" + (dir / "prog/patterns") + "\n"), true);
        // One optional group per hit: group 1 enables row 0 and group 3 row 2, also when it occurs
        // twice. Groups 0 and 7 belong to no row.
        Save("rock beat", SixRowPattern({0, 1, 3, 3, 7}));
        Save("JAZZ-swing", SixRowPattern({}));
        Save(".hidden", SixRowPattern({1}));  // a hidden file is no pattern
        // A subfolder among the patterns must appear neither in the menu nor as a readable
        // pattern.
        std::filesystem::create_directories(dir / "prog/patterns/Drums/Folder");
        logic.ctrlDataChanged = [this](const PartBlock&, const std::string& c) { reports.push_back(c); };
    }
    void TearDown() override { AppPaths().Clear(); }
    void Save(const std::string& name, const DrumPattern& p) { Write(name, DrumPatternBytes(p)); }
    void Write(const std::string& name, const std::string& bytes) { dir.Write("prog/patterns/Drums/" + name, bytes); }
    template <class F>
    void EditBlock(F&& edit) {
        Bytes data = logic.Block();
        edit(MCCtrlBlock(data.data()));
        logic.LoadData(data);
    }
    void Name(const std::string& name) {
        EditBlock([&](MCCtrlBlock b) {
            // The name counts only while this flag is -1; at 0 the box shows no pattern, whatever
            // name is still stored.
            b.SetPatternSet(-1);
            b.SetPatternName(name);
        });
    }
    ConstMCCtrlBlock B() const { return ConstMCCtrlBlock(logic.Block().data()); }

    TempDir dir;
    DrumsBoxLogic logic;
    std::vector<std::string> reports;
};

TEST_F(DrumsPart, ZeroBlockShowsNoPatternAndRaisesNothing) {
    logic.UpdateView();
    EXPECT_EQ(logic.PatternCaption(), "--");
    for (const DrumsRow& r : logic.Rows()) {
        EXPECT_EQ(r.Caption, "-");
        EXPECT_FALSE(r.Enabled);
    }
    // Unlike the guitar box, this one writes no defaults, so showing a zero block leaves each byte
    // at zero.
    EXPECT_EQ(logic.Block(), Bytes{});
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(logic.PatternToEdit());
}

TEST_F(DrumsPart, UsedGroupsEnableTheirRowsAndTheRowsToggle) {
    // The file is saved as "rock beat": it is found without regard to case, and the caption shows
    // the name as stored.
    Name("Rock Beat");
    EditBlock([](MCCtrlBlock b) {
        // Optional values count from 1 and rows from 0, so value 2 belongs to Rows()[1], whose
        // group the pattern does not use.
        b.SetOptionalValue(2, -1);  // a disabled row's flag
        b.SetOptionalValue(3, -1);
    });
    logic.UpdateView();
    EXPECT_EQ(logic.PatternCaption(), "Rock Beat");
    const bool enabled[] = {true, false, true, false, false};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(logic.Rows()[i].Enabled, enabled[i]) << i;
    EXPECT_EQ(logic.Rows()[0].Caption, "Crash");
    EXPECT_EQ(logic.Rows()[2].Caption, "Ride");
    EXPECT_EQ(logic.Rows()[1].Caption, "-");
    // The stored flag is -1, yet the row shows unchecked because its group is unused. The flag
    // itself is kept, also when a toggle is refused.
    EXPECT_FALSE(logic.Rows()[1].Checked);
    EXPECT_TRUE(logic.Rows()[2].Checked);

    EXPECT_FALSE(logic.ToggleRow(1));
    EXPECT_EQ(B().OptionalValue(2), -1);  // stays as stored
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(logic.ToggleRow(0));
    EXPECT_TRUE(logic.Rows()[0].Checked);
    EXPECT_EQ(B().OptionalValue(1), -1);
    EXPECT_TRUE(logic.ToggleRow(0));
    EXPECT_EQ(B().OptionalValue(1), 0);
    EXPECT_EQ(reports, (std::vector<std::string>{kUndoPattern, kUndoPattern}));
    EXPECT_EQ(logic.PatternToEdit(), "Rock Beat");
}

TEST_F(DrumsPart, PatternButtonAndRowsAreAsWideAsTheirCaptions) {
    // Fixed widths per character make the sums plain: nine characters give 90 pixels, and 5 more
    // make the button 95.
    logic.ButtonTextWidth = [](const std::string& t) { return static_cast<std::int32_t>(10 * t.size()); };
    logic.RowTextWidth = [](const std::string& t) { return static_cast<std::int32_t>(4 * t.size()); };
    Name("rock beat");
    logic.UpdateView();
    EXPECT_EQ(logic.PatternButtonWidth(), 95);  // caption + 5
    // The button starts at 7 and answers up to 3 pixels past its width: offset 97 still hits and
    // 98 misses. For "--", 25 wide, 28 is the first miss.
    EXPECT_EQ(logic.HitTest(7 + 97, 10), DrumsBoxLogic::kPatternButton);
    EXPECT_EQ(logic.HitTest(7 + 98, 10), -1);
    // Row 0, "Crash": from the check box's left edge to the caption's end.
    EXPECT_EQ(logic.HitTest(36 + 20, 45), DrumsBoxLogic::kFirstRow);
    EXPECT_EQ(logic.HitTest(36 + 21, 45), -1);
    // Rows are 16 pixels apart. Row 1 is hit although its group is unused; refusing the click is
    // left to ToggleRow.
    EXPECT_EQ(logic.HitTest(20, 45 + 16), DrumsBoxLogic::kFirstRow + 1);

    Name("missing");
    logic.UpdateView();
    EXPECT_EQ(logic.PatternButtonWidth(), 25);  // "--"
    EXPECT_EQ(logic.HitTest(7 + 28, 10), -1);
}

TEST_F(DrumsPart, MenuListsOrdinaryFilesInProperCaseAndAChoiceIsFound) {
    const std::vector<std::string> captions = logic.PatternMenuCaptions();
    // The hidden file and the subfolder are left out. A capital follows a blank but not a hyphen,
    // so "JAZZ-swing" becomes "Jazz-swing".
    EXPECT_EQ(captions, (std::vector<std::string>{"Browse...", "-", "Jazz-swing", "Rock Beat"}));
    EXPECT_FALSE(logic.ChoosePattern(-1, captions));
    EXPECT_FALSE(logic.ChoosePattern(1, captions));
    EXPECT_TRUE(reports.empty());
    // True is the request for the browser, and nothing is stored or reported yet. A dismissed
    // menu, the separator and a chosen pattern all return false.
    EXPECT_TRUE(logic.ChoosePattern(0, captions));
    EXPECT_TRUE(reports.empty());

    EXPECT_FALSE(logic.ChoosePattern(3, captions));
    EXPECT_EQ(B().PatternSet(), -1);
    EXPECT_EQ(B().PatternName(), "Rock Beat");
    EXPECT_EQ(logic.PatternCaption(), "Rock Beat");
    EXPECT_TRUE(logic.Rows()[0].Enabled);
    EXPECT_EQ(reports, std::vector<std::string>{kUndoPattern});
}

TEST_F(DrumsPart, EmptyOrMissingFolderGivesOnlyBrowse) {
    std::filesystem::remove_all(dir / "prog/patterns/Drums");
    EXPECT_EQ(logic.PatternMenuCaptions(), (std::vector<std::string>{"Browse...", "-"}));
}

TEST_F(DrumsPart, DeletedFileDropsThePatternInTheBoxCopyOnly) {
    Name("rock beat");
    const Bytes stored = logic.Block();
    logic.UpdateView();
    EXPECT_EQ(logic.PatternCaption(), "rock beat");
    std::filesystem::remove(dir / "prog/patterns/Drums/rock beat");
    // Loading the block again makes the next UpdateView look for the file anew. It clears the set
    // flag in the logic's copy but keeps the name, and raises no report.
    logic.LoadData(stored);
    logic.UpdateView();
    EXPECT_EQ(logic.PatternCaption(), "--");
    EXPECT_EQ(B().PatternSet(), 0);
    EXPECT_EQ(B().PatternName(), "rock beat");
    EXPECT_EQ(ConstMCCtrlBlock(stored.data()).PatternSet(), -1);
    EXPECT_TRUE(reports.empty());
}

TEST_F(DrumsPart, FilesThatAreNoWholePatternCountAsMissing) {
    const std::string good = DrumPatternBytes(SixRowPattern({1, 2}));
    std::string wrongVersion = good;
    // The file starts with a 15-byte mark, and index 14 is its last character.
    wrongVersion[14] = '2';
    std::string hugeCount = good;
    // Little-endian 0x7fffffff, a count of 2147483647 that the file cannot hold; the reader has to
    // refuse it.
    hugeCount.replace(25, 4, std::string("\xff\xff\xff\x7f", 4));
    std::string hugeTitle = good;
    // A title length of 65535, which reaches far past the end of the file.
    hugeTitle.replace(29, 2, std::string("\xff\xff", 2));
    const std::pair<const char*, std::string> files[] = {
        {"magic", "VUdeviVudodux01" + good.substr(15)},
        {"version", wrongVersion},
        {"truncated", good.substr(0, good.size() - 3)},
        {"head only", good.substr(0, 20)},
        {"huge count", hugeCount},
        {"huge title", hugeTitle},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : files) {
        Write(name, bytes);
        EXPECT_FALSE(ReadDrumPatternHeader(name)) << name;
    }
    EXPECT_TRUE(ReadDrumPatternHeader("ROCK BEAT"));
    // The two names with a parent folder lead back to a file that exists and are refused all the
    // same: a name has to be a plain file name, with neither kind of slash.
    for (const char* name : {"Folder", "", "missing", ".hidden", "../Drums/rock beat", "..\\Drums\\rock beat"})
        EXPECT_FALSE(ReadDrumPatternHeader(name)) << name;

    Name("truncated");
    logic.UpdateView();
    EXPECT_EQ(logic.PatternCaption(), "--");
    EXPECT_EQ(B().PatternSet(), 0);
}

// A damaged pattern chosen in the box shows as none and is told once, in the
// drum player's words: chosen again, redrawn, or met by a player, it is not
// told again. A file that is no pattern at all is told by neither.
TEST_F(DrumsPart, ADamagedPatternChosenIsToldOnceInThePlayersWords) {
    // 63 bytes before ten hits of 7: cut in half, none of the hits is whole.
    const std::string good = DrumPatternBytes(SixRowPattern({0, 1, 0, 2, 0, 3, 0, 4, 0, 5}));
    ASSERT_EQ(good.size(), 63u + 70u);
    // 133 / 2 = 66 bytes, which is the 63 before the hits and 3 more, less than one hit of 7.
    Write("cut", good.substr(0, good.size() / 2));
    Write("foreign", "no drum pattern at all");
    const std::vector<std::string> captions = logic.PatternMenuCaptions();
    ASSERT_EQ(captions, (std::vector<std::string>{"Browse...", "-", "Cut", "Foreign", "Jazz-swing", "Rock Beat"}));
    const std::string told = "The drum pattern \"" + (dir / "prog/patterns/Drums/cut") +
                             "\" is damaged: the file holds 0 of its 10 hits. It plays as an empty pattern.";

    logic.ChoosePattern(2, captions);
    EXPECT_EQ(logic.PatternCaption(), "--");
    // Taking the notices also empties the list, so each later call shows only what was added
    // since. The text names the file as it is on disk, "cut", not as the menu shows it.
    EXPECT_EQ(TakeDamagedPatternNotices(), std::vector<std::string>{told});
    const Bytes chosen = logic.Block();
    logic.ChoosePattern(2, captions);
    logic.UpdateView();
    logic.LoadData(chosen);
    logic.UpdateView();
    MCBlockField named{};
    MCCtrlBlock(named).SetPatternSet(-1);
    MCCtrlBlock(named).SetPatternName("Cut");
    // A player reading the same pattern from a fresh block shares the record of what was told, so
    // it adds nothing.
    mc_DrumsClass player;
    player.LoadData(named.data());
    EXPECT_EQ(TakeDamagedPatternNotices(), std::vector<std::string>{});

    logic.ChoosePattern(3, captions);
    EXPECT_EQ(logic.PatternCaption(), "--");
    EXPECT_EQ(TakeDamagedPatternNotices(), std::vector<std::string>{});
    // Each of the three choices reports, also when the pattern turns out unusable; redrawing and
    // loading do not.
    EXPECT_EQ(reports, std::vector<std::string>(3, kUndoPattern));
}

TEST_F(DrumsPart, BrowserAnswerNamesThePatternWithItsOptionalHits) {
    const Bytes before = logic.Block();
    // A cancelled browser is ignored together with its name and ticks.
    logic.BrowserClosed(false, "rock beat", {true, true, true, true, true});
    EXPECT_EQ(logic.Block(), before);
    EXPECT_TRUE(reports.empty());

    // The tick at index 2 sets optional value 3 and so checks Rows()[2]; the others are written as
    // 0.
    logic.BrowserClosed(true, "rock beat", {false, false, true, false, false});
    EXPECT_EQ(B().PatternSet(), -1);
    EXPECT_EQ(B().PatternName(), "rock beat");
    for (int g = 1; g <= 5; ++g) EXPECT_EQ(B().OptionalValue(g), g == 3 ? -1 : 0) << g;
    EXPECT_TRUE(logic.Rows()[2].Checked);
    EXPECT_EQ(reports, std::vector<std::string>{kUndoPattern});
}

TEST_F(DrumsPart, NamesAreCutAtFortyAndOtherBytesPassThrough) {
    Bytes b;
    // Multiplying by 7 gives each of the 201 positions its own value modulo 256, so a byte that
    // was moved or overwritten shows up.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    logic.LoadData(b);
    logic.BrowserClosed(true, std::string(45, 'x'), {});
    logic.SetKey(0, 0);
    logic.KeyChanged(2, 0);
    EXPECT_EQ(B().PatternName(), std::string(40, 'x'));
    // The key goes from C to D, so the chord root in byte 0 moves from 1 to 3.
    EXPECT_EQ(logic.Block()[0], static_cast<std::uint8_t>((b[0] + 2) % 12));
    // Only bytes 1 to 3 and those from 96 on are compared, since the pattern's flag, name and
    // optional values are written in between.
    for (std::size_t i = 96; i < b.size(); ++i) EXPECT_EQ(logic.Block()[i], b[i]) << i;
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(logic.Block()[i], b[i]) << i;
    EXPECT_EQ(reports, (std::vector<std::string>{kUndoPattern, ""}));
}

}  // namespace
}  // namespace mvr::test::mc_clean
