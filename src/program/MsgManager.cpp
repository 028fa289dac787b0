// The dispatcher's frame: arguments and their conversions, the dispatcher state,
// the routing of every code, and the handlers of the song-length follow-up and
// the overwrite option.

#include "program/MsgManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "program/MsgManagerHandlers.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "platform/numeric/ParseNumber.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "platform/time/Clock.h"

namespace mvr {

std::int32_t LastMsgArg1 = 0;
std::int32_t PrevMsgCode = 0;
std::int32_t CurMsgCode = 0;
std::int64_t LastOverwriteMsgTime = 0;
bool TempoChanged = false;
double PendingSeekPos = -1.0;
bool UpdateSongLength_Enabled = true;

namespace {

DispatcherServices g_services;
// Whether Msg_SetOverwriteRecord has been applied in this run.
bool g_overwriteApplied = false;

constexpr std::int64_t kOverwriteGuardMs = 50;

// Every code of the table, ascending.
constexpr std::array<std::int32_t, 92> kCodes = {
    0,    1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018,
    1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1100, 1101,
    1102, 1200, 1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210, 1211, 1212, 1213, 1214, 1215, 1216,
    1217, 1218, 1219, 1220, 1221, 1222, 1223, 1224, 1225, 1230, 1231, 1232, 1233, 1234, 1235, 1236, 1237, 1238,
    1300, 1301, 1302, 1400, 1401, 1402, 1403, 1404, 1500, 1501, 1502, 1600, 1601, 1602, 1700, 1701, 1702, 1800,
    1801};

[[noreturn]] void ConversionFails(const char* target) {
    throw ModelError(FailureKind::Conversion, std::string("an argument does not convert to ") + target);
}

std::string NumberText(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

void UpdateSongLengthHandler() {
    if (!UpdateSongLength_Enabled) return;
    UpdateSongLength();
    PanVolMaps_SongLengthChanged();
}

void SetOverwriteRecordHandler(const msg::MsgArgs& a) {
    const std::int64_t now = g_services.NowMs ? g_services.NowMs() : clock::MonotonicMs();
    const std::int64_t elapsed = now - LastOverwriteMsgTime;
    if (g_overwriteApplied && elapsed >= 0 && elapsed < kOverwriteGuardMs) return;
    g_overwriteApplied = true;
    LastOverwriteMsgTime = now;
    const bool on = ArgBoolean(a[1]);
    if (RecorderView* rec = Views().Recorder) rec->SetOptionCheck(RecorderOption::OverwriteData, on ? 1 : 0);
    if (MainWindowView* main = Views().Main) {
        main->SetMenuCheck(OptionMenuEntry::Record_Overwrite, on);
        main->SetOptionPicture(1, on);
    }
}

std::int32_t Dispatch(std::int32_t code, const msg::MsgArgs& a) {
    switch (code) {
        case Msg_AddChannel: return msg::AddChannel(a);
        case Msg_DeleteChannel: msg::DeleteChannel(a); break;
        case Msg_SetChannelPatch: msg::SetChannelPatch(a); break;
        case Msg_SetChannelIntensity: msg::SetChannelIntensity(a); break;
        case Msg_SetChannelName: msg::SetChannelName(a); break;
        case Msg_SetChannelPan: msg::SetChannelPan(a); break;
        case Msg_SoloOn: msg::SetSolo(a, msg::FlagChange::On); break;
        case Msg_SoloOff: msg::SetSolo(a, msg::FlagChange::Off); break;
        case Msg_SoloToggle: msg::SetSolo(a, msg::FlagChange::Toggle); break;
        case Msg_MuteOn: msg::SetMute(a, msg::FlagChange::On); break;
        case Msg_MuteOff: msg::SetMute(a, msg::FlagChange::Off); break;
        case Msg_MuteToggle: msg::SetMute(a, msg::FlagChange::Toggle); break;
        case Msg_SetOutputChannel: msg::SetOutputChannel(a); break;
        case Msg_SetChannelPatchSlot: msg::SetChannelPatchSlot(a); break;
        case Msg_SetChannelVolume: msg::SetChannelVolume(a); break;
        case Msg_SelectChannel: msg::SelectChannel(a); break;
        case Msg_AddRecordedEvent: msg::AddRecordedEvent(a); break;
        case Msg_AddEvent: msg::AddEvent(a); break;
        case Msg_AddEventsDone: msg::AddEventsDone(a); break;
        case Msg_DeleteEvent: msg::DeleteEvent(a); break;
        case Msg_SetEventStart: msg::SetEventStart(a); break;
        case Msg_EventStartDone: msg::EventStartDone(a); break;
        case Msg_SetEventLength: msg::SetEventLength(a); break;
        case Msg_EventLengthDone: msg::EventLengthDone(a); break;
        case Msg_SetEventNote: msg::SetEventNote(a); break;
        case Msg_EventNoteDone: msg::EventNoteDone(a); break;
        case Msg_SetEventProperties: msg::SetEventProperties(a); break;
        case Msg_EventPropertiesDone: msg::EventPropertiesDone(a); break;
        case Msg_SetEventVolume: msg::SetEventVolume(a); break;
        case Msg_EventVolumeDone: msg::EventVolumeDone(a); break;
        case Msg_SetAudioTake: msg::SetAudioTake(a); break;
        case Msg_SetEventChordType: msg::SetEventChordType(a); break;
        case Msg_EventChordTypeDone: msg::EventChordTypeDone(a); break;
        case Msg_UpdateSongLength: UpdateSongLengthHandler(); break;
        case Msg_SetOverwriteRecord: SetOverwriteRecordHandler(a); break;

        // Handled by the windows' and engines' own issues; routed here so that
        // the codes already move the dispatcher state.
        case Msg_MoveTempoChange:
        case Msg_ChannelVolumeFromMap:
        case Msg_ChannelPanFromMap:
        case Msg_SetRecStart:
        case Msg_SetRecEnd:
        case Msg_SetPlayPos:
        case Msg_AddMark:
        case Msg_DeleteMark:
        case Msg_RenameMark:
        case Msg_OpenPanMap:
        case Msg_OpenVolumeMap:
        case Msg_ShowChannelInPanMap:
        case Msg_ShowChannelInVolumeMap:
        case Msg_MovePanPointTime:
        case Msg_MoveVolumePointTime:
        case Msg_MovePanPointValue:
        case Msg_MoveVolumePointValue:
        case Msg_PanPointsMoved:
        case Msg_VolumePointsMoved:
        case Msg_PanPointsChanged:
        case Msg_VolumePointsChanged:
        case Msg_AddPanPoint:
        case Msg_AddVolumePoint:
        case Msg_PanPointsAdded:
        case Msg_VolumePointsAdded:
        case Msg_DeletePanPoint:
        case Msg_DeleteVolumePoint:
        case Msg_PanPointsDeleted:
        case Msg_VolumePointsDeleted:
        case Msg_SetMarkColor:
        case Msg_MoveChannelMapPointTime:
        case Msg_ChannelMapPointsMoved:
        case Msg_MoveChannelMapPointValue:
        case Msg_ChannelMapPointsChanged:
        case Msg_AddChannelMapPoint:
        case Msg_ChannelMapPointsAdded:
        case Msg_DeleteChannelMapPoint:
        case Msg_ChannelMapPointsDeleted:
        case Msg_OpenChannelMap:
        case Msg_TransposeAll:
        case Msg_ChangeSpeed:
        case Msg_SetTempo:
        case Msg_SetMetronome:
        case Msg_SetShowPianoLayout:
        case Msg_SetUseRecSpeed:
        case Msg_SetScrollEditor:
        case Msg_SetBarChord:
        case Msg_InsertBars:
        case Msg_DeleteBars:
        case Msg_AddTempoChange:
        case Msg_DeleteTempoChange:
        case Msg_SetTempoChangeBPM:
        case Msg_SetAudioClipVolume:
        case Msg_AudioClipsChanged:
        case Msg_SplitAudioClip:
        case Msg_ChannelFXChanged:
        case Msg_ChannelVSTChanged:
        default: break;
    }
    return 0;
}

}  // namespace

bool IsKnownMsgCode(std::int32_t Code) { return std::binary_search(kCodes.begin(), kCodes.end(), Code); }

MsgArg MsgArg::FromEventData(const EventData& data) {
    return std::visit(
        [](const auto& v) -> MsgArg {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) return MsgArg();
            else return MsgArg(v);
        },
        data);
}

// --- Conversions -------------------------------------------------------------------------

std::optional<double> TryArgDouble(const MsgArg& a) {
    return std::visit(
        [](const auto& v) -> std::optional<double> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) return v ? -1.0 : 0.0;
            else if constexpr (std::is_arithmetic_v<T>) return static_cast<double>(v);
            else if constexpr (std::is_same_v<T, std::string>) return ParseDecimal(v);
            else return std::nullopt;
        },
        a.Get());
}

