// The audio editor's play cursor, recording-area markers, marks box and marks.

#include <cmath>
#include <cstdlib>
#include <string>

#include "audio/editor/AudioEditorModel.h"
#include "editors/events/RuleCaptions.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "platform/numeric/Rounding.h"
#include "transport/SongListsLogic.h"

namespace mvr {

namespace {

constexpr std::uint32_t kPlayCursorColour = ColourRGB(0, 0, 255);
constexpr std::int32_t kRecMarkerWidth = 4;
// A page turns when the cursor comes this close to the right edge.
constexpr std::int32_t kAutoScrollMargin = 32;

}  // namespace

// Places the cursor if the position is in view. Otherwise, with AutoScroll, it turns the page and
// tries a second time; two attempts at most keep it from scrolling on and on. The redraw caused by
// the page turn calls this method with AutoScroll off, so the calls do not nest further.
void AudioEditorModel::UpdatePlayCursor(bool AutoScroll) {
    const std::int32_t margin = AutoScroll ? kAutoScrollMargin : 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::int32_t x = BeatToX(PlayPos);
        // With a width of 800, auto-scroll turns the page once x passes 768; without it the cursor
        // may go right up to 800.
        if (x >= 0 && x <= Layout.Picture1Width - margin) {
            ElementState& cursor = Element(AudioElement::PlayCursor);
            cursor.Left = x;
            cursor.Top = 0;
            cursor.Width = 0;
            cursor.Height = AudioEditorLayout::kPicture4Height;
            cursor.BorderColour = kPlayCursorColour;
            cursor.Visible = true;
            BringToFront(AudioElement::PlayCursor);
            for (std::int32_t n = 0; n < WavViewCount(); ++n) {
                WavViewLogic& view = WavView(n);
                if (!view.Visible) continue;
                // Each clip view draws the cursor in its own coordinates: x = 250 over a view at
                // 200 becomes 50. A view the cursor does not cross, or only touches at an edge,
                // has its cursor cleared.
                if (x > view.Left && x < view.Left + view.Width) view.SetPlayCursor(x - view.Left);
                else view.SetPlayCursor(Const_NoValue);
            }
            return;
        }
        if (!AutoScroll || attempt > 0) break;
        // The page turns to the whole beat at or before the position.
        const std::int32_t v = std::max(ClampToLong(std::floor(PlayPos)), 0);
        if (v > HScroll1.Max) break;
        if (v != HScroll1.Value) HScroll1_Change(v);
    }
    // Reached when the position could not be brought into view: the cursor line goes, and so do
    // the cursors inside the clip views.
    ElementState& cursor = Element(AudioElement::PlayCursor);
    if (cursor.Visible) {
        cursor.Visible = false;
        Changed(AudioElement::PlayCursor);
    }
    for (std::int32_t n = 0; n < WavViewCount(); ++n)
        if (WavView(n).Visible) WavView(n).SetPlayCursor(Const_NoValue);
}

void AudioEditorModel::UpdateRecMarkers() {
    struct Marker {
        AudioElement Kind;
        double Time;
        std::uint32_t Border, Fill;
    };
    const Marker markers[] = {
        {AudioElement::RecStartTimeShape, RecStartPos, ColourRGB(0, 64, 0), ColourRGB(0, 192, 0)},
        {AudioElement::RecEndTimeShape, RecEndPos, ColourRGB(0, 0, 192), ColourRGB(128, 128, 255)},
    };
    for (const Marker& m : markers) {
        // An unset time (-1) lies left of every view.
        const std::int32_t x = BeatToX(m.Time);
        ElementState& e = Element(m.Kind);
        const bool show = x >= 0 && x <= Layout.Picture1Width;
        // A marker that was hidden and stays hidden needs no report. One that has just left the
        // view passes on, to be hidden and reported below.
        if (!show && !e.Visible) continue;
        if (show) {
            e.Left = x;
            e.Top = 0;
            e.Width = kRecMarkerWidth;
            e.Height = AudioEditorLayout::kPicture4Height;
            e.BorderColour = m.Border;
            e.FillColour = m.Fill;
        }
        e.Visible = show;
        Changed(m.Kind);
    }
}

void AudioEditorModel::play_HScrollEnabled(bool NewStatus) {
    // The bar can be disabled at any time, but enabled again only if UpdateHScrollBar found a
    // range to scroll and set the Tag to "1".
    if (NewStatus && HScroll1.Tag != "1") return;
    HScroll1.Enabled = NewStatus;
    ScrollBarsChanged();
}

void AudioEditorModel::LoadMarks() {
    MarksItems.clear();
    // The list follows the order of MarksListOrder, not that of the slots, so each name keeps its
    // slot for Combo3_Click.
    for (const std::int32_t slot : MarksListOrder(MarksTable))
        MarksItems.emplace_back(MarksTable[static_cast<std::size_t>(slot)].Name, slot);
    MarksText = "Marks";
    MarksBoxChanged();
    DrawMarks();
}

