// The events editor's view records, what it draws of them, its panes and scroll
// bars, and the play line and recording-area markers.

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/NoteNames.h"
#include "base/Settings.h"
#include "editors/events/EventsEditorModel.h"
#include "input/NotesStuff.h"
#include "model/ChannelClass.h"
#include "model/ModelGlobals.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"

namespace mvr {
namespace {

constexpr std::int32_t kLabelHeight = 15;
constexpr std::int32_t kShadowOffset = 4;
constexpr std::int32_t kMinCaptionWidth = 16;  // a label this wide or narrower shows no caption
constexpr std::int32_t kToolbarHeight = 24;
constexpr std::int32_t kScrollBarSize = 17;
constexpr std::int32_t kMinControlSize = 100;
constexpr std::int32_t kPageMargin = 50;
constexpr std::int32_t kResizeRedrawDelayMs = 500;
constexpr double kMarkerLength = 500.0;  // beats of a patch-change or data-block label

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kShadowFill{192, 192, 192};
constexpr Rgb kShadowBorder{160, 160, 160};

Rgb KindColour(std::uint8_t Kind) {
    switch (Kind) {
        case EventType_Note: return {255, 192, 255};
        case EventType_QChord: return {192, 255, 255};
        case EventType_PatchChange: return {192, 192, 255};
        case EventType_Block: return {0, 192, 192};
        case EventType_MCEvent: return {192, 255, 192};
        default: return kWhite;
    }
}

// Appends a number's decimal digits (a caption is built for every event a load
// shows: no temporary strings).
void AppendNumber(std::string& s, std::int32_t Value) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, Value).ptr;
    s.append(digits, end);
}

// Blanks (and the zero bytes of a name never written) off both ends.
std::string TrimName(const std::string& s) {
    const auto blank = [](char c) { return c == ' ' || c == '\0'; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The name of a data block, from the payload the event list hands out for it:
// the payload is the last field of the block's record, the name lies before it.
static_assert(std::is_standard_layout_v<EventBlock>);
std::string BlockName(const BlockPayload* Payload) {
    if (!Payload) return {};
    const auto* block = reinterpret_cast<const EventBlock*>(reinterpret_cast<const unsigned char*>(Payload) -
                                                            offsetof(EventBlock, Payload));
    return text::FromStoredText(std::string_view(block->Name.data(), block->Name.size()));
}

bool IsKindOf(const DrawnItem& it, std::initializer_list<DrawnKind> kinds) {
    return std::find(kinds.begin(), kinds.end(), it.Kind) != kinds.end();
}

// The first item of the list of one of the kinds, or the list's end.
std::size_t FirstOf(const DrawnList& list, std::initializer_list<DrawnKind> kinds) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (IsKindOf(list[i], kinds)) return i;
    return list.size();
}

void EraseKinds(DrawnList& list, std::initializer_list<DrawnKind> kinds) {
    std::erase_if(list, [&](const DrawnItem& it) { return IsKindOf(it, kinds); });
}

// What lies over the event labels: the drag outlines, the rubber band and the
// "Copy Mode" caption. Labels and shadows go below them.
constexpr std::initializer_list<DrawnKind> kOverLabels = {DrawnKind::MoveShape, DrawnKind::SelShape,
                                                          DrawnKind::CopyModeLabel};
// What lies over the reference lines: everything that shows events.
constexpr std::initializer_list<DrawnKind> kOverRefLines = {DrawnKind::Outline,   DrawnKind::Shadow,
                                                            DrawnKind::EventLabel, DrawnKind::MoveShape,
                                                            DrawnKind::SelShape,  DrawnKind::CopyModeLabel};

// Places a marker at song pixel x when it lies in a view of width W.
void PlaceMarker(MarkerState& m, std::int32_t x, std::int32_t ScrollX, std::int32_t W) {
    m.Visible = x >= ScrollX && x <= ScrollX + W;
    if (m.Visible) m.X = x - ScrollX;
}

}  // namespace

