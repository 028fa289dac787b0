/*
 * Holds the drum hits and the geometry, colours and captions of the boxes that show them. A slot
 * number, counted from 1, indexes hits_, sel_ and boxes_ alike, and a Row of 0 marks a free slot,
 * so deleting never renumbers the others. Times are pixels multiplied by CurZoom, and box lefts
 * are plain pixels, so methods that move a hit update both. A selected box wears the selection
 * colour while sel_ keeps its own colour for later. Rows must be laid out by UpdateStrings before
 * hits are added, loaded or pasted, since rows beyond RowCount are refused.
 */
#include "musiccreator/drums/DrumGridModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "musiccreator/drums/DrumEditorFiles.h"

namespace mvr {

namespace {

// Clamps before the cast, because converting a double outside the 32-bit range is undefined in
// C++. Halves go to the even neighbour in the default rounding mode.
std::int32_t ToInt32(double v) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::nearbyint(v), lo, hi));
}

}  // namespace

std::string DrumHitCaption(std::int32_t OptionalGroup) {
    return OptionalGroup == 0 ? std::string() : "o" + std::to_string(OptionalGroup);
}

// The order matters: the size is stored before ReadProperties, since UpdateStrings in there
// divides h_ into rows, and Resize at the end sets the end marker.
DrumGridModel::DrumGridModel(std::int32_t Width, std::int32_t Height) {
    ResizeSlots(0);
    w_ = Width;
    h_ = Height;
    ReadProperties(kDrumGridDefaultBackColor, 0, false);
    PropertyChanges = 0;
    Resize(Width, Height);
}

// Takes over stored values without counting them as changes, unlike the setters. It also keeps the
// back colour that UnselectControl puts back later.
void DrumGridModel::ReadProperties(std::uint32_t BackColorValue, std::uint32_t StringColorValue, bool EnabledValue) {
    backColor_ = BackColorValue;
    storedBackColor_ = BackColorValue;
    stringColor_ = StringColorValue;
    enabled_ = EnabledValue;
    UpdateStrings();
}

void DrumGridModel::SetBackColor(std::uint32_t v) {
    backColor_ = v;
    ++PropertyChanges;
}

void DrumGridModel::SetStringColor(std::uint32_t v) {
    stringColor_ = v;
    ++PropertyChanges;
}

void DrumGridModel::SetEnabled(bool v) {
    enabled_ = v;
    ++PropertyChanges;
}

// Puts the end marker back on its beat line for the new width. The row lines keep their places
// until UpdateStrings runs again.
void DrumGridModel::Resize(std::int32_t Width, std::int32_t Height) {
    w_ = Width;
    h_ = Height;
    DrawBeatGrid();
}

void DrumGridModel::UpdateStrings() {
    const std::int32_t n = std::max(totalstrings, 0);
    // The height is split into one part more than there are rows, which also avoids a division by
    // zero without rows. With a height of 300 and 5 rows, b is 50 and c is 25: row 1 lies at 75,
    // row 5 at 275, and the first separator at 100, halfway between rows 1 and 2.
    const float b = static_cast<float>(h_) / static_cast<float>(n + 1);
    const float c = std::nearbyint(b / 2.0f);
    rowSpacing_ = ToInt32(static_cast<double>(h_) / static_cast<double>(n + 1));
    rowY_.clear();
    sepY_.clear();
    for (std::int32_t r = 1; r <= n; ++r) {
        rowY_.push_back(b * static_cast<float>(r) + c);
        sepY_.push_back(c + b / 2.0f + b * static_cast<float>(r));
    }
}

// Kept as a float so that line positions do not drift: rounding the step first would multiply the
// error by the line number.
float DrumGridModel::BeatStep() const { return static_cast<float>(w_) / static_cast<float>(kDrumBeatLines); }

float DrumGridModel::BeatLineX(std::int32_t Line) const { return BeatStep() * static_cast<float>(Line); }

std::uint32_t DrumGridModel::RowLineColor(std::int32_t Row, std::int32_t HoverRow) const {
    return Row == HoverRow ? kDrumHoverRowColor : stringColor_;
}

std::int32_t DrumGridModel::RowLineWidth(std::int32_t Row, std::int32_t HoverRow) const {
    return Row == HoverRow ? 2 : StringsBorderSize;
}

