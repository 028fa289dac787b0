#pragma once
// The dispatcher's handlers, one per code, shared between the files that hold
// them. Not for use outside the dispatcher: send messages with SendMsg.

#include <array>
#include <cstdint>

#include "program/MsgManager.h"

namespace mvr::msg {

// The arguments of one message, A1 at index 1 .. A8 at index 8 (index 0 unused).
using MsgArgs = std::array<MsgArg, 9>;

// Event messages.
void AddRecordedEvent(const MsgArgs& a);
void AddEvent(const MsgArgs& a);
void AddEventsDone(const MsgArgs& a);
void DeleteEvent(const MsgArgs& a);
void SetEventStart(const MsgArgs& a);
void EventStartDone(const MsgArgs& a);
void SetEventLength(const MsgArgs& a);
void EventLengthDone(const MsgArgs& a);
void SetEventNote(const MsgArgs& a);
void EventNoteDone(const MsgArgs& a);
void SetEventProperties(const MsgArgs& a);
void EventPropertiesDone(const MsgArgs& a);
void SetEventVolume(const MsgArgs& a);
void EventVolumeDone(const MsgArgs& a);
void SetAudioTake(const MsgArgs& a);
void SetEventChordType(const MsgArgs& a);
void EventChordTypeDone(const MsgArgs& a);

// Channel messages.
std::int32_t AddChannel(const MsgArgs& a);
void DeleteChannel(const MsgArgs& a);
void SetChannelPatch(const MsgArgs& a);
void SetChannelIntensity(const MsgArgs& a);
void SetChannelName(const MsgArgs& a);
void SetChannelPan(const MsgArgs& a);
enum class FlagChange { On, Off, Toggle };
void SetSolo(const MsgArgs& a, FlagChange change);
void SetMute(const MsgArgs& a, FlagChange change);
void SetOutputChannel(const MsgArgs& a);
void SetChannelPatchSlot(const MsgArgs& a);
void SetChannelVolume(const MsgArgs& a);
void SelectChannel(const MsgArgs& a);

}  // namespace mvr::msg
