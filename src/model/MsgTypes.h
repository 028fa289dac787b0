#pragma once
// The dispatcher's message codes and the variant argument a message carries. The dispatcher itself
// (SendMsg and the handlers) is the program's; the codes and the argument type sit here so that the
// editors' logic, below the program, can build the message sequences it hands to the dispatcher.

#include <cstdint>
#include <string>
#include <variant>

#include "model/EventRecords.h"

namespace mvr {

enum MsgCode : std::int32_t {
    Msg_MoveTempoChange = 0,
    Msg_SetChannelPatch = 1001,
    Msg_SetChannelIntensity = 1002,
    Msg_SetChannelName = 1003,
    Msg_DeleteChannel = 1004,
    Msg_SetChannelPan = 1005,
    Msg_SoloOn = 1006,
    Msg_SoloOff = 1007,
    Msg_SoloToggle = 1008,
    Msg_MuteOn = 1009,
    Msg_MuteOff = 1010,
    Msg_MuteToggle = 1011,
    Msg_SetOutputChannel = 1012,
    Msg_AddChannel = 1013,
    Msg_AddRecordedEvent = 1014,
    Msg_AddEvent = 1015,
    Msg_AddEventsDone = 1016,
    Msg_DeleteEvent = 1017,
    Msg_SetEventStart = 1018,
    Msg_EventStartDone = 1019,
    Msg_SetEventLength = 1020,
    Msg_EventLengthDone = 1021,
    Msg_SetEventNote = 1022,
    Msg_EventNoteDone = 1023,
    Msg_SetEventProperties = 1024,
    Msg_EventPropertiesDone = 1025,
    Msg_SetEventVolume = 1026,
    Msg_EventVolumeDone = 1027,
    Msg_SetAudioTake = 1028,
    Msg_ChannelVolumeFromMap = 1029,
    Msg_SetChannelPatchSlot = 1030,
    Msg_SetEventChordType = 1031,
    Msg_EventChordTypeDone = 1032,
    Msg_SetChannelVolume = 1033,
    Msg_ChannelPanFromMap = 1034,
    Msg_SetRecStart = 1100,
    Msg_SetRecEnd = 1101,
    Msg_SetPlayPos = 1102,
    Msg_UpdateSongLength = 1200,
    Msg_SelectChannel = 1201,
    Msg_AddMark = 1202,
    Msg_DeleteMark = 1203,
    Msg_RenameMark = 1204,
    Msg_OpenPanMap = 1205,
    Msg_OpenVolumeMap = 1206,
    Msg_ShowChannelInPanMap = 1207,
    Msg_ShowChannelInVolumeMap = 1208,
    Msg_MovePanPointTime = 1209,
    Msg_MoveVolumePointTime = 1210,
    Msg_MovePanPointValue = 1211,
    Msg_MoveVolumePointValue = 1212,
    Msg_PanPointsMoved = 1213,
    Msg_VolumePointsMoved = 1214,
    Msg_PanPointsChanged = 1215,
    Msg_VolumePointsChanged = 1216,
    Msg_AddPanPoint = 1217,
    Msg_AddVolumePoint = 1218,
    Msg_PanPointsAdded = 1219,
    Msg_VolumePointsAdded = 1220,
    Msg_DeletePanPoint = 1221,
    Msg_DeleteVolumePoint = 1222,
    Msg_PanPointsDeleted = 1223,
    Msg_VolumePointsDeleted = 1224,
    Msg_SetMarkColor = 1225,
    Msg_MoveChannelMapPointTime = 1230,
    Msg_ChannelMapPointsMoved = 1231,
    Msg_MoveChannelMapPointValue = 1232,
    Msg_ChannelMapPointsChanged = 1233,
    Msg_AddChannelMapPoint = 1234,
    Msg_ChannelMapPointsAdded = 1235,
    Msg_DeleteChannelMapPoint = 1236,
    Msg_ChannelMapPointsDeleted = 1237,
    Msg_OpenChannelMap = 1238,
    Msg_TransposeAll = 1300,
    Msg_ChangeSpeed = 1301,
    Msg_SetTempo = 1302,
    Msg_SetMetronome = 1400,
    Msg_SetShowPianoLayout = 1401,
    Msg_SetUseRecSpeed = 1402,
    Msg_SetOverwriteRecord = 1403,
    Msg_SetScrollEditor = 1404,
    Msg_SetBarChord = 1500,
    Msg_InsertBars = 1501,
    Msg_DeleteBars = 1502,
    Msg_AddTempoChange = 1600,
    Msg_DeleteTempoChange = 1601,
    Msg_SetTempoChangeBPM = 1602,
    Msg_SetAudioClipVolume = 1700,
    Msg_AudioClipsChanged = 1701,
    Msg_SplitAudioClip = 1702,
    Msg_ChannelFXChanged = 1800,
    Msg_ChannelVSTChanged = 1801,
};

// One argument: missing, a number of one of the program's kinds, a text, or the
// address of the caller's event data record (which the event list copies during
// the call and does not keep).
class MsgArg {
public:
    struct Missing {};
    using Value = std::variant<Missing, bool, std::int16_t, std::int32_t, float, double, std::string,
                               const NoteData*, const QChordData*, const BlockPayload*, const MCEventData*,
                               const AudioClipData*>;

    MsgArg() = default;
    MsgArg(bool v) : v_(v) {}
    MsgArg(std::int16_t v) : v_(v) {}
    MsgArg(std::int32_t v) : v_(v) {}
    MsgArg(float v) : v_(v) {}
    MsgArg(double v) : v_(v) {}
    MsgArg(const char* v) : v_(std::string(v)) {}
    MsgArg(std::string v) : v_(std::move(v)) {}
    MsgArg(const NoteData* v) : v_(v) {}
    MsgArg(const QChordData* v) : v_(v) {}
    MsgArg(const BlockPayload* v) : v_(v) {}
    MsgArg(const MCEventData* v) : v_(v) {}
    MsgArg(const AudioClipData* v) : v_(v) {}
    // An event list's data as it gives it: none is missing, a patch index a Long.
    static MsgArg FromEventData(const EventData& data);

    bool IsMissing() const { return std::holds_alternative<Missing>(v_); }
    const Value& Get() const { return v_; }

private:
    Value v_;
};

}  // namespace mvr