std::uint32_t DrumGridModel::BeatLineColor(std::int32_t Line) {
    return Line % 4 == 0 ? kDrumBarLineColor : kDrumBeatLineColor;
}

std::int32_t DrumGridModel::BeatLineWidth(std::int32_t Line) { return Line % 4 == 0 ? 2 : 1; }

void DrumGridModel::DrawBeatGrid() { endZoneLeft_ = BeatLineX(kDrumEndLine); }

std::int32_t DrumGridModel::EndMarkerX() const { return ToInt32(endZoneLeft_); }

// Fraction runs over the stretch from 0 to the end marker, not over the whole width: 0.5 with the
// marker at 400 puts the line at 200.
void DrumGridModel::SetPlayPosLine(float Fraction) {
    playLineX_ = ToInt32(static_cast<float>(EndMarkerX()) * Fraction);
    playLineVisible_ = true;
}

// Wipes the hits and the selection marks. The extra element is slot 0, which is never used for a
// hit, so slot numbers can index directly and 0 can mean none.
void DrumGridModel::ResizeSlots(std::size_t Slots) {
    hits_.assign(Slots + 1, DrumHit{0, 0, 0, 0});
    sel_.assign(Slots + 1, DrumSelEntry{});
    freeFrom_ = 1;
    if (boxes_.empty()) boxes_.resize(1);
}

// Creates boxes on demand. A later call for a higher slot may resize boxes_, so do not hold the
// reference across one.
DrumHitBox& DrumGridModel::BoxOf(std::int32_t Slot) {
    const auto s = static_cast<std::size_t>(Slot);
    if (boxes_.size() <= s) boxes_.resize(s + 1);
    return boxes_[s];
}

// Builds the box from the stored hit, so hits_ must be filled first and Row must be at least 1 for
// the colour lookup. A time of 600 at zoom 4 gives a left of 150, and the box is centred on its
// row line. It gets the plain row colour, not the selection colour.
void DrumGridModel::PlaceBox(std::int32_t Slot) {
    const DrumHit& h = hits_[static_cast<std::size_t>(Slot)];
    DrumHitBox& box = BoxOf(Slot);
    box.Created = true;
    box.Left = static_cast<float>(h.Time) / static_cast<float>(CurZoom);
    box.Top = RowY(h.Row) - static_cast<float>(kDrumHitBoxHeight) / 2.0f;
    box.Caption = DrumHitCaption(h.OptionalGroup);
    box.BackColor = RowColors[static_cast<std::size_t>(h.Row - 1)];
    BringToFront(box);
    box.Visible = true;
}

// Returns the slot used, or 0 when the row or group is out of range or the slots have run out. A
// negative x is raised to 0.
std::int32_t DrumGridModel::AddNewEvent(std::int32_t Xpos, std::int32_t OptionalGroup, std::int32_t Row) {
    if (Row < 1 || Row > RowCount() || Row > kDrumRows || OptionalGroup < 0 || OptionalGroup > kDrumOptionalGroups)
        return 0;
    const std::int32_t x = std::max(Xpos, 0);
    std::int32_t slot = 0;
    // No free slot lies below freeFrom_, so the search can start there, and deleted slots are used
    // again before the arrays grow.
    for (std::int32_t s = freeFrom_; s <= TotalEvents; ++s) {
        if (hits_[static_cast<std::size_t>(s)].Row == 0) {
            slot = s;
            break;
        }
    }
    if (slot == 0) {
        // The slot count is limited to what a 16-bit signed integer holds, 32767.
        if (TotalEvents == std::numeric_limits<std::int16_t>::max()) return 0;
        slot = ++TotalEvents;
        hits_.resize(static_cast<std::size_t>(slot) + 1, DrumHit{0, 0, 0, 0});
        sel_.resize(static_cast<std::size_t>(slot) + 1);
    }
    freeFrom_ = slot + 1;
    // Taken after the resize above, which could move the elements and leave an earlier reference
    // dangling.
    DrumHit& h = hits_[static_cast<std::size_t>(slot)];
    h.OptionalGroup = static_cast<std::uint8_t>(OptionalGroup);
    h.Row = static_cast<std::uint8_t>(Row);
    h.Volume = 80;
    h.Time = ToInt32(static_cast<double>(x) * CurZoom);
    PlaceBox(slot);
    // The box stands at x itself; Time may differ from it only under a zoom.
    BoxOf(slot).Left = static_cast<float>(x);
    return slot;
}