// ---- View records ----------------------------------------------------------------

void EventsEditorModel::BuildViewRecord(std::int32_t Index, std::int32_t EventI, bool RecMode) {
    if (!CC || Index < 0) return;
    double start = 0.0;
    std::int32_t type = -1, id = 0;
    EventData data;
    const std::int32_t read = RecMode ? CC->ReadEvent_RecMode(EventI, start, type, id, data)
                                      : CC->ReadEvent(EventI, start, type, id, data);
    if (read < 0) return;
    // The data record behind the event, where the event list can name it.
    const std::int32_t dataIndex = RecMode ? 0 : CC->GetEventSlot(EventI).DataIndex;

    EventViewRecord r;
    r.EventID = id;
    r.StartTime = start;
    r.Kind = static_cast<std::uint8_t>(type);
    r.Selected = 0;
    switch (type) {
        case EventType_Note: {
            const NoteData* n = std::get<const NoteData*>(data);
            r.Length = n->Length;
            r.Top = static_cast<std::int16_t>((127 - n->Note) * RowHeight);
            r.CanResize = r.CanChangeNote = -1;
            r.DataRef = n->Note;
            r.VolumeOrStyle = n->Velocity;
            r.Caption = NoteName(n->Note, false);
            if (Global_EVEd_View_NoteNumbers != 0) {
                r.Caption += " (N: ";
                AppendNumber(r.Caption, n->Note);
                r.Caption += ')';
            }
            r.Caption += " Vol: ";
            AppendNumber(r.Caption, n->Velocity);
            break;
        }
        case EventType_QChord: {
            const QChordData* q = std::get<const QChordData*>(data);
            r.Length = q->Length;
            r.Top = static_cast<std::int16_t>((127 - q->Notes[0]) * RowHeight + 8);
            r.CanResize = r.CanChangeNote = -1;
            r.DataRef = dataIndex;
            r.VolumeOrStyle = q->Volume;
            r.Caption = TrimName(q->NameText());
            r.Caption += " (";
            AppendNumber(r.Caption, q->Notes[0] / 12 - 1);
            r.Caption += ")  Vol: ";
            AppendNumber(r.Caption, q->Volume);
            break;
        }
        case EventType_PatchChange: {
            const std::int32_t patch = std::get<std::int32_t>(data);
            r.Length = kMarkerLength;
            r.Top = -1;
            r.DataRef = patch;
            r.Caption = "Set Patch : " + std::to_string(patch);
            break;
        }
        case EventType_Block:
            r.Length = kMarkerLength;
            r.Top = -1;
            r.DataRef = dataIndex;
            r.Caption = "Set FX: " + TrimName(BlockName(std::get<const BlockPayload*>(data)));
            break;
        case EventType_MCEvent: {
            const MCEventData* m = std::get<const MCEventData*>(data);
            // A root outside 0..11 (a damaged project) shows and sits as its pitch
            // class; a chord type outside the table adds no symbol.
            const std::int32_t root = Get_PitchClass(m->ChordNote);
            r.Length = m->Length;
            r.Top = static_cast<std::int16_t>((127 - (root + 48)) * RowHeight);
            r.CanResize = r.CanChangeNote = -1;
            r.DataRef = dataIndex;
            r.VolumeOrStyle = m->Style;
            r.ChordRoot = m->ChordNote;
            r.ChordTypeIndex = m->ChordType;
            r.Caption = NoteNameTable[CurrentNotation()][static_cast<std::size_t>(root)];
            if (m->Style != 2 && m->Style != 3 && IsChordTypeInTable(m->ChordType))
                r.Caption += ChordTypeTable[m->ChordType].Symbol;
            break;
        }
        default:
            // Audio clips (and the unused type) have no record: the slot stays free.
            return;
    }
    ViewRecords.Store(Index, std::move(r));
}

void EventsEditorModel::LoadData_From_ChannelClass() {
    ViewRecords.Reset();
    if (CC && DeferWhileHidden()) ViewRecords.BuildWhenNeeded([this] { BuildAllRecords(); });
    else BuildAllRecords();
    Update_HScrollBar();
}

