// The arranger's grid and chord ruler without their controls: grid lines, chord
// labels and captions, bar chords with the Auto lanes, bar selection by clicks,
// and bar drags with their snapshot, moves, undo step and Esc.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "ArrangerTestSupport.h"
#include "McArrangerSong.h"
#include "base/NoteNames.h"
#include "input/NotesStuff.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/window/ArrangerGrid.h"
#include "musiccreator/window/BeatPixels.h"
#include "musiccreator/window/ChordRulerLogic.h"
#include "musiccreator/window/MCCanvasLayout.h"

namespace mvr::test::mc_bars39 {
namespace {

using namespace arranger;
using mc_arr::Spans;

// --- Drawing -------------------------------------------------------------------------------

TEST(ArrangerGridTest, LinesPerBeatHalveTheScaleDownTo14Pixels) {
    struct Case {
        std::int32_t ppb, lines;
    };
    for (const Case& c : {Case{1, 1}, Case{14, 1}, Case{15, 1}, Case{24, 1}, Case{30, 2}, Case{60, 4}, Case{120, 8},
                          Case{280, 16}, Case{560, 32}})
        EXPECT_EQ(GridLinesPerBeat(c.ppb), c.lines) << c.ppb;
}

TEST(ArrangerGridTest, BarLinesAreDarkAndStrongFractionsFollowTheLinesPerBeat) {
    // 24 px: one line a beat from the first visible beat, the first at x 0.
    std::vector<GridLine> lines = GridLines(6, 24, 100);
    ASSERT_EQ(lines.size(), 6u);  // the line at 96 is left of the edge, so one more at 120
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].X, static_cast<std::int32_t>(24 * i));
        EXPECT_EQ(lines[i].Colour, (6 + i) % 4 == 0 ? kBarLineColour : kLightLineColour) << i;
    }
    // 280 px: sixteen a beat, only the bar lines dark.
    lines = GridLines(0, 280, 1200);
    std::set<std::int32_t> dark;
    for (const GridLine& l : lines) {
        EXPECT_NE(l.Colour, kStrongLineColour);
        if (l.Colour == kBarLineColour) dark.insert(l.X);
    }
    EXPECT_EQ(dark, (std::set<std::int32_t>{0, 1120}));
    EXPECT_EQ(lines[1].X, 18);  // 280 / 16 = 17.5, halves to even
    // 60 px: four a beat, the beats strong; 120 px: eight, beats and halves strong.
    lines = GridLines(1, 60, 130);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0].Colour, kStrongLineColour);
    EXPECT_EQ(lines[2].Colour, kLightLineColour);
    EXPECT_EQ(lines[4].Colour, kStrongLineColour);
    lines = GridLines(1, 120, 130);
    EXPECT_EQ(lines[4].Colour, kStrongLineColour);  // beat 1.5
    EXPECT_EQ(lines[2].Colour, kLightLineColour);   // beat 1.25
    EXPECT_TRUE(GridLines(0, 0, 100).empty());
}

class ChordCaptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitNoteNames();
        InitChordTypes();
    }
};

TEST_F(ChordCaptionTest, ACaptionNamesTheRootByPitchClassAndAnUnknownTypeGetsNoSymbol) {
    struct Case {
        std::uint8_t note, type;
        std::int16_t has;
        const char* caption;
    };
    for (const Case& c : {Case{9, 1, -1, "Am"}, Case{0, 0, -1, "C"}, Case{7, 3, -1, "G7"}, Case{255, 0, -1, "--"},
                          Case{9, 1, 0, "--"},
                          // A damaged project: a root past B and types past the table.
                          Case{14, 1, -1, "Dm"}, Case{254, 0, -1, "D"}, Case{0, 200, -1, "C"}, Case{0, 21, -1, "C"}}) {
        BarsData b;
        b.ChordNote = c.note;
        b.ChordType = c.type;
        b.HasChord = c.has;
        EXPECT_EQ(BarChordCaption(b), c.caption) << int(c.note) << " " << int(c.type);
    }
}

