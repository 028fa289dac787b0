// The events editor's rules: the bar rule with the bar numbers and tempo
// changes, the chord rule, the grid lines of the note area, the note-row
// captions and the marks box.

#include "editors/events/EventsEditorRules.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/NoteNames.h"
#include "base/Settings.h"
#include "base/TempoMapReader.h"
#include "base/Utilities.h"
#include "editors/events/EventsEditorModel.h"
#include "input/NotesStuff.h"
#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "platform/numeric/Rounding.h"
#include "project/ProjectState.h"

namespace mvr {

// Turns the scroll position, the zoom, the song's bars, the tempo changes and the marks table into
// drawn items and box entries. UpdateTimeRule runs UpdateMCNotesRule first, then replaces the grid
// lines, bar numbers and tempo items; LoadMarks refills the marks box and ends in UpdateMarksView.
// The order of a pane's list is its drawing order, front lowest, so the place of each insertion
// matters. CurZoom is in beats per pixel: beats are divided by it to get pixels. While ViewPending
// is set, the rules and grid lines are left to the coming redraw.
std::string ChordCaption(std::int32_t Root, std::int32_t ChordType) {
    std::string name = NoteNameTable[CurrentNotation()][static_cast<std::size_t>(Get_PitchClass(Root))];
    // A type outside the table adds no symbol, so the caption is then the root's name alone.
    if (IsChordTypeInTable(ChordType)) name += ChordTypeTable[static_cast<std::size_t>(ChordType)].Symbol;
    return name;
}

Rgb RgbOf(std::int32_t Colour) {
    Rgb c;
    ColorToRGB(static_cast<std::uint32_t>(Colour), c.R, c.G, c.B);
    return c;
}

// The subtraction is done in int, so a component of 20 gives -10 and is clamped to 0 instead of
// wrapping round; 200 gives 170. The result is packed again with red in the low byte, the layout
// RgbOf expects.
std::uint32_t MarkBorderColourValue(std::uint32_t Colour) {
    std::uint8_t r = 0, g = 0, b = 0;
    ColorToRGB(Colour, r, g, b);
    auto darker = [](std::uint8_t v) { return static_cast<std::uint32_t>(ClampValue(v - 30, 0, 255)); };
    return darker(r) | (darker(g) << 8) | (darker(b) << 16);
}

Rgb MarkBorderColour(std::int32_t Colour) {
    return RgbOf(static_cast<std::int32_t>(MarkBorderColourValue(static_cast<std::uint32_t>(Colour))));
}

// A bar's chord: "" past the song's last bar, "--" without a chord.
std::string BarChordCaption(std::int32_t Bar) {
    // pvUbound_BarsData is an inclusive last index. The vector's size is tested as well, so the
    // access below stays in range even if the two disagree.
    if (Bar < 0 || Bar > MCSong.pvUbound_BarsData || Bar >= static_cast<std::int32_t>(MCSong.Bars.size())) return "";
    const BarsData& b = MCSong.Bars[static_cast<std::size_t>(Bar)];
    if (b.HasChord == 0) return "--";
    return ChordCaption(b.ChordNote, b.ChordType);
}

namespace {

// The grid of a zoom: the step between lines and the widths of whole-beat and bar lines.
struct GridStyle {
    double Step;
    std::int32_t BeatWidth;
    std::int32_t BarWidth;
};
// The colours of the lines at odd eighths, at quarters and at whole beats.
struct GridColours {
    Rgb Eighth, Quarter, Whole;
};

// The zoom (beats per pixel) of a percentage.
double ZoomOfPercent(double P) { return 1.0 / (P / 100.0 * 14.0); }

// A smaller Zoom means a larger magnification, so the finest step is tested first. At 300 % a beat
// is 42 pixels wide and gets quarter steps; at 100 % it is 14 pixels and gets whole beats only.
// The limits lie between the listed zoom levels, so the float rounding of the stored zoom cannot
// tip the choice.
GridStyle GridStyleOf(double Zoom) {
    if (Zoom <= ZoomOfPercent(750)) return {0.125, 2, 3};
    if (Zoom <= ZoomOfPercent(290)) return {0.25, 1, 1};
    return {1.0, 1, 1};
}

// The further the view is zoomed out, the paler the lines, since they stand closer together. The
// limits again fall between two listed levels.
GridColours GridColoursOf(double Zoom) {
    if (Zoom <= ZoomOfPercent(990)) return {{229, 229, 240}, {213, 213, 229}, {160, 162, 175}};
    if (Zoom <= ZoomOfPercent(490)) return {{234, 234, 245}, {224, 224, 240}, {176, 178, 191}};
    return {{240, 240, 250}, {234, 234, 250}, {208, 210, 223}};
}

// W stays 0, which makes the line vertical; UpdateMCNotesRule passes a height of 0 and sets W
// itself to get a horizontal one.
DrawnItem VerticalLine(DrawnKind Kind, std::int32_t X, std::int32_t Top, std::int32_t Height, Rgb Colour,
                       std::int32_t Width = 1) {
    DrawnItem d;
    d.Kind = Kind;
    d.Style = DrawnStyle::Line;
    d.X = X;
    d.Y = Top;
    d.W = 0;
    d.H = Height;
    d.Border = Colour;
    d.LineWidth = Width;
    return d;
}

// The Text parameter ends up in Caption, while the item's Text field takes the colour.
DrawnItem TextItem(DrawnKind Kind, std::int32_t X, std::int32_t Y, std::int32_t W, std::int32_t H, std::string Text,
                  Rgb Colour, DrawnFont Font, std::int8_t Align) {
    DrawnItem d;
    d.Kind = Kind;
    d.Style = DrawnStyle::Text;
    d.X = X;
    d.Y = Y;
    d.W = W;
    d.H = H;
    d.Text = Colour;
    d.Opaque = false;
    d.Bordered = false;
    d.Font = Font;
    d.Align = Align;
    d.Caption = std::move(Text);
    return d;
}

bool IsGridLine(const DrawnItem& d) { return d.Kind == DrawnKind::BarLine || d.Kind == DrawnKind::BeatLine; }

}  // namespace

// The tempo items of the last drawing are copied before the lists are emptied, because the catch
// block below may need them again.
void EventsEditorModel::UpdateTimeRule() {
    if (ShowBars && !ShowMCBarNotes) ChordRuleVisible = false;
    UpdateMCNotesRule();

    const double left = ScrollX * CurZoom;
    const double right = ContainerWidth * CurZoom + left;
    // Set before the ViewPending test, so the bar rule's place below the chord rule is right even
    // when the drawing is put off.
    if (ShowBars) BarRuleTop = ShowMCBarNotes ? kChordRuleHeight : 0;
    if (ViewPending) return;  // the pending redraw draws the rule

    DrawnList& area = Items[DrawnPane::NoteArea];
    DrawnList& rule = Items[DrawnPane::TimeRule];
    // The tempo items drawn last time: a failing tempo map leaves those not yet reached.
    DrawnList oldTempoLabels, oldTempoLines, oldTempoVLines;
    for (const DrawnItem& d : rule) {
        if (d.Kind == DrawnKind::TempoLabel) oldTempoLabels.push_back(d);
        if (d.Kind == DrawnKind::TempoLine) oldTempoLines.push_back(d);
    }
    for (const DrawnItem& d : area)
        if (d.Kind == DrawnKind::TempoLine) oldTempoVLines.push_back(d);
    // Only the lines rebuilt below are taken out; mark bands, events and other items keep their
    // places in the note area.
    std::erase_if(area, [](const DrawnItem& d) { return IsGridLine(d) || d.Kind == DrawnKind::TempoLine; });
    rule.clear();

    // Bars and beats.
    const GridStyle style = GridStyleOf(CurZoom);
    const GridColours colours = GridColoursOf(CurZoom);
    DrawnList grid;
    // Starts at the whole beat at or before the left edge, so the first line may lie just outside
    // the view. The steps 1, 0.25 and 0.125 are exact in binary, so t gathers no rounding error
    // and the equality tests below hold.
    for (double t = std::floor(left); t <= right; t += style.Step) {
        const std::int32_t x = TimeToViewX(t);
        const bool whole = t == std::floor(t);
        // A bar is four beats. With the bars switched off, a bar's first beat falls through to the
        // other branch and is drawn as a whole beat.
        if (whole && std::fmod(t, 4.0) == 0.0 && ShowBars) {
            grid.push_back(VerticalLine(DrawnKind::BarLine, x, 0, kNoteAreaHeight, Rgb{112, 112, 112}, style.BarWidth));
            rule.push_back(VerticalLine(DrawnKind::BarLine, x, 0, 16, Rgb{128, 128, 128}));
            // The shown number counts from 1 and the tag from 0: beat 8 is captioned 3 and tagged
            // 2.
            const std::string number = std::to_string(static_cast<std::int64_t>(t / 4.0 + 1.0));
            DrawnItem label = TextItem(DrawnKind::BarNumber, x + 8, 0, TextWidth(DrawnFont::Label, number), kBarRuleHeight,
                                      number, Rgb{0, 64, 0}, DrawnFont::Label, -1);
            label.Tag = static_cast<std::int32_t>(t / 4.0);
            rule.push_back(std::move(label));
        } else if (Global_EVEd_ViewBeats) {
            // For fractions of 0.25, 0.5 and 0.75, four times f is whole and the quarter colour is
            // used; 0.125 gives 0.5 and keeps the eighth colour.
            const double f = t - std::floor(t);
            Rgb colour = colours.Eighth;
            std::int32_t width = 1;
            if (whole) {
                colour = colours.Whole;
                width = style.BeatWidth;
            } else if (4.0 * f == std::floor(4.0 * f)) {
                colour = colours.Quarter;
            }
            grid.push_back(VerticalLine(DrawnKind::BeatLine, x, 0, kNoteAreaHeight, colour, width));
        }
    }
    // Put at the front so that whatever stays in the note area is drawn over the grid.
    area.insert(area.begin(), grid.begin(), grid.end());

    // Tempo changes, over the bar numbers.
    std::size_t n = 0;
    DrawnList vlines;
    try {
        const TempoMapReader& map = SongTempoMap();
        std::int32_t id = 0, bpm = 0;
        double beat = 0.0;
        for (std::int32_t i = 0; map.GetTempoChange(i, id, beat, bpm); ++i) {
            // The right edge is excluded: a change exactly on it is not drawn.
            if (!(left <= beat && beat < right)) continue;
            const std::int32_t x = TimeToViewX(beat);
            const std::string text = "BPM: " + std::to_string(bpm);
            DrawnItem label = TextItem(DrawnKind::TempoLabel, x + 1, 0, TextWidth(DrawnFont::BoldLabel, text),
                                      kBarRuleHeight, text, Rgb{128, 0, 0}, DrawnFont::BoldLabel, -1);
            label.Tooltip = "Tempo Change";
            label.Tag = id;
            rule.push_back(std::move(label));
            DrawnItem line = VerticalLine(DrawnKind::TempoLine, x, 0, kBarRuleHeight, Rgb{255, 128, 0}, 2);
            line.Tag = id;
            rule.push_back(line);
            // The rule already holds its own copy, so the same line can be stretched for the note
            // area.
            line.H = kNoteAreaHeight;
            vlines.push_back(line);
            ++n;
        }
    } catch (...) {
        // n counts the changes drawn before the failure. With five old items and a failure after
        // two new ones, old items 2 to 4 are put back.
        for (std::size_t i = n; i < oldTempoLabels.size() && i < oldTempoLines.size(); ++i) {
            rule.push_back(oldTempoLabels[i]);
            rule.push_back(oldTempoLines[i]);
        }
        for (std::size_t i = n; i < oldTempoVLines.size(); ++i) vlines.push_back(oldTempoVLines[i]);
    }
    // The tempo lines lie over the grid, under everything else.
    auto firstOther = std::find_if(area.begin(), area.end(),
                                   [](const DrawnItem& d) { return !IsGridLine(d) && d.Kind != DrawnKind::MarkBand; });
    area.insert(firstOther, vlines.begin(), vlines.end());
    ItemsChanged();
}

// ChordRuleVisible is set on each path, also when the drawing is put off, so the layout can rely
// on it.
void EventsEditorModel::UpdateMCNotesRule() {
    if (ViewPending) {  // the pending redraw draws the rule
        ChordRuleVisible = ShowMCBarNotes;
        return;
    }
    DrawnList& rule = Items[DrawnPane::BarRule];
    rule.clear();
    ChordRuleVisible = ShowMCBarNotes;
    if (!ShowMCBarNotes) {
        ItemsChanged();
        return;
    }
    const double firstBeat = RoundHalfEven(ScrollX * CurZoom);
    // Counted from the rounded first beat, not from the exact left edge, so both loop limits are
    // whole beats.
    const double lastBeat = RoundHalfEven(ContainerWidth * CurZoom + firstBeat);
    // Four beats of whole pixels: at 80 % a beat is 11.2 pixels, cut to 11, and the caption is 44
    // wide.
    const std::int32_t width = 4 * static_cast<std::int32_t>(std::floor(1.0 / CurZoom));
    rule.push_back(VerticalLine(DrawnKind::ChordTick, 0, 16, 0, Rgb{0, 0, 0}));
    rule.back().W = ContainerWidth;  // the base line across the strip
    for (std::int64_t i = static_cast<std::int64_t>(firstBeat); i <= static_cast<std::int64_t>(lastBeat); ++i) {
        if (i % 4 != 0) continue;
        const std::int32_t x = ClampToLong(RoundHalfEven(static_cast<double>(i) / CurZoom - ScrollX));
        const std::int32_t bar = static_cast<std::int32_t>(i / 4);
        DrawnItem tick = VerticalLine(DrawnKind::ChordTick, x, 4, 12, Rgb{64, 64, 64});
        tick.Tag = bar;
        rule.push_back(tick);
        DrawnItem label = TextItem(DrawnKind::ChordLabel, x, 2, width, 13, BarChordCaption(bar), Rgb{0, 0, 0},
                                  DrawnFont::Label, 0);
        label.Tag = bar;
        rule.push_back(std::move(label));
    }
    ItemsChanged();
}

// Row 0 is the highest note, 127, and row 127 is note 0. A label's tag is its row, so captions can
// be replaced without rebuilding the labels.
void EventsEditorModel::Update_RefLabels_Captions() {
    for (std::int32_t i = 0; i < 128; ++i) RefLabelCaptions[static_cast<std::size_t>(i)] = NoteName(127 - i, false);
    for (DrawnItem& d : Items[DrawnPane::NoteArea])
        if (d.Kind == DrawnKind::RefLabel && d.Tag >= 0 && d.Tag < 128) d.Caption = RefLabelCaptions[static_cast<std::size_t>(d.Tag)];
    ItemsChanged();
}

// A selection sort by start: each round takes the earliest mark not yet listed, and the loop ends
// when none is found. MarksComboMap records the slot behind each row, which Combo2_Click needs to
// find the mark again.
void EventsEditorModel::LoadMarks() {
    MarksComboItems.clear();
    std::array<bool, kMarksSlots> listed{};
    std::int32_t row = 0;
    for (;;) {
        std::int32_t best = -1;
        // An upper bound for the search; a mark has to start below it to be listed.
        double bestStart = 268435455.0;
        for (std::int32_t slot = 0; slot < kMarksSlots; ++slot) {
            const MarkRecord& m = MarksTable[static_cast<std::size_t>(slot)];
            if (m.InUse != -1 || listed[static_cast<std::size_t>(slot)]) continue;
            // The strict comparison lists marks with equal starts in slot order.
            if (m.StartPos < bestStart) {
                bestStart = m.StartPos;
                best = slot;
            }
        }
        if (best < 0) break;
        MarksComboItems.push_back(MarksTable[static_cast<std::size_t>(best)].Name);
        MarksComboMap[static_cast<std::size_t>(row++)] = best;
        listed[static_cast<std::size_t>(best)] = true;
    }
    MarksComboText = "Marks";
    UpdateMarksView();
}

// UpdateMarksView inserts its bands at the front, below the grid. This moves the grid lines back
// to the bottom; the stable partition keeps the order within both groups, so tempo lines and
// events stay stacked as before.
void EventsEditorModel::LowerGridLines() {
    if (ViewPending) return;  // the pending redraw lists the lines in order
    DrawnList& area = Items[DrawnPane::NoteArea];
    std::stable_partition(area.begin(), area.end(), IsGridLine);
    ItemsChanged();
}

}  // namespace mvr