void EventsEditorModel::CatchUp() {
    ViewRecords.Complete();
    Items.Complete();
}

void EventsEditorModel::BuildAllRecords() {
    if (CC) {
        std::int32_t eventI = CC->FirstEventI, i = 0;
        const std::int32_t passes = CC->GetTotalEvents() + 1;
        // Room for every record and for half as many again, so that neither the
        // build nor a long paste later moves the records.
        const std::int64_t ids = std::int64_t{CC->GetNextEventID()} - std::int64_t{INT32_MIN};
        ViewRecords.Reserve(passes + passes / 2 + 201,
                            static_cast<std::int32_t>(std::min<std::int64_t>(ids + ids / 2 + 1, INT32_MAX)));
        for (std::int32_t pass = 0; pass < passes; ++pass) {
            if (!CC->ExistsEventI(eventI)) continue;
            BuildViewRecord(i, eventI, false);
            ++i;
            if (i >= ViewRecords.Size()) ViewRecords.EnsureSize(i + 200);
            eventI = CC->Get_NextEventI(eventI);
        }
    }
}

void EventsEditorModel::AddEvent(std::int32_t ID, std::int32_t CC_Index, bool RecMode, bool SelectEvent) {
    if (!CC) return;
    // Records still to be built from the list will show the event: only a
    // selection or an event of a recording (not read from the list) needs them now.
    if (ViewRecords.BuildPending() && !SelectEvent && !RecMode) {
        Update_HScrollBar();
        return;
    }
    if (CC_Index == -1) {
        CC_Index = CC->GetEvent_I(ID);
        if (CC_Index < 0) return;
    }
    const std::int32_t slot = ViewRecords.LowestFreeSlot();
    const bool endKnown = RecordsEndGeneration == ViewRecords.Generation();
    const std::int32_t usedBefore = ViewRecords.UsedCount();
    BuildViewRecord(slot, CC_Index, RecMode);
    if (ViewRecords[slot].Used == 0) return;
    if (SelectEvent) ViewRecords.SetSelected(slot, -1);
    // One record more and none other gone: the latest end is the new one's or the old.
    if (endKnown && ViewRecords.UsedCount() == usedBefore + 1) {
        const EventViewRecord& r = ViewRecords[slot];
        RecordsEndCache = std::max(RecordsEndCache, r.StartTime + r.Length);
        RecordsEndGeneration = ViewRecords.Generation();
    }
    ShowEventLabel(slot);
    Update_HScrollBar();
    ItemsChangedUnlessHeld();
}

void EventsEditorModel::ItemsChangedUnlessHeld() {
    if (ItemsChangedHeld > 0) ItemsChangedPending = true;
    else ItemsChanged();
}

void EventsEditorModel::ReleaseItemsChanged() {
    if (ItemsChangedHeld > 0) --ItemsChangedHeld;
    if (ItemsChangedHeld > 0) return;
    // The labels shown while held: each shadow after the shadows listed before it,
    // each label after the labels, as ShowEventLabel lists them one at a time.
    if (!heldShadows_.empty() || !heldLabels_.empty()) {
        DrawnList& list = Items[DrawnPane::NoteArea];
        const std::size_t at = FirstOf(list, {DrawnKind::EventLabel, DrawnKind::MoveShape, DrawnKind::SelShape,
                                              DrawnKind::CopyModeLabel});
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(heldShadows_.begin()),
                    std::make_move_iterator(heldShadows_.end()));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(FirstOf(list, kOverLabels)),
                    std::make_move_iterator(heldLabels_.begin()), std::make_move_iterator(heldLabels_.end()));
        heldShadows_.clear();
        heldLabels_.clear();
    }
    if (!ItemsChangedPending) return;
    ItemsChangedPending = false;
    ItemsChanged();
}

// ---- Layout ----------------------------------------------------------------------

