// The events editor's bar rule, chord rule, grid and tempo lines, note-row
// captions, marks box and marks, read from its drawn items.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/NoteNames.h"
#include "base/Settings.h"
#include "base/TempoMapReader.h"
#include "editors/events/EventsEditorModel.h"
#include "input/NotesStuff.h"
#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "project/ProjectState.h"

namespace mvr::test {
namespace {

// Checks what the editor model draws by setting global song state, calling one of its update
// methods and reading the item lists it leaves in each pane. Of picks the items of one kind and
// keeps their drawing order, which the tests rely on when they index the result or compare layers.
// RulesTest resets the globals around each test and fixes a view of 448 pixels at 14 pixels a
// beat, so an unscrolled beat b lies at x = 14 * b. State has to be set before the update call,
// since the lists are read as the last update left them.
std::vector<DrawnItem> Of(const DrawnList& list, DrawnKind kind) {
    std::vector<DrawnItem> found;
    for (const auto& d : list)
        if (d.Kind == kind) found.push_back(d);
    return found;
}

// Holds a new model and tempo map for each test. The switches, marks and song are globals, so they
// are set up here instead of being trusted to an earlier test.
class RulesTest : public ::testing::Test {
protected:
    EventsEditorModel ed;
    FixedTempoMap tempo{120};

