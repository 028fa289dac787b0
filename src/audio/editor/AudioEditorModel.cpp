// The audio editor's records, elements, zoom boxes and grid snap.

#include "audio/editor/AudioEditorModel.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/TempoChangeClass.h"
#include "platform/numeric/Rounding.h"
#include "transport/TransportCommands.h"

namespace mvr {

AudioEditorModel::AudioEditorModel() { ClipViews.resize(101); }

AudioEditorModel::~AudioEditorModel() = default;

// Filling a zoom box also picks its 100 % entry, which already redraws the view. PixelsPerBeat and
// LaneHeight therefore need usable values first, since the redraw divides by PixelsPerBeat. The
// defaults then replace them, with 14 pixels per beat and a lane height of 100.
void AudioEditorModel::Form_Load() {
    ClipViews.assign(101, ClipViewRecord{});
    PixelsPerBeat = 20.0;
    LaneHeight = 100;
    FillZoomBox(true);
    FillZoomBox(false);
    SnapToGrid = true;
    GridDivision = 1;
    LoadMarks();
}

// ---- Records -------------------------------------------------------------------------------

void AudioEditorModel::AddEvent_From_ChannelClass(std::int32_t EventI, std::int32_t CC_Index, bool FindEmptyEventI,
                                                  bool SelectEvent) {
    if (!CC) return;
    double start = 0.0;
    std::int32_t type = -1, id = 0;
    EventData data;
    // Only events of type 6 that hold clip data become records. For others the method returns
    // before it touches ClipViews, so the record at EventI stays as it was.
    if (CC->ReadEvent(CC_Index, start, type, id, data) < 0 || type != 6) return;
    const auto* clip = std::get_if<const AudioClipData*>(&data);
    if (!clip || !*clip) return;
    // The passed EventI is ignored here in favour of the first unused record. If all 51 are in
    // use, the new index is 51 and the list grows to 102.
    if (FindEmptyEventI) {
        EventI = -1;
        for (std::size_t i = 0; i < ClipViews.size() && EventI < 0; ++i)
            if (ClipViews[i].Used == 0) EventI = static_cast<std::int32_t>(i);
        if (EventI < 0) {
            EventI = static_cast<std::int32_t>(ClipViews.size());
            ClipViews.resize(ClipViews.size() + 51);
        }
    }
    if (EventI < 0) return;
    if (static_cast<std::size_t>(EventI) >= ClipViews.size()) ClipViews.resize(static_cast<std::size_t>(EventI) + 51);
    // The reference is taken only after the list has grown, because a resize can move the records.
    ClipViewRecord& r = ClipViews[static_cast<std::size_t>(EventI)];
    r.Used = -1;
    r.EventID = id;
    r.StartTime = start;
    r.LengthMS = (*clip)->LengthMS;
    // The length in beats depends on the tempo where the clip lies, so the end is found in
    // milliseconds and converted back. At a steady 120 beats per minute, a clip of 2000 ms at beat
    // 8 runs from 4000 to 6000 ms, ends at beat 12 and is 4 beats long.
    r.LengthBeats = TimeMS_To_TimePos(TimePos_To_TimeMS(start) + r.LengthMS) - start;
    r.Take = (*clip)->Take;
    r.Selected = SelectEvent ? -1 : 0;
}

// Rebuilds the records from the channel's chain of events. Record indexes can change in the
// process, so a selection is carried over by event ID, and the IDs must be collected before the
// list is cleared. Without a channel the list ends up empty.
void AudioEditorModel::LoadData_From_CC(bool SaveSelectedList) {
    std::multiset<std::int32_t> selected;
    if (SaveSelectedList)
        for (const ClipViewRecord& r : ClipViews)
            if (r.Used != 0 && r.Selected != 0) selected.insert(r.EventID);
    ClipViews.assign(51, ClipViewRecord{});
    if (!CC) return;
    const std::int32_t steps = CC->GetTotalEvents() + 1;
    std::int32_t index = CC->FirstEventI;
    // The count limits the walk even if the links never reach an invalid index: with 3 events, k
    // goes no further than 4.
    for (std::int32_t k = 0; k <= steps && CC->ValidEventI(index); ++k) {
        bool sel = false;
        if (auto it = selected.find(CC->GetEvent_ID(index)); it != selected.end()) {
            // Each stored ID is used up by one match, so an ID that occurs twice selects no more
            // records than before.
            selected.erase(it);
            sel = true;
        }
        if (static_cast<std::int32_t>(ClipViews.size()) - 1 < k + 1) ClipViews.resize(static_cast<std::size_t>(k) + 52);
        // The record index is the event's place in the chain. An event that is not a clip leaves
        // an unused record there, so loops over ClipViews must check Used.
        AddEvent_From_ChannelClass(k, index, false, sel);
        index = CC->Get_NextEventI(index);
    }
}

// Gives the highest take number, counted from 0. An empty list also gives 0, so UpdateView always
// has at least two lanes to draw.
std::int32_t AudioEditorModel::MaxTakeInUse() const {
    std::int32_t m = 0;
    for (const ClipViewRecord& r : ClipViews)
        if (r.Used != 0) m = std::max<std::int32_t>(m, r.Take);
    return m;
}

// Snaps down, not to the nearest line: with GridDivision 4 the step is 0.25, and 2.6 becomes 2.5.
// A beat already on the grid is returned unchanged. A division of 0 or less turns snapping off and
// avoids dividing by zero.
double AudioEditorModel::SnapTimePos(double Beat) const {
    if (!SnapToGrid || GridDivision <= 0) return Beat;
    const double step = 1.0 / GridDivision;
    const double q = Beat / step;
    if (q == std::floor(q)) return Beat;
    return step * std::floor(q);
}

bool AudioEditorModel::RecordSelected(std::int32_t I) const {
    if (I < 0 || static_cast<std::size_t>(I) >= ClipViews.size()) return false;
    const ClipViewRecord& r = ClipViews[static_cast<std::size_t>(I)];
    return r.Used == -1 && r.Selected == -1;
}

// ExceptView spares only the view's look; its record is unselected like the rest. Hidden views are
// skipped, since UpdateView sets their selection when it shows them again.
void AudioEditorModel::UnselectAllClips(std::int32_t ExceptView) {
    for (ClipViewRecord& r : ClipViews) r.Selected = 0;
    for (std::int32_t n = 0; n < WavViewCount(); ++n)
        if (n != ExceptView && wavViews_[static_cast<std::size_t>(n)]->Visible)
            wavViews_[static_cast<std::size_t>(n)]->ctrlUnSelect(true);
}

// The result is the count less one: -1 for no selected clip, 0 for one, 2 for three.
void AudioEditorModel::GetTotalSelected(std::int32_t& Result) const {
    Result = -1;
    for (std::size_t i = 0; i < ClipViews.size(); ++i)
        if (RecordSelected(static_cast<std::int32_t>(i))) ++Result;
}

void AudioEditorModel::GetFirstSelectedI(std::int32_t& Result) const {
    // 0 is also the answer when nothing is selected; RecordSelected(0) tells the two cases apart.
    Result = 0;
    for (std::size_t i = 0; i < ClipViews.size(); ++i)
        if (RecordSelected(static_cast<std::int32_t>(i))) {
            Result = static_cast<std::int32_t>(i);
            return;
        }
}

// Finds the table slot that is in use by this editor's channel, or -1, on which UpdateView stops
// early.
std::int32_t AudioEditorModel::ChannelSlot() const {
    for (std::int32_t i = 0; i < kUserChannelSlots; ++i)
        if (ChannelSlotInUse(i) && ChannelTable[static_cast<std::size_t>(i)].ChannelID == ChannelID) return i;
    return -1;
}

// ---- Zoom ----------------------------------------------------------------------------------

const std::array<const char*, 13> AudioEditorModel::kZoomCaptions = {
    "400 %", "300 %", "250 %", "200 %", "175 %", "150 %", "120 %", "100 %", "90 %", "80 %", "70 %", "50 %", "40 %"};

// Cuts the last two characters, the space and the percent sign, and scales the rest to a whole
// number: "120 %" with a scale of 14 gives 16.8, rounded to 17. A half goes to the even number, so
// "175 %" gives 24.5 and then 24. Text that is not a number gives 0.
float AudioEditorModel::ZoomValueOf(const std::string& Caption, double Scale) {
    const std::string number = Caption.size() > 2 ? Caption.substr(0, Caption.size() - 2) : std::string();
    double percent = 0.0;
    try {
        percent = number.empty() ? 0.0 : std::stod(number);
    } catch (const std::exception&) {
        percent = 0.0;
    }
    const float value = static_cast<float>(percent / 100.0 * Scale);
    return static_cast<float>(RoundHalfEven(value));
}

void AudioEditorModel::FillZoomBox(bool Horizontal) {
    // Both boxes are filled through this one list, so after Form_Load it holds the vertical
    // values. ZoomBoxesChanged must be called before the next fill replaces them.
    ZoomList.clear();
    std::int32_t def = -1;
    for (std::size_t i = 0; i < kZoomCaptions.size(); ++i) {
        AudioZoomEntry e;
        e.Caption = kZoomCaptions[i];
        e.Value = ZoomValueOf(e.Caption, Horizontal ? 14.0 : 100.0);
        const double percent = std::stod(e.Caption.substr(0, e.Caption.size() - 2));
        e.IsDefault = percent / 100.0 == 1.0;
        if (e.IsDefault && def < 0) def = static_cast<std::int32_t>(i);
        ZoomList.push_back(std::move(e));
    }
    ZoomBoxesChanged();
    if (def < 0) return;
    // Choosing the default goes through the same path as a click by the user, so the scale is set
    // and the view redrawn.
    if (Horizontal) Combo1_Click(def);
    else Combo2_Click(def);
}

void AudioEditorModel::Combo1_Click(std::int32_t Index) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= kZoomCaptions.size()) return;
    HZoomIndex = Index;
    PixelsPerBeat = ZoomValueOf(kZoomCaptions[static_cast<std::size_t>(Index)], 14.0);
    ZoomBoxesChanged();
    UpdateView();
    UpdateRecMarkers();
    // The number of beats that fit has changed, and with it the scroll range. If the view now
    // starts beyond that range, this call moves it and redraws again.
    UpdateHScrollBar();
}