void EventsEditorModel::Resize(std::int32_t Width, std::int32_t Height) {
    ControlWidth = std::max(Width, kMinControlSize);
    ControlHeight = std::max(Height, kMinControlSize);
    ContainerWidth = ControlWidth - kScrollBarSize;
    ContainerHeight = ControlHeight - kToolbarHeight - kScrollBarSize;

    if (kNoteAreaHeight > ContainerHeight) {
        VScroll1.Enabled = true;
        VScroll1.Min = 0;
        VScroll1.Max = ContainerHeight - kNoteAreaHeight;
        if (VScrollCentrePending != 0) {
            VScroll1.Value = ClampToLong(RoundHalfEven(VScroll1.Max / 2.0));
            VScrollCentrePending = 0;
        }
        // The bar runs from 0 at the top down to its (negative) maximum.
        VScroll1.Value = std::clamp(VScroll1.Value, VScroll1.Max, 0);
        NoteAreaTop = VScroll1.Value;
    } else {
        VScroll1.Enabled = false;
        VScroll1.Value = 0;
        NoteAreaTop = 0;
    }
    PlaceRefLines();

    if (!SkipResizeRedraw) {
        LastResizeTime = TickMs();
        ResizeRedrawPending = true;
    }
    ItemsChanged();
}

void EventsEditorModel::ResizeTimerTick() {
    if (!ResizeRedrawPending) return;
    if (TickMs() - LastResizeTime <= kResizeRedrawDelayMs) return;
    ResizeRedrawPending = false;
    if (!SkipResizeRedraw) Update_View();
}

void EventsEditorModel::VScroll1_Change() {
    NoteAreaTop = VScroll1.Value;
    ItemsChanged();
}

// ---- Drawing ---------------------------------------------------------------------

bool EventsEditorModel::MakeEventLabel(std::int32_t Index, DrawnItem& Label, DrawnItem& Shadow) const {
    if (Index < 0 || Index >= ViewRecords.Size()) return false;
    const EventViewRecord& r = ViewRecords[Index];
    if (r.Used == 0) return false;
    // Far out of view: no rounding needed to tell.
    if (r.StartTime / CurZoom > ScrollX + NoteAreaWidth() + 1.0 || (r.StartTime + r.Length) / CurZoom < ScrollX - 1.0)
        return false;
    const std::int32_t x1 = TimeToPixel(r.StartTime);
    const std::int32_t x2 = TimeToPixel(r.StartTime + r.Length);
    if (x1 > ScrollX + NoteAreaWidth() || x2 < ScrollX) return false;

    Label = DrawnItem{};
    Label.Kind = DrawnKind::EventLabel;
    Label.Style = DrawnStyle::Filled;
    Label.X = x1 - ScrollX;
    Label.Y = r.Top < 0 ? 0 : r.Top;
    Label.W = ClampToLong(RoundHalfEven(r.Length / CurZoom));
    Label.H = kLabelHeight;
    Label.Fill = r.Selected != 0 ? kWhite : KindColour(r.Kind);
    Label.Border = kBlack;
    Label.Text = kBlack;
    Label.Font = DrawnFont::Label;
    Label.Align = 0;
    Label.Caption = Label.W > kMinCaptionWidth ? r.Caption : std::string();
    Label.Tooltip = r.Caption;
    Label.Tag = Index;

    Shadow = DrawnItem{};
    Shadow.Kind = DrawnKind::Shadow;
    Shadow.Style = DrawnStyle::Filled;
    Shadow.X = Label.X + kShadowOffset;
    Shadow.Y = Label.Y + kShadowOffset;
    Shadow.W = Label.W;
    Shadow.H = kLabelHeight;
    Shadow.Fill = kShadowFill;
    Shadow.Border = kShadowBorder;
    Shadow.Tag = Index;
    return true;
}

