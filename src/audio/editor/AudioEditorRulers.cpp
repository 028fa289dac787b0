// The audio editor's chord ruler, bar ruler, grid lines and tempo markers.

#include <cmath>
#include <string>

#include "audio/editor/AudioEditorModel.h"
#include "editors/events/RuleCaptions.h"
#include "model/TempoChangeClass.h"
#include "platform/numeric/Rounding.h"

namespace mvr {

namespace {

// Places the chord ruler, bar ruler, grid lines and tempo markers for the beats now in view.
// UpdateTimeRule redraws the chord ruler first, then walks the whole beats from ViewStartBeat to
// the right edge, and last goes through the tempo map. Elements are reused between redraws: a pass
// fills them from index 0 and then hides those left over from a longer earlier pass. Positions
// depend on ViewStartBeat and PixelsPerBeat, so a change of either needs a new run.
constexpr std::uint32_t kChordTickColour = ColourRGB(64, 64, 64);
constexpr std::uint32_t kBarTickColour = ColourRGB(128, 128, 128);
constexpr std::uint32_t kBarLineColour = ColourRGB(99, 105, 114);
constexpr std::uint32_t kBeatLineColour = ColourRGB(192, 192, 195);
constexpr std::uint32_t kTempoLineColour = ColourRGB(255, 128, 0);
constexpr std::int32_t kBarRuleHeight = 13;

// A vertical line at X from Y1 to Y2.
void PlaceVerticalLine(ElementState& e, std::int32_t X, std::int32_t Y1, std::int32_t Y2, std::uint32_t Colour) {
    e.Left = X;
    e.Top = Y1;
    e.Width = 0;
    // Signed, not a size: the chord ticks pass 16 and 4, which gives -12.
    e.Height = Y2 - Y1;
    e.BorderColour = Colour;
    e.Visible = true;
}

}  // namespace

std::string AudioEditorModel::ChordCaptionOfBar(std::int32_t Bar) { return BarChordCaption(Bar); }

// With a width of 553, 20 pixels per beat and a start at beat 0, the edge lies at beat 27.65. This
// ruler rounds it to 28 and labels the bar at x 560, while UpdateTimeRule floors it to 27 and ends
// with the bar at beat 24.
void AudioEditorModel::UpdateMCNotesRule() {
    const std::int32_t F = ViewStartBeat;
    // Up to the right edge rounded to the nearest beat: a bar starting less
    // than half a beat past it still gets its chord.
    const std::int32_t L = ClampToLong(RoundHalfEven(Layout.Picture1Width / PixelsPerBeat + F));
    const std::int32_t labelWidth = ClampToLong(RoundHalfEven(PixelsPerBeat * 4));
    std::int32_t c = 0;
    for (std::int32_t i = F; i <= L; ++i) {
        if (i % 4 != 0) continue;
        const std::int32_t x = BeatToX(i);
        // Counts from 0 here and in the label's Tag; the bar ruler shows the same bar as bar + 1.
        const std::int32_t bar = i / 4;
        PlaceVerticalLine(Element(AudioElement::Line3, c), x, 16, 4, kChordTickColour);
        Changed(AudioElement::Line3, c);
        ElementState& label = Element(AudioElement::Label3, c);
        label.Left = x;
        label.Top = 0;
        label.Width = labelWidth;
        label.Height = 13;
        label.Caption = ChordCaptionOfBar(bar);
        label.Tag = std::to_string(bar);
        label.Visible = true;
        Changed(AudioElement::Label3, c);
        ++c;
    }
    HideFrom(AudioElement::Label3, c);
    HideFrom(AudioElement::Line3, c);
}

void AudioEditorModel::UpdateTimeRule() {
    UpdateMCNotesRule();

    const std::int32_t F = ViewStartBeat;
    const double Lf = Layout.Picture1Width / PixelsPerBeat + F;
    const std::int32_t L = ClampToLong(std::floor(Lf));
    std::int32_t c = 0, d = 0;
    for (std::int32_t i = F; i <= L; ++i) {
        const std::int32_t x = BeatToX(i);
        // Beats inside a bar have their own counter d. With ViewBeatLines off it stays 0, so the
        // HideFrom below clears every beat line.
        if (i % 4 != 0) {
            if (!ViewBeatLines) continue;
            PlaceVerticalLine(Element(AudioElement::BeatLine, d), x, 0, AudioEditorLayout::kPicture4Height,
                              kBeatLineColour);
            SendToBack(AudioElement::BeatLine, d);
            ++d;
            continue;
        }
        PlaceVerticalLine(Element(AudioElement::Line4, c), x, 0, 16, kBarTickColour);
        Changed(AudioElement::Line4, c);
        ElementState& number = Element(AudioElement::Label2, c);
        number.Caption = std::to_string(i / 4 + 1);
        number.Left = x + 8;
        number.Top = 0;
        number.Width = TextWidth(AudioEditorFont::Ruler, number.Caption);
        number.Height = 13;
        number.Visible = true;
        Changed(AudioElement::Label2, c);
        if (ViewBarLines) {
            PlaceVerticalLine(Element(AudioElement::BarLine, c), x, 0, AudioEditorLayout::kPicture4Height,
                              kBarLineColour);
            SendToBack(AudioElement::BarLine, c);
        } else if (const ElementState* line = FindElement(AudioElement::BarLine, c); line && line->Visible) {
            // Bar lines share index c with the ticks and numbers, so the HideFrom after the loop
            // does not reach those below c; they are hidden one by one here. Asking FindElement
            // first avoids loading a line just to hide it.
            Element(AudioElement::BarLine, c).Visible = false;
            Changed(AudioElement::BarLine, c);
        }
        ++c;
    }
    HideFrom(AudioElement::BarLine, c);
    HideFrom(AudioElement::Line4, c);
    HideFrom(AudioElement::Label2, c);
    HideFrom(AudioElement::BeatLine, d);

    if (!ViewTempoChanges) return;
    std::int32_t e = 0;
    std::int32_t id = 0, bpm = 0;
    double beat = 0.0;
    for (std::int32_t I = 0; TempoMap.GetTempoChange(I, id, beat, bpm); ++I) {
        // Tempo changes may fall between whole beats, so the test uses the unrounded edge: with Lf
        // at 27.65 a change at 27.5 is shown. Skipping instead of stopping means the map's order
        // does not matter.
        if (!(F <= beat && beat < Lf)) continue;
        const std::int32_t x = BeatToX(beat);
        ElementState& label = Element(AudioElement::TempoLabel, e);
        label.Caption = "BPM: " + std::to_string(bpm);
        label.Left = x + 1;
        label.Top = 0;
        label.Width = TextWidth(AudioEditorFont::Tempo, label.Caption);
        label.Height = 13;
        label.Tag = std::to_string(id);
        label.Visible = true;
        PlaceVerticalLine(Element(AudioElement::TempoLine, e), x, 0, kBarRuleHeight, kTempoLineColour);
        BringToFront(AudioElement::TempoLabel, e);
        BringToFront(AudioElement::TempoLine, e);
        ++e;
    }
    HideFrom(AudioElement::TempoLabel, e);
    HideFrom(AudioElement::TempoLine, e);
}

}  // namespace mvr
