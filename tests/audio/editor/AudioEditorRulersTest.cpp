// The audio editor's chord ruler, bar ruler, grid lines and tempo markers.

#include "LanesFixture.h"

namespace mvr::test {
namespace {

class RulersTest : public LanesTest {};

TEST_F(RulersTest, FromBeatSixTheFirstBarIsTheThirdAtBeatEightWithItsChordOverFourBeats) {
    // Bars[2] is the third bar, beats 8 to 11 at four beats a bar. Seen from beat 6 it starts at 2
    // * 14 = 28 pixels.
    MCSong.Bars[2] = BarsData{9, 1, -1, 0, 0};  // A minor
    ed.HScroll1_Change(6);
    const ElementState& tick = El(AudioElement::Line4, 0);
    EXPECT_EQ(tick.Left, 28);
    EXPECT_EQ(tick.Height, 16);
    EXPECT_EQ(tick.BorderColour, ColourRGB(128, 128, 128));
    EXPECT_EQ(El(AudioElement::Label2, 0).Caption, "3");
    EXPECT_EQ(El(AudioElement::Label2, 0).Left, 36);

    const ElementState& chord = El(AudioElement::Label3, 0);
    EXPECT_EQ(chord.Caption, NoteNameTable[0][9] + "m");
    EXPECT_EQ(chord.Left, 28);
    EXPECT_EQ(chord.Width, 56);  // beats 8 to 11
    // The tag counts bars from 0 while the bar number shown counts from 1.
    EXPECT_EQ(chord.Tag, "2");
    const ElementState& chordTick = El(AudioElement::Line3, 0);
    EXPECT_EQ(chordTick.Left, 28);
    EXPECT_EQ(chordTick.Top, 16);
    // The tick starts at 16 and ends at 4, so its height is negative: it is drawn upwards.
    EXPECT_EQ(chordTick.Top + chordTick.Height, 4);
}

TEST_F(RulersTest, BarsPastTheSongAreEmptyAndBarsWithoutAChordShowDashes) {
    // This is the last valid bar index, so bars 0 to 2 belong to the song and bar 3 is past it.
    // Inside the song a bar without a chord reads "--", outside it the caption is empty.
    MCSong.pvUbound_BarsData = 2;
    MCSong.Bars[1] = BarsData{10, 1, -1, 0, 0};  // A# minor
    ed.UpdateView();
    const std::vector<std::string> captions = CaptionsOf(AudioElement::Label3);
    ASSERT_GE(captions.size(), 4u);
    EXPECT_EQ(captions[0], "--");
    EXPECT_EQ(captions[1], NoteNameTable[0][10] + "m");
    EXPECT_EQ(captions[2], "--");
    EXPECT_EQ(captions[3], "");
    EXPECT_EQ(AudioEditorModel::ChordCaptionOfBar(-1), "");
}

TEST_F(RulersTest, AMinorIsNamedInEachNotation) {
    MCSong.Bars[0] = BarsData{9, 1, -1, 0, 0};
    MCSong.Bars[1] = BarsData{10, 1, -1, 0, 0};
    for (std::int32_t n = 0; n < 4; ++n) {
        // Names are looked up when drawing, so a change of notation shows after the next
        // UpdateView without a change to the bars.
        Global_Notation = n;
        ed.UpdateView();
        EXPECT_EQ(El(AudioElement::Label3, 0).Caption, NoteNameTable[static_cast<std::size_t>(n)][9] + "m") << n;
        EXPECT_EQ(El(AudioElement::Label3, 1).Caption, NoteNameTable[static_cast<std::size_t>(n)][10] + "m") << n;
    }
    // If the two tables agreed here, the loop could not tell whether the notation is used at all.
    EXPECT_NE(NoteNameTable[0][10], NoteNameTable[1][10]);  // the notations differ where it shows
}

TEST_F(RulersTest, TheGridSwitchHidesBarAndBeatLinesButKeepsNumbersAndTicks) {
    ed.ViewGrid = true;
    ed.UpdateView();
    // Beats 0 to Int(553 / 14) = 39: ten bars, thirty beats between them.
    EXPECT_EQ(VisibleOf(AudioElement::BarLine).size(), 10u);
    EXPECT_EQ(VisibleOf(AudioElement::BeatLine).size(), 30u);
    EXPECT_EQ(El(AudioElement::BarLine, 1).Left, 56);
    EXPECT_EQ(El(AudioElement::BarLine, 1).Height, AudioEditorLayout::kPicture4Height);
    EXPECT_EQ(El(AudioElement::BarLine, 1).BorderColour, ColourRGB(99, 105, 114));
    // Beat 0 has a bar line, so the first beat line is for beat 1, at pixel 14.
    EXPECT_EQ(El(AudioElement::BeatLine, 0).Left, 14);
    EXPECT_EQ(El(AudioElement::BeatLine, 0).BorderColour, ColourRGB(192, 192, 195));

    ed.ViewGrid = false;
    ed.UpdateView();
    EXPECT_TRUE(VisibleOf(AudioElement::BarLine).empty());
    EXPECT_TRUE(VisibleOf(AudioElement::BeatLine).empty());
    EXPECT_EQ(VisibleOf(AudioElement::Line4).size(), 10u);
    EXPECT_EQ(CaptionsOf(AudioElement::Label2),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
}

TEST_F(RulersTest, ABarJustPastTheRightEdgeGetsAChordLabelButNoTick) {
    ResizeToLaneWidth(556);  // 39.7 beats: the chord ruler counts to 40, the bar ruler to 39
    ed.UpdateViewTimer_Timer();
    EXPECT_EQ(VisibleOf(AudioElement::Label3).size(), 11u);
    EXPECT_EQ(VisibleOf(AudioElement::Line3).size(), 11u);
    EXPECT_EQ(El(AudioElement::Label3, 10).Tag, "10");
    // Bar 10 starts at beat 40, pixel 560, which is outside the 556 pixels and yet gets its label.
    EXPECT_EQ(El(AudioElement::Label3, 10).Left, 560);
    EXPECT_EQ(VisibleOf(AudioElement::Line4).size(), 10u);
    EXPECT_EQ(VisibleOf(AudioElement::Label2).size(), 10u);

    // Scrolled on, the surplus elements are hidden, not dropped.
    ed.HScroll1_Change(2);
    EXPECT_EQ(VisibleOf(AudioElement::Label3).size(), 10u);  // beats 4 .. 40 of 2 .. 42
    EXPECT_EQ(ed.ElementCount(AudioElement::Label3), 11);
}

TEST_F(RulersTest, TempoChangesAreMarkedOnlyWhileAsked) {
    TempoMap.AddTempoChange(10.0, 140);
    TempoMap.AddTempoChange(60.0, 90);
    ed.UpdateView();
    // The markers are not even created while the switch is off.
    EXPECT_EQ(ed.ElementCount(AudioElement::TempoLabel), 0);

    ed.ViewTempoChanges = true;
    ed.UpdateView();
    // Beat 60 would be pixel 840, outside the view, so the change to 90 is not shown yet.
    EXPECT_EQ(CaptionsOf(AudioElement::TempoLabel), (std::vector<std::string>{"BPM: 140"}));
    std::int32_t id = 0, bpm = 0;
    double beat = 0.0;
    ASSERT_TRUE(TempoMap.GetTempoChange(0, id, beat, bpm));
    // The tag carries the id from the tempo map, so a marker can be traced back to its change.
    EXPECT_EQ(El(AudioElement::TempoLabel).Tag, std::to_string(id));
    // The label stands one pixel right of its line, which is at 10 * 14.
    EXPECT_EQ(El(AudioElement::TempoLabel).Left, 141);
    EXPECT_EQ(El(AudioElement::TempoLine).Left, 140);
    EXPECT_EQ(El(AudioElement::TempoLine).BorderColour, ColourRGB(255, 128, 0));
    EXPECT_GT(El(AudioElement::TempoLabel).ZOrder, El(AudioElement::Line4).ZOrder);

    ed.HScroll1_Change(30);
    EXPECT_EQ(CaptionsOf(AudioElement::TempoLabel), (std::vector<std::string>{"BPM: 90"}));
    // (60 - 30) * 14 is 420, and the label again stands one pixel further right.
    EXPECT_EQ(El(AudioElement::TempoLabel).Left, 421);

    // Switched off, the markers are left as they were.
    ed.ViewTempoChanges = false;
    ed.HScroll1_Change(0);
    EXPECT_EQ(CaptionsOf(AudioElement::TempoLabel), (std::vector<std::string>{"BPM: 90"}));
    EXPECT_EQ(El(AudioElement::TempoLabel).Left, 421);
}

}  // namespace
}  // namespace mvr::test