void EventsEditorModel::ShowEventLabel(std::int32_t Index) {
    if (ViewPending) return;  // the pending redraw lists every label
    DrawnItem label, shadow;
    if (!MakeEventLabel(Index, label, shadow)) return;
    if (ItemsChangedHeld > 0) {
        // Listed together when the hold ends, where one by one they would go.
        if (Use_Shadows == -1) heldShadows_.push_back(std::move(shadow));
        heldLabels_.push_back(std::move(label));
        ++LabelsUsed;
        return;
    }
    DrawnList& list = Items[DrawnPane::NoteArea];
    // Shadows lie under every label; a new label lies over the others.
    if (Use_Shadows == -1) {
        const std::size_t at = FirstOf(list, {DrawnKind::EventLabel, DrawnKind::MoveShape, DrawnKind::SelShape,
                                              DrawnKind::CopyModeLabel});
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(shadow));
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(FirstOf(list, kOverLabels)), std::move(label));
    ++LabelsUsed;
}

void EventsEditorModel::Update_View() {
    if (DeferWhileHidden()) {
        ViewPending = true;
        Items.Pending = [this] { RedrawNow(); };
        return;
    }
    RedrawNow();
}

void EventsEditorModel::RedrawNow() {
    Items.Pending = nullptr;
    ViewPending = false;
    UpdateTimeRule();
    CView_ShowSelChannels(0);

    // The labels are built again from the records, in index order. The label a
    // drag holds stays as it is (with its shadow) until the drag ends.
    DrawnList& list = Items[DrawnPane::NoteArea];
    std::vector<DrawnItem> keptLabel, keptShadow;
    if (DragLabelIndex >= 0)
        for (const DrawnItem& it : list)
            if (it.Tag == DragLabelIndex) {
                if (it.Kind == DrawnKind::EventLabel) keptLabel.push_back(it);
                if (it.Kind == DrawnKind::Shadow) keptShadow.push_back(it);
            }
    EraseKinds(list, {DrawnKind::EventLabel, DrawnKind::Shadow});
    // Labels held back by a run of added events are listed again from the records.
    heldShadows_.clear();
    heldLabels_.clear();
    LabelsUsed = 0;

    DrawnList labels, shadows;
    const bool withShadows = Use_Shadows == -1;
    bool keptPlaced = keptLabel.empty();
    const auto placeKept = [&] {
        labels.insert(labels.end(), keptLabel.begin(), keptLabel.end());
        shadows.insert(shadows.end(), keptShadow.begin(), keptShadow.end());
        LabelsUsed += static_cast<std::int32_t>(keptLabel.size());
        keptPlaced = true;
    };
    // Only the records near the view (and the one a drag holds), in index order.
    std::vector<std::int32_t> near;
    ViewRecords.SlotsBetween((ScrollX - 2) * CurZoom, (ScrollX + NoteAreaWidth() + 2) * CurZoom, near);
    if (DragLabelIndex >= 0 && DragLabelIndex < ViewRecords.Size() && ViewRecords[DragLabelIndex].Used != 0 &&
        !std::binary_search(near.begin(), near.end(), DragLabelIndex))
        near.insert(std::lower_bound(near.begin(), near.end(), DragLabelIndex), DragLabelIndex);
    for (const std::int32_t i : near) {
        if (i == DragLabelIndex && !keptPlaced) {
            placeKept();
            continue;
        }
        DrawnItem label, shadow;
        if (!MakeEventLabel(i, label, shadow)) continue;
        labels.push_back(std::move(label));
        if (withShadows) shadows.push_back(std::move(shadow));
        ++LabelsUsed;
    }
    if (!keptPlaced) placeKept();
    auto at = list.begin() + static_cast<std::ptrdiff_t>(FirstOf(list, kOverLabels));
    at = list.insert(at, std::make_move_iterator(shadows.begin()), std::make_move_iterator(shadows.end()));
    at += static_cast<std::ptrdiff_t>(shadows.size());
    list.insert(at, std::make_move_iterator(labels.begin()), std::make_move_iterator(labels.end()));

    // The recording area and, outside a run, the play line.
    RecStartTimeShape.Visible = RecEndTimeShape.Visible = false;
    if (Rec_StartTime != -1.0) PlaceMarker(RecStartTimeShape, TimeToPixel(Rec_StartTime), ScrollX, ContainerWidth);
    if (Rec_EndTime != -1.0) PlaceMarker(RecEndTimeShape, TimeToPixel(Rec_EndTime), ScrollX, ContainerWidth);
    if (TimePosActive == 0) PlaceMarker(TimePosLine, TimeToPixel(SongPos), ScrollX, ContainerWidth);

    UpdateMarksView();
    ItemsChanged();
}