void AudioEditorModel::Combo2_Click(std::int32_t Index) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= kZoomCaptions.size()) return;
    VZoomIndex = Index;
    LaneHeight = static_cast<std::int32_t>(ZoomValueOf(kZoomCaptions[static_cast<std::size_t>(Index)], 100.0));
    ZoomBoxesChanged();
    // The height changes no horizontal position, so the markers and the horizontal bar can stay;
    // UpdateView works out the vertical range itself.
    UpdateView();
}

// With the view starting at beat 10 and 20 pixels per beat, beat 12.5 is at x = 50. A beat before
// the view gives a negative x, which callers use to tell that it lies off to the left.
std::int32_t AudioEditorModel::BeatToX(double Beat) const {
    return ClampToLong(RoundHalfEven((Beat - ViewStartBeat) * PixelsPerBeat));
}

// ---- Elements --------------------------------------------------------------------------------

ElementState& AudioEditorModel::Element(AudioElement Kind, std::int32_t I) {
    if (I < 0) throw std::out_of_range("audio editor element below 0");
    auto& list = elements_[static_cast<std::size_t>(Kind)];
    // Elements are made on demand, along with those missing below I, so the numbers have no gaps.
    // ElementLoaded is called once for each, before the caller sets any of its fields.
    while (static_cast<std::int32_t>(list.size()) <= I) {
        list.emplace_back();
        ElementLoaded(Kind, static_cast<std::int32_t>(list.size()) - 1);
    }
    return list[static_cast<std::size_t>(I)];
}

