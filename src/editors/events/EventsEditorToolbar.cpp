// The events editor's command surface outside the note area: the toolbar's
// buttons with their guards, the default-length and grid menus, the zoom and
// marks boxes, the scroll bar's thumb, the overlay chooser, and the answers of
// the edit dialogs, each turned into one undo step and a batch of messages.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editors/EditorServices.h"
#include "editors/events/EventsEditorModel.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/UndoModule.h"
#include "model/UndoPush.h"
#include "platform/numeric/Rounding.h"
#include "platform/ui/Ui.h"
#include "transport/RecorderClass.h"
#include "transport/TransportCommands.h"

namespace mvr {
namespace {

// Handles toolbar clicks, menu and box choices, the scroll thumb and the closing of dialogs. Edits
// follow one pattern: check the guard or the dialog's result, push an undo step, and give up if
// that fails, before anything is changed. The dialog handlers then send one message per selected
// event and a closing "Done" message for the batch. Zoom, marks and thumb instead change CurZoom
// or ScrollX, keep HScroll1 in step and call Update_View.
constexpr std::int32_t kAddPointX = 50;
constexpr std::int32_t kThumbRedrawMs = 50;
// The number of bytes copied from the dialog's block, so both that block and CtrlData must hold at
// least this many.
constexpr std::size_t kSettingsBlockBytes = 200;

// The values are the button indexes that CoolToolBar1_ButtonClicked receives, so their order has
// to match the buttons on the toolbar.
enum ToolbarButton : std::int32_t {
    kAddNote = 0,
    kAddChord = 1,
    kTimeProperties = 2,
    kCut = 3,
    kCopy = 4,
    kPaste = 5,
    kDelete = 6,
    kRecord = 7,
    kPlay = 8,
    kStop = 9,
    kGrid = 10,
    kHelp = 11,
    kUndo = 12,
    kRedo = 13,
};

}  // namespace

// ---- Toolbar ----

EventsEditorModel::ToolbarPoint EventsEditorModel::ToolbarAddPoint() const {
    const std::int32_t middle = ClampToLong(RoundHalfEven(ContainerHeight / 2.0));
    // Subtracting NoteAreaTop turns the container's middle into a height within the note area.
    // With a container 400 high and a NoteAreaTop of -300, y is 500.
    return {kAddPointX, middle - NoteAreaTop};
}

// -1.0 means that no position is set and counts as out of view, so the caller sets one. The
// comparison is made in whole pixels, and both edges belong to the view.
bool EventsEditorModel::TimeInView(double Pos) const {
    if (Pos == -1.0) return false;
    const std::int32_t b = ClampToLong(RoundHalfEven(Pos / CurZoom));
    return ScrollX <= b && b <= ScrollX + ContainerWidth;
}

// Recording blocks the commands that change events, but copying stays possible. Record, play, undo
// and redo are guarded by IsBusy instead, and stop has no guard, so it can always be reached.
void EventsEditorModel::CoolToolBar1_ButtonClicked(std::int32_t Button_Index, std::int32_t MouseButton) {
    const bool recording = MainRecorderRecording();
    const double leftEdge = ScrollX * CurZoom;
    switch (Button_Index) {
        case kAddNote:
        case kAddChord: {
            if (recording) return;
            // Button 2 opens the menu of default lengths and adds nothing, so it returns before an
            // undo step is pushed.
            if (MouseButton == 2) {
                // Holds one tick per entry of NoteLengthChoices; that list must not grow past
                // seven without this array.
                std::array<bool, 7> checked{};
                for (std::size_t i = 0; i < NoteLengthChoices.size(); ++i)
                    checked[i] = NoteLengthChoices[i] == NewNoteLengthNow();
                OpenNoteLengthMenu(checked);
                return;
            }
            const bool note = Button_Index == kAddNote;
            // The undo step has to be taken before the channel changes; if it is refused, nothing
            // is added.
            if (!UndoPush(UndoPushKind::ChannelEvents, note ? "Add note" : "Add Chord", UndoChannelIndex())) return;
            const ToolbarPoint at = ToolbarAddPoint();
            if (note) AddNoteAt(at.X, at.Y);
            else AddQChordAt(at.X, at.Y);
            return;
        }
        case kTimeProperties:
            if (recording) return;
            ShowTimePropertiesDialog();
            return;
        case kCut:
            if (recording) return;
            if (!UndoPush(UndoPushKind::ChannelAndMaps, "Cut events", UndoChannelIndex())) return;
            // Copying comes first, because the deletion removes the very events the clipboard
            // needs.
            Copy_SelectedEvents_To_Clipboard();
            DeleteSelectedEvents();
            return;
        case kCopy:
            Copy_SelectedEvents_To_Clipboard();
            return;
        case kPaste:
            if (recording) return;
            if (!UndoPush(UndoPushKind::ChannelEvents, "Paste events", UndoChannelIndex())) return;
            // Pasting begins at the left edge of the view, moved down to the grid: with one line
            // per beat, an edge at 10.3 pastes at 10.
            Paste_Events_From_Clipboard(SnapToGrid(leftEdge));
            return;
        case kDelete:
            if (recording) return;
            if (!UndoPush(UndoPushKind::ChannelAndMaps, "Delete events", UndoChannelIndex())) return;
            DeleteSelectedEvents();
            return;
        case kRecord:
            if (IsBusy()) return;
            // The channel is selected and the start set before recording begins. A start that is
            // already in view is kept; otherwise recording begins at the left edge.
            EditorSendMsg(Msg_SelectChannel, ChannelID);
            if (!TimeInView(RecStartPos)) EditorSendMsg(Msg_SetRecStart, leftEdge);
            RunRecord();
            return;
        case kPlay:
            if (IsBusy()) return;
            if (!TimeInView(PlayPos)) EditorSendMsg(Msg_SetPlayPos, leftEdge);
            RunPlay();
            return;
        case kStop:
            RunStop();
            return;
        case kGrid:
            // Entry 0 stands for a grid that is switched off, whatever division is still stored.
            OpenGridMenu(SnapOn != 0 ? GridMenuIndex() : 0);
            return;
        case kHelp:
            ShowHelp("window-events editor");
            return;
        case kUndo:
            if (IsBusy()) return;
            UndoModule::Undo();
            return;
        case kRedo:
            if (IsBusy()) return;
            UndoModule::Redo();
            return;
        default:
            return;
    }
}

void EventsEditorModel::RunRecord() { Transport_Record(); }
void EventsEditorModel::RunPlay() { Transport_Play(false); }
void EventsEditorModel::RunStop() { Transport_Stop(); }

// Changes only the default for new notes; events that already exist keep their lengths.
void EventsEditorModel::NoteLengthMenu_Chosen(std::int32_t Index) {
    if (Index < 0 || Index >= static_cast<std::int32_t>(NoteLengthChoices.size())) return;
    Settings().NewNoteLength = NoteLengthChoices[static_cast<std::size_t>(Index)];
}

void EventsEditorModel::GridMenu_Chosen(std::int32_t Index) {
    if (Index < 0) return;
    SetGridFromMenuIndex(Index);
}

// Entries 2 to 6 give divisions 1, 2, 4, 8 and 16: entry 5 is 1 << 3 = 8. Entry 0 only switches
// snapping off and keeps the division; entry 1 and those past 6 change nothing. GridMenuIndex has
// to stay the inverse of this.
void EventsEditorModel::SetGridFromMenuIndex(std::int32_t Index) {
    if (Index == 0) {
        SnapOn = 0;
    } else if (Index >= 2 && Index <= 6) {
        SnapOn = -1;
        Settings().GridDivision = 1 << (Index - 2);
    }
}

// ---- Zoom box, marks box, thumb ----

void EventsEditorModel::Combo1_Click(std::int32_t Entry) {
    if (Entry < 0 || Entry > ZoomLastIndex) return;
    // The beat at the left edge must be worked out with the old zoom, before CurZoom changes.
    // Scrolled to 145 at 100 % the edge is beat 10.36, rounded to 10; at 200 % that beat lies at
    // pixel 280.
    const double left = RoundHalfEven(ScrollX * CurZoom);
    const ZoomEntry& z = ZoomTable[static_cast<std::size_t>(Entry)];
    CurZoom = z.BeatsPerPixel;
    ZoomComboText = z.ZoomText;
    // Has to follow the new CurZoom and precede the lines below, which read the bar's Enabled and
    // Max.
    Update_HScrollBar();
    if (HScroll1.Enabled) {
        // Keeps the same beat at the left edge as far as the new range allows.
        const std::int32_t v = std::max(0, std::min(ClampToLong(RoundHalfEven(left / CurZoom)), HScroll1.Max));
        HScroll1.Value = v;
        ScrollX = v;
    } else {
        ScrollX = 0;
    }
    Update_View();
}

// Entry is a row of the sorted box, and MarksComboMap leads from it to the slot. Rows are checked
// against the box's items, since the map may hold old slots past the last row. With the scroll bar
// disabled there is nowhere to scroll to.
void EventsEditorModel::Combo2_Click(std::int32_t Entry) {
    if (Entry < 0 || Entry >= static_cast<std::int32_t>(MarksComboItems.size()) || !HScroll1.Enabled) return;
    const std::int32_t slot = MarksComboMap[static_cast<std::size_t>(Entry)];
    if (slot < 0 || slot >= kMarksSlots) return;
    const double start = MarksTable[static_cast<std::size_t>(slot)].StartPos;
    ScrollX = std::min(ClampToLong(RoundHalfEven(start / CurZoom)), HScroll1.Max);
    HScroll1.Value = ScrollX;
    Update_View();
}

void EventsEditorModel::HScroll1_Scroll(std::int32_t Value) {
    // The millisecond timer wraps: the difference is taken modulo 2^32.
    const auto since = static_cast<std::int32_t>(static_cast<std::uint32_t>(TickMs()) -
                                                 static_cast<std::uint32_t>(LastScrollRedraw));
    // At most one redraw per interval while the thumb is dragged; a call that comes too early
    // stores nothing, so the view and HScroll1 stay in agreement.
    if (since <= kThumbRedrawMs) return;
    HScroll1.Value = Value;
    ScrollX = Value;
    Update_View();
    // Read again after the redraw, so the interval counts from its end and a slow redraw still
    // leaves a pause.
    LastScrollRedraw = TickMs();
}

// ---- Overlay chooser ----

void EventsEditorModel::Command1_Click() {
    if (IsBusy()) return;
    std::vector<std::int32_t> marked;
    // Without a Setup the chooser opens with nothing marked.
    if (Setup)
        for (const OverlaySlot& slot : Setup->Overlays)
            if (slot.Used != 0) marked.push_back(slot.ChannelID);
    OpenOverlayChooser(marked);
}

// Only an exit value of 1 confirms; otherwise the overlays stay as they are.
void EventsEditorModel::frmSelChannelsViewOBJ_Closed(std::int32_t Exitvalue, const std::vector<std::int32_t>& Chosen) {
    if (Exitvalue != 1) return;
    CView_SetChannels(Chosen);
}

// ---- Dialog answers ----

namespace {

// The selected events' IDs in record order, read before any message changes the records.
std::vector<std::int32_t> SelectedIDs(const ViewRecordTable& Records, bool ResizableOnly = false) {
    std::vector<std::int32_t> ids;
    Records.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
        if (r.Selected == 0) return;
        // Used for length changes, which leave out events that cannot be resized.
        if (ResizableOnly && r.CanResize == 0) return;
        ids.push_back(r.EventID);
    });
    return ids;
}

}  // namespace