    void SetUp() override {
        // Note and chord names are prepared before any test asks for a caption.
        InitNoteNames();
        InitChordTypes();
        Global_Notation = 0;
        Global_EVEd_ViewBeats = true;
        ShowBars = true;
        ShowMCBarNotes = true;
        ResetMusicCreatorSong();
        MarksTable.fill(MarkRecord{});
        SetSongTempoMap(&tempo);
        ed.ContainerWidth = 448;  // 32 beats at 100 %
    }
    void TearDown() override {
        // The global refers to this fixture's tempo member and has to be cleared before the
        // fixture is destroyed.
        SetSongTempoMap(nullptr);
        MarksTable.fill(MarkRecord{});
        Global_Notation = 0;
        ShowBars = true;
        ShowMCBarNotes = true;
    }
    // Sets the zoom by its text in the table. A text that is not there leaves the zoom as it was,
    // without a failure.
    void ZoomTo(const std::string& text) {
        for (const auto& z : ed.ZoomTable)
            if (z.ZoomText == text) ed.CurZoom = z.BeatsPerPixel;
    }
    // View edges in beats: CurZoom is beats per pixel, so a scroll of 140 at 14 pixels a beat puts
    // the left edge at beat 10 and the right edge at 10 + 448 / 14 = 42.
    double Left() const { return ed.ScrollX * ed.CurZoom; }
    double Right() const { return ed.ContainerWidth * ed.CurZoom + Left(); }
    const DrawnList& Area() const { return ed.Items[DrawnPane::NoteArea]; }
    // Mind the names: the bar numbers are in the TimeRule pane, while the pane called BarRule
    // holds the chords.
    const DrawnList& BarRule() const { return ed.Items[DrawnPane::TimeRule]; }
    const DrawnList& ChordRule() const { return ed.Items[DrawnPane::BarRule]; }
    const DrawnList& Strip() const { return ed.Items[DrawnPane::MarksStrip]; }
};

TEST_F(RulesTest, AtOneHundredPercentBarsCarryNumbersAndBeatsTheFaintestLines) {
    ed.UpdateTimeRule();
    const auto bars = Of(Area(), DrawnKind::BarLine);
    const auto numbers = Of(BarRule(), DrawnKind::BarNumber);
    const auto ticks = Of(BarRule(), DrawnKind::BarLine);
    // Bars start at beats 0, 4 and so on to 32, and the one exactly at the right edge, x = 448, is
    // drawn too, which makes nine.
    ASSERT_EQ(bars.size(), 9u);
    ASSERT_EQ(numbers.size(), 9u);
    ASSERT_EQ(ticks.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        const std::int32_t x = static_cast<std::int32_t>(i) * 56;  // every 4 beats of 14 px
        EXPECT_EQ(bars[i].X, x);
        EXPECT_EQ(bars[i].H, EventsEditorModel::kNoteAreaHeight);
        EXPECT_EQ(bars[i].LineWidth, 1);
        EXPECT_EQ(bars[i].Border, (Rgb{112, 112, 112}));
        EXPECT_EQ(ticks[i].X, x);
        EXPECT_EQ(numbers[i].X, x + 8);
        EXPECT_EQ(numbers[i].Caption, std::to_string(i + 1));
        EXPECT_EQ(numbers[i].Text, (Rgb{0, 64, 0}));
    }
    const auto beats = Of(Area(), DrawnKind::BeatLine);
    // Beats 0 to 32 are 33 positions; the nine bar starts get a bar line instead of a beat line,
    // leaving 24.
    ASSERT_EQ(beats.size(), 24u);
    for (const auto& b : beats) {
        EXPECT_EQ(b.Border, (Rgb{208, 210, 223})) << b.X;
        EXPECT_EQ(b.LineWidth, 1);
        EXPECT_NE(b.X % 56, 0);
    }
}

// The finer the zoom, the more lines a beat gets. An empty colour in the table belongs to a line
// the zoom does not draw, and is not compared.
TEST_F(RulesTest, CloserZoomsAddQuarterAndEighthLines) {
    struct Case {
        const char* zoom;
        int perBeat;  // lines per beat
        Rgb eighth, quarter, whole;
        std::int32_t wholeWidth, barWidth;
    };
    const Case cases[] = {
        {"500 %", 4, {}, {224, 224, 240}, {176, 178, 191}, 1, 1},
        {"300 %", 4, {}, {234, 234, 250}, {208, 210, 223}, 1, 1},
        {"850 %", 8, {234, 234, 245}, {224, 224, 240}, {176, 178, 191}, 2, 3},
        {"1000 %", 8, {229, 229, 240}, {213, 213, 229}, {160, 162, 175}, 2, 3},
        {"2000 %", 8, {229, 229, 240}, {213, 213, 229}, {160, 162, 175}, 2, 3},
        {"250 %", 1, {}, {}, {208, 210, 223}, 1, 1},
    };
    for (const Case& c : cases) {
        ZoomTo(c.zoom);
        // Four beats plus 3 pixels, so the second bar line is in view but the next subdivision is
        // not. That leaves exactly 4 * perBeat - 1 lines between the two bars, 31 at eight lines a
        // beat.
        ed.ContainerWidth = static_cast<std::int32_t>(4.0 / ed.CurZoom) + 3;  // one bar and a little
        ed.UpdateTimeRule();
        const auto bars = Of(Area(), DrawnKind::BarLine);
        const auto beats = Of(Area(), DrawnKind::BeatLine);
        ASSERT_EQ(bars.size(), 2u) << c.zoom;
        ASSERT_EQ(beats.size(), static_cast<std::size_t>(4 * c.perBeat - 1)) << c.zoom;
        EXPECT_EQ(bars[0].LineWidth, c.barWidth) << c.zoom;
        EXPECT_EQ(bars[1].X, ed.TimeToViewX(4.0)) << c.zoom;
        for (int k = 1; k < 4 * c.perBeat; ++k) {
            // Line k is expected at index k - 1: beat 0 is a bar line and missing from this list,
            // and the lines come from left to right.
            const DrawnItem& b = beats[static_cast<std::size_t>(k - 1)];
            const double t = static_cast<double>(k) / c.perBeat;
            EXPECT_EQ(b.X, ed.TimeToViewX(t)) << c.zoom << " " << t;
            const bool whole = k % c.perBeat == 0;
            // With eight lines a beat, k = 2 gives 8 % 8 = 0, a quarter, and k = 1 gives 4 % 8 =
            // 4, an eighth. With four lines a beat the test is true for every k, so the eighth
            // colour is not used.
            const bool quarter = (k * 4) % c.perBeat == 0;
            const Rgb expected = whole ? c.whole : quarter ? c.quarter : c.eighth;
            EXPECT_EQ(b.Border, expected) << c.zoom << " " << t;
            EXPECT_EQ(b.LineWidth, whole ? c.wholeWidth : 1) << c.zoom << " " << t;
        }
    }
}

TEST_F(RulesTest, AtEveryZoomAndScrollTheGridCoversTheViewInOrder) {
    ed.ContainerWidth = 1000;
    for (const auto& z : ed.ZoomTable) {
        // Table entries without a text are no zoom levels to test.
        if (z.ZoomText.empty()) continue;
        ed.CurZoom = z.BeatsPerPixel;
        for (std::int32_t scroll : {0, 1, 13, 140, 999, 12345}) {
            ed.ScrollX = scroll;
            ed.UpdateTimeRule();
            std::vector<std::int32_t> xs;
            std::size_t bars = 0;
            for (const auto& d : Area()) {
                if (d.Kind != DrawnKind::BarLine && d.Kind != DrawnKind::BeatLine) continue;
                // Bars and beats are collected together as drawn, so the sort check covers the
                // order between the two kinds as well.
                xs.push_back(d.X);
                if (d.Kind == DrawnKind::BarLine) ++bars;
            }
            const std::string where = z.ZoomText + " at " + std::to_string(scroll);
            ASSERT_FALSE(xs.empty()) << where;
            EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end())) << where;
            // The walk starts at the whole beat at or left of the view and ends in it.
            EXPECT_GE(xs.front(), -static_cast<std::int32_t>(1.0 / ed.CurZoom) - 1) << where;
            EXPECT_LE(xs.front(), 0) << where;
            EXPECT_LE(xs.back(), ed.ContainerWidth) << where;
            // Counts the bars again from the view's edges. At 14 pixels a beat a scroll of 13 puts
            // the left edge at 0.93, so the walk starts at beat 0, whose bar counts although it
            // lies at x = -13. Steps of 1.0 from a whole number stay exact, so comparing fmod with
            // 0.0 is sound.
            std::size_t expectedBars = 0;
            for (double b = std::floor(Left()); b <= Right(); b += 1.0)
                if (std::fmod(b, 4.0) == 0.0) ++expectedBars;
            EXPECT_EQ(bars, expectedBars) << where;
            for (const auto& n : Of(BarRule(), DrawnKind::BarNumber)) {
                // Bars are numbered from 1 and last four beats: bar 3 starts at beat 8.
                const double beat = 4.0 * (std::stod(n.Caption) - 1.0);
                EXPECT_EQ(n.X, ed.TimeToViewX(beat) + 8) << where << " bar " << n.Caption;
            }
        }
    }
}