std::optional<std::int32_t> TryArgLong(const MsgArg& a) {
    if (const auto* i = std::get_if<std::int32_t>(&a.Get())) return *i;
    const std::optional<double> d = TryArgDouble(a);
    if (!d) return std::nullopt;
    return RoundToLong(*d);
}

std::int32_t ArgLong(const MsgArg& a) {
    const auto v = TryArgLong(a);
    if (!v) ConversionFails("Long");
    return *v;
}

std::int16_t ArgInteger(const MsgArg& a) {
    const auto v = TryArgLong(a);
    if (!v || *v < std::numeric_limits<std::int16_t>::min() || *v > std::numeric_limits<std::int16_t>::max())
        ConversionFails("Integer");
    return static_cast<std::int16_t>(*v);
}

std::uint8_t ArgByte(const MsgArg& a) {
    const auto v = TryArgLong(a);
    if (!v || *v < 0 || *v > 255) ConversionFails("Byte");
    return static_cast<std::uint8_t>(*v);
}

double ArgDouble(const MsgArg& a) {
    const auto v = TryArgDouble(a);
    if (!v || std::isnan(*v)) ConversionFails("Double");
    return *v;
}

float ArgSingle(const MsgArg& a) {
    const double v = ArgDouble(a);
    if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()))) ConversionFails("Single");
    return static_cast<float>(v);
}