std::int32_t AudioEditorModel::ElementCount(AudioElement Kind) const {
    return static_cast<std::int32_t>(elements_[static_cast<std::size_t>(Kind)].size());
}

// Looks an element up without creating it, unlike Element, and gives null if it has not been made
// yet.
const ElementState* AudioEditorModel::FindElement(AudioElement Kind, std::int32_t I) const {
    const auto& list = elements_[static_cast<std::size_t>(Kind)];
    if (I < 0 || static_cast<std::size_t>(I) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(I)];
}

void AudioEditorModel::BringToFront(AudioElement Kind, std::int32_t I) {
    // The counter only goes up, so the latest element brought forward lies above earlier ones.
    // SendToBack counts down in the same way.
    Element(Kind, I).ZOrder = ++frontOrder_;
    ElementChanged(Kind, I);
}

void AudioEditorModel::SendToBack(AudioElement Kind, std::int32_t I) {
    Element(Kind, I).ZOrder = --backOrder_;
    ElementChanged(Kind, I);
}

void AudioEditorModel::HideFrom(AudioElement Kind, std::int32_t First) {
    auto& list = elements_[static_cast<std::size_t>(Kind)];
    for (std::int32_t i = std::max(First, 0); i < static_cast<std::int32_t>(list.size()); ++i) {
        // Only elements that were visible are reported. Hidden ones stay in the list, ready for
        // the next redraw.
        if (!list[static_cast<std::size_t>(i)].Visible) continue;
        list[static_cast<std::size_t>(i)].Visible = false;
        ElementChanged(Kind, i);
    }
}