TEST_F(RulesTest, WithoutBarsEveryBeatGetsABeatLineAndNoNumber) {
    ShowBars = false;
    ed.UpdateTimeRule();
    EXPECT_TRUE(Of(Area(), DrawnKind::BarLine).empty());
    EXPECT_TRUE(Of(BarRule(), DrawnKind::BarNumber).empty());
    const auto beats = Of(Area(), DrawnKind::BeatLine);
    // All 33 beats from 0 to 32 now get a beat line. Beat 4, at x = 56, would otherwise be a bar
    // and here has the ordinary beat colour.
    ASSERT_EQ(beats.size(), 33u);
    EXPECT_EQ(beats[4].X, 56);
    EXPECT_EQ(beats[4].Border, (Rgb{208, 210, 223}));

    // Without beats either, nothing is drawn on the grid.
    Global_EVEd_ViewBeats = false;
    ed.UpdateTimeRule();
    EXPECT_TRUE(Of(Area(), DrawnKind::BeatLine).empty());
    // TearDown does not restore this switch, so the test does.
    Global_EVEd_ViewBeats = true;
}

TEST_F(RulesTest, TempoChangesShowTheirTempoBesideAnOrangeLine) {
    // The first change repeats the tempo the map was constructed with and is still labelled: a
    // change is shown for being there, not for differing.
    tempo.Add(8.0, 120);
    tempo.Add(20.0, 96);
    ed.UpdateTimeRule();
    const auto labels = Of(BarRule(), DrawnKind::TempoLabel);
    const auto lines = Of(BarRule(), DrawnKind::TempoLine);
    const auto vlines = Of(Area(), DrawnKind::TempoLine);
    ASSERT_EQ(labels.size(), 2u);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(vlines.size(), 2u);
    EXPECT_EQ(labels[0].Caption, "BPM: 120");
    EXPECT_EQ(labels[0].X, 113);  // 1 px right of its line at 112
    EXPECT_EQ(labels[0].Tooltip, "Tempo Change");
    EXPECT_EQ(labels[0].Text, (Rgb{128, 0, 0}));
    EXPECT_EQ(labels[0].Font, DrawnFont::BoldLabel);
    EXPECT_EQ(labels[0].Tag, 0);
    EXPECT_EQ(labels[1].Caption, "BPM: 96");
    EXPECT_EQ(labels[1].Tag, 1);
    EXPECT_EQ(lines[0].X, 112);
    EXPECT_EQ(lines[0].LineWidth, 2);
    EXPECT_EQ(lines[0].Border, (Rgb{255, 128, 0}));
    EXPECT_EQ(vlines[0].X, 112);
    EXPECT_EQ(vlines[0].H, EventsEditorModel::kNoteAreaHeight);
    // Each tempo line lies over its label; tempo items over the bar numbers.
    const DrawnList& rule = BarRule();
    // Later items lie over earlier ones, so the last two entries of the list are the top of the
    // rule.
    EXPECT_EQ(rule[rule.size() - 1].Kind, DrawnKind::TempoLine);
    EXPECT_EQ(rule[rule.size() - 2].Kind, DrawnKind::TempoLabel);
}