// CloseMode 1 confirms the dialog. PropertyI 1 changes lengths and 0 changes starts, while AddMode
// 1 means that Value is added instead of set. The main window has to be enabled again on each way
// out, including the early returns.
void EventsEditorModel::frmTimePropertiesOBJ_Closed(std::int32_t CloseMode, double Value, std::int32_t AddMode,
                                                    std::int32_t PropertyI) {
    if (CloseMode != 1) {
        EnableMainWindow();
        return;
    }
    if (!UndoPush(UndoPushKind::ChannelAndMaps, "Change events time properties", UndoChannelIndex())) {
        EnableMainWindow();
        return;
    }
    const bool add = AddMode == 1;
    if (PropertyI == 1) {
        for (std::int32_t id : SelectedIDs(ViewRecords, true)) {
            // Adding passes Value in the last argument after a neutral 0.0; setting passes it in
            // the first, with Const_NoValueD to say that nothing is added.
            if (add) EditorSendMsg(Msg_SetEventLength, ChannelID, id, 0.0, Value);
            else EditorSendMsg(Msg_SetEventLength, ChannelID, id, Value, Const_NoValueD);
        }
        // Sent once after the batch, not per event.
        EditorSendMsg(Msg_EventLengthDone, ChannelID);
    } else if (PropertyI == 0) {
        // The IDs are collected before the first message, because handling one may change the
        // records that a running loop would be reading.
        const std::vector<std::int32_t> ids = SelectedIDs(ViewRecords);
        if (!add) {
            for (std::int32_t id : ids) EditorSendMsg(Msg_SetEventStart, ChannelID, id, Value, Const_NoValueD);
        } else {
            std::int32_t below = 0;
            ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
                // Counts the events that would start before the song: a start of 0.5 with -1 added
                // gives -0.5. A start of exactly 0 is still allowed.
                if (r.Selected != 0 && r.StartTime + Value < 0.0) ++below;
            });
            if (below > 0 &&
                ui::MsgBox(std::to_string(below) +
                               " event(s) will be deleted (the start of the events\r\ncan't be less than 1:0:0)"
                               "\r\nContinue ?",
                           ui::Buttons::YesNo, ui::Icon::Question) == ui::Answer::No) {
                EnableMainWindow();
                return;
            }
            for (std::int32_t id : ids) EditorSendMsg(Msg_SetEventStart, ChannelID, id, 0.0, Value);
        }
        EditorSendMsg(Msg_EventStartDone, ChannelID);
    }
    EnableMainWindow();
}

