#pragma once
// The event-player library: the calls the program makes to play rendered event
// lists. One player exists between InitDLL and FreeDLL; every call before or after
// that does nothing (Player_IsPaused then reports paused, Init_Buffers refuses,
// clock_CheckValid never accepts). See EventPlayer.h for how it plays.
//
// Order of a run: Player_Stop and wait for Player_IsPaused; Init_SetOutput and
// Init_BassStreamData; Init_Buffers and AddEvents per list; Player_SetPos;
// Channel_SetVolFactor and Channel_SetMute per channel; Player_SetRecChannelI;
// clock_SetPars and clock_CheckValid until accepted; Player_Start.

#include <cstdint>

#include "platform/eventplayer/RenderEvent.h"
#include "platform/eventplayer/EventPlayer.h"

namespace mvr::corvane {

// Readies the player; false when it cannot run.
bool InitDLL();
// Stops the player (ending its notes) and releases what it holds.
void FreeDLL();

void Init_SetOutput(std::int32_t Mode, const OutputHandles& Handles);
void Init_BassStreamData(const StreamTable& Entries);
std::int16_t Init_Buffers(std::int32_t LastListIndex, std::int32_t LongestList);
bool AddEvents(std::int32_t ListNumber, const RenderEvent* Records, std::int32_t LastIndex);
bool Channel_UpdateModded(std::int32_t ListNumber, const RenderEvent* Records, std::int32_t LastIndex);
void Player_SetPos(double Beat);
void Channel_SetVolFactor(std::int32_t Slot, float Factor);
void Channel_SetMute(std::int32_t Slot, std::int32_t Muted);
void Player_SetRecChannelI(std::int32_t Slot);
void clock_SetPars(float Factor, std::int32_t BPM, double BaseMS, std::int32_t SegStartMS, double SegStartBeat);
std::int32_t clock_CheckValid(double StartBeat);
void Player_Start();
void Player_Stop();
std::int16_t Player_IsPaused();
void Player_CopyRecActiveNotes(const LiveNoteTable& Counts);

// Replaces the sink of the synthesizer outputs (nullptr: the built-in one on the
// audio engine) and installs the sink of the VST-instrument outputs (nullptr:
// none; their events are dropped). Not owned; kept across InitDLL/FreeDLL.
void SetSynthSink(PlayerSink* sink);
void SetInstrumentSink(PlayerSink* sink);
// The sink installed for the VST-instrument outputs (nullptr: none).
PlayerSink* InstalledInstrumentSink();

// Not a call of the library: the velocity factor the player holds for a channel
// slot (1 without a player), for tests and diagnostics.
float Channel_GetVolFactor(std::int32_t Slot);

}  // namespace mvr::corvane
