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
#include "base/TextRoutines.h"

namespace mvr {

// The first argument of the latest send whose first argument converts to a Long; a send without
// such an argument leaves the older value in place.
std::int32_t LastMsgArg1 = 0;
// Code of the send that began before the current one, nested sends included.
std::int32_t PrevMsgCode = 0;
std::int32_t CurMsgCode = 0;
std::int64_t LastOverwriteMsgTime = 0;

namespace {

DispatcherServices g_services;
// How many sends are under way: a failure ends every nested send up to the
// first one, which is the boundary.
std::int32_t g_sendDepth = 0;
// Cleared when an outermost send starts and filled when it fails. Nested sends neither clear nor
// fill it.
std::optional<MsgFailure> g_lastFailure;

// Every code of the table, ascending.
constexpr std::array<std::int32_t, 92> kCodes = {
    0,    1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018,
    1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1100, 1101,
    1102, 1200, 1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210, 1211, 1212, 1213, 1214, 1215, 1216,
    1217, 1218, 1219, 1220, 1221, 1222, 1223, 1224, 1225, 1230, 1231, 1232, 1233, 1234, 1235, 1236, 1237, 1238,
    1300, 1301, 1302, 1400, 1401, 1402, 1403, 1404, 1500, 1501, 1502, 1600, 1601, 1602, 1700, 1701, 1702, 1800,
    1801};

// Raised as a ModelError so that the outermost SendMsg records it like any other refused message.
// Being noreturn, it lets callers read their optional right after the check and lets a branch of
// ArgString end without a value.
[[noreturn]] void ConversionFails(const char* target) {
    throw ModelError(FailureKind::Conversion, std::string("an argument does not convert to ") + target);
}

// to_chars gives the shortest text that reads back as the same number, with a point whatever the
// locale: 0.5 gives "0.5". 64 characters are ample for that form.
std::string NumberText(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Routes a code to its handler and lets the handler's exceptions pass to SendMsg. AddChannel alone
// supplies a result; the other codes return 0, so 0 from them tells the caller nothing beyond the
// absence of a failure.
std::int32_t Dispatch(std::int32_t code, const msg::MsgArgs& a) {
    using msg::CurveKind;
    using msg::PointChange;
    switch (code) {
        case Msg_AddChannel: return msg::AddChannel(a);
        case Msg_DeleteChannel: msg::DeleteChannel(a); break;
        case Msg_SetChannelPatch: msg::SetChannelPatch(a); break;
        case Msg_SetChannelIntensity: msg::SetChannelIntensity(a); break;
        case Msg_SetChannelName: msg::SetChannelName(a); break;
        case Msg_SetChannelPan: msg::SetChannelPan(a); break;
        // On, off and toggle share one handler per flag; the code survives only as the FlagChange
        // passed along.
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
        case Msg_ChannelFXChanged: msg::ChannelFXChanged(a); break;
        case Msg_ChannelVSTChanged: msg::ChannelVSTChanged(a); break;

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

        case Msg_MoveTempoChange: msg::MoveTempoChange(a); break;
        case Msg_AddTempoChange: msg::AddTempoChange(a); break;
        case Msg_DeleteTempoChange: msg::DeleteTempoChange(a); break;
        case Msg_SetTempoChangeBPM: msg::SetTempoChangeBPM(a); break;
        case Msg_SetTempo: msg::SetTempo(a); break;
        case Msg_SetRecStart: msg::SetRecStart(a); break;
        case Msg_SetRecEnd: msg::SetRecEnd(a); break;
        case Msg_SetPlayPos: msg::SetPlayPos(a); break;
        case Msg_UpdateSongLength: msg::UpdateSongLength(a); break;
        case Msg_AddMark: msg::AddMark(a); break;
        case Msg_DeleteMark: msg::DeleteMark(a); break;
        case Msg_RenameMark: msg::RenameMark(a); break;
        case Msg_SetMarkColor: msg::SetMarkColor(a); break;
        case Msg_TransposeAll: msg::TransposeAll(a); break;
        case Msg_ChangeSpeed: msg::ChangeSpeed(a); break;
        // Five options share one handler, which is given the code as well because the arguments
        // alone do not tell it which option is meant.
        case Msg_SetMetronome:
        case Msg_SetShowPianoLayout:
        case Msg_SetUseRecSpeed:
        case Msg_SetOverwriteRecord:
        case Msg_SetScrollEditor: msg::SetRecordingOption(code, a); break;
        case Msg_SetBarChord: msg::SetBarChord(a); break;
        case Msg_InsertBars: msg::InsertBars(a); break;
        case Msg_DeleteBars: msg::DeleteBars(a); break;
        case Msg_SetAudioClipVolume: msg::SetAudioClipVolume(a); break;
        case Msg_AudioClipsChanged: msg::AudioClipsChanged(a); break;
        case Msg_SplitAudioClip: msg::SplitAudioClip(a); break;

        // Pan and volume run through the same handlers, told apart by CurveKind, so a change to
        // one of those handlers affects both curves. The channel curve has handlers of its own.
        case Msg_OpenPanMap: msg::OpenOutputCurve(a, CurveKind::Pan); break;
        case Msg_OpenVolumeMap: msg::OpenOutputCurve(a, CurveKind::Volume); break;
        case Msg_ShowChannelInPanMap: msg::ShowChannelInOutputCurve(a, CurveKind::Pan); break;
        case Msg_ShowChannelInVolumeMap: msg::ShowChannelInOutputCurve(a, CurveKind::Volume); break;
        case Msg_OpenChannelMap: msg::OpenChannelMap(a); break;
        case Msg_MovePanPointTime: msg::ChangeOutputCurvePoint(a, CurveKind::Pan, PointChange::Time); break;
        case Msg_MoveVolumePointTime: msg::ChangeOutputCurvePoint(a, CurveKind::Volume, PointChange::Time); break;
        case Msg_MovePanPointValue: msg::ChangeOutputCurvePoint(a, CurveKind::Pan, PointChange::Value); break;
        case Msg_MoveVolumePointValue: msg::ChangeOutputCurvePoint(a, CurveKind::Volume, PointChange::Value); break;
        case Msg_AddPanPoint: msg::ChangeOutputCurvePoint(a, CurveKind::Pan, PointChange::Add); break;
        case Msg_AddVolumePoint: msg::ChangeOutputCurvePoint(a, CurveKind::Volume, PointChange::Add); break;
        case Msg_DeletePanPoint: msg::ChangeOutputCurvePoint(a, CurveKind::Pan, PointChange::Delete); break;
        case Msg_DeleteVolumePoint: msg::ChangeOutputCurvePoint(a, CurveKind::Volume, PointChange::Delete); break;
        case Msg_MoveChannelMapPointTime: msg::ChangeChannelCurvePoint(a, PointChange::Time); break;
        case Msg_MoveChannelMapPointValue: msg::ChangeChannelCurvePoint(a, PointChange::Value); break;
        case Msg_AddChannelMapPoint: msg::ChangeChannelCurvePoint(a, PointChange::Add); break;
        case Msg_DeleteChannelMapPoint: msg::ChangeChannelCurvePoint(a, PointChange::Delete); break;
        // Moved, changed, added and deleted all lead to the same refresh, which is not told which
        // of them happened.
        case Msg_PanPointsMoved:
        case Msg_PanPointsChanged:
        case Msg_PanPointsAdded:
        case Msg_PanPointsDeleted: msg::RefreshOutputCurve(a, CurveKind::Pan); break;
        case Msg_VolumePointsMoved:
        case Msg_VolumePointsChanged:
        case Msg_VolumePointsAdded:
        case Msg_VolumePointsDeleted: msg::RefreshOutputCurve(a, CurveKind::Volume); break;
        case Msg_ChannelMapPointsMoved:
        case Msg_ChannelMapPointsChanged:
        case Msg_ChannelMapPointsAdded:
        case Msg_ChannelMapPointsDeleted: msg::RefreshChannelCurve(a); break;
        case Msg_ChannelVolumeFromMap: msg::ChannelVolumeFromMap(a); break;
        case Msg_ChannelPanFromMap: msg::ChannelPanFromMap(a); break;
        // An unlisted code is ignored and returns 0 without a recorded failure; a caller that must
        // tell the difference can ask IsKnownMsgCode first.
        default: break;
    }
    return 0;
}

}  // namespace

// The binary search relies on kCodes staying in ascending order: a code inserted out of place
// could be missed, or hide others. Dispatch does not consult this table, so a new message has to
// be added in both places.
bool IsKnownMsgCode(std::int32_t Code) { return std::binary_search(kCodes.begin(), kCodes.end(), Code); }

// --- Conversions -------------------------------------------------------------------------

std::optional<double> TryArgDouble(const MsgArg& a) {
    return std::visit(
        [](const auto& v) -> std::optional<double> {
            using T = std::decay_t<decltype(v)>;
            // bool has to be tested before the arithmetic case, which would also accept it and
            // give 1. True counts as -1 here, so ArgLong reads it as -1 and ArgByte refuses it as
            // negative.
            if constexpr (std::is_same_v<T, bool>) return v ? -1.0 : 0.0;
            else if constexpr (std::is_arithmetic_v<T>) return static_cast<double>(v);
            else if constexpr (std::is_same_v<T, std::string>) return ParseDecimal(v);
            else return std::nullopt;
        },
        a.Get());
}

std::optional<std::int32_t> TryArgLong(const MsgArg& a) {
    // A 32-bit integer is returned as it is; the other kinds go through TryArgDouble and are
    // rounded, so numeric text is accepted too.
    if (const auto* i = std::get_if<std::int32_t>(&a.Get())) return *i;
    const std::optional<double> d = TryArgDouble(a);
    if (!d) return std::nullopt;
    return RoundToLong(*d);
}

// The strict form of TryArgLong: an argument without a number ends the message with a Conversion
// failure instead of giving a default.
std::int32_t ArgLong(const MsgArg& a) {
    const auto v = TryArgLong(a);
    if (!v) ConversionFails("Long");
    return *v;
}

std::int16_t ArgInteger(const MsgArg& a) {
    const auto v = TryArgLong(a);
    // The range is checked on the rounded Long before narrowing, so 40000 fails instead of
    // wrapping to -25536.
    if (!v || *v < std::numeric_limits<std::int16_t>::min() || *v > std::numeric_limits<std::int16_t>::max())
        ConversionFails("Integer");
    return static_cast<std::int16_t>(*v);
}

std::uint8_t ArgByte(const MsgArg& a) {
    const auto v = TryArgLong(a);
    // Checked before the cast for the same reason: 256 would otherwise turn into 0 unnoticed.
    if (!v || *v < 0 || *v > 255) ConversionFails("Byte");
    return static_cast<std::uint8_t>(*v);
}

double ArgDouble(const MsgArg& a) {
    const auto v = TryArgDouble(a);
    // NaN is refused here because it slips past later range tests, every ordered comparison with
    // it being false. Infinity is let through.
    if (!v || std::isnan(*v)) ConversionFails("Double");
    return *v;
}

float ArgSingle(const MsgArg& a) {
    const double v = ArgDouble(a);
    // Converting a double beyond float's range is undefined, so the size is tested first.
    // Infinity, which ArgDouble accepts, fails here.
    if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()))) ConversionFails("Single");
    return static_cast<float>(v);
}