void EventsEditorModel::frmVolumeObj_Closed(std::int32_t CloseMode, std::int32_t Volume) {
    // Done first, so the returns below cannot leave the main window disabled.
    EnableMainWindow();
    if (CloseMode != 1) return;
    if (!UndoPush(UndoPushKind::ChannelEvents, "Change events volume", UndoChannelIndex())) return;
    for (std::int32_t id : SelectedIDs(ViewRecords)) EditorSendMsg(Msg_SetEventVolume, ChannelID, id, Volume, Const_NoValue);
    EditorSendMsg(Msg_EventVolumeDone, ChannelID);
}

// Sends the same record to each selected event.
void EventsEditorModel::frmQChordConfigOBJ_Closed(std::int32_t Exitvalue, const QChordData& Work) {
    EnableMainWindow();
    if (Exitvalue != 1) return;
    if (!UndoPush(UndoPushKind::ChannelEvents, "Change QChord properties", UndoChannelIndex())) return;
    // The event list keeps each event's own length when it takes the record.
    const QChordData work = Work;
    for (std::int32_t id : SelectedIDs(ViewRecords))
        EditorSendMsg(Msg_SetEventProperties, ChannelID, id, static_cast<const QChordData*>(&work));
    EditorSendMsg(Msg_EventPropertiesDone, ChannelID);
}

