// The events editor's change notifications, its edit commands and the
// selection it keeps across a rebuild. Commands change nothing themselves:
// they send messages, and the dispatcher calls the notifications back.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/NoteNames.h"
#include "base/TextRoutines.h"
#include "editors/EditorServices.h"
#include "editors/events/EventsEditorModel.h"
#include "model/ChannelClass.h"
#include "model/ClipboardClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "platform/ui/Ui.h"

namespace mvr {
namespace {

// Keeps the view records in step with the channel's event list and turns the user's edits into
// messages. A notification finds its record by event ID, does nothing when no slot shows the
// event, and otherwise changes the record or has it built again from CC. The edit commands read
// the selection from ViewRecords, send a message for each event and then a closing one. Where
// those messages come back as changes to the records, the IDs are gathered first, so that the walk
// is over before the records change. The undo selection is kept by event ID, because a rebuild may
// put an event into another slot.
constexpr double kEarliestNone = 20000000.0;
// The event list's shortest length of a note, QChord or Music Creator event.
constexpr double kMinEventLength = 0.05;

bool HasLength(std::uint8_t Kind) {
    return Kind == EventType_Note || Kind == EventType_QChord || Kind == EventType_MCEvent;
}

}  // namespace

std::int32_t EventsEditorModel::FindRecord(std::int32_t EventID) const { return ViewRecords.FindByID(EventID); }

std::int32_t EventsEditorModel::UndoChannelIndex() const { return GetChannelIndexEx(ChannelID, false); }

std::int32_t EventsEditorModel::GridDivisionNow() const { return Settings().GridDivision; }

double EventsEditorModel::NewNoteLengthNow() const { return Settings().NewNoteLength; }

// ---- Notifications ----

// An editor whose records wait to be built from the list (see DeferWhileHidden)
// finds each change there when it builds them: the notifications leave it be.

void EventsEditorModel::EventDeleted(std::int32_t EventID) {
    if (ViewRecords.BuildPending()) return;
    const std::int32_t index = FindRecord(EventID);
    if (index < 0) return;
    if (ViewPending) {  // the pending redraw lists the labels from the records
        ViewRecords.Free(index);
        return;
    }
    DrawnList& labels = Items[DrawnPane::NoteArea];
    // Tag is compared with the slot index only for labels and their shadows, the two kinds that
    // belong to a record.
    const auto shows = [index](const DrawnItem& it) {
        return (it.Kind == DrawnKind::EventLabel || it.Kind == DrawnKind::Shadow) && it.Tag == index;
    };
    const bool shown = std::any_of(labels.begin(), labels.end(), shows);
    // The drawn items go before the slot is freed: a free slot can be given to another event, and
    // an item left behind would then point at that event's record.
    labels.erase(std::remove_if(labels.begin(), labels.end(), shows), labels.end());
    ViewRecords.Free(index);
    if (shown) ItemsChanged();
}

// AddTime picks the mode. With Const_NoValueD the start becomes NewTime; otherwise NewTime is
// ignored and the start is shifted, so 4.0 with AddTime 0.5 becomes 4.5. Going through Edit raises
// the table's generation, which makes the next SlotsBetween build its time index again.
void EventsEditorModel::EventMoved(std::int32_t EventID, double NewTime, double AddTime) {
    if (ViewRecords.BuildPending()) return;
    const std::int32_t index = FindRecord(EventID);
    if (index < 0) return;
    EventViewRecord& r = ViewRecords.Edit(index);
    r.StartTime = AddTime == Const_NoValueD ? NewTime : r.StartTime + AddTime;
}

void EventsEditorModel::EventResized(std::int32_t EventID, double NewLength, double AddTime) {
    if (ViewRecords.BuildPending()) return;
    const std::int32_t index = FindRecord(EventID);
    if (index < 0) return;
    EventViewRecord& r = ViewRecords.Edit(index);
    // The event list changes only the lengths of events that have one, and
    // raises a short one to its floor: the record follows the same rule.
    if (!HasLength(r.Kind)) return;
    r.Length = AddTime == Const_NoValueD ? NewLength : r.Length + AddTime;
    // The negated test also sends a NaN length to the floor. A length of 0.1 with AddTime -0.08
    // comes to 0.02 and is raised to 0.05.
    if (!(r.Length >= kMinEventLength)) r.Length = kMinEventLength;
}

// The note values passed in are not used; the record is read again from the event list.
void EventsEditorModel::EventNoteChanged(std::int32_t EventID, std::int32_t, std::int32_t) {
    EventPropertiesChanged(EventID);
}

// Builds the record again in the same slot and carries the selection across, since that belongs to
// the editor and not to the event. The flag is put back only when the slot still holds a record
// afterwards.
void EventsEditorModel::EventPropertiesChanged(std::int32_t EventID) {
    if (ViewRecords.BuildPending()) return;
    const std::int32_t index = FindRecord(EventID);
    if (index < 0 || !CC) return;
    const std::int16_t selected = ViewRecords[index].Selected;
    BuildViewRecord(index, CC->GetEvent_I(EventID), false);
    if (ViewRecords[index].Used != 0) ViewRecords.Edit(index).Selected = selected;
}

// The list gets one entry per slot, so it has room even when all are selected. UndoSelectedLast is
// the index of the last ID written, -1 for an empty selection; the entries after it are filler and
// must not be read as IDs.
void EventsEditorModel::UNDO_Create_SelectedIDs_List() {
    UndoSelectedIDs.assign(static_cast<std::size_t>(ViewRecords.Size()), 0);
    UndoSelectedLast = -1;
    ViewRecords.ForEachUsed([this](std::int32_t, const EventViewRecord& r) {
        if (r.Selected == 0) return;
        UndoSelectedIDs[static_cast<std::size_t>(++UndoSelectedLast)] = r.EventID;
    });
}

// Adds to the selection without clearing it first. IDs that no slot shows any more are skipped.
void EventsEditorModel::UNDO_Load_SelectedIDs_List() {
    for (std::int32_t i = 0; i <= UndoSelectedLast && i < static_cast<std::int32_t>(UndoSelectedIDs.size()); ++i) {
        const std::int32_t index = FindRecord(UndoSelectedIDs[static_cast<std::size_t>(i)]);
        if (index >= 0) ViewRecords.Edit(index).Selected = -1;
    }
}

// ---- Commands ----

void EventsEditorModel::DeleteSelectedEvents() {
    // Gathered before sending, because a deletion comes back as EventDeleted, which frees slots.
    std::vector<std::int32_t> ids;
    ViewRecords.ForEachUsed([&ids](std::int32_t, const EventViewRecord& r) {
        if (r.Selected != 0) ids.push_back(r.EventID);
    });
    const bool lengthUpdates = UpdateSongLength_Enabled;
    // Held off during the loop so that the song length is worked out once, by the message after
    // it. The earlier value is restored rather than true, so a caller that had switched updates
    // off keeps them off.
    UpdateSongLength_Enabled = false;
    for (std::int32_t id : ids) EditorSendMsg(Msg_DeleteEvent, ChannelID, id);
    UpdateSongLength_Enabled = lengthUpdates;
    EditorSendMsg(Msg_UpdateSongLength);
    EvEditors_UpdateChannel(ChannelID);
}

// Turns a point in the note area into a snapped start and a row, counted upwards from the bottom.
// With ScrollX 60 and CurZoom 0.05, X 100 gives 160 * 0.05 = 8 beats before snapping. With
// RowHeight 10, Y 605 gives (1280 - 605) / 10 = row 67. The row is not limited here, so callers
// must clamp it.
EventsEditorModel::AddPoint EventsEditorModel::AddPointAt(std::int32_t X, std::int32_t Y) const {
    const double time = std::max(0.0, (static_cast<double>(X) + ScrollX) * CurZoom);
    return {SnapToGrid(time), (128 * RowHeight - Y) / RowHeight};
}

void EventsEditorModel::AddNoteAt(std::int32_t X, std::int32_t Y) {
    const auto [start, row] = AddPointAt(X, Y);
    NoteData note;
    note.Note = static_cast<std::uint8_t>(std::clamp(row, 12, 120));
    note.Velocity = 127;
    note.Length = NewNoteLengthNow();
    EditorSendMsg(Msg_AddEvent, ChannelID, EventType_Note, start, static_cast<const NoteData*>(&note));
    EditorSendMsg(Msg_AddEventsDone);
}

// Adds a major triad on the clicked row. Row 64 gives octave (64 - 12) / 12 = 4 and root 4, so n =
// 48 + 12 + 4 = 64 and the notes are 64, 68 and 71. The octave limit keeps the highest note at
// 102.
void EventsEditorModel::AddQChordAt(std::int32_t X, std::int32_t Y) {
    const auto [start, row] = AddPointAt(X, Y);
    const std::int32_t octave = std::clamp((row - 12) / 12, 1, 6);
    // A point below the last row gives a negative remainder; abs keeps the root within 0..11, as
    // the name table needs.
    const std::int32_t root = std::abs(row % 12);
    QChordData chord;
    chord.Count = 3;
    chord.SetNameText(NoteNameTable[CurrentNotation()][static_cast<std::size_t>(root)]);
    chord.Octave = static_cast<std::uint8_t>(octave);
    chord.Guitar = 0;
    const double length = NewNoteLengthNow();
    chord.Length = length < 1.0 ? 1.0 : length;
    chord.Root = static_cast<std::uint8_t>(root);
    chord.ChordType = 0;
    const std::int32_t n = octave * 12 + 12 + root;
    chord.Notes[0] = static_cast<std::uint8_t>(n);
    chord.Notes[1] = static_cast<std::uint8_t>(n + 4);
    chord.Notes[2] = static_cast<std::uint8_t>(n + 7);
    chord.Repeat = 0;
    chord.Volume = 127;
    chord.Picking = -1;  // the notes start together
    EditorSendMsg(Msg_AddEvent, ChannelID, EventType_QChord, start, static_cast<const QChordData*>(&chord));
    EditorSendMsg(Msg_AddEventsDone);
}

// Returns the earliest start copied, or kEarliestNone when nothing was. The data is read from the
// event list, since a view record holds only part of it.
double EventsEditorModel::Copy_SelectedEvents_To_Clipboard() {
    double earliest = kEarliestNone;
    if (!CC) return earliest;
    ClipboardClass* board = nullptr;
    ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
        if (r.Selected == 0) return;
        double start = 0.0;
        std::int32_t type = -1, id = 0;
        EventData data;
        if (CC->ReadEvent(CC->GetEvent_I(r.EventID), start, type, id, data) < 0) return;
        // The clipboard is replaced only once a first event has been read, so copying with nothing
        // selected leaves its old contents in place.
        if (!board) {
            auto& slot = Clipboards.at(static_cast<std::size_t>(ClipboardIndex));
            slot = std::make_unique<ClipboardClass>();
            board = slot.get();
            board->Clipboard_Is_Empty = false;
            board->ClipboardType = 0;
        }
        board->CC.AddNewEvent(type, start, data, false);
        earliest = std::min(earliest, start);
    });
    return earliest;
}