TEST_F(ChordCaptionTest, ChordLabelsStartAtTheFirstVisibleBarWithTheirSizesAndButtons) {
    std::vector<BarsData> bars(20);
    bars[1].ChordNote = 9;
    bars[1].ChordType = 1;
    bars[1].HasChord = -1;
    bars[2].Selected = -1;
    // View at beat 6, 24 px: the first label at -48 shows bar 1.
    ChordBarPlan plan = ChordBarLabels(6, 24, 417, bars, 19, -1, 16);
    ASSERT_GE(plan.Labels.size(), 2u);
    EXPECT_EQ(plan.Labels[0].Bar, 1);
    EXPECT_EQ(plan.Labels[0].Left, -48);
    EXPECT_EQ(plan.Labels[0].Width, 96);
    EXPECT_EQ(plan.Labels[0].ButtonLeft, -48 + 96 - 16);
    EXPECT_EQ(plan.Labels[0].Caption, "Am");
    EXPECT_EQ(plan.Labels[0].Back, kChordLabelColour);
    EXPECT_EQ(plan.Labels[1].Back, kSelectedChordLabelColour);
    EXPECT_EQ(plan.Labels[1].Caption, "--");
    EXPECT_EQ(plan.HideFrom, static_cast<std::int32_t>(plan.Labels.size()));
    EXPECT_LT(plan.Labels.back().Left, 417);
    EXPECT_GE(plan.Labels.back().Left + 96, 417);

    struct Size {
        std::int32_t ppb, width, points;
        bool button;
    };
    for (const Size& s : {Size{14, 56, 10, true}, Size{13, 52, 10, false}, Size{17, 68, 12, true}, Size{16, 64, 12, true}}) {
        plan = ChordBarLabels(0, s.ppb, 417, bars, 19, -1, 16);
        ASSERT_FALSE(plan.Labels.empty());
        EXPECT_EQ(plan.Labels[0].Width, s.width);
        EXPECT_EQ(plan.Labels[0].PointSize, s.points) << s.ppb;
        EXPECT_EQ(plan.Labels[0].ButtonShown, s.button) << s.ppb;
    }
    // No label past the last bar in use, nor past the array.
    EXPECT_EQ(ChordBarLabels(0, 14, 10000, bars, 3, -1, 16).Labels.size(), 4u);
    EXPECT_EQ(ChordBarLabels(0, 14, 10000, bars, 500, -1, 16).Labels.size(), 20u);
    // The dragged label keeps its place hidden: the bars go on in the next labels.
    plan = ChordBarLabels(0, 24, 417, bars, 19, 1, 16);
    ASSERT_GE(plan.Labels.size(), 3u);
    EXPECT_EQ(plan.Labels[1].LabelI, 2);
    EXPECT_EQ(plan.Labels[1].Bar, 1);
    EXPECT_EQ(plan.Labels[1].Left, 96);
}

TEST(BeatPixelsTest, OnlyFiniteAndBoundedPositionsGivePixels) {
    EXPECT_EQ(BeatToX(5.0, 6, 24), -24);
    EXPECT_EQ(BeatToX(6.0 - 1.0 / 24.0, 6, 24), -1);
    EXPECT_EQ(BeatsToPixels(0.5, 17), 8);  // 8.5 halves to even
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e30, -1e30,
                       5e7}) {
        EXPECT_FALSE(BeatToX(bad, 0, 24).has_value()) << bad;
        EXPECT_FALSE(BeatsToPixels(bad, 24).has_value()) << bad;
    }
    EXPECT_FALSE(WholeBeatOf(std::numeric_limits<float>::infinity()).has_value());
    EXPECT_EQ(WholeBeatOf(3.5), 4);
    EXPECT_EQ(WholeBeatOf(2.5), 2);
}

TEST(BeatPixelsTest, AnEventWithoutPixelsGetsNoBoxAndTheArraysKeepIt) {
    ResetMusicCreatorSong();
    PutLane(0, 0, 3);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> events[] = {{nan, 4.0f}, {0.0f, inf}, {0.0f, nan}, {-inf, inf},
                                              {1e30f, 4.0f}, {0.0f, 1e30f}, {0.0f, 4.0f}};
    for (std::size_t i = 0; i < std::size(events); ++i)
        PutEvent(i, 0, events[i].first, events[i].second, static_cast<std::int32_t>(i));
    MCCanvasLayout layout;
    layout.View_UpdateTrackLayout();
    std::vector<MCBoxPlace> boxes;
    for (const MCTimeScale scale : {MCTimeScale{24, 0}, MCTimeScale{280, 3}}) {
        layout.VisibleBoxes(scale, 393, boxes);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].EventI, 6);
    }
    EXPECT_TRUE(std::isnan(MCSong.Events[0].StartTime));
    EXPECT_EQ(MCSong.Events[5].Length, 1e30f);
    ResetMusicCreatorSong();
}