bool ArgBoolean(const MsgArg& a) {
    // The two words are recognised before any number parsing, ignoring case and surrounding
    // blanks. Other text has to parse as a number, where zero is false and anything else true; if
    // it does not parse, the conversion fails.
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
            // Again bool comes before the integral case, which would write it as "1" or "0"
            // instead of "True" or "False".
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
            // An argument holding a pointer is taken as the record itself, and a null one is a
            // conversion failure. Any other kind is converted whole by ArgLong, with that
            // function's rounding and failures, and the record is built from the number.
            if constexpr (std::is_pointer_v<T>) {
                if (!v) ConversionFails("an event data record");
                return EventData(v);
            } else {
                return EventData(ArgLong(a));
            }
        },
        a.Get());
}

// The lenient counterpart of ArgBoolean: it never reports a conversion failure, and an argument
// with no number counts as false. Text goes straight to the number parser, without ArgBoolean's
// check for the words.
bool ArgFlag(const MsgArg& a) {
    const auto v = TryArgDouble(a);
    return v && *v != 0.0;
}

// --- The frame ----------------------------------------------------------------------------

std::int32_t SendMsg(std::int32_t Code, MsgArg A1, MsgArg A2, MsgArg A3, MsgArg A4, MsgArg A5, MsgArg A6,
                     MsgArg A7, MsgArg A8) {
    // Slot 0 is an empty placeholder, so that args[1] is A1 and handlers can use the same numbers
    // as the parameters.
    const msg::MsgArgs args{MsgArg(), std::move(A1), std::move(A2), std::move(A3), std::move(A4),
                            std::move(A5), std::move(A6), std::move(A7), std::move(A8)};
    // Recorded before dispatching, so a handler sees its own first argument here, and a nested
    // send with a convertible first argument replaces it.
    if (const auto a1 = TryArgLong(args[1])) LastMsgArg1 = *a1;
    // Both codes shift before the handler runs, so it finds the preceding message in PrevMsgCode.
    // Nested sends shift them too and nothing is put back on return: if 1001 sends 1700, the pair
    // stays 1001 and 1700 afterwards.
    PrevMsgCode = CurMsgCode;
    CurMsgCode = Code;
    if (g_sendDepth > 0) {
        ++g_sendDepth;
        // The destructor lowers the depth on a normal return and during unwinding alike. There is
        // no catch here on purpose: the exception has to travel through the outer handler, cutting
        // it short, up to the outermost send.
        struct Leave {
            ~Leave() { --g_sendDepth; }
        } leave;
        return Dispatch(Code, args);
    }
    // Reached by an outermost send only, so LastMsgFailure afterwards speaks of this message and
    // its nested ones, not of an earlier one.
    g_lastFailure.reset();
    ++g_sendDepth;
    try {
        const std::int32_t result = Dispatch(Code, args);
        --g_sendDepth;
        return result;
    } catch (const ModelError& e) {
        // The depth has to return to 0 on the failure paths as well; otherwise the next outermost
        // send would be taken for a nested one and its exceptions would reach the caller.
        --g_sendDepth;
        // Code is the outermost message's, even when a nested send threw; only the kind and the
        // text describe the actual cause.
        g_lastFailure = MsgFailure{Code, e.Kind(), e.what()};
        // A refused edit did not happen: the next message follows the one before it
        // (a run of BPM edits starts its undo step again).
        if (e.Kind() == FailureKind::UndoNotRecorded) CurMsgCode = PrevMsgCode;
    } catch (const std::exception& e) {
        // Not a broken precondition: a file or a library failed under the message.
        --g_sendDepth;
        // An empty kind is how a reader of the failure tells a file or library error from a
        // ModelError.
        g_lastFailure = MsgFailure{Code, std::nullopt, e.what()};
    }
    ConsoleLog("Message " + std::to_string(Code) + " failed: " + g_lastFailure->What);
    // Both catch blocks end here, so after a failure the caller gets a value instead of an
    // exception. The details stay in LastMsgFailure.
    return Const_NoValue;
}