// The view is half open for tempo changes: one at beat 10, the left edge, is drawn, and one at
// beat 42, the right edge, is not. Bar lines differ, being drawn at the right edge too.
TEST_F(RulesTest, ATempoChangeAtTheLeftEdgeIsDrawnAndOneAtTheRightEdgeIsNot) {
    ed.ScrollX = 140;
    tempo.Add(Left(), 100);
    tempo.Add(Right(), 110);
    ed.UpdateTimeRule();
    const auto labels = Of(BarRule(), DrawnKind::TempoLabel);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].Caption, "BPM: 100");
    EXPECT_EQ(labels[0].X, 1);
}

// A tempo map that fails past its first change.
class FailingTempoMap : public TempoMapReader {
public:
    // Gives one good change at index 0 and throws for any higher index, so a reader fails after it
    // has taken in the first entry.
    bool GetTempoChange(std::int32_t I, std::int32_t& ID, double& BeatN, std::int32_t& TempoBPM) const override {
        if (I > 0) throw std::runtime_error("damaged");
        ID = 7;
        BeatN = 4.0;
        TempoBPM = 99;
        return true;
    }
    std::int32_t SongTempo() const override { return 120; }
};

// The first update reads three changes. The second replaces only entry 0 before the exception, so
// the labels read 99, 130, 140: the new first change and the two kept from before. The exception
// must not leave UpdateTimeRule.
TEST_F(RulesTest, AFailingTempoMapLeavesTheChangesNotYetReached) {
    tempo.Add(4.0, 120);
    tempo.Add(8.0, 130);
    tempo.Add(12.0, 140);
    ed.UpdateTimeRule();
    FailingTempoMap failing;
    SetSongTempoMap(&failing);
    ed.UpdateTimeRule();
    const auto labels = Of(BarRule(), DrawnKind::TempoLabel);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].Caption, "BPM: 99");
    EXPECT_EQ(labels[1].Caption, "BPM: 130");
    EXPECT_EQ(labels[2].Caption, "BPM: 140");
    EXPECT_EQ(Of(Area(), DrawnKind::TempoLine).size(), 3u);
    EXPECT_EQ(Of(Area(), DrawnKind::BarLine).size(), 9u);  // the grid was drawn before
}