// --- Bars ----------------------------------------------------------------------------------

class ChordRulerTest : public mc_arr::ArrangerTest {
protected:
    void SetUp() override {
        ArrangerTest::SetUp();
        InitNoteNames();
        InitChordTypes();
        ruler.Update_View = [this] { ++redraws; };
        ruler.View_UpdateChordBar = [this] { ++chordBarRedraws; };
        ruler.UnselectEventBox = [this](std::int32_t id) { unselectedBoxes.push_back(id); };
        // The hidden editors: a recompute clears the flag and fills an empty block's defaults.
        ruler.LoadWorkerCtrl = [this](std::int32_t i) {
            recomputed.push_back(i);
            MCData& e = Ev(i);
            if (e.CtrlData[mcblock::kInitialised] == 0) {
                e.CtrlData[mcblock::kInitialised] = 255;
                e.CtrlData[10] = 42;  // a default setting
            }
            e.CtrlData[mcblock::kRecompute] = 0;
        };
    }
    static std::uint8_t Byte(std::int32_t i, std::size_t at) { return Ev(i).CtrlData[at]; }
    static void SetBlockChord(std::int32_t i, std::uint8_t note, std::uint8_t type) {
        Ev(i).CtrlData[mcblock::kChordNote] = note;
        Ev(i).CtrlData[mcblock::kChordType] = type;
    }
    static std::set<std::int32_t> SelectedBars() {
        std::set<std::int32_t> out;
        for (std::size_t b = 0; b < MCSong.Bars.size(); ++b)
            if (MCSong.Bars[b].Selected != 0) out.insert(static_cast<std::int32_t>(b));
        return out;
    }
    std::string LastUndoCaption() const { return UndoModule::UndoCaptionText(); }

    ChordRulerLogic ruler;
    int redraws = 0;
    int chordBarRedraws = 0;
    std::vector<std::int32_t> unselectedBoxes;
    std::vector<std::int32_t> recomputed;
};

TEST_F(ChordRulerTest, AChordOnAnEmptyBarGivesEachFreeAutoLaneAFourBeatEvent) {
    AddLaneRecord(0, 0);                   // Auto, empty
    const std::int32_t off = AddLaneRecord(1, 1);
    MCSong.Channels[static_cast<std::size_t>(off)].Auto = 0;
    AddLaneRecord(3, 2);                   // Auto, an event 0.3 beat into bar 1
    AddLaneRecord(4, 3);                   // Auto, an event 0.5 beat into bar 1
    const std::int32_t short3 = AddEvent(2, 3.7f, 0.6f);
    const std::int32_t long5 = AddEvent(3, 3.5f, 1.0f);
    const std::int32_t steps = UndoSteps();

    ASSERT_TRUE(ruler.BarNotes_SetChord(1, 9, 1));
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(LastUndoCaption(), "Undo change chord");
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(ruler.MenuBarN, 1);
    const BarsData& bar = MCSong.Bars[1];
    EXPECT_EQ(bar.HasChord, -1);
    EXPECT_EQ(bar.ChordNote, 9);

    EXPECT_EQ(LaneEvents(0), (Spans{{4.0f, 4.0f}}));
    EXPECT_TRUE(LaneEvents(1).empty());  // Auto off
    ASSERT_EQ(LaneEvents(2).size(), 2u);
    EXPECT_EQ(LaneEvents(2)[1], (std::pair<float, float>{4.0f, 4.0f}));
    EXPECT_EQ(Ev(short3).StartTime + Ev(short3).Length, 4.0f);  // cut at the bar line
    EXPECT_EQ(LaneEvents(3), (Spans{{3.5f, 1.0f}}));  // busy
    EXPECT_EQ(Ev(long5).Length, 1.0f);
    // The new events carry the chord, recomputed by their style's editor.
    ASSERT_EQ(recomputed.size(), 2u);
    for (const std::int32_t i : recomputed) {
        EXPECT_EQ(Byte(i, mcblock::kChordNote), 9);
        EXPECT_EQ(Byte(i, mcblock::kChordType), 1);
        EXPECT_EQ(Byte(i, 10), 42);  // the style's defaults, no template
    }
    // A bar outside the array changes nothing, and records nothing.
    EXPECT_FALSE(ruler.BarNotes_SetChord(static_cast<std::int32_t>(MCSong.Bars.size()), 0, 0));
    EXPECT_FALSE(ruler.BarNotes_SetChord(-1, 0, 0));
    EXPECT_EQ(UndoSteps(), steps + 1);
}