// Refers to the live record, so copy it before sending another message: the next outermost send
// clears it.
const std::optional<MsgFailure>& LastMsgFailure() { return g_lastFailure; }

void ResetMsgFailure() { g_lastFailure.reset(); }

namespace msg {

// Turns a failed undo push into an exception, which stops the calling handler at this point. Its
// kind, UndoNotRecorded, is what makes SendMsg take back CurMsgCode, and the message names the
// file concerned.
void RequireUndoStep(const UndoPushResult& Pushed) {
    if (!Pushed) throw ModelError(FailureKind::UndoNotRecorded, kUndoFileErrorMessage + Pushed.File);
}

}  // namespace msg

// Gives the one shared instance for reading or changing. ResetMsgManager assigns over it in place,
// so a reference kept by a caller stays valid but then shows the default services.
DispatcherServices& MsgServices() { return g_services; }

// Returns the dispatcher, the option state and a few shared model values to their starting state.
// Call it between messages only: inside a handler, the running send would still lower the zeroed
// depth afterwards and leave it at -1.
void ResetMsgManager() {
    LastMsgArg1 = 0;
    PrevMsgCode = 0;
    CurMsgCode = 0;
    LastOverwriteMsgTime = 0;
    msg::ResetOptionState();
    TempoChanged = false;
    PendingSeekPos = -1.0;
    UpdateSongLength_Enabled = true;
    // Services installed earlier are dropped here, so whoever needs them has to install them again
    // after a reset.
    g_services = DispatcherServices{};
    g_sendDepth = 0;
    g_lastFailure.reset();
}

}  // namespace mvr