TEST_F(RulesTest, TheBarRuleMovesUpWhenTheChordRuleIsOff) {
    ed.UpdateTimeRule();
    EXPECT_TRUE(ed.ChordRuleVisible);
    EXPECT_EQ(ed.BarRuleTop, EventsEditorModel::kChordRuleHeight);
    EXPECT_FALSE(ChordRule().empty());

    ShowMCBarNotes = false;
    ed.UpdateTimeRule();
    EXPECT_FALSE(ed.ChordRuleVisible);
    EXPECT_EQ(ed.BarRuleTop, 0);
    EXPECT_TRUE(ChordRule().empty());

    // Without bars the bar rule keeps its place.
    ShowBars = false;
    ShowMCBarNotes = true;
    ed.UpdateTimeRule();
    EXPECT_TRUE(ed.ChordRuleVisible);
    EXPECT_EQ(ed.BarRuleTop, 0);
}

TEST_F(RulesTest, TheChordRuleNamesEachBarsChord) {
    // Bar 5 is the song's last. Bars 0 to 2 keep their reset state and read "--", while bars 6 to
    // 8 lie past the end and read as empty.
    MCSong.pvUbound_BarsData = 5;
    MCSong.Bars[3] = BarsData{9, 1, -1, 0, 0};   // A minor
    MCSong.Bars[4] = BarsData{10, 1, -1, 0, 0};  // A# minor
    // Pitch 14 wraps to 14 % 12 = 2, which is D, and chord type 200 adds no symbol, so
    // out-of-range values still give a caption.
    MCSong.Bars[5] = BarsData{14, 200, -1, 0, 0};  // a damaged bar: named by pitch class, no symbol
    ed.UpdateMCNotesRule();
    const auto labels = Of(ChordRule(), DrawnKind::ChordLabel);
    ASSERT_EQ(labels.size(), 9u);  // bars 0..8 start in view
    std::vector<std::string> captions;
    for (const auto& l : labels) captions.push_back(l.Caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"--", "--", "--", "Am", "A#m", "D", "", "", ""}));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].Tag, static_cast<std::int32_t>(i));
        EXPECT_EQ(labels[i].X, static_cast<std::int32_t>(i) * 56);
    }
    // Bars past the song's last bar still get their tick.
    const auto ticks = Of(ChordRule(), DrawnKind::ChordTick);
    std::size_t barTicks = 0;
    // A tick with a Tag of zero or more belongs to a bar; the others are passed over here.
    for (const auto& t : ticks)
        if (t.Tag >= 0) {
            ++barTicks;
            EXPECT_EQ(t.Border, (Rgb{64, 64, 64}));
        }
    EXPECT_EQ(barTicks, 9u);

    // The notation switch turns sharps into flats, so the same bar 4 goes from "A#m" to "Bbm"
    // without a change to the song.
    Global_Notation = 1;
    ed.UpdateMCNotesRule();
    EXPECT_EQ(Of(ChordRule(), DrawnKind::ChordLabel)[4].Caption, "Bbm");
}

TEST_F(RulesTest, TheChordRuleFollowsTheScroll) {
    MCSong.Bars[3] = BarsData{9, 1, -1, 0, 0};
    ed.ScrollX = 140;  // 10 beats
    ed.UpdateMCNotesRule();
    const auto labels = Of(ChordRule(), DrawnKind::ChordLabel);
    ASSERT_FALSE(labels.empty());
    // Bar 2 starts at beat 8, left of the view, and gets no label. Bar 3 is therefore first, at
    // (12 - 10) * 14 = 28.
    EXPECT_EQ(labels[0].Tag, 3);  // bar 3 starts at beat 12
    EXPECT_EQ(labels[0].X, 28);
    EXPECT_EQ(labels[0].Caption, "Am");
}