void EventsEditorModel::frmPianoLayoutObj_Closed(std::int32_t Exitvalue, const std::vector<std::uint8_t>& Chord,
                                                 std::int32_t Volume) {
    EnableMainWindow();
    if (Exitvalue != 1) return;
    // The dialog confirms only with a note picked.
    if (Chord.size() < 2 || Chord[0] == 0) return;
    if (!UndoPush(UndoPushKind::ChannelEvents, "Change note properties", UndoChannelIndex())) return;
    NoteData note;
    // Element 0 only tells whether a note was picked; the note itself follows in element 1, hence
    // the size test above.
    note.Note = Chord[1];
    // Clamped before the cast to a byte, which would otherwise turn 300 into 44; 127 is the
    // highest MIDI velocity.
    note.Velocity = static_cast<std::uint8_t>(std::clamp(Volume, 0, 127));
    note.Length = 0.0;
    for (std::int32_t id : SelectedIDs(ViewRecords))
        EditorSendMsg(Msg_SetEventProperties, ChannelID, id, static_cast<const NoteData*>(&note));
    EditorSendMsg(Msg_EventPropertiesDone, ChannelID);
}

// Unlike the note and chord dialogs, this one builds a separate record per event, so whatever the
// dialog leaves open keeps the event's own value.
void EventsEditorModel::frmMCEventPropOBJ_Closed(std::int32_t CloseMode, std::int32_t Note, std::int32_t ChordType,
                                                 const std::uint8_t* dataoffset) {
    EnableMainWindow();
    if (CloseMode != 1) return;
    if (!UndoPush(UndoPushKind::ChannelEvents, "Change event properties", UndoChannelIndex())) return;
    for (std::int32_t id : SelectedIDs(ViewRecords)) {
        if (!CC) break;
        double start = 0.0;
        std::int32_t type = -1, eventID = 0;
        EventData data;
        // The type is tested before the std::get below, which throws if the data holds another
        // kind of record.
        if (CC->ReadEvent(CC->GetEvent_I(id), start, type, eventID, data) < 0 || type != EventType_MCEvent) continue;
        // A copy is edited, so the channel's own record is not touched here; the change travels
        // with the message.
        MCEventData local = *std::get<const MCEventData*>(data);
        // A Note of -1 means that no chord was chosen, and the event keeps both its note and its
        // chord type.
        if (Note != -1) {
            local.ChordNote = static_cast<std::uint8_t>(Note);
            local.ChordType = static_cast<std::uint8_t>(ChordType);
        }
        // Without a part box the event keeps its own settings block.
        if (dataoffset) {
            std::memcpy(local.CtrlData.data(), dataoffset, kSettingsBlockBytes);
            // The copied block also overwrites the first two bytes, so the event's chord is
            // written back after the memcpy; the other way round, the dialog's chord bytes would
            // win.
            local.CtrlData[0] = local.ChordNote;
            local.CtrlData[1] = local.ChordType;
        }
        // The hook is optional and runs on the finished record, before it is sent.
        if (Services().MCEventData_Update) Services().MCEventData_Update(local);
        // The pointer is good only for this call, since local ends with the loop's pass.
        EditorSendMsg(Msg_SetEventProperties, ChannelID, id, static_cast<const MCEventData*>(&local));
    }
    EditorSendMsg(Msg_EventPropertiesDone, ChannelID);
}

}  // namespace mvr