bool ArgBoolean(const MsgArg& a) {
    if (const auto* s = std::get_if<std::string>(&a.Get())) {
        const std::string t = text::ToLower(text::TrimBlanks(*s));
        if (t == "true") return true;
        if (t == "false") return false;
    }
    const auto v = TryArgDouble(a);
    if (!v) ConversionFails("Boolean");
    return *v != 0.0;
}

std::string ArgString(const MsgArg& a) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) return v;
            else if constexpr (std::is_same_v<T, bool>) return v ? "True" : "False";
            else if constexpr (std::is_integral_v<T>) return std::to_string(v);
            else if constexpr (std::is_floating_point_v<T>) return NumberText(static_cast<double>(v));
            else ConversionFails("String");
        },
        a.Get());
}

EventData ArgEventData(const MsgArg& a) {
    return std::visit(
        [&a](const auto& v) -> EventData {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_pointer_v<T>) {
                if (!v) ConversionFails("an event data record");
                return EventData(v);
            } else {
                return EventData(ArgLong(a));
            }
        },
        a.Get());
}

bool ArgFlag(const MsgArg& a) {
    const auto v = TryArgDouble(a);
    return v && *v != 0.0;
}

// --- The frame ----------------------------------------------------------------------------

std::int32_t SendMsg(std::int32_t Code, MsgArg A1, MsgArg A2, MsgArg A3, MsgArg A4, MsgArg A5, MsgArg A6,
                     MsgArg A7, MsgArg A8) {
    const msg::MsgArgs args{MsgArg(), std::move(A1), std::move(A2), std::move(A3), std::move(A4),
                            std::move(A5), std::move(A6), std::move(A7), std::move(A8)};
    if (const auto a1 = TryArgLong(args[1])) LastMsgArg1 = *a1;
    PrevMsgCode = CurMsgCode;
    CurMsgCode = Code;
    return Dispatch(Code, args);
}

DispatcherServices& MsgServices() { return g_services; }

void ResetMsgManager() {
    LastMsgArg1 = 0;
    PrevMsgCode = 0;
    CurMsgCode = 0;
    LastOverwriteMsgTime = 0;
    g_overwriteApplied = false;
    TempoChanged = false;
    PendingSeekPos = -1.0;
    UpdateSongLength_Enabled = true;
    g_services = DispatcherServices{};
}

}  // namespace mvr
