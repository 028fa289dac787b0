// The curve editor's points, drawing, read-outs, scrolling, zoom and marks box.

#include <algorithm>
#include <cmath>
#include <string>

#include "base/PanText.h"
#include "base/TextRoutines.h"
#include "editors/automation/PanVolEditorModel.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PanVol_Class.h"
#include "platform/numeric/Rounding.h"
#include "project/ProjectState.h"

namespace mvr {

namespace {

std::int32_t Round(double v) { return ClampToLong(RoundHalfEven(v)); }

}  // namespace

std::string ValueReadout(std::int32_t WMode, std::int32_t v) {
    if (WMode == 1) return PanText(v, "% L", "% R");
    // Volume values 1 to 127 map onto 0% to 100%: 64 gives 63 / 1.26 = 50%, and 127 gives 126 /
    // 1.26 = 100%.
    return std::to_string(Round((v - 1) / 1.26)) + "%";
}

// Virtual calls made while this runs, such as ItemsChanged from LoadMarks and Resize, reach the
// base versions and not a derived window's overrides. The window has to do its own first repaint.
PanVolEditorModel::PanVolEditorModel() {
    MapViewPoints.assign(101, MapViewPoint{});
    LastPointIndex = -1;
    LoadMarks();
    PositionReadout.clear();
    ValueReadoutText.clear();
    InitZoomList();
    for (std::size_t i = 0; i < ZoomTable.size(); ++i)
        if (ZoomTable[i].IsDefaultZoom) {
            ZoomIndex = static_cast<std::int32_t>(i);
            CurZoom = ZoomTable[i].BeatsPerPixel;
        }
    // Comes last because the layout divides by CurZoom, which the loop above has just taken from
    // the table.
    Resize(ControlWidth);
}

PanVolEditorModel::~PanVolEditorModel() = default;

// Each caption is the single source of its scale: the number is parsed from the text, so a new
// entry must keep the form "number, space, percent sign". 100 % stands for 14 pixels a beat, so
// "200 %" gives 1 / 28 beats per pixel.
void PanVolEditorModel::InitZoomList() {
    static const char* const captions[12] = {"300 %", "250 %", "200 %", "175 %", "150 %", "120 %",
                                             "100 %", "90 %",  "80 %",  "70 %",  "50 %",  "40 %"};
    for (std::size_t i = 0; i < ZoomTable.size(); ++i) {
        const std::string text = captions[i];
        const double p = std::stod(text.substr(0, text.size() - 2));
        ZoomTable[i].ZoomText = text;
        ZoomTable[i].BeatsPerPixel = static_cast<float>(1.0 / (p / 100.0 * 14.0));
        ZoomTable[i].IsDefaultZoom = p / 100.0 == 1.0;
    }
}

// Scrolling is subtracted before rounding, so the result is relative to the pane's left edge and
// is negative for times scrolled out to the left.
std::int32_t PanVolEditorModel::TimeToX(double Time) const { return Round(ResolveEndTime(Time) / CurZoom - ScrollX); }

// --- Points ---------------------------------------------------------------------------------

void PanVolEditorModel::LoadData_From_Class() {
    // The drag's backup holds the points as they were when it began; read again,
    // the curve may hold others.
    CancelDrag();
    // The selection is carried over by point ID, not by index, because points added or removed in
    // the curve shift the indexes. An ID that no longer exists simply drops out.
    std::vector<std::int32_t> selected;
    for (std::int32_t i = 0; i <= LastPointIndex && i < static_cast<std::int32_t>(MapViewPoints.size()); ++i) {
        const MapViewPoint& p = MapViewPoints[static_cast<std::size_t>(i)];
        if (p.Used && p.Selected) selected.push_back(p.ID);
    }
    // Without a curve the old entries stay in MapViewPoints, but LastPointIndex -1 marks the list
    // as empty. Readers have to go by LastPointIndex, not by the vector's size.
    if (!pv) {
        LastPointIndex = -1;
        return;
    }
    MapViewPoints.assign(static_cast<std::size_t>(std::max(pv->TotalPoints, 0)) + 6, MapViewPoint{});
    std::int32_t n = 0;
    const std::int32_t limit = static_cast<std::int32_t>(pv->Points().size());
    // The chain is followed by its next links, which gives the editor's order whatever slots the
    // points occupy. The limit of one step per slot ends the walk even if the links form a loop.
    for (std::int32_t i = PanVol_Class::Get_FirstPoint_I(); i >= 0 && n < limit; i = pv->Get_Point_NextI(i)) {
        if (static_cast<std::size_t>(n) >= MapViewPoints.size()) MapViewPoints.resize(static_cast<std::size_t>(n) + 6);
        MapViewPoint& p = MapViewPoints[static_cast<std::size_t>(n)];
        pv->Get_Point_Data(i, p.ID, p.Value, p.TimePos);
        p.Used = true;
        p.Selected = std::find(selected.begin(), selected.end(), p.ID) != selected.end();
        ++n;
    }
    LastPointIndex = n - 1;
}

// --- Scroll range, layout, zoom ---------------------------------------------------------------

void PanVolEditorModel::Update_HScrollBar() {
    // A song shorter than 5 beats is scrolled as if it had 5. The range is the number of pixels
    // that do not fit: 100 beats at 14 pixels a beat in a 540-pixel area leave 1400 - 540 = 860.
    const double length = SongEndTime < 5.0 ? 5.0 : SongEndTime;
    const std::int32_t range = Round(length / CurZoom - AreaWidth);
    // An overhang of 10 pixels or less is not worth scrolling, and the view returns to the start.
    // HScrollMax then keeps its old value, so it counts only while HScrollEnabled is set.
    if (range > 10) {
        ScrollX = std::min(ScrollX, range);
        HScrollMax = range;
        HScrollEnabled = true;
    } else {
        HScrollEnabled = false;
        ScrollX = 0;
    }
    ItemsChanged();
}

void PanVolEditorModel::Resize(std::int32_t Width) {
    ControlWidth = Width;
    AreaWidth = std::max(Width, 100);
    RuleWidth = std::max(Width - 260 - ExtraControlsWidth, 50);
    // The scroll range comes before the drawing because it may pull ScrollX back, and every
    // position drawn depends on ScrollX.
    Update_HScrollBar();
    UpdateView();
}

void PanVolEditorModel::HScroll_Change(std::int32_t Value) {
    ScrollX = Value;
    UpdateView();
    // PlayLineX is stored relative to the view, so it must be worked out again after ScrollX
    // changes; otherwise the play line would stay at its old pixel over the moved curve.
    ShowTimeLine(PlayPos);
}

// ScrollX is kept in pixels across a zoom change, so the beat at the left edge moves: 420 is beat
// 30 at 100 % and beat 15 at 200 %.
void PanVolEditorModel::ZoomClick(std::int32_t Index) {
    if (Index < 0 || Index >= static_cast<std::int32_t>(ZoomTable.size())) return;
    ZoomIndex = Index;
    CurZoom = ZoomTable[static_cast<std::size_t>(Index)].BeatsPerPixel;
    Update_HScrollBar();
    UpdateView();
    ShowTimeLine(PlayPos);
}

void PanVolEditorModel::MarksClick(std::int32_t Row) {
    if (Row < 0 || Row >= static_cast<std::int32_t>(MarksComboMap.size()) || !HScrollEnabled) return;
    const std::int32_t slot = MarksComboMap[static_cast<std::size_t>(Row)];
    if (slot < 0 || slot >= kMarksSlots) return;
    // Puts the mark at the left edge where the range allows. With a range of 860, a mark at beat
    // 80 asks for 1120 at 100 % and gets 860.
    HScroll_Change(std::min(Round(MarksTable[static_cast<std::size_t>(slot)].StartPos / CurZoom), HScrollMax));
}

// Lists the marks by start time, picking the earliest one not yet listed on each pass.
// MarksComboItems and MarksComboMap grow together, so a row of the box leads back to its slot in
// MarksTable.
void PanVolEditorModel::LoadMarks() {
    MarksComboItems.clear();
    MarksComboMap.clear();
    std::array<bool, kMarksSlots> listed{};
    for (;;) {
        std::int32_t best = -1;
        for (std::int32_t slot = 0; slot < kMarksSlots; ++slot) {
            const MarkRecord& m = MarksTable[static_cast<std::size_t>(slot)];
            if (m.InUse != -1 || listed[static_cast<std::size_t>(slot)]) continue;
            // The strict comparison keeps the lower slot first when two marks start at the same
            // time.
            if (best < 0 || m.StartPos < MarksTable[static_cast<std::size_t>(best)].StartPos) best = slot;
        }
        if (best < 0) break;
        MarksComboItems.push_back(MarksTable[static_cast<std::size_t>(best)].Name);
        MarksComboMap.push_back(best);
        listed[static_cast<std::size_t>(best)] = true;
    }
    MarksComboText = "Marks";
    ItemsChanged();
}

void PanVolEditorModel::SetControlColors(std::int32_t PVMode) {
    if (PVMode == 0) {
        AreaBackground = {208, 210, 223};
        SegmentColour = {99, 105, 114};
        PanelColour = {128, 128, 144};
        TopCaption = "Max";
        BottomCaption = "Min";
        ReadoutColour = {0, 0, 128};
        CurveWord = " vol ";
    } else if (PVMode == 1) {
        AreaBackground = {172, 198, 181};
        SegmentColour = {0, 128, 128};
        PanelColour = {95, 137, 109};
        TopCaption = "Right";
        BottomCaption = "Left";
        CentreLineVisible = true;
        ReadoutColour = {0, 64, 0};
        CurveWord = " pan ";
    } else {
        return;
    }
    NoteColour = {128, 128, 128};
    // Colours and captions do not affect positions, so the items are rebuilt from the stored lines
    // without a new layout.
    Compose();
}

// --- Drawing ----------------------------------------------------------------------------------

void PanVolEditorModel::UpdateView() {
    // Layout step: it turns the points, notes and bars into pixel lists for the current ScrollX
    // and CurZoom, and Compose then makes the items from them. Anything that changes the points,
    // scroll, zoom or width has to come through here.
    BuildNoteLines();
    DrawTimeRule();

    // The points drawn run from the one before the first at or right of the view's
    // left edge to the first right of its right edge (from the first point, and to
    // the last, when there is none). Points are in time order, the fixed end point
    // (-1.0, the song end) last, so both are found by halving the points before it.
    const double L = ScrollX * CurZoom, R = L + AreaWidth * CurZoom;
    const auto points = MapViewPoints.begin();
    // The halving below needs ascending times, and the end point's -1.0 at the tail would break
    // that, so trailing negative times are left out of the searched range.
    std::int32_t ordered = LastPointIndex + 1;
    while (ordered > 0 && MapViewPoints[static_cast<std::size_t>(ordered - 1)].TimePos < 0.0) --ordered;
    const auto atLeft =
        std::partition_point(points, points + ordered, [L](const MapViewPoint& p) { return p.TimePos < L; });
    const auto pastRight =
        std::partition_point(atLeft, points + ordered, [R](const MapViewPoint& p) { return p.TimePos <= R; });
    const auto indexOf = [&](auto at) { return static_cast<std::int32_t>(at - points); };
    // With points at beats 0, 8, 12 and 20 plus the end point, and a view from 10 to 15, the first
    // is index 1 (beat 8) and the last is index 3 (beat 20). The neighbours outside the view are
    // needed so that the segments crossing its edges are drawn.
    const std::int32_t first = indexOf(atLeft) < ordered ? std::max(indexOf(atLeft) - 1, 0) : 0;
    const std::int32_t last = indexOf(pastRight) < ordered ? indexOf(pastRight) : LastPointIndex;
    HandlePoints.clear();
    handleXY_.clear();
    segments_.clear();
    for (std::int32_t i = first; i <= last && LastPointIndex >= 0; ++i) {
        const MapViewPoint& p = MapViewPoints[static_cast<std::size_t>(i)];
        if (!p.Used) continue;
        const std::int32_t x = TimeToX(p.TimePos), y = ValueToY(p.Value);
        // A segment joins the previous listed handle to this one and carries the index of its
        // right-hand point.
        if (!handleXY_.empty()) segments_.push_back({handleXY_.back().first, handleXY_.back().second, x, y, i});
        HandlePoints.push_back(i);
        handleXY_.emplace_back(x, y);
    }
    const float xe = static_cast<float>(SongEndTime / CurZoom - ScrollX);
    panelVisible_ = xe < AreaWidth;
    // The panel lies over the handles, so it starts 4 pixels past the song end to leave the end
    // point's handle, which reaches 4 pixels either side, almost wholly visible.
    panelX_ = Round(xe) + 4;
    Compose();
}

void PanVolEditorModel::UpdateEventsView() {
    BuildNoteLines();
    Compose();
}

// Needs a channel: CC must not be null. Remembers the channel and its revision so that
// BuildNoteLines can tell when the spans are out of date.
void PanVolEditorModel::ReadNoteSpans() {
    spansOf_ = CC;
    spansRevision_ = CC->Revision();
    spans_.clear();
    spansLongest_ = 0.0;
    spansSorted_ = true;
    // The chain in start order, read straight from the slots, at most one step a slot.
    const std::int32_t upper = CC->GetEventsUpperBound();
    std::int32_t steps = 0;
    for (std::int32_t i = CC->FirstEventI; i >= 0 && i <= upper && steps <= upper; ++steps) {
        const ChannelEvent& e = CC->GetEventSlot(i);
        const std::int32_t next = e.NextI;
        if (e.Valid != 0) {
            const double length = CC->GetEvent_Length(i);
            // Equal starts, as in a chord, still count as sorted. One step backwards clears the
            // flag, and BuildNoteLines then does not use the binary search.
            if (!spans_.empty() && !(spans_.back().Start <= e.StartTime)) spansSorted_ = false;
            spans_.push_back({e.StartTime, length, 127 - CC->Get_Event_BaseNote(i), i});
            if (length > spansLongest_) spansLongest_ = length;
        }
        i = next;
    }
}

void PanVolEditorModel::BuildNoteLines() {
    noteLines_.clear();
    // Without a channel (none chosen, or it was deleted) no notes show.
    if (!ShowCC || !CC) return;
    // Scrolling and zooming leave both the channel and its revision alone, so they reuse the spans
    // and only the pixel positions are worked out again.
    if (spansOf_ != CC || spansRevision_ != CC->Revision()) ReadNoteSpans();
    const double L = ScrollX * CurZoom;
    const double R = (ScrollX + AreaWidth) * CurZoom;
    // Events starting more than the longest length (and two pixels) left of the
    // view end left of it; the walk stops at the first event right of the view.
    const double from = L - spansLongest_ - 2.0 * CurZoom;
    // For a view starting at beat 30 with a longest note of 4 beats, the search at 100 % begins
    // near beat 25.86: a note starting at 25 ends by 29 and cannot reach the view.
    auto it = spans_.begin();
    if (spansSorted_)
        it = std::lower_bound(spans_.begin(), spans_.end(), from,
                              [](const NoteSpan& s, double t) { return s.Start < t; });
    for (; it != spans_.end(); ++it) {
        if (it->Start > R) break;
        const double length = it->Length;
        const double x1f = it->Start / CurZoom - ScrollX;
        // Notes that end left of the picture would lie outside it: they are not listed.
        if (x1f + length / CurZoom >= -1.0) {
            const std::int32_t x1 = Round(x1f);
            // The end is built on the rounded start, so the start's fraction of a pixel does not
            // widen the line: a start at 10.4 with a length of 5.3 runs from 10 to 15, not to 16.
            const std::int32_t x2 = Round(length / CurZoom + x1);
            if (x2 >= 0) noteLines_.push_back({x1, it->Row, x2, it->Row, it->Slot});
        }
    }
}

// Fills the one list that gives both the bar lines in the drawing area and the ticks and numbers
// in the rule. With ShowBars off it stays empty and both disappear.
void PanVolEditorModel::DrawTimeRule() {
    barLines_.clear();
    if (!ShowBars) return;
    const double L = ScrollX * CurZoom;
    const std::int64_t from = static_cast<std::int64_t>(std::floor(L));
    const std::int64_t to = static_cast<std::int64_t>(std::floor(L + RuleWidth * CurZoom));
    // Moves up to the next multiple of 4 beats, or stays if already on one: beat 5 goes to 8,
    // which is bar 8 / 4 + 1 = 3. As the left edge was rounded down to a whole beat, the first bar
    // may lie just left of the view: with ScrollX 60 at 100 %, beat 4 falls at -4.
    for (std::int64_t b = from + ((4 - from % 4) % 4); b <= to; b += 4) {
        const std::int32_t x = Round(static_cast<double>(b) / CurZoom - ScrollX);
        barLines_.push_back({x, 0, x, kAreaHeight, static_cast<std::int32_t>(b / 4 + 1)});
    }
}

// Touches only the play line and leaves the layout as it is, so moving the line does not search
// the points or notes again.
void PanVolEditorModel::ShowTimeLine(double TimePos) {
    const std::int32_t x = Round(TimePos / CurZoom);
    PlayLineVisible = ScrollX <= x && x <= ScrollX + AreaWidth;
    PlayLineX = x - ScrollX;
    Compose();
}

// The order of the pushes is the stacking order, so moving a block changes what covers what. Pixel
// positions come from the stored lists, while colours and selection are read afresh.
void PanVolEditorModel::Compose() {
    AreaItems.clear();
    RuleItems.clear();
    auto line = [](CurveItemKind kind, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, Rgb c,
                   std::int32_t width, std::int32_t tag) {
        CurveItem it;
        it.Kind = kind;
        it.X = x1;
        it.Y = y1;
        it.X2 = x2;
        it.Y2 = y2;
        it.Colour = c;
        it.LineWidth = width;
        it.Tag = tag;
        return it;
    };
    if (CentreLineVisible)
        AreaItems.push_back(line(CurveItemKind::CentreLine, 0, 64, ControlWidth + 100, 64, kCentreLineColour, 1, -1));
    for (const Line& s : segments_)
        AreaItems.push_back(line(CurveItemKind::Segment, s.X1, s.Y1, s.X2, s.Y2, SegmentColour, 2, s.Tag));
    for (const Line& b : barLines_)
        AreaItems.push_back(line(CurveItemKind::BarLine, b.X1, 0, b.X1, kAreaHeight, kBarLineColour, 1, b.Tag));
    for (const Line& n : noteLines_)
        AreaItems.push_back(line(CurveItemKind::NoteLine, n.X1, n.Y1, n.X2, n.Y2, NoteColour, 1, n.Tag));
    // HandlePoints and handleXY_ are filled side by side and share the index j. They hold indexes
    // into MapViewPoints from the last layout, so after the points are reloaded UpdateView has to
    // run before the next Compose.
    for (std::size_t j = 0; j < HandlePoints.size(); ++j) {
        CurveItem h;
        h.Kind = CurveItemKind::Handle;
        // Half of 9 is 4 in whole numbers, which puts the point on the handle's middle pixel.
        h.X = handleXY_[j].first - kHandleSize / 2;
        h.Y = handleXY_[j].second - kHandleSize / 2;
        h.W = h.H = kHandleSize;
        const std::int32_t i = HandlePoints[j];
        h.Colour = MapViewPoints[static_cast<std::size_t>(i)].Selected ? kSelectedHandle : kHandle;
        h.Border = kHandleBorder;
        h.Tag = i;
        AreaItems.push_back(h);
    }
    for (int k = 0; k < 2; ++k) {
        CurveItem c;
        c.Kind = CurveItemKind::Caption;
        c.X = 2;
        c.Y = k == 0 ? 0 : 112;
        c.Colour = kCaptionColour;
        c.Caption = k == 0 ? TopCaption : BottomCaption;
        c.Filled = false;
        AreaItems.push_back(c);
    }
    if (PlayLineVisible) AreaItems.push_back(line(CurveItemKind::PlayLine, PlayLineX, 0, PlayLineX, 128, {0, 0, 0}, 1, -1));
    if (RubberBandVisible) {
        CurveItem r;
        r.Kind = CurveItemKind::RubberBand;
        r.X = BandX1;
        r.Y = BandY1;
        r.W = BandX2 - BandX1;
        r.H = BandY2 - BandY1;
        r.Border = kRubberBandColour;
        r.Filled = false;
        AreaItems.push_back(r);
    }
    if (panelVisible_) {
        CurveItem p;
        p.Kind = CurveItemKind::EndPanel;
        p.X = panelX_;
        p.Y = 0;
        // A full area's width reaches the right edge from wherever the panel starts in view; the
        // excess lies outside the pane.
        p.W = AreaWidth;
        p.H = kAreaHeight;
        p.Colour = PanelColour;
        AreaItems.push_back(p);
    }
    for (const Line& b : barLines_) {
        RuleItems.push_back(line(CurveItemKind::RuleTick, b.X1, 12, b.X1, 24, kTickColour, 1, b.Tag));
        CurveItem n;
        n.Kind = CurveItemKind::RuleNumber;
        n.X = b.X1 + 8;
        n.Y = 0;
        n.Caption = std::to_string(b.Tag);
        n.Colour = kTickColour;
        n.Filled = false;
        n.Tag = b.Tag;
        RuleItems.push_back(n);
    }
    ItemsChanged();
}

// --- Read-outs ---------------------------------------------------------------------------------

void PanVolEditorModel::UpdateCursorReadout(std::int32_t X, std::int32_t Y) {
    // The inner maximum keeps the upper bound from falling below 0.0, which std::clamp does not
    // allow. Past the song end the read-out stays at the end.
    const double t = std::clamp((X + ScrollX) * CurZoom, 0.0, std::max(SongEndTime, 0.0));
    PositionReadout = BeatsToBarBeatText(t, 0);
    // The hit test returns a position in HandlePoints, not a point index, hence the double lookup
    // below.
    const std::int32_t h = HitTestPoint(X, Y);
    std::int32_t v;
    if (h >= 0) {
        v = MapViewPoints[static_cast<std::size_t>(HandlePoints[static_cast<std::size_t>(h)])].Value;
        ValueReadoutBold = true;
    } else {
        // Over free space the value comes from the cursor's height, the reverse of ValueToY: the
        // top row reads 127, and row 127 and anything lower reads 0.
        v = 127 - std::clamp(Y, 0, 127);
        ValueReadoutBold = false;
    }
    ValueReadoutText = ValueReadout(WMode, v);
    ItemsChanged();
}

}  // namespace mvr