// ---- Reference lines -------------------------------------------------------------

void EventsEditorModel::PlaceRefLines() {
    DrawnList& list = Items[DrawnPane::NoteArea];
    EraseKinds(list, {DrawnKind::RefLine, DrawnKind::RefLabel});
    if (!RefLinesVisible) return;
    DrawnList rows;
    rows.reserve(2 * RefLabelCaptions.size());
    const std::int32_t width = NoteAreaWidth();
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(RefLabelCaptions.size()); ++i) {
        const bool even = i % 2 == 0;
        DrawnItem line;
        line.Kind = DrawnKind::RefLine;
        line.Style = DrawnStyle::Line;
        line.X = 0;
        line.Y = i * RowHeight;
        line.W = width;
        line.H = 0;
        line.Border = even ? Rgb{177, 183, 220} : Rgb{208, 210, 223};
        line.Tag = i;
        rows.push_back(std::move(line));

        // A caption sized to its text (about 6 pixels a character of the label
        // font), right-aligned 10 pixels in from the right edge.
        const std::string& text = RefLabelCaptions[static_cast<std::size_t>(i)];
        DrawnItem caption;
        caption.Kind = DrawnKind::RefLabel;
        caption.Style = DrawnStyle::Text;
        caption.W = 6 * static_cast<std::int32_t>(text.size()) + 4;
        caption.H = 13;
        caption.X = width - caption.W - 10;
        caption.Y = i * RowHeight + 2;
        caption.Fill = kWhite;
        caption.Text = even ? Rgb{0, 0, 128} : Rgb{64, 64, 64};
        caption.Bordered = false;
        caption.Opaque = true;
        caption.Font = DrawnFont::Label;
        caption.Align = 1;
        caption.Caption = text;
        caption.Tag = i;
        rows.push_back(std::move(caption));
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(FirstOf(list, kOverRefLines)),
                std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

void EventsEditorModel::Show_RefLines() {
    if (RefLinesVisible) return;
    RefLinesVisible = true;
    PlaceRefLines();
    ItemsChanged();
}

void EventsEditorModel::Hide_RefLines() {
    if (Global_EVEd_View_Always_NoteReference != 0) return;
    RefLinesVisible = false;
    PlaceRefLines();
    ItemsChanged();
}

// ---- The horizontal range --------------------------------------------------------

void EventsEditorModel::Update_HScrollBar() {
    if (HScrollLocked != 0) return;
    const double end = Use_Global_Song_MaxLength ? SongEndTime : RecordsEnd();
    const std::int32_t max = ClampToLong(RoundHalfEven((std::floor(end) + 1.0) / CurZoom - NoteAreaWidth()));
    if (max < 1) {
        HScroll1.Enabled = false;
        HScroll1.Value = 0;
        ScrollX = 0;
    } else {
        HScroll1.Enabled = true;
        HScroll1.Max = max;
        if (HScroll1.Value > max) {
            // The song got shorter under the view: the view comes back with the bar.
            HScroll1.Value = max;
            HScroll1_Change();
        }
    }
    ItemsChangedUnlessHeld();
}

double EventsEditorModel::RecordsEnd() {
    if (RecordsEndGeneration != ViewRecords.Generation()) {
        double end = -1.0;
        ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
            end = std::max(end, r.StartTime + r.Length);
        });
        RecordsEndCache = end;
        RecordsEndGeneration = ViewRecords.Generation();
    }
    return RecordsEndCache;
}