TEST_F(ChordRulerTest, ANewChordReChordsOnlyTheEventsInTheOldChord) {
    AddLaneRecord(1, 0);
    const std::int32_t offLane = AddLaneRecord(4, 1);
    MCSong.Channels[static_cast<std::size_t>(offLane)].Auto = 0;
    SetChord(2, 9, 1);  // Am
    const std::int32_t am = AddEvent(0, 8.0f, 2.0f);
    const std::int32_t c = AddEvent(0, 10.0f, 2.0f);
    const std::int32_t offAm = AddEvent(1, 8.0f, 4.0f);
    SetBlockChord(am, 9, 1);
    SetBlockChord(c, 0, 0);
    SetBlockChord(offAm, 9, 1);
    const std::int32_t used = UsedEvents();

    ruler.BarNotes_SetChord(2, 5, 0);  // F
    EXPECT_EQ(ruler.OldBarChordNote, 9);
    EXPECT_EQ(ruler.OldBarChordType, 1);
    EXPECT_EQ(UsedEvents(), used);  // nothing created
    EXPECT_EQ(Byte(am, mcblock::kChordNote), 5);
    EXPECT_EQ(Byte(am, mcblock::kChordType), 0);
    EXPECT_EQ(Byte(c, mcblock::kChordNote), 0);
    EXPECT_EQ(Byte(offAm, mcblock::kChordNote), 9);  // Auto off
    EXPECT_EQ(recomputed, (std::vector<std::int32_t>{am}));

    // A lane named on its own gets its missing event whatever its Auto switch,
    // and nothing when it has one.
    SetChord(5, 7, 0);
    EXPECT_EQ(ruler.AddBarEvents(5, offLane), 1);
    EXPECT_EQ(ruler.AddBarEvents(5, offLane), 0);
    EXPECT_EQ(ruler.AddBarEvents(2, offLane), 0);
    EXPECT_EQ(LaneEvents(1), (Spans{{8.0f, 4.0f}, {20.0f, 4.0f}}));
}

TEST_F(ChordRulerTest, ANewEventStartsFromTheTemplateWithTheBarsChord) {
    AddLaneRecord(0, 0);
    const std::int32_t t = AddEvent(0, 0.0f, 4.0f);
    Ev(t).IsTemplate = -1;
    for (std::size_t at = 4; at < 200; ++at) Ev(t).CtrlData[at] = static_cast<std::uint8_t>(at);
    Ev(t).CtrlData[mcblock::kInitialised] = 255;
    SetBlockChord(t, 0, 0);

    ruler.BarNotes_SetChord(3, 7, 3);
    const std::int32_t i = arranger::FindEventByID(Ev(t).ID + 1);
    ASSERT_GE(i, 0);
    EXPECT_EQ(Ev(i).StartTime, 12.0f);
    EXPECT_EQ(Ev(i).IsTemplate, 0);
    EXPECT_EQ(Byte(i, mcblock::kChordNote), 7);
    EXPECT_EQ(Byte(i, mcblock::kChordType), 3);
    EXPECT_EQ(Byte(i, 10), 10);  // the template's, not the defaults
    EXPECT_EQ(Byte(i, 199), 199);
}

TEST_F(ChordRulerTest, TheChordMenuOffersTheKeysChords) {
    MCSong.KeyNote = 9;
    MCSong.KeyMode = 1;
    const auto captions = ruler.ChordButton_Click(4);
    EXPECT_EQ(ruler.MenuBarN, 4);
    EXPECT_EQ(captions, (std::array<std::string, 8>{"--", "Am", "Bm", "C", "Dm", "Em", "F", "G"}));
    std::int32_t note = -1, type = -1;
    ASSERT_TRUE(ruler.InKeyEntryChord(3, note, type));
    EXPECT_EQ(note, 0);
    EXPECT_EQ(type, 0);
    EXPECT_FALSE(ruler.InKeyEntryChord(0, note, type));
    EXPECT_FALSE(ruler.InKeyEntryChord(8, note, type));
    MCSong.KeyNote = 2;
    MCSong.KeyMode = 0;
    EXPECT_EQ(ruler.ChordButton_Click(0)[7], "C#m");
}