// Frees the slot and hides its box; TotalEvents stays as it is, so loops running over the slots
// may delete as they go. Lowering freeFrom_ lets AddNewEvent find the gap.
void DrumGridModel::DeleteEvent(std::int32_t Slot) {
    if (Slot < 1 || Slot > TotalEvents) return;
    hits_[static_cast<std::size_t>(Slot)].Row = 0;
    freeFrom_ = std::min(freeFrom_, Slot);
    if (static_cast<std::size_t>(Slot) < boxes_.size()) boxes_[static_cast<std::size_t>(Slot)].Visible = false;
    sel_[static_cast<std::size_t>(Slot)].Selected = 0;
}

void DrumGridModel::DeleteAllEvents() {
    for (std::int32_t s = 1; s <= TotalEvents; ++s)
        if (IsUsed(s)) DeleteEvent(s);
}

void DrumGridModel::DeleteSelectedEvents() {
    for (std::int32_t s = 1; s <= TotalEvents; ++s) {
        if (!IsSelected(s)) continue;
        // Restored first, so the hidden box does not keep the selection colour.
        BoxOf(s).BackColor = sel_[static_cast<std::size_t>(s)].SavedColor;
        DeleteEvent(s);
    }
}

// The limit is included: a hit exactly at WorkTime goes too.
void DrumGridModel::DeleteEventsBeforeTime(std::int32_t WorkTime) {
    for (std::int32_t s = 1; s <= TotalEvents; ++s)
        if (IsUsed(s) && Hit(s).Time <= WorkTime) DeleteEvent(s);
}

void DrumGridModel::SetEventStime(std::int32_t Slot, std::int32_t Time) {
    if (Slot >= 1 && Slot <= TotalEvents) hits_[static_cast<std::size_t>(Slot)].Time = Time;
}

void DrumGridModel::SetEventVolume(std::int32_t Slot, std::uint8_t Volume) {
    if (Slot >= 1 && Slot <= TotalEvents) hits_[static_cast<std::size_t>(Slot)].Volume = Volume;
}

// Shifts the time by the pixels times the zoom and the box by the pixels themselves: 12.5 pixels
// at zoom 4 add 50 to the time.
void DrumGridModel::MoveEventTime(std::int32_t Slot, float DeltaX) {
    if (Slot < 1 || Slot > TotalEvents || !IsUsed(Slot)) return;
    DrumHit& h = hits_[static_cast<std::size_t>(Slot)];
    h.Time = ToInt32(static_cast<double>(h.Time) + static_cast<double>(DeltaX) * CurZoom);
    BoxOf(Slot).Left += DeltaX;
}

void DrumGridModel::MoveEventRow(std::int32_t Slot, std::int32_t DeltaRows) {
    if (Slot < 1 || Slot > TotalEvents || !IsUsed(Slot) || RowCount() < 1) return;
    DrumHit& h = hits_[static_cast<std::size_t>(Slot)];
    const std::int32_t row = h.Row + DeltaRows;
    // A move that would leave the grid is dropped as a whole; the hit stays in its row.
    if (row < 1 || row > RowCount() || row > kDrumRows) return;
    h.Row = static_cast<std::uint8_t>(row);
    const float spacing = RowCount() >= 2 ? RowY(2) - RowY(1) : 0.0f;
    DrumHitBox& box = BoxOf(Slot);
    box.Top += static_cast<float>(DeltaRows) * spacing;
    const std::uint32_t colour = RowColors[static_cast<std::size_t>(row - 1)];
    // A selected box shows the selection colour, so the new row's colour goes to SavedColor and
    // appears when the hit is unselected.
    if (IsSelected(Slot))
        sel_[static_cast<std::size_t>(Slot)].SavedColor = colour;
    else
        box.BackColor = colour;
}

void DrumGridModel::SetEventGroup(std::int32_t Slot, std::int32_t OptionalGroup) {
    if (Slot < 1 || Slot > TotalEvents || !IsUsed(Slot) || OptionalGroup < 0 || OptionalGroup > kDrumOptionalGroups)
        return;
    hits_[static_cast<std::size_t>(Slot)].OptionalGroup = static_cast<std::uint8_t>(OptionalGroup);
    BoxOf(Slot).Caption = DrumHitCaption(OptionalGroup);
}