TEST_F(RulesTest, NoteRowsAreCaptionedFromTheTop) {
    ed.Update_RefLabels_Captions();
    // Row i stands for note 127 - i: row 0 is note 127, G9, and row 67 is note 60, C4. Row 103 is
    // note 24, the lowest to carry an octave number.
    EXPECT_EQ(ed.RefLabelCaptions[0], "G9");
    EXPECT_EQ(ed.RefLabelCaptions[67], "C4");
    EXPECT_EQ(ed.RefLabelCaptions[104], "B");  // note 23: no octave below 24
    EXPECT_EQ(ed.RefLabelCaptions[103], "C1");
    EXPECT_EQ(ed.RefLabelCaptions[127], "C");
    Global_Notation = 1;
    ed.Update_RefLabels_Captions();
    EXPECT_EQ(ed.RefLabelCaptions[66], "Db4");
}

TEST_F(RulesTest, LoweringTheGridPutsItUnderEverythingElse) {
    ed.UpdateTimeRule();
    DrawnItem label;
    label.Kind = DrawnKind::EventLabel;
    // The label goes to the front, which is the bottom layer, so the test fails if LowerGridLines
    // leaves the list as it is.
    ed.Items[DrawnPane::NoteArea].insert(ed.Items[DrawnPane::NoteArea].begin(), label);
    ed.LowerGridLines();
    const DrawnList& area = Area();
    const std::size_t grid = Of(area, DrawnKind::BarLine).size() + Of(area, DrawnKind::BeatLine).size();
    ASSERT_EQ(grid, 33u);
    for (std::size_t i = 0; i < grid; ++i)
        EXPECT_TRUE(area[i].Kind == DrawnKind::BarLine || area[i].Kind == DrawnKind::BeatLine) << i;
    EXPECT_EQ(Of(area, DrawnKind::EventLabel).size(), 1u);
}

// Writes a slot of the global table directly; nothing is redrawn until a test calls the editor. An
// end of -1.0 makes a mark without length, a point. Colours hold red in the lowest byte, so the
// default 16777215 is white.
void PutMark(std::int32_t slot, double start, double end, const std::string& name, std::int32_t colour = 16777215) {
    MarkRecord& m = MarksTable[static_cast<std::size_t>(slot)];
    m.InUse = -1;
    m.StartPos = start;
    m.EndPos = end;
    m.Name = name;
    m.Colour = colour;
}

TEST_F(RulesTest, TheMarksBoxListsMarksByStart) {
    PutMark(0, 8.0, -1.0, "Eight");
    PutMark(1, 4.0, -1.0, "Four");
    PutMark(2, 2.0, 6.0, "Two");
    PutMark(4, 4.0, -1.0, "Four again");  // equal starts: the lower slot first
    // A name alone does not make a mark: InUse is unset in this slot, so the box has to pass it
    // over.
    MarksTable[3].Name = "Unused";
    ed.MarksComboText = "Intro";
    ed.LoadMarks();
    EXPECT_EQ(ed.MarksComboItems, (std::vector<std::string>{"Two", "Four", "Four again", "Eight"}));
    // The map leads from a row of the box to a slot of the table. Starts 2, 4, 4 and 8 give slots
    // 2, 1, 4 and 0.
    EXPECT_EQ(ed.MarksComboMap[0], 2);
    EXPECT_EQ(ed.MarksComboMap[1], 1);
    EXPECT_EQ(ed.MarksComboMap[2], 4);
    EXPECT_EQ(ed.MarksComboMap[3], 0);
    EXPECT_EQ(ed.MarksComboText, "Marks");
    // The marks are drawn too.
    EXPECT_EQ(Of(Strip(), DrawnKind::MarkLabel).size(), 4u);

    MarksTable.fill(MarkRecord{});
    ed.LoadMarks();
    EXPECT_TRUE(ed.MarksComboItems.empty());
    EXPECT_EQ(ed.MarksComboText, "Marks");
    EXPECT_TRUE(Strip().empty());
}

