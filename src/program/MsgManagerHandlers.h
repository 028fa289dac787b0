#pragma once
// The dispatcher's handlers, one per code, shared between the files that hold
// them. Not for use outside the dispatcher: send messages with SendMsg.

#include <array>
#include <cstdint>

#include "model/UndoPush.h"
#include "program/MsgManager.h"

namespace mvr::msg {

// The arguments of one message, A1 at index 1 .. A8 at index 8 (index 0 unused).
using MsgArgs = std::array<MsgArg, 9>;

// Ends the message unless its undo step was recorded (the push told the user
// why): an edit whose step is missing would change history.
void RequireUndoStep(const UndoPushResult& Pushed);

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
void ChannelFXChanged(const MsgArgs& a);
void ChannelVSTChanged(const MsgArgs& a);

// Tempo, transport, mark, song, option, bar and audio-clip messages.
void MoveTempoChange(const MsgArgs& a);
void AddTempoChange(const MsgArgs& a);
void DeleteTempoChange(const MsgArgs& a);
void SetTempoChangeBPM(const MsgArgs& a);
void SetTempo(const MsgArgs& a);
void SetRecStart(const MsgArgs& a);
void SetRecEnd(const MsgArgs& a);
void SetPlayPos(const MsgArgs& a);
void UpdateSongLength(const MsgArgs& a);
void AddMark(const MsgArgs& a);
void DeleteMark(const MsgArgs& a);
void RenameMark(const MsgArgs& a);
void SetMarkColor(const MsgArgs& a);
void TransposeAll(const MsgArgs& a);
void ChangeSpeed(const MsgArgs& a);
// The four recording options and the speed label (code 1400..1404).
void SetRecordingOption(std::int32_t code, const MsgArgs& a);
// Forgets the overwrite option's last time (a program start).
void ResetOptionState();
void SetBarChord(const MsgArgs& a);
void InsertBars(const MsgArgs& a);
void DeleteBars(const MsgArgs& a);
void SetAudioClipVolume(const MsgArgs& a);
void AudioClipsChanged(const MsgArgs& a);
void SplitAudioClip(const MsgArgs& a);

// Automation-curve messages.
enum class CurveKind { Pan, Volume };
void OpenOutputCurve(const MsgArgs& a, CurveKind kind);
void ShowChannelInOutputCurve(const MsgArgs& a, CurveKind kind);
void OpenChannelMap(const MsgArgs& a);
// Point messages: move in time, change value, add, delete.
enum class PointChange { Time, Value, Add, Delete };
void ChangeOutputCurvePoint(const MsgArgs& a, CurveKind kind, PointChange change);
void ChangeChannelCurvePoint(const MsgArgs& a, PointChange change);
// The refresh messages sent when a gesture ends.
void RefreshOutputCurve(const MsgArgs& a, CurveKind kind);
void RefreshChannelCurve(const MsgArgs& a);
void ChannelVolumeFromMap(const MsgArgs& a);
void ChannelPanFromMap(const MsgArgs& a);

}  // namespace mvr::msg