void EventsEditorModel::UpdateZoom(double NewZoom) {
    if (NewZoom != -1.0) CurZoom = NewZoom;
    Update_HScrollBar();
}

void EventsEditorModel::Disable_H_Scrollbar() {
    HScrollLocked = -1;
    HScroll1.Enabled = false;
    ItemsChanged();
}

void EventsEditorModel::Enable_h_Scrollbar() {
    HScrollLocked = 0;
    Update_HScrollBar();
}

void EventsEditorModel::HScroll1_Change() {
    ScrollX = HScroll1.Value;
    Update_View();
}

// ---- The play line ---------------------------------------------------------------

void EventsEditorModel::PlayPos_Set(double Stime) {
    SongPos = Stime;
    if (TimePosActive != 0) return;
    PlaceMarker(TimePosLine, TimeToPixel(Stime), ScrollX, ContainerWidth);
    ItemsChanged();
}

void EventsEditorModel::TimePos_SetStartTime(double StartTime, bool AutoScroll, bool JumpBackAtEnd) {
    TimePosActive = -1;
    this->JumpBackAtEnd = JumpBackAtEnd ? -1 : 0;
    if (AutoScroll) {
        const std::int32_t x = TimeToPixel(StartTime);
        if (x >= ScrollX && x <= ScrollX + ContainerWidth) {
            TimePosLine.X = x - ScrollX;
            LowerGridLines();
        } else {
            ScrollX = x;
            Update_View();
            TimePosLine.X = 0;
        }
        PlayScrollOrigin = ScrollX * CurZoom;
        TimePosLine.Visible = true;
    } else {
        // The line waits at the song start for the run's first position.
        PlayScrollOrigin = -1.0;
        PlaceMarker(TimePosLine, TimeToPixel(0.0), ScrollX, ContainerWidth);
    }
    ItemsChanged();
}

bool EventsEditorModel::TimePos_SetCurTime(double CurTime, bool AutoScroll, bool UpdateMarkerOnly) {
    if (!AutoScroll) {
        PlaceMarker(TimePosLine, TimeToPixel(CurTime), ScrollX, ContainerWidth);
        ItemsChanged();
        return false;
    }
    // The view turns a page (its width less 50 pixels) at a time, counted from
    // where the run began.
    const std::int32_t page = std::max(ContainerWidth - kPageMargin, 1);
    const std::int32_t c = ClampToLong(RoundHalfEven((CurTime - PlayScrollOrigin) / CurZoom));
    const std::int32_t target = ClampToLong(RoundHalfEven(PlayScrollOrigin / CurZoom)) + page * (c / page);
    bool redrawn = false;
    if (target != ScrollX) {
        if (UpdateMarkerOnly) return false;
        ScrollX = target;
        if (Setup)
            for (const OverlaySlot& s : Setup->Overlays)
                if (s.Used != 0) CView_HideEventsFromChannel(s.ChannelID);
        Update_View();
        redrawn = true;
    } else if (ViewComplete == 0 && !UpdateMarkerOnly) {
        Update_View();
        redrawn = true;
    }
    if (redrawn) ViewComplete = -1;
    TimePosLine.X = TimeToPixel(CurTime) - ScrollX;
    TimePosLine.Visible = true;
    ItemsChanged();
    return redrawn;
}

void EventsEditorModel::TimePos_End() {
    TimePosLine.Visible = false;
    TimePosActive = 0;
    if (JumpBackAtEnd == -1) {
        if (PlayScrollOrigin != -1.0)
            HScroll1.Value = std::min(ClampToLong(RoundHalfEven(PlayScrollOrigin / CurZoom)), HScroll1.Max);
    } else {
        HScroll1.Value = std::min(ScrollX, HScroll1.Max);
    }
    HScroll1.Value = std::max(HScroll1.Value, HScroll1.Min);
    HScroll1_Change();
}

}  // namespace mvr