TEST_F(RulesTest, AMarkBandAndItsLabelLieInTheStripAndALineOverTheNotes) {
    PutMark(5, 2.0, 6.0, "Verse", 0x1080C8);  // red 200, green 128, blue 16
    // The grid is drawn first so that the layer check at the end has lines for the mark to lie
    // under.
    ed.UpdateTimeRule();
    ed.UpdateMarksView();
    const auto bands = Of(Strip(), DrawnKind::MarkBand);
    const auto labels = Of(Strip(), DrawnKind::MarkLabel);
    ASSERT_EQ(bands.size(), 1u);
    ASSERT_EQ(labels.size(), 1u);
    // At 14 pixels a beat the band runs from 2 * 14 = 28 for (6 - 2) * 14 = 56 pixels, and its
    // label starts 2 pixels inside.
    EXPECT_EQ(bands[0].X, 28);
    EXPECT_EQ(bands[0].W, 56);
    EXPECT_EQ(bands[0].H, 15);
    EXPECT_EQ(bands[0].Fill, (Rgb{200, 128, 16}));
    // Each component is 30 below the fill and stops at zero: 200 gives 170, 128 gives 98, and 16
    // gives 0 instead of wrapping round.
    EXPECT_EQ(bands[0].Border, (Rgb{170, 98, 0}));
    EXPECT_EQ(labels[0].X, 30);
    EXPECT_EQ(labels[0].Y, 1);
    EXPECT_EQ(labels[0].H, 13);
    EXPECT_EQ(labels[0].Caption, "Verse");
    EXPECT_EQ(labels[0].Tag, 5);
    EXPECT_EQ(labels[0].Font, DrawnFont::Mark);
    EXPECT_EQ(labels[0].Fill, (Rgb{255, 255, 255}));
    // The label lies over its band.
    EXPECT_EQ(Strip()[0].Kind, DrawnKind::MarkBand);
    EXPECT_EQ(Strip()[1].Kind, DrawnKind::MarkLabel);
    // Over the notes: a border the note area's height, under the grid lines.
    const DrawnList& area = Area();
    ASSERT_FALSE(area.empty());
    EXPECT_EQ(area[0].Kind, DrawnKind::MarkBand);
    EXPECT_FALSE(area[0].Opaque);
    EXPECT_EQ(area[0].H, EventsEditorModel::kNoteAreaHeight);
    EXPECT_EQ(area[0].W, 56);
    EXPECT_EQ(area[0].Tag, 5);
}

// Every component of 16 is less than 30, so darkening by 30 takes all three to zero.
TEST_F(RulesTest, ADarkMarkHasABlackBorder) {
    PutMark(0, 1.0, 2.0, "Dark", 0x101010);
    ed.UpdateMarksView();
    const auto bands = Of(Strip(), DrawnKind::MarkBand);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].Fill, (Rgb{16, 16, 16}));
    EXPECT_EQ(bands[0].Border, (Rgb{0, 0, 0}));
    EXPECT_EQ(Of(Area(), DrawnKind::MarkBand)[0].Border, (Rgb{0, 0, 0}));
}