// An already selected hit is left alone; saving its colour again would overwrite the row colour
// with the selection colour, and UnselectEvent could not bring it back.
void DrumGridModel::SelectEvent(std::int32_t Slot) {
    if (Slot < 1 || Slot > TotalEvents || !IsUsed(Slot) || IsSelected(Slot)) return;
    DrumHitBox& box = BoxOf(Slot);
    DrumSelEntry& e = sel_[static_cast<std::size_t>(Slot)];
    e.Selected = -1;
    e.SavedColor = box.BackColor;
    box.BackColor = kDrumSelectedBoxColor;
}

void DrumGridModel::UnselectEvent(std::int32_t Slot) {
    if (Slot < 1 || Slot > TotalEvents || !IsSelected(Slot)) return;
    DrumSelEntry& e = sel_[static_cast<std::size_t>(Slot)];
    e.Selected = 0;
    BoxOf(Slot).BackColor = e.SavedColor;
}

void DrumGridModel::ClearSelection() {
    for (std::int32_t s = 1; s <= TotalEvents; ++s) UnselectEvent(s);
}

void DrumGridModel::SelectControl() {
    if (controlMarked_) return;
    controlMarked_ = true;
    for (std::int32_t s = 1; s <= TotalEvents; ++s)
        if (IsSelected(s)) BoxOf(s).BackColor = kDrumSelectedBoxColor;
}

// Takes the selection colour off the boxes but leaves the selection marks, so SelectControl can
// colour the same hits again.
void DrumGridModel::UnselectControl() {
    if (!controlMarked_) return;
    controlMarked_ = false;
    frameBorderWidth_ = 1;
    backColor_ = storedBackColor_;
    for (std::int32_t s = 1; s <= TotalEvents; ++s)
        if (IsSelected(s)) BoxOf(s).BackColor = sel_[static_cast<std::size_t>(s)].SavedColor;
}

// Times stay and just the lefts are recomputed: a time of 600 stands at 150 under zoom 4 and at
// 300 under zoom 2.
void DrumGridModel::UpdateZoom(std::int32_t zoomfactor) {
    if (zoomfactor <= 0) return;  // times are pixels times the zoom: a zoom of 0 places nothing
    CurZoom = zoomfactor;
    for (std::int32_t s = 1; s <= TotalEvents; ++s)
        if (IsUsed(s)) BoxOf(s).Left = static_cast<float>(Hit(s).Time) / static_cast<float>(CurZoom);
}

void DrumGridModel::UpdateDelayLine(float newX) { endZoneLeft_ = newX; }

// Adds or removes room at the left edge, so the hits shift by newsize to keep their distance from
// the right. With a negative newsize, hits whose time falls below 0 are deleted.
void DrumGridModel::ResizeLeft(std::int32_t newsize) {
    if (newsize == 0) return;
    Resize(w_ + newsize, h_);
    // Must follow Resize, which sets the marker anew and would overwrite the shift.
    endZoneLeft_ += static_cast<float>(newsize);
    for (std::int32_t s = 1; s <= TotalEvents; ++s) {
        if (!IsUsed(s)) continue;
        DrumHit& h = hits_[static_cast<std::size_t>(s)];
        h.Time = ToInt32(static_cast<double>(h.Time) + static_cast<double>(newsize) * CurZoom);
        BoxOf(s).Left += static_cast<float>(newsize);
        if (h.Time < 0) DeleteEvent(s);
    }
}

// Hits keep their times. w_ is already the new width here: going from 400 to 300 deletes the hits
// whose left is beyond 290.
void DrumGridModel::ResizeRight(std::int32_t newsize) {
    if (newsize == 0) return;
    Resize(w_ + newsize, h_);
    endZoneLeft_ += static_cast<float>(newsize);
    for (std::int32_t s = 1; s <= TotalEvents; ++s)
        if (IsUsed(s) && Box(s).Left > static_cast<float>(w_ - 10)) DeleteEvent(s);
}

