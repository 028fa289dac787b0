// The event messages: adding, deleting and changing the events of a channel's
// event list, and the take of an audio channel. The editors send a set message
// per event while a gesture runs and one done message per channel at its end;
// apart from the take, the sender has recorded the undo step.

#include <exception>

#include "program/MsgManagerHandlers.h"
#include "model/GlobalChannelsManager.h"
#include "base/TextRoutines.h"
#include "model/UndoPush.h"

namespace mvr::msg {
namespace {

// The channel a message names by its ID in A1.
struct Channel {
    std::int32_t id;
    std::int32_t slot;
    ChannelRecord& record;
    ChannelObjectsEntry& objects;
    ChannelClass& cc;

    bool IsAudio() const { return IsAudioChannel(record); }
    EventsEditorView* EventsEditor() const { return objects.EventsEditor.get(); }
    AudioEditorView* AudioEditor() const { return objects.AudioEditor.get(); }
};

Channel FindChannel(const MsgArg& a1) {
    const std::int32_t id = ArgLong(a1);
    const std::int32_t slot = RequireChannelIndex(id);
    return Channel{id, slot, ChannelTable[static_cast<std::size_t>(slot)],
                   ChannelObjects[static_cast<std::size_t>(slot)], RequireChannelClass(slot)};
}

// The chord type of a QChord event; -1 for other events and unknown IDs.
std::int32_t ChordTypeOf(const ChannelClass& cc, std::int32_t eventID) {
    double start = 0.0;
    std::int32_t type = -1, id = 0;
    EventData data;
    if (cc.ReadEvent(cc.GetEvent_I(eventID), start, type, id, data) < 0) return -1;
    const auto* chord = std::get_if<const QChordData*>(&data);
    return chord && *chord ? (*chord)->ChordType : -1;
}

// An audio editor reloads the list, keeping its selection, and redraws.
void ReloadAudioEditor(const Channel& c) {
    if (AudioEditorView* ed = c.AudioEditor()) {
        ed->LoadData_From_CC(true);
        ed->UpdateView();
    }
}

// The events editor redraws, the output's curve editors redraw the notes behind
// their curves, and the other events editors redraw this channel's overlay.
void RedrawNotesEverywhere(const Channel& c) {
    if (EventsEditorView* ed = c.EventsEditor()) ed->Update_View();
    PanVolEditors_UpdateOutput(c.record.OutputIndex);
    EvEditors_UpdateChannel(c.id);
}

}  // namespace

void AddRecordedEvent(const MsgArgs& a) {
    const std::int32_t slot = ArgLong(a[1]);
    ChannelClass& cc = RequireChannelClass(slot);
    const std::int32_t index = cc.AddNewEvent_RecMode(ArgLong(a[2]), ArgDouble(a[3]), ArgEventData(a[4]));
    if (EventsEditorView* ed = ChannelObjects[static_cast<std::size_t>(slot)].EventsEditor.get())
        ed->AddEvent(0, index, true, false);
}

void AddEvent(const MsgArgs& a) {
    const Channel c = FindChannel(a[1]);
    const std::int32_t index = c.cc.AddNewEvent(ArgLong(a[2]), ArgDouble(a[3]), ArgEventData(a[4]), false);
    if (index < 0) throw ModelError(FailureKind::Conversion, "the event data does not match the event type");
    const bool select = ArgFlag(a[5]);
    try {
        if (c.IsAudio()) {
            if (AudioEditorView* ed = c.AudioEditor()) ed->AddEvent_From_ChannelClass(0, index, true, select);
        } else if (EventsEditorView* ed = c.EventsEditor()) {
            ed->AddEvent(0, index, false, select);
        }
    } catch (const std::exception& e) {
        // The event is added even when its editor cannot show it.
        ConsoleLog(std::string("Msg_AddEvent: the editor could not show the new event: ") + e.what());
    }
}

void AddEventsDone(const MsgArgs&) {
    SendMsg(Msg_UpdateSongLength);
    const Channel c = FindChannel(MsgArg(LastMsgArg1));
    if (c.IsAudio()) {
        if (AudioEditorView* ed = c.AudioEditor()) ed->UpdateView();
    } else {
        EvEditors_UpdateChannel(c.id);
    }
}

void DeleteEvent(const MsgArgs& a) {
    const Channel c = FindChannel(a[1]);
    const std::int32_t eventID = ArgLong(a[2]);
    c.cc.DeleteEvent(eventID, -1);
    if (c.IsAudio()) {
        if (AudioEditorView* ed = c.AudioEditor()) ed->EventDeleted(eventID);
    } else if (EventsEditorView* ed = c.EventsEditor()) {
        ed->EventDeleted(eventID);
    }
    SendMsg(Msg_UpdateSongLength);
}

void SetEventStart(const MsgArgs& a) {
    const Channel c = FindChannel(a[1]);
    const std::int32_t eventID = ArgLong(a[2]);
    const double newStart = ArgDouble(a[3]);
    const double offset = ArgDouble(a[4]);
    const bool moved = c.cc.Set_Event_StartTime(eventID, newStart, offset, -1);
    if (!moved || c.IsAudio()) return;  // an audio editor catches up at the done message
    if (EventsEditorView* ed = c.EventsEditor()) ed->EventMoved(eventID, newStart, offset);
}

void EventStartDone(const MsgArgs& a) {
    const Channel c = FindChannel(a[1]);
    c.cc.ReSort_StartTime();
    if (c.IsAudio()) {
        ReloadAudioEditor(c);
    } else if (EventsEditorView* ed = c.EventsEditor()) {
        ed->Update_View();
    }
    SendMsg(Msg_UpdateSongLength);
    EvEditors_UpdateChannel(c.id);
}

void SetEventLength(const MsgArgs& a) {
    const Channel c = FindChannel(a[1]);
    const std::int32_t eventID = ArgLong(a[2]);
    const double newLength = ArgDouble(a[3]);
    const double offset = ArgDouble(a[4]);
    c.cc.Set_Event_Length(eventID, newLength, offset);
    if (EventsEditorView* ed = c.EventsEditor()) ed->EventResized(eventID, newLength, offset);
}

void EventLengthDone(const MsgArgs& a) {
    const Channel c = FindChannel(a[1]);
    if (EventsEditorView* ed = c.EventsEditor()) ed->Update_View();
    SendMsg(Msg_UpdateSongLength);
    EvEditors_UpdateChannel(c.id);
}

void SetEventNote(const MsgArgs& a) {
    const Channel c = FindChannel(a[1]);
    const std::int32_t eventID = ArgLong(a[2]);
    const std::int32_t newNote = ArgLong(a[3]);
    const std::int32_t offset = ArgLong(a[4]);
    const std::int32_t before = c.cc.Get_Event_BaseNote(c.cc.GetEvent_I(eventID));
    const bool kept = c.cc.Set_Event_Note(eventID, newNote, offset);
    // A note that ends where it was leaves the editor alone.
    if (!kept || c.cc.Get_Event_BaseNote(c.cc.GetEvent_I(eventID)) == before) return;
    if (EventsEditorView* ed = c.EventsEditor()) ed->EventNoteChanged(eventID, newNote, offset);
}

void EventNoteDone(const MsgArgs& a) { RedrawNotesEverywhere(FindChannel(a[1])); }

void SetEventProperties(const MsgArgs& a) {
    const Channel c = FindChannel(a[1]);
    const std::int32_t eventID = ArgLong(a[2]);
    c.cc.Set_Event_Properties(eventID, ArgEventData(a[3]));
    if (c.IsAudio()) return;  // an audio editor reloads at the done message
    if (EventsEditorView* ed = c.EventsEditor()) ed->EventPropertiesChanged(eventID);
}

void EventPropertiesDone(const MsgArgs& a) {
    const Channel c = FindChannel(a[1]);
    if (c.IsAudio()) ReloadAudioEditor(c);
    else RedrawNotesEverywhere(c);
}

void SetEventVolume(const MsgArgs& a) {
    const Channel c = FindChannel(a[1]);
    if (c.IsAudio()) return;  // clip volume has its own message
    const std::int32_t eventID = ArgLong(a[2]);
    c.cc.Set_Event_Volume(eventID, ArgLong(a[3]), ArgLong(a[4]));
    if (EventsEditorView* ed = c.EventsEditor()) ed->EventPropertiesChanged(eventID);
}

void EventVolumeDone(const MsgArgs& a) {
    const Channel c = FindChannel(a[1]);
    if (c.IsAudio()) return;
    if (EventsEditorView* ed = c.EventsEditor()) ed->Update_View();
    EvEditors_UpdateChannel(c.id);
}

void SetAudioTake(const MsgArgs& a) {
    const Channel c = FindChannel(a[1]);
    RequireUndoStep(UndoPush(UndoPushKind::ChannelRecord, "change take", c.slot));
    c.record.Take = ArgInteger(a[2]);
    c.cc.Add_Special_Mod(ModType_Take);
    if (AudioEditorView* ed = c.AudioEditor()) ed->UpdateView();
}

void SetEventChordType(const MsgArgs& a) {
    const Channel c = FindChannel(a[1]);
    const std::int32_t eventID = ArgLong(a[2]);
    const std::int32_t newType = ArgLong(a[3]);
    const std::int32_t before = ChordTypeOf(c.cc, eventID);
    c.cc.Set_Event_ChordType(eventID, newType);
    // Only a QChord whose chord type changed is drawn again.
    if (before < 0 || ChordTypeOf(c.cc, eventID) == before) return;
    if (EventsEditorView* ed = c.EventsEditor()) ed->EventPropertiesChanged(eventID);
}

void EventChordTypeDone(const MsgArgs& a) { RedrawNotesEverywhere(FindChannel(a[1])); }

}  // namespace mvr::msg
