// The answers of the edit dialogs the menus open: Volume, QChord Config, Piano
// layout and the Music Creator event dialog.

#include <algorithm>
#include <variant>

#include "editors/EditorServices.h"
#include "editors/events/EventsEditorMenus.h"
#include "editors/events/EventsEditorModel.h"
#include "model/ChannelClass.h"
#include "model/ModelGlobals.h"
#include "model/UndoPush.h"

namespace mvr {

namespace {

// Applies the answers of the edit dialogs to the selected events. Each handler enables the main
// window again whatever the answer, and goes on only when the exit value is 1. It then asks for an
// undo step and stops if UndoPush returns false, so that no event is changed without one.
// SelectedIDs gives it a list of its own, because the messages lead to notifications that may edit
// or rebuild the records while they would still be walked. A closing message follows the last
// event.
std::vector<std::int32_t> SelectedIDs(const ViewRecordTable& Records) {
    std::vector<std::int32_t> ids;
    Records.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
        if (r.Selected != 0) ids.push_back(r.EventID);
    });
    return ids;
}

}  // namespace

void EventsEditorModel::frmVolumeObj_Closed(std::int32_t CloseMode, std::int32_t Volume) {
    EnableMainWindow();
    if (CloseMode != 1) return;
    if (!UndoPush(UndoPushKind::ChannelEvents, "Change events volume", UndoChannelIndex())) return;
    for (std::int32_t id : SelectedIDs(ViewRecords))
        EditorSendMsg(Msg_SetEventVolume, ChannelID, id, Volume, std::int32_t{Const_NoValue});
    EditorSendMsg(Msg_EventVolumeDone, ChannelID);
}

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
    // The size test protects the read of Chord[1] below. Both tests come before UndoPush, so an
    // empty answer leaves no undo step.
    if (Chord.size() < 2 || Chord[0] == 0) return;  // the dialog confirms only with a note picked
    if (!UndoPush(UndoPushKind::ChannelEvents, "Change note properties", UndoChannelIndex())) return;
    NoteData note;
    note.Note = Chord[1];
    // Clamped before the cast, which would otherwise wrap: 300 becomes 127, not 44.
    note.Velocity = static_cast<std::uint8_t>(std::clamp(Volume, 0, 127));
    note.Length = 0.0;
    for (std::int32_t id : SelectedIDs(ViewRecords))
        EditorSendMsg(Msg_SetEventProperties, ChannelID, id, static_cast<const NoteData*>(&note));
    EditorSendMsg(Msg_EventPropertiesDone, ChannelID);
}

void EventsEditorModel::frmMCEventPropOBJ_Closed(std::int32_t CloseMode, std::int32_t Note, std::int32_t ChordType,
                                                 const std::uint8_t* dataoffset) {
    EnableMainWindow();
    if (CloseMode != 1) return;
    if (!UndoPush(UndoPushKind::ChannelEvents, "Change event properties", UndoChannelIndex())) return;
    MCCtrlBlock block{};
    // A dataoffset that is not null must point to at least block.size() bytes. With null,
    // RebuildMCEvent gets no block at all rather than one of zeros.
    if (dataoffset) std::copy(dataoffset, dataoffset + block.size(), block.begin());
    for (std::int32_t id : SelectedIDs(ViewRecords)) {
        if (!CC) break;
        double start = 0.0;
        std::int32_t type = -1, eventID = 0;
        EventData data;
        // The selection can mix event types, so events that cannot be read or are of another type
        // are passed over. Each remaining one is rebuilt from its own current data, not from one
        // shared record as in the handlers above.
        if (CC->ReadEvent(CC->GetEvent_I(id), start, type, eventID, data) < 0 || type != EventType_MCEvent) continue;
        MCEventData local = RebuildMCEvent(*std::get<const MCEventData*>(data), Note, ChordType,
                                           dataoffset ? &block : nullptr);
        // Runs before the message, which carries a pointer to local, so that the receiver sees the
        // updated data. The service is optional.
        if (Services().MCEventData_Update) Services().MCEventData_Update(local);
        EditorSendMsg(Msg_SetEventProperties, ChannelID, id, static_cast<const MCEventData*>(&local));
    }
    EditorSendMsg(Msg_EventPropertiesDone, ChannelID);
}

}  // namespace mvr