void EventsEditorModel::Paste_Events_From_Clipboard(double AddStartTime) {
    ClipboardClass* board = Clipboards.at(static_cast<std::size_t>(ClipboardIndex)).get();
    if (!board || board->Clipboard_Is_Empty || board->ClipboardType != 0) return;
    ClearSelection();
    Update_View();
    if (AddStartTime < 0) AddStartTime = 0;
    // One shift for all events keeps their distances: pasting at 8 with a subtracted value of 5
    // moves an event from 6.5 to 9.5.
    const double offset = AddStartTime - board->Get_Events_Starttime_SubVal();
    const std::int32_t slot = GetChannelIndexEx(ChannelID, false);
    const std::uint8_t style = slot >= 0 ? ChannelTable[static_cast<std::size_t>(slot)].Style : 0;
    // The window hears of the added labels once, after the last.
    ++ItemsChangedHeld;
    // The hold counted above must be released on every way out, a throw included.
    try {
        SendPastedEvents(board->CC, offset, style);
    } catch (...) {
        ReleaseItemsChanged();
        throw;
    }
    ReleaseItemsChanged();
    EditorSendMsg(Msg_AddEventsDone);
}

void EventsEditorModel::SendPastedEvents(const ChannelClass& Copied, double Offset, std::uint8_t Style) {
    // GetTotalEvents is taken as the highest index, hence the inclusive bound.
    for (std::int32_t i = 0; i <= Copied.GetTotalEvents(); ++i) {
        double start = 0.0;
        std::int32_t type = -1, id = 0;
        EventData data;
        if (Copied.ReadEvent(i, start, type, id, data) < 0) continue;
        if (type == EventType_AudioClip) continue;
        if (type == EventType_MCEvent) {
            const MCEventData* source = std::get<const MCEventData*>(data);
            // Changed in a copy, because the data belongs to the clipboard, which may be pasted
            // again into a channel of another style.
            MCEventData local = *source;
            if (local.Style != Style) {
                local.Style = Style;
                if (Services().MCEventData_SetDefaults) Services().MCEventData_SetDefaults(local);
                else local.CtrlData[2] = 0;  // the part takes its style's defaults when it loads
            }
            EditorSendMsg(Msg_AddEvent, ChannelID, type, start + Offset, static_cast<const MCEventData*>(&local), true);
            continue;
        }
        EditorSendMsg(Msg_AddEvent, ChannelID, type, start + Offset, MsgArg::FromEventData(data), true);
    }
}

