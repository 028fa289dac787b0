// Other channels' events drawn behind the editor's own as plain outlines, and the
// list of channels an editor overlays.

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "editors/events/EventsEditorModel.h"
#include "model/ChannelClass.h"
#include "model/EventsEditorSetup.h"
#include "model/GlobalChannelsManager.h"
#include "platform/numeric/Rounding.h"

namespace mvr {

namespace {

// The start, length and top of an event as the outline shows it; false for kinds
// that draw nothing (audio clips).
bool OverlayOutlineShape(std::int32_t type, const EventData& data, double& length, std::int32_t& top) {
    constexpr std::int32_t row = 18;
    switch (type) {
        case EventType_Note:
            if (const auto* n = std::get_if<const NoteData*>(&data); n && *n) {
                length = (*n)->Length;
                top = (127 - (*n)->Note) * row;
                return true;
            }
            return false;
        case EventType_QChord:
            if (const auto* q = std::get_if<const QChordData*>(&data); q && *q) {
                length = (*q)->Length;
                top = (127 - (*q)->Notes[0]) * row + 8;
                return true;
            }
            return false;
        case EventType_MCEvent:
            if (const auto* m = std::get_if<const MCEventData*>(&data); m && *m) {
                length = (*m)->Length;
                top = (127 - ((*m)->ChordNote + 48)) * row;
                return true;
            }
            return false;
        case EventType_PatchChange:
        case EventType_Block:
            // Markers without a row, along the top edge.
            length = 500.0;
            top = -1;
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- The overlaid channels' shapes ----

std::size_t EventsEditorModel::OverlayShapes::FirstReaching(double Pixel, double Zoom) const {
    // Reach[i] never falls, so every shape before the first one reaching the
    // pixel starts and ends before it.
    const auto it = std::partition_point(Reach.begin(), Reach.end(), [&](double r) { return r / Zoom < Pixel; });
    return static_cast<std::size_t>(it - Reach.begin());
}

const EventsEditorModel::OverlayShapes& EventsEditorModel::OverlayShapesOf(std::int32_t wChannelID,
                                                                          const ChannelClass& cc) {
    OverlayShapes& s = OverlayShapeCache[wChannelID];
    if (s.List == &cc && s.Revision == cc.Revision()) return s;
    s.List = &cc;
    s.Revision = cc.Revision();
    s.Items.clear();
    s.Reach.clear();
    // The walk of the chain as the list keeps it, at most one step per event.
    double reach = -std::numeric_limits<double>::infinity();
    std::int32_t eventI = cc.FirstEventI;
    for (std::int32_t step = 0; step <= cc.GetTotalEvents(); ++step) {
        if (!cc.ExistsEventI(eventI)) break;
        double start = 0.0;
        std::int32_t type = -1, id = 0;
        EventData data;
        if (cc.ReadEvent(eventI, start, type, id, data) >= 0) {
            OverlayShapes::Shape e;
            e.Start = start;
            e.Drawn = OverlayOutlineShape(type, data, e.Length, e.Top);
            const double last = e.Drawn ? std::max(start, start + e.Length) : start;
            // A start or length that is not a number reaches everywhere.
            reach = std::isnan(last) ? std::numeric_limits<double>::infinity() : std::max(reach, last);
            s.Items.push_back(e);
            s.Reach.push_back(reach);
        }
        eventI = cc.Get_NextEventI(eventI);
    }
    return s;
}

void EventsEditorModel::CView_AddChannel(std::int32_t ID) {
    if (Setup) Setup->CView_AddChannel(ID);
}

void EventsEditorModel::CView_AddChannel_wCondition(std::int32_t ID) {
    if (!Setup) return;
    const std::int32_t overlaid = Setup->CView_GetTotalChannels();
    // An editor that overlays nothing keeps overlaying nothing.
    if (overlaid == 0) return;
    const double inUse = CountChannels();
    if (inUse / overlaid >= 0.5) CView_AddChannel(ID);
}

void EventsEditorModel::CView_RemoveChannel(std::int32_t ID) {
    if (!Setup) return;
    for (OverlaySlot& slot : Setup->Overlays) {
        if (slot.Used != 0 && slot.ChannelID == ID) {
            slot.Used = 0;
            OverlayShapeCache.erase(ID);
            return;
        }
    }
}

void EventsEditorModel::CView_SetChannels(const std::vector<std::int32_t>& IDs) {
    if (!Setup) return;
    for (const OverlaySlot& slot : Setup->Overlays)
        if (slot.Used != 0) CView_HideEventsFromChannel(slot.ChannelID);
    Setup->Overlays.fill(OverlaySlot{});
    OverlayShapeCache.clear();
    for (std::int32_t id : IDs) CView_AddChannel(id);
    Update_View();
}

std::int32_t EventsEditorModel::CView_ShowSelChannels(std::int32_t StartI) {
    if (!Setup) return 0;
    for (std::int32_t i = std::max(StartI, 0); i < kOverlaySlots; ++i) {
        const OverlaySlot& slot = Setup->Overlays[static_cast<std::size_t>(i)];
        if (slot.Used != 0) CView_ShowEventsFromChannel(slot.ChannelID);
    }
    return 0;
}

void EventsEditorModel::CView_UpdateChannel(std::int32_t wChannelID) {
    if (!Setup) return;
    for (const OverlaySlot& slot : Setup->Overlays) {
        if (slot.Used != 0 && slot.ChannelID == wChannelID) {
            CView_ShowEventsFromChannel(wChannelID);
            return;
        }
    }
}

void EventsEditorModel::CView_HideEventsFromChannel(std::int32_t wChannelID) {
    bool changed = false;
    for (OverlayOutline& o : Shape2) {
        if (o.Visible && o.Tag == wChannelID) {
            o.Visible = false;
            changed = true;
        }
    }
    if (!changed) return;
    SyncOutlineItems();
    ItemsChanged();
}

std::int32_t EventsEditorModel::CView_ShowEventsFromChannel(std::int32_t wChannelID) {
    if (wChannelID == ChannelID) return 0;
    const std::int32_t W = NoteAreaWidth();
    const std::int32_t slot = GetChannelIndex(wChannelID);
    if (slot < 0 || slot >= kUserChannelSlots || !ChannelSlotInUse(slot)) return 0;
    const ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get();
    if (!cc) return 0;

    // The channel's outlines hidden: free for this drawing.
    for (OverlayOutline& o : Shape2)
        if (o.Tag == wChannelID) o.Visible = false;
    bool search = true;
    std::size_t lowestFree = 0;  // hidden outlines are only taken from here on
    const std::int32_t viewEnd = ScrollX + W;
    // The channel's shapes in the list's order, read again only after the list
    // changed; the walk starts at the first one that may reach the view.
    const OverlayShapes& shapes = OverlayShapesOf(wChannelID, *cc);
    for (std::size_t i = shapes.FirstReaching(ScrollX - 1.0, CurZoom); i < shapes.Items.size(); ++i) {
        const OverlayShapes::Shape& e = shapes.Items[i];
        const double start = e.Start, length = e.Length;
        // The list runs in start order: the events after this one start later still.
        if (start / CurZoom > viewEnd) break;
        // Ending well before the view: no rounding needed to tell.
        if (e.Drawn && !(std::max(start, start + length) / CurZoom < ScrollX - 1.0)) {
            const std::int32_t x1 = TimeToPixel(start);
            const std::int32_t x2 = TimeToPixel(start + length);
            const auto inView = [&](std::int32_t x) { return x >= ScrollX && x <= viewEnd; };
            if (inView(x1) || inView(x2) || (x1 < ScrollX && x2 > viewEnd)) {
                std::size_t k = Shape2.size();
                if (search) {
                    while (lowestFree < Shape2.size() && Shape2[lowestFree].Visible) ++lowestFree;
                    if (lowestFree < Shape2.size())
                        k = lowestFree;
                    else
                        search = false;
                }
                if (k == Shape2.size()) Shape2.emplace_back();
                OverlayOutline& o = Shape2[k];
                o.Left = x1 - ScrollX;
                o.Width = ClampToLong(RoundHalfEven(length / CurZoom));
                o.Top = std::max(e.Top, 0);
                o.Tag = wChannelID;
                o.Visible = true;
                o.BackOrder = ++OutlineBackCounter;
            }
        }
    }
    SyncOutlineItems();
    ItemsChanged();
    return 0;
}

void EventsEditorModel::SyncOutlineItems() {
    DrawnList& list = Items[DrawnPane::NoteArea];
    std::erase_if(list, [](const DrawnItem& d) { return d.Kind == DrawnKind::Outline; });
    std::vector<const OverlayOutline*> shown;
    for (const OverlayOutline& o : Shape2)
        if (o.Visible) shown.push_back(&o);
    // The one sent to the back last lies lowest.
    std::sort(shown.begin(), shown.end(),
              [](const OverlayOutline* a, const OverlayOutline* b) { return a->BackOrder > b->BackOrder; });
    DrawnList outlines;
    outlines.reserve(shown.size());
    for (const OverlayOutline* o : shown) {
        DrawnItem d;
        d.Kind = DrawnKind::Outline;
        d.Style = DrawnStyle::Filled;
        d.X = o->Left;
        d.Y = o->Top;
        d.W = o->Width;
        d.H = kOutlineHeight;
        d.Border = kOutlineBorder;
        d.Bordered = true;
        d.Opaque = false;  // unfilled: only the border is drawn
        d.Tag = o->Tag;
        outlines.push_back(d);
    }
    // Directly behind what shows the editor's own events; over the lines and bands
    // that lie at the bottom.
    const auto behind = std::find_if(list.begin(), list.end(), [](const DrawnItem& d) {
        switch (d.Kind) {
            case DrawnKind::Shadow:
            case DrawnKind::EventLabel:
            case DrawnKind::MoveShape:
            case DrawnKind::SelShape:
            case DrawnKind::CopyModeLabel:
                return true;
            default:
                return false;
        }
    });
    list.insert(behind, outlines.begin(), outlines.end());
}

std::int32_t EventsEditorModel::OverlayChannelAt(std::int32_t X, std::int32_t Y) const {
    const DrawnList& list = Items[DrawnPane::NoteArea];
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->Kind != DrawnKind::Outline) continue;
        if (X >= it->X && X < it->X + it->W && Y >= it->Y && Y < it->Y + it->H) return it->Tag;
    }
    return -1;
}

void EventsEditorModel::CView_ShowEvEditor(double pCurZoom, std::int32_t pCurPosX, std::int32_t pVScroll1Value) {
    // Each step on its own: a failing one leaves the others to run.
    const auto step = [](auto&& f) {
        try {
            f();
        } catch (const std::exception&) {
        }
    };
    step([&] {
        CurZoom = pCurZoom;
        if (auto text = ZoomTextOf(pCurZoom); !text.empty()) ZoomComboText = text;
    });
    step([&] {
        VScroll1.Value = std::clamp(pVScroll1Value, std::min(VScroll1.Min, VScroll1.Max), std::max(VScroll1.Min, VScroll1.Max));
        VScroll1_Change();
    });
    step([&] {
        HScroll1.Value = std::clamp(pCurPosX, HScroll1.Min, std::max(HScroll1.Min, HScroll1.Max));
        HScroll1_Change();
    });
}

}  // namespace mvr