// A selection sort that swaps both lists together, so each slot stays with its time. Index 0 is a
// placeholder and is left out: times 0, 30, 10, 20 become 0, 10, 20, 30. Lists of different
// lengths are left unsorted.
void DrumGridModel::SortHitsByTime(std::vector<std::int32_t>& Times, std::vector<std::int32_t>& Slots) {
    if (Times.size() < 2 || Slots.size() != Times.size()) return;
    const std::size_t k = Times.size() - 1;
    for (std::size_t a = 1; a < k; ++a) {
        std::size_t m = a;
        for (std::size_t i = a + 1; i <= k; ++i)
            if (Times[i] < Times[m]) m = i;
        std::swap(Times[a], Times[m]);
        std::swap(Slots[a], Slots[m]);
    }
}

bool DrumGridModel::SaveData(const std::string& FileName) {
    const std::int32_t end = EndMarkerX();
    std::vector<std::int32_t> times{0};
    std::vector<std::int32_t> slots{0};
    for (std::int32_t s = 1; s <= TotalEvents; ++s) {
        // Hits at or beyond the end marker are not saved; the marker's position is written as the
        // pattern length.
        if (!IsUsed(s) || !(Box(s).Left < static_cast<float>(end))) continue;
        times.push_back(Hit(s).Time);
        slots.push_back(s);
    }
    SortHitsByTime(times, slots);
    std::vector<DrumHit> hits;
    hits.reserve(slots.size() - 1);
    for (std::size_t i = 1; i < slots.size(); ++i) hits.push_back(Hit(slots[i]));
    return WriteDrumTempFile(FileName, end, hits);
}

// Replaces the present hits with those read and returns whether the file was opened. If no hit
// remains after the filters, the grid ends up empty.
bool DrumGridModel::LoadData(const std::string& FileName) {
    DrumEditorFileRead read = ReadDrumTempFile(FileName);
    // A length of 0 or less gives no place to any hit; a hit needs its row laid out.
    if (read.PatternLength <= 0) read.Hits.clear();
    std::erase_if(read.Hits, [&](const DrumHit& h) { return h.Row > RowCount(); });
    const double e = EndMarkerX();
    const double p = read.PatternLength;
    const std::size_t n = std::min<std::size_t>(read.Hits.size(), std::numeric_limits<std::int16_t>::max());
    ResizeSlots(n);
    for (std::size_t s = 1; s <= n; ++s) {
        DrumHit h = read.Hits[s - 1];
        // Scales from the saved length to the present end marker: a time of 100 from a length of
        // 400 becomes 200 when the marker is at 800. The division cannot meet a zero, because hits
        // were cleared for lengths of 0 or less.
        h.Time = ToInt32(static_cast<double>(h.Time) * e / p);
        hits_[s] = h;
    }
    TotalEvents = static_cast<std::int16_t>(n);
    for (std::int32_t s = 1; s <= TotalEvents; ++s) PlaceBox(s);
    return read.Opened;
}

// With nothing selected it still writes, passing an empty list.
bool DrumGridModel::CopytoClipboard() {
    std::vector<DrumHit> hits;
    for (std::int32_t s = 1; s <= TotalEvents; ++s)
        if (IsSelected(s) && IsUsed(s)) hits.push_back(Hit(s));
    return WriteDrumsEdClip(hits);
}

void DrumGridModel::PasteFromClipboard() {
    const DrumEditorFileRead read = ReadDrumsEdClip();
    if (read.Hits.empty()) return;
    // The earliest hit is the reference point: it lands at x 0 and the others keep their distance
    // to it. The search is needed because the copy runs in slot order, not time order.
    std::int64_t b = read.Hits.front().Time;
    for (const DrumHit& h : read.Hits) b = std::min<std::int64_t>(b, h.Time);
    // Comes after the empty check, so pasting nothing keeps the selection; otherwise the pasted
    // hits become the new selection.
    ClearSelection();
    for (const DrumHit& h : read.Hits) {
        const double offset = static_cast<double>(h.Time) - static_cast<double>(b);
        const std::int32_t slot = AddNewEvent(ToInt32(offset / CurZoom), h.OptionalGroup, h.Row);
        if (slot == 0) continue;
        // AddNewEvent derives the time from whole pixels, so the exact one is put back: an offset
        // of 7 at zoom 4 gives x 2 and a time of 8, corrected here to 7.
        hits_[static_cast<std::size_t>(slot)].Time = ToInt32(offset);
        SelectEvent(slot);
    }
}

}  // namespace mvr