// Division is the number of grid steps in a beat and must be above 0. With 4 the step is 0.25, and
// a start of 1.3 gives 5.2 steps, rounded to 5, so 1.25. The targets are worked out before
// sending, as each move comes back as EventMoved and edits the records.
void EventsEditorModel::AlignSelectedToGrid(std::int32_t Division) {
    const double step = 1.0 / Division;
    std::vector<std::pair<std::int32_t, double>> moves;
    ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
        if (r.Selected != 0) moves.emplace_back(r.EventID, step * RoundHalfUp(r.StartTime / step));
    });
    for (const auto& [id, start] : moves) EditorSendMsg(Msg_SetEventStart, ChannelID, id, start, Const_NoValue);
    EditorSendMsg(Msg_EventStartDone, ChannelID);
}

void EventsEditorModel::ShowTimePropertiesDialog() {
    std::int32_t count = 0;
    double earliest = 4294967296.0;
    double length = 5000.0;
    ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
        if (r.Selected == 0) return;
        ++count;
        earliest = std::min(earliest, r.StartTime);
        // The last resizable record in slot order supplies the length; 5000 stays when no selected
        // event can be resized.
        if (r.CanResize != 0) length = r.Length;
    });
    if (count == 0) {
        ui::MsgBox("You need to select one or more events to access the time properties", ui::Buttons::OK,
                   ui::Icon::Warning);
        return;
    }
    OpenTimePropertiesDialog(length, earliest);
}

// Only queues the request; nothing is shown from here.
void EventsEditorModel::OpenTimePropertiesDialog(double Length, double StartTime) {
    TimePropertiesRequests.push_back({Length, StartTime});
}

void EventsEditorModel::UpdateCursorReadout(std::int32_t X, std::int32_t Y) {
    ReferenceCaption =
        BeatsToBarBeatText(X * CurZoom, 1) + " - " + NoteName((128 * RowHeight - Y) / RowHeight, false);
}

}  // namespace mvr