WavViewLogic& AudioEditorModel::WavView(std::int32_t N) {
    if (N < 0) throw std::out_of_range("clip view below 0");
    while (WavViewCount() <= N) {
        WavViewLogic* view = NewWavView(WavViewCount());
        // A null view is refused here, because other methods use the entries of wavViews_ without
        // checking them.
        if (!view) throw std::runtime_error("no clip view could be made");
        wavViews_.push_back(view);
    }
    return *wavViews_[static_cast<std::size_t>(N)];
}

WavViewLogic* AudioEditorModel::NewWavView(std::int32_t) {
    // wavViews_ holds plain pointers, so the views made here are owned by ownedViews_. They stay
    // at the same address when either list grows.
    ownedViews_.push_back(std::make_unique<WavViewLogic>());
    return ownedViews_.back().get();
}

// Turns the Tag written by UpdateView back into a record index, or gives -1.
std::int32_t AudioEditorModel::RecordOfView(std::int32_t N) const {
    if (!WavViewExists(N)) return -1;
    const std::string& tag = wavViews_[static_cast<std::size_t>(N)]->Tag;
    if (tag.empty()) return -1;
    try {
        std::size_t used = 0;
        const long v = std::stol(tag, &used);
        // The whole text must be a number, so "12a" is refused. The range check matters because
        // LoadData_From_CC can shorten the list while a view still carries an older index.
        if (used != tag.size() || v < 0 || static_cast<std::size_t>(v) >= ClipViews.size()) return -1;
        return static_cast<std::int32_t>(v);
    } catch (const std::exception&) {
        return -1;
    }
}

// An estimate of 6 pixels per character, whatever the font: "Take 1" gives 36.
std::int32_t AudioEditorModel::TextWidth(AudioEditorFont, const std::string& Text) const {
    return static_cast<std::int32_t>(Text.size()) * 6;
}

// ---- Transport and preview defaults --------------------------------------------------------

void AudioEditorModel::RunRecord() { Transport_Record(); }
void AudioEditorModel::RunPlay() { Transport_Play(false); }
void AudioEditorModel::RunStop() { Transport_Stop(); }

}  // namespace mvr