// --- Selection -----------------------------------------------------------------------------

TEST_F(ChordRulerTest, ClicksOnLabelsSelectOneRunOfBars) {
    struct Click {
        std::int32_t bar, button, shift;
    };
    struct Case {
        std::vector<Click> clicks;
        std::set<std::int32_t> selected;
    };
    for (const Case& c : {Case{{{2, 1, 0}, {3, 1, 0}, {4, 1, 0}}, {2, 3, 4}},
                          Case{{{2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {6, 1, 0}}, {6}},
                          Case{{{6, 1, 0}, {3, 1, 1}}, {3, 4, 5, 6}},
                          Case{{{6, 1, 0}, {8, 1, 1}}, {6, 7, 8}},
                          Case{{{3, 1, 0}, {4, 1, 0}, {5, 1, 0}, {4, 1, 0}}, {}},
                          Case{{{3, 1, 1}}, {}},                // Shift with nothing selected
                          Case{{{3, 1, 0}, {5, 1, 3}}, {5}},    // Shift with Ctrl is a plain click
                          Case{{{2, 1, 0}, {3, 1, 0}, {3, 2, 0}}, {2, 3}},  // right on a selected bar keeps the run
                          Case{{{2, 1, 0}, {3, 1, 0}, {7, 2, 0}}, {7}}}) {
        Bars_ClearSelection();
        for (const Click& k : c.clicks) {
            ruler.Label_MouseDown(0, 10.0);
            ruler.Label_MouseUp(k.button, k.shift);
            const auto answer = ruler.Label_Click(k.bar);
            EXPECT_EQ(answer, k.button == 2 ? ChordRulerLogic::ClickAnswer::ShowBarMenu
                                            : ChordRulerLogic::ClickAnswer::Redrawn);
        }
        EXPECT_EQ(SelectedBars(), c.selected) << c.clicks.size() << " clicks, last on " << c.clicks.back().bar;
    }
    EXPECT_EQ(ruler.MenuBarN, 7);
}

TEST_F(ChordRulerTest, ALeftClickUnselectsTheEventsAndTheirBoxes) {
    AddLaneRecord(0, 0);
    const std::int32_t e = AddEvent(0, 0.0f, 4.0f);
    Ev(e).Selected = -1;
    ruler.Label_MouseDown(0, 5.0);
    ruler.Label_MouseUp(1, 0);
    ruler.Label_Click(1);
    EXPECT_EQ(Ev(e).Selected, 0);
    EXPECT_EQ(unselectedBoxes, (std::vector<std::int32_t>{Ev(e).ID}));
    EXPECT_EQ(chordBarRedraws, 1);
}

// --- Drags ---------------------------------------------------------------------------------

class BarDragTest : public ChordRulerTest {
protected:
    void SetUp() override {
        ChordRulerTest::SetUp();
        for (std::int32_t b = 0; b <= 10; ++b) SetChord(b, static_cast<std::uint8_t>(b), 0);
        AddLaneRecord(0, 0);
        v = AddEvent(0, 3.4f, 4.0f);   // bar 0
        w = AddEvent(0, 4.0f, 4.0f);   // bar 1
        l = AddEvent(0, 8.0f, 4.0f);   // bar 2
        p = AddEvent(0, 12.5f, 2.0f);  // bar 3
        q = AddEvent(0, 16.0f, 4.0f);  // bar 4
        MCSong.pvUbound_BarsData = 10;
        SelectBars({2, 3});
        pressEvents = MCSong.Events;
        pressBars = MCSong.Bars;
    }
    // Press on a label at x 200, then moves to each x with the left button.
    void Drag(std::initializer_list<double> xs) {
        ruler.Label_MouseDown(3, 200.0);
        for (double x : xs) ruler.Label_MouseMove(1, 200.0 + x, 24);
    }
    std::vector<std::int32_t> Chords() const {
        std::vector<std::int32_t> out;
        for (std::int32_t b = 0; b <= 10; ++b) out.push_back(MCSong.Bars[static_cast<std::size_t>(b)].ChordNote);
        return out;
    }
    // The arrays as at the press, apart from the drag's own fields.
    void ExpectAsAtPress(bool WithSelection = true) {
        ASSERT_EQ(MCSong.Events.size(), pressEvents.size());
        for (std::size_t i = 0; i < pressEvents.size(); ++i) {
            const MCData &a = MCSong.Events[i], &b = pressEvents[i];
            EXPECT_EQ(a.Used, b.Used) << i;
            EXPECT_EQ(a.StartTime, b.StartTime) << i;
            EXPECT_EQ(a.Length, b.Length) << i;
        }
        for (std::int32_t b = 0; b <= 10; ++b) {
            EXPECT_EQ(MCSong.Bars[static_cast<std::size_t>(b)].ChordNote, pressBars[static_cast<std::size_t>(b)].ChordNote);
            if (WithSelection) {
                EXPECT_EQ(MCSong.Bars[static_cast<std::size_t>(b)].Selected, pressBars[static_cast<std::size_t>(b)].Selected);
            }
        }
    }
    std::int32_t v = 0, w = 0, l = 0, p = 0, q = 0;
    std::vector<MCData> pressEvents;
    std::vector<BarsData> pressBars;
};

TEST_F(BarDragTest, BarsMoveByWholeBarsWithTheirEventsAndComeBackExactly) {
    const std::int32_t steps = UndoSteps();
    Drag({-20.0, -95.0});  // less than a bar: nothing moves yet
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_TRUE(ruler.BarDrag_Active);
    // The snapshot selects the events of the selected bars.
    EXPECT_EQ(Ev(l).Selected, -1);
    EXPECT_EQ(Ev(p).Selected, -1);
    EXPECT_EQ(Ev(w).Selected, 0);

    ruler.Label_MouseMove(1, 200.0 - 96.0, 24);  // one bar left
    EXPECT_EQ(Chords(), (std::vector<std::int32_t>{0, 2, 3, 1, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Ev(l).StartTime, 4.0f);
    EXPECT_EQ(Ev(p).StartTime, 8.5f);  // its offset in the bar kept
    EXPECT_EQ(Ev(w).StartTime, 12.0f);
    EXPECT_EQ(Ev(q).StartTime, 16.0f);
    EXPECT_EQ(Ev(v).Used, 0);  // cut to 0.6 beat by the moved event at 4: dropped
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(LastUndoCaption(), "Undo undo move bars");
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(SelectedBars(), (std::set<std::int32_t>{1, 2}));

    ruler.Label_MouseMove(1, 200.0 + 5000.0, 24);  // far right: the run ends at the last bar in use
    EXPECT_EQ(Chords(), (std::vector<std::int32_t>{0, 1, 4, 5, 6, 7, 8, 9, 10, 2, 3}));
    EXPECT_EQ(Ev(l).StartTime, 36.0f);
    EXPECT_EQ(Ev(p).StartTime, 40.5f);
    EXPECT_EQ(Ev(q).StartTime, 8.0f);
    EXPECT_EQ(Ev(v).Used, -1);  // back, whole
    EXPECT_EQ(Ev(v).Length, 4.0f);

    ruler.Label_MouseMove(1, 201.0, 24);  // back at the press
    ExpectAsAtPress();
    EXPECT_EQ(UndoSteps(), steps + 1);  // one step for the whole drag

    ruler.Label_MouseUp(1, 0);
    EXPECT_FALSE(ruler.BarClick_Allowed);
    EXPECT_EQ(ruler.Label_Click(7), ChordRulerLogic::ClickAnswer::Nothing);  // the click after a drag does nothing
    EXPECT_EQ(ruler.BarDrag_FirstBar, -1);
    EXPECT_EQ(ruler.BarDrag_LabelI, -1);
}

TEST_F(BarDragTest, EscRestoresThePressAndKeepsTheUndoStep) {
    const std::int32_t steps = UndoSteps();
    Drag({-100.0});
    EXPECT_EQ(Ev(l).StartTime, 4.0f);
    EXPECT_EQ(ruler.BarDrag_LabelI, 3);
    ASSERT_TRUE(ruler.Escape());
    ExpectAsAtPress();
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(LastUndoCaption(), "Undo undo move bars");
    // Further moves of this press are ignored; Esc again does nothing.
    EXPECT_FALSE(ruler.Label_MouseMove(1, 0.0, 24));
    ExpectAsAtPress();
    EXPECT_FALSE(ruler.Escape());
}

TEST_F(BarDragTest, AnOverlapOfThePressComesBackAsItWas) {
    Bars_ClearSelection();
    SelectBars({2});
    Ev(l).Length = 5.0f;  // into bar 3's event at 12.5
    pressEvents = MCSong.Events;
    pressBars = MCSong.Bars;
    Drag({-100.0});
    EXPECT_EQ(Ev(l).StartTime, 4.0f);
    EXPECT_EQ(Ev(l).Length, 4.0f);  // cut where bar 1's event now starts
    ruler.Label_MouseMove(1, 200.0, 24);
    ExpectAsAtPress();
    Drag({-100.0});
    ASSERT_TRUE(ruler.Escape());
    ExpectAsAtPress();
}

TEST_F(BarDragTest, OnlyALeftButtonDragWithASelectionMovesBars) {
    ruler.Label_MouseDown(3, 200.0);
    EXPECT_FALSE(ruler.Label_MouseMove(2, 0.0, 24));  // right button
    EXPECT_FALSE(ruler.Label_MouseMove(3, 0.0, 24));  // both buttons
    EXPECT_FALSE(ruler.BarDrag_Active);
    ruler.Label_MouseUp(2, 0);
    EXPECT_TRUE(ruler.BarClick_Allowed);

    Bars_ClearSelection();
    ruler.Label_MouseDown(3, 200.0);
    EXPECT_EQ(ruler.BarDrag_FirstBar, -1);
    EXPECT_FALSE(ruler.Label_MouseMove(1, 0.0, 24));
    ExpectAsAtPress(false);
}

TEST_F(BarDragTest, AnEventIsItsNearestBeatsBarButSelectedByItsStart) {
    const std::int32_t e = AddEvent(1, 3.6f, 0.4f);  // no lane 1: placed by hand below
    ASSERT_EQ(e, -1);
    AddLaneRecord(1, 1);
    const std::int32_t early = AddEvent(1, 3.6f, 0.4f);
    // With bar 0 selected it is selected, as it starts in bar 0 ...
    Bars_ClearSelection();
    SelectBars({0});
    Drag({1.0});
    EXPECT_EQ(Ev(early).Selected, -1);
    EXPECT_EQ(Ev(early).BarMoveFlag, 1);
    EXPECT_FLOAT_EQ(Ev(early).BarMoveStart, -0.4f);
    ruler.Label_MouseUp(1, 0);
    // ... but it moves with bar 1.
    Bars_ClearSelection();
    SelectBars({1});
    Drag({96.0});
    EXPECT_EQ(Ev(early).Selected, 0);
    EXPECT_EQ(Ev(early).StartTime, 7.6f);  // offset -0.4 from bar 1, now bar 2
}

TEST_F(BarDragTest, EventsOutsideTheBarsInUseOrWithoutAPlaceKeepTheirPlace) {
    // Past the last bar in use, a start that is no number and an endless length.
    const std::int32_t far = AddEvent(0, 60.0f, 2.0f);
    const std::int32_t nan = AddEvent(0, 20.0f, 1.0f);
    const std::int32_t endless = AddEvent(0, 24.0f, 1.0f);
    MCSong.pvUbound_BarsData = 10;
    Ev(nan).StartTime = std::numeric_limits<float>::quiet_NaN();
    Ev(endless).Length = std::numeric_limits<float>::infinity();
    Drag({-96.0});
    EXPECT_EQ(Ev(l).StartTime, 4.0f);
    EXPECT_EQ(Ev(far).StartTime, 60.0f);
    EXPECT_EQ(Ev(far).Used, -1);
    EXPECT_TRUE(std::isnan(Ev(nan).StartTime));
    EXPECT_EQ(Ev(endless).StartTime, 24.0f);
    ruler.Label_MouseMove(1, 200.0 + 5000.0, 24);
    EXPECT_EQ(Ev(far).StartTime, 60.0f);
    EXPECT_EQ(Ev(endless).StartTime, 24.0f);
}

}  // namespace
}  // namespace mvr::test::mc_bars39