// Draws the marks in view on three elements each: a shape over the lanes, a flag and a label. k
// numbers the elements without gaps, whatever slots the marks come from, so that everything from k
// on can be hidden at the end.
void AudioEditorModel::DrawMarks() {
    const double vs = ViewStartBeat;
    const double ve = Layout.InnerWidth() / PixelsPerBeat + vs;
    std::int32_t k = 0;
    for (std::int32_t slot = 0; slot < kMarksSlots; ++slot) {
        const MarkRecord& mark = MarksTable[static_cast<std::size_t>(slot)];
        if (mark.InUse != -1) continue;
        // An EndPos of -1 means a mark at a single point, not an area.
        const bool area = mark.EndPos != -1.0;
        // An area is shown if any part of it overlaps the view; a point must itself lie within the
        // view.
        const bool shown = area ? mark.StartPos <= ve && mark.EndPos >= vs : vs <= mark.StartPos && mark.StartPos <= ve;
        if (!shown) continue;
        const std::int32_t x = BeatToX(mark.StartPos);
        const std::int32_t labelWidth = TextWidth(AudioEditorFont::Mark, mark.Name);
        // An area from beat 8 to 12 at 20 pixels per beat is 80 wide. A point has no length, so
        // its flag is made to fit the label, 34 wide for a text of 30.
        const std::int32_t w =
            area ? ClampToLong(RoundHalfEven((mark.EndPos - mark.StartPos) * PixelsPerBeat)) : labelWidth + 4;
        const auto colour = static_cast<std::uint32_t>(mark.Colour);
        const std::uint32_t border = MarkBorderColour(colour);

        ElementState& over = Element(AudioElement::MarkAreaShape, k);
        // One pixel above the inner area and one below, so the top and bottom borders fall outside
        // it.
        over.Top = -1;
        over.Height = Layout.InnerHeight() + 2;
        over.Left = x;
        over.Width = area ? w : 1;
        over.FillColour = colour;
        over.BorderColour = border;
        over.Visible = true;

        ElementState& flag = Element(AudioElement::MarkAreaShape2, k);
        flag.Top = 0;
        flag.Height = AudioEditorLayout::kPicture5Height;
        flag.Left = x;
        flag.Width = w;
        flag.FillColour = colour;
        flag.BorderColour = border;
        flag.Visible = true;

        ElementState& label = Element(AudioElement::MarkAreaLabel, k);
        label.Caption = mark.Name;
        label.Top = 1;
        label.Height = 13;
        label.Width = labelWidth;
        // The slot is stored because the element number k does not identify the mark.
        label.Tag = std::to_string(slot);
        if (x >= 0) {
            label.Left = x + 2;
        } else {
            // Begun left of the view: a narrow visible part ends with the label.
            const std::int32_t inView = w - std::abs(x);
            label.Left = labelWidth + 20 >= inView ? inView - (labelWidth + 2) : 2;
        }
        label.Visible = true;

        // The order of the calls is the stacking order: the label must come last to lie above its
        // flag. BringToFront also reports the element as changed, so the fields have to be set
        // before it.
        BringToFront(AudioElement::MarkAreaShape, k);
        BringToFront(AudioElement::MarkAreaShape2, k);
        BringToFront(AudioElement::MarkAreaLabel, k);
        ++k;
    }
    HideFrom(AudioElement::MarkAreaShape, k);
    HideFrom(AudioElement::MarkAreaShape2, k);
    HideFrom(AudioElement::MarkAreaLabel, k);
}

std::uint32_t AudioEditorModel::MarkBorderColour(std::uint32_t Colour) { return MarkBorderColourValue(Colour); }

void AudioEditorModel::SelTakeShape_SetRecordingColour(std::int32_t Colour) {
    ElementState& band = TakeBand();
    // The band's own colour is kept once, however often the recording colour comes.
    if (band.Tag.empty()) band.Tag = std::to_string(band.FillColour);
    band.FillColour = static_cast<std::uint32_t>(Colour);
    Changed(AudioElement::SelTakeShape);
}

void AudioEditorModel::SelTakeShape_RestoreColour() {
    ElementState& band = TakeBand();
    // An empty Tag means that no recording colour was set, so there is nothing to restore.
    if (band.Tag.empty()) return;
    char* end = nullptr;
    const unsigned long own = std::strtoul(band.Tag.c_str(), &end, 10);
    if (end && *end == '\0') band.FillColour = static_cast<std::uint32_t>(own);
    // Clearing the Tag lets the next SelTakeShape_SetRecordingColour store the band's own colour
    // again.
    band.Tag.clear();
    Changed(AudioElement::SelTakeShape);
}

}  // namespace mvr