// Both edges count as in view for marks: a start at the right edge shows, and so does an end at
// the left edge. The offsets of 1e-9 beats are far below a pixel, so the choice has to be made on
// beats and not on rounded positions.
TEST_F(RulesTest, MarksAtTheEdgesOfTheView) {
    ed.ScrollX = 140;
    PutMark(0, Right(), -1.0, "AtRight");
    PutMark(1, Left() - 1e-9, -1.0, "JustLeft");
    PutMark(2, 2.0, Left(), "EndsAtLeft");
    PutMark(3, 0.0, Left() - 1e-9, "EndsJustLeft");
    PutMark(4, Right() + 1e-9, Right() + 4.0, "StartsJustRight");
    ed.UpdateMarksView();
    const auto labels = Of(Strip(), DrawnKind::MarkLabel);
    std::vector<std::string> shown;
    for (const auto& l : labels) shown.push_back(l.Caption);
    EXPECT_EQ(shown, (std::vector<std::string>{"AtRight", "EndsAtLeft"}));
    // A point mark: a 1-pixel line over the notes, a band just wide enough for its label.
    const auto bands = Of(Strip(), DrawnKind::MarkBand);
    EXPECT_EQ(bands[0].X, 448);
    // The text plus 2 pixels on either side, as a point has no length to take a width from.
    EXPECT_EQ(bands[0].W, ed.TextWidth(DrawnFont::Mark, "AtRight") + 4);
    // Starts false, so a missing line for slot 0 fails the test as well as a misplaced one.
    bool pointLine = false;
    for (const auto& d : Of(Area(), DrawnKind::MarkBand))
        if (d.Tag == 0) pointLine = d.W == 1 && d.X == 448;
    EXPECT_TRUE(pointLine);
}

// The label stays at x = 2 while more than its width plus 20 pixels of the band are in view; from
// there on it is placed width + 2 before the band's end. For a text 30 wide, 51 pixels give x = 2,
// 50 give 50 - 32 = 18, and 10 give -22, partly out of view.
TEST_F(RulesTest, AMarkBegunLeftOfTheViewPinsItsLabelThenSlidesOut) {
    ed.ScrollX = 140;  // 10 beats
    const std::int32_t width = ed.TextWidth(DrawnFont::Mark, "Intro");
    struct Case {
        double endPx;  // pixels of the band in view
        std::int32_t expectedX;
    };
    const Case cases[] = {
        {280, 2},
        {static_cast<double>(width + 21), 2},
        {static_cast<double>(width + 20), (width + 20) - (width + 2)},
        {10, 10 - (width + 2)},
    };
    for (const Case& c : cases) {
        MarksTable.fill(MarkRecord{});
        PutMark(7, 5.0, Left() + c.endPx * ed.CurZoom, "Intro");
        ed.UpdateMarksView();
        const auto labels = Of(Strip(), DrawnKind::MarkLabel);
        ASSERT_EQ(labels.size(), 1u) << c.endPx;
        EXPECT_EQ(labels[0].X, c.expectedX) << c.endPx;
        // Only the label is pinned. The band keeps its true start, (5 - 10) * 14 = -70.
        EXPECT_EQ(Of(Strip(), DrawnKind::MarkBand)[0].X, -70) << c.endPx;
    }
}

TEST_F(RulesTest, ADeletedMarkDisappearsOnTheNextRedraw) {
    PutMark(0, 1.0, 3.0, "One");
    PutMark(1, 5.0, -1.0, "Two");
    ed.UpdateTimeRule();
    ed.UpdateMarksView();
    EXPECT_EQ(Of(Strip(), DrawnKind::MarkLabel).size(), 2u);
    EXPECT_EQ(Of(Area(), DrawnKind::MarkBand).size(), 2u);
    // Clearing InUse is enough to delete a mark; its other fields stay. The next update must take
    // the old items out of both panes before drawing, or the remaining mark would be there twice
    // and the counts of 1 would fail.
    MarksTable[1].InUse = 0;
    ed.UpdateMarksView();
    const auto labels = Of(Strip(), DrawnKind::MarkLabel);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].Caption, "One");
    EXPECT_EQ(Of(Strip(), DrawnKind::MarkBand).size(), 1u);
    EXPECT_EQ(Of(Area(), DrawnKind::MarkBand).size(), 1u);
    // The grid is untouched by the marks.
    EXPECT_EQ(Of(Area(), DrawnKind::BarLine).size(), 9u);
}

}  // namespace
}  // namespace mvr::test
