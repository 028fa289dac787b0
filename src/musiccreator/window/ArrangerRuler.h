#pragma once
// What the arranger window decides about its time scale, without its controls:
// the zoom table, the play cursor's steps, the bar numbers, mark labels and
// tempo labels of the ruler strip, ruler clicks, the marks list and the tempo
// typed into its boxes. Beat b lies at x = (b - first visible beat) x pixels
// per beat on the ruler and on the canvas.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/GlobalChannelsManager.h"

namespace mvr {

namespace arranger {

// ---- Zoom ----

struct ZoomLevel {
    double PixelsPerBeat = 0.0;
    std::string Caption;
    bool IsDefault = false;
};
inline constexpr std::int32_t ZoomCount = 11;  // the last entry offered in the zoom list
inline constexpr std::int32_t kDefaultZoomEntry = 9;
// The twelve entries "2000 %" .. "120 %", each caption's number / 100 x 14
// pixels a beat; "175 %" is the default.
std::array<ZoomLevel, 12> InitZoomTable();
// An entry's scale as the zoom list applies it: taken to the nearest integer, halves to even.
std::int32_t ZoomPixels(const ZoomLevel& Level);

// The scale and zoom text the window opens with on a screen of DpiX dots per
// inch: the default entry, scaled by DpiX / 96 when that is not 96, and then
// shown as its own percentage ("214%" at 120 dpi).
struct StartZoom {
    std::int32_t PixelsPerBeat = 0;
    std::string Text;
};
StartZoom StartZoomFor(const std::array<ZoomLevel, 12>& Table, double DpiX);

// ---- Play cursor ----

// One step of the play cursor (x in canvas pixels). Out of view, with
// AutoScroll the view jumps to the cursor's beat, at most to ScrollMax.
struct CursorStep {
    bool InView = false;
    std::int32_t X = 0;         // cursor x on the canvas, when in view
    std::int32_t ScrollTo = -1; // new first visible beat, -1 none
    std::int32_t LastPlayPos = 0;
};
CursorStep PlayPosStep(double CurTime, std::int32_t PixelsPerBeat, std::int32_t ViewStartBeat,
                       std::int32_t ViewportWidth, bool AutoScroll, std::int32_t ScrollMax);

// A shown part box as the cursor sees it (canvas pixels).
struct BoxSpan {
    std::int32_t Top = 0;
    std::int32_t Left = 0;
    std::int32_t Width = 0;
};
// The height of cursor segment Index (of SegmentTops, ascending) at canvas x: 4
// when a box of the lane below the segment (its top 4 pixels under the segment's)
// covers x, else down to the next segment. The last segment keeps LastHeight.
std::int32_t CursorSegmentHeight(const std::vector<std::int32_t>& SegmentTops, std::size_t Index, std::int32_t X,
                               const std::vector<BoxSpan>& Boxes, std::int32_t LastHeight);

// ---- Ruler strip ----

struct BarNumberPlace {
    std::int32_t X = 0;      // the bar line; the number sits at X + 2
    std::int32_t BarIndex = 0;
    std::string Caption;     // bar index + 1
};
// The bar lines in view, from the one at or before the view's left edge while x
// stays left of Width and the bar index within LastBarIndex.
std::vector<BarNumberPlace> RuleBarPlaces(std::int32_t ViewStartBeat, std::int32_t PixelsPerBeat,
                                          std::int32_t Width, std::int32_t LastBarIndex);

struct MarkPlace {
    std::int32_t Slot = 0;
    std::int32_t LabelLeft = 0;
    std::int32_t ShapeLeft = 0;
    std::int32_t ShapeWidth = 0;
    std::uint32_t FillColour = 0;    // RGB as stored (0xBBGGRR)
    std::uint32_t BorderColour = 0;
};
// x of a beat on the strip: PixelsPerBeat x Beat - ViewStartBeat x PixelsPerBeat, halves to even.
std::int32_t MarkX(double Beat, std::int32_t ViewStartBeat, std::int32_t PixelsPerBeat);
// The border of a mark: 30 less of each of red, green and blue, not below 0.
std::uint32_t MarkBorderColour(std::uint32_t Colour);
// The marks in view, in slot order. LabelWidth gives the width of a label showing a name.
template <class LabelWidthFn>
std::vector<MarkPlace> MarkPlaces(const std::array<MarkRecord, kMarksSlots>& Marks, std::int32_t ViewStartBeat,
                                  std::int32_t PixelsPerBeat, std::int32_t Width, LabelWidthFn LabelWidth);

// The marks list: the slots of the marks in use by start (equal starts: lower slot first).
std::vector<std::int32_t> MarksComboOrder(const std::array<MarkRecord, kMarksSlots>& Marks);

// A click on the ruler at strip x: the beat under it rounded half up.
std::int32_t RulerClickBeat(std::int32_t X, std::int32_t PixelsPerBeat, std::int32_t ViewStartBeat);
// The left click's play position: the start of the bar holding that beat.
double RulerPlayPos(std::int32_t X, std::int32_t PixelsPerBeat, std::int32_t ViewStartBeat);
// The mark in use with the largest start strictly below Beat (equal starts: the
// lower slot), -1 when none.
std::int32_t PreviousMarkIndex(const std::array<MarkRecord, kMarksSlots>& Marks, double Beat);
// Entry 3 of the ruler menu for that mark (-1: "Set end of previous mark: --").
std::string PreviousMarkCaption(const std::array<MarkRecord, kMarksSlots>& Marks, std::int32_t MarkIndex);

struct TempoLabelPlace {
    std::int32_t X = 0;        // the line; the label sits at X + 3
    std::int32_t ID = 0;
    std::string Caption;       // "BPM: n"
};
// The tempo changes with ViewStartBeat <= beat < ViewStartBeat + Width / PixelsPerBeat,
// from any map with GetTempoChange (I, ID, BeatN, TempoBPM).
template <class TempoMapT>
std::vector<TempoLabelPlace> TempoLabelPlaces(const TempoMapT& Map, std::int32_t ViewStartBeat,
                                              std::int32_t PixelsPerBeat, std::int32_t Width) {
    std::vector<TempoLabelPlace> out;
    if (PixelsPerBeat <= 0) return out;
    const double from = ViewStartBeat;
    const double to = from + static_cast<double>(Width) / PixelsPerBeat;
    std::int32_t id = 0, bpm = 0;
    double beat = 0.0;
    for (std::int32_t i = 0; Map.GetTempoChange(i, id, beat, bpm); ++i) {
        if (!(from <= beat && beat < to)) continue;
        out.push_back({MarkX(beat, ViewStartBeat, PixelsPerBeat), id, "BPM: " + std::to_string(bpm)});
    }
    return out;
}

// ---- Tempo typed in ----

// (The BPM box takes a tempo on Enter or when it is left as every tempo box of
// the song does: TempoFromText, transport/SongListsLogic.h.)
// "+" (Index 0) or "-" (Index 1): 4 more or less than the tempo the box holds
// (the song's, SongBpm, while it holds none), within 30..250.
std::int32_t TempoStepValue(const std::string& Text, std::int32_t SongBpm, std::int32_t Index);
// "Add new tempo change..." of the ruler menu: nothing for a cancelled or empty
// answer; else the leading number (0 without one), halves to even, within 30..250.
std::optional<std::int32_t> RulerTempoAnswer(const std::optional<std::string>& Answer);
// "Add new mark...": the trimmed answer, nothing when it is empty or cancelled.
std::optional<std::string> RulerMarkAnswer(const std::optional<std::string>& Answer);

// ---- Template bodies ----

template <class LabelWidthFn>
std::vector<MarkPlace> MarkPlaces(const std::array<MarkRecord, kMarksSlots>& Marks, std::int32_t ViewStartBeat,
                                  std::int32_t PixelsPerBeat, std::int32_t Width, LabelWidthFn LabelWidth) {
    std::vector<MarkPlace> out;
    if (PixelsPerBeat <= 0) return out;
    const double first = ViewStartBeat;
    const double last = ViewStartBeat + static_cast<double>(Width) / PixelsPerBeat;
    for (std::int32_t slot = 0; slot < kMarksSlots; ++slot) {
        const MarkRecord& m = Marks[static_cast<std::size_t>(slot)];
        if (m.InUse == 0) continue;
        const bool area = m.EndPos != -1.0;
        if (area ? !(m.StartPos <= last && m.EndPos >= first) : !(m.StartPos >= first)) continue;
        MarkPlace p;
        p.Slot = slot;
        const std::int32_t x = MarkX(m.StartPos, ViewStartBeat, PixelsPerBeat);
        p.ShapeLeft = x;
        if (area) {
            const std::int32_t w = MarkX(m.EndPos - m.StartPos, 0, PixelsPerBeat);
            p.LabelLeft = x + 2 < 0 ? 0 : x + 2;
            p.ShapeWidth = w + 4;
        } else {
            p.LabelLeft = x + 2;
            p.ShapeWidth = LabelWidth(m.Name) + 4;
        }
        p.FillColour = static_cast<std::uint32_t>(m.Colour) & 0xFFFFFFu;
        p.BorderColour = MarkBorderColour(p.FillColour);
        out.push_back(p);
    }
    return out;
}

}  // namespace arranger
}  // namespace mvr
