#pragma once
// The command dispatcher: the one entry through which windows, editors, the
// recorder, the player, the file code and the model change channels, events,
// curves, marks, the tempo map, Music Creator bars and whole-song properties.
//
//     SendMsg(Msg_AddEvent, channelID, EventType_Note, 4.0, &note);
//     SendMsg(Msg_AddEventsDone);
//
// A message names its change by a code and passes up to eight arguments of
// variant kind. Its handler records the undo step where the dispatcher owns it,
// changes the model and tells the open views; it may send follow-up messages,
// and the views it tells may send messages before it returns. A failure (an
// argument that does not convert, an index outside its table, an ID that names
// no channel in use) ends the message with a ModelError; steps already taken
// stay. SendMsg is the boundary: the first send catches what ends it and every
// message it caused, logs it to the console, keeps it for LastMsgFailure and
// returns Const_NoValue; nothing a message raises reaches its sender. An edit
// whose undo step cannot be recorded is refused before it changes anything
// (FailureKind::UndoNotRecorded; the push told the user). Main thread only, no lock.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "base/ServiceHooks.h"
#include "model/EventRecords.h"
#include "model/ModelError.h"
#include "model/ModelGlobals.h"
#include "model/MsgTypes.h"

namespace mvr {

struct ChannelRecord;

// Whether a code is one of the 92 the dispatcher handles.
bool IsKnownMsgCode(std::int32_t Code);

// Conversions as the handlers read their arguments. Numbers go to the nearest
// integer with halves to the even neighbour; a Boolean gives -1 or 0; a text
// converts when it is a number. A missing argument, a text that is no number,
// a data address where a number is wanted, or a value outside the target's
// range fails: the To... forms throw ModelError(Conversion), the Try... forms
// give nullopt.
std::optional<std::int32_t> TryArgLong(const MsgArg& a);
std::optional<double> TryArgDouble(const MsgArg& a);
std::int32_t ArgLong(const MsgArg& a);
std::int16_t ArgInteger(const MsgArg& a);
std::uint8_t ArgByte(const MsgArg& a);
double ArgDouble(const MsgArg& a);
float ArgSingle(const MsgArg& a);
bool ArgBoolean(const MsgArg& a);  // any non-zero number is true
std::string ArgString(const MsgArg& a);
// A data address as given, or a number (a patch change's patch index) as a Long.
EventData ArgEventData(const MsgArg& a);
// An optional flag: true only when given and non-zero; missing or not a number is false.
bool ArgFlag(const MsgArg& a);

// Sends a message and returns its result: the new channel's ID or Const_NoValue
// for Msg_AddChannel, 0 for every other code; Const_NoValue for a message that
// failed. A code that is not in the table does nothing and returns 0 (the
// dispatcher state still moves on).
std::int32_t SendMsg(std::int32_t Code, MsgArg A1 = {}, MsgArg A2 = {}, MsgArg A3 = {}, MsgArg A4 = {},
                     MsgArg A5 = {}, MsgArg A6 = {}, MsgArg A7 = {}, MsgArg A8 = {});

// How the latest outermost message failed; empty when it did not. Kind is empty
// for a failure that is no ModelError.
struct MsgFailure {
    std::int32_t Code = 0;
    std::optional<FailureKind> Kind;
    std::string What;
};
const std::optional<MsgFailure>& LastMsgFailure();
// Forgets the latest failure (for tests).
void ResetMsgFailure();

// --- Channel effects ----------------------------------------------------------------------

// The effect slot of a channel: an audio channel's own slot (its
// AudioOutputIndex, 32 and up), a MIDI channel's output 0..31.
std::int32_t ChannelEffectSlot(const ChannelRecord& r);

// Loads the effects LoadedChannelTemplate names into the effect slot of the
// channel in table slot ChannelSlot (0..109) and applies them: the slot's five
// effects are switched off, then each of the template's entries, in order,
// whose name is one of the five effects (in any case) takes its preset file
// ("<config>\Fx<Kind>\<PresetName>.dat") into the slot's record of that kind
// and switches that kind on; when two entries name the same kind the later one
// wins. An entry whose preset file cannot be read leaves its kind as it was and
// the reading goes on. The enabled effects are put on the channel's stream at
// the end. Fails (IndexOutOfRange) for a slot outside the table.
void LoadChannelFX(std::int32_t ChannelSlot);
// The same, for the channel wizard when it tries a template on its scratch slot.
void ReloadChannelFX(std::int32_t ChannelSlot);

// For a MIDI channel whose output plays a VST instrument, copies the output's
// effect chain to every other output bound to the same instrument; nothing for
// an audio channel or an output without instrument. Fails (NoChannel) for an ID
// that names no channel in use.
void UpdateChannelVSTDsp(std::int32_t ChannelID);

// --- Dispatcher state -------------------------------------------------------------------

// A1 of the latest message whose A1 converted to Long (Msg_AddEventsDone's channel).
extern std::int32_t LastMsgArg1;
// The code of the message that entered SendMsg before the current one.
extern std::int32_t PrevMsgCode;
extern std::int32_t CurMsgCode;
// When Msg_SetOverwriteRecord was last applied (milliseconds of the monotonic clock).
extern std::int64_t LastOverwriteMsgTime;

// What the dispatcher asks of other parts of the program; unset entries do the
// plain thing named.
struct DispatcherServices {
    // The monotonic millisecond clock (unset: the program's clock).
    std::function<std::int64_t()> NowMs;
    // Creates a new audio channel's effect chain (unset: none is made).
    std::function<void(std::int32_t ChannelID)> AddAudioChannelFxChain;
    // Rebuilds the mixer graph (unset: nothing to rebuild).
    std::function<void(bool DecodeMode, std::int32_t Reserved)> RebuildAudioRouting;
    // Copies the effect chain of a MIDI channel's output into the chain of every
    // other output bound to the VST instrument with that handle (unset: outputs
    // share no chains).
    std::function<void(std::int32_t ChannelID, std::int32_t VSTiHandle)> CopyFxChainToSharedOutputs;
    // Writes a copy of an audio clip's sound with a gain under a new file and
    // points the clip at it (unset: the clip stays as it is).
    std::function<void(std::int32_t ChannelID, std::int32_t EventID, double Factor)> ChangeAudioClipVolume;
    // Splits an audio clip in two at SplitMS milliseconds from its start, through
    // the event messages (unset: the clip stays whole).
    std::function<void(std::int32_t ChannelID, std::int32_t EventID, std::int32_t SplitMS)> SplitAudioClip;
};

// Every member of DispatcherServices, for the start-up wiring's check.
inline constexpr auto kDispatcherServiceHooks = hooks::List(
    hooks::Hook("NowMs", &DispatcherServices::NowMs),
    hooks::Hook("AddAudioChannelFxChain", &DispatcherServices::AddAudioChannelFxChain),
    hooks::Hook("RebuildAudioRouting", &DispatcherServices::RebuildAudioRouting),
    hooks::Hook("CopyFxChainToSharedOutputs", &DispatcherServices::CopyFxChainToSharedOutputs),
    hooks::Hook("ChangeAudioClipVolume", &DispatcherServices::ChangeAudioClipVolume),
    hooks::Hook("SplitAudioClip", &DispatcherServices::SplitAudioClip));
static_assert(hooks::ListsEveryMember<DispatcherServices>(kDispatcherServiceHooks),
              "list every member of DispatcherServices");
DispatcherServices& MsgServices();

// The state of a program start: dispatcher state 0, no pending requests,
// song-length updates on, no services. The start-up wiring (program/Wiring.h)
// hooks the dispatcher into the model and fills its services.
void ResetMsgManager();

}  // namespace mvr
