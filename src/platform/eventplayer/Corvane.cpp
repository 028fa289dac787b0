/*
 * Forwards free-function calls to a single heap-allocated EventPlayer shared by the whole process.
 * InitDLL creates it and FreeDLL destroys it; in between, WithPlayer runs the forwarded calls
 * under gLock, and without a player the wrapper's preset result is what the caller gets. The two
 * sink pointers are kept beside the player, so they can be installed before it exists and outlast
 * it.
 */
#include "platform/eventplayer/Corvane.h"

#include <memory>
#include <mutex>

namespace mvr::corvane {
namespace {

// gLock guards the one player and the installed sinks. It is held for the length
// of each call, which the player itself keeps short. The player is released by
// FreeDLL only, never by the program's exit: static destruction could take the
// devices it sends to before it.
std::mutex gLock;
EventPlayer* gPlayer = nullptr;
PlayerSink* gSynthSink = nullptr;
PlayerSink* gInstrumentSink = nullptr;

// The lock is not recursive and stays held while f runs, so neither f nor a sink it reaches may
// call back into these functions on the same thread.
template <class F>
void WithPlayer(F&& f) {
    std::lock_guard lock(gLock);
    if (gPlayer) f(*gPlayer);
}

}  // namespace

bool InitDLL() {
    std::lock_guard lock(gLock);
    // A second call without FreeDLL keeps the running player, with its lists and notes, and still
    // answers true.
    if (!gPlayer) {
        gPlayer = new EventPlayer();
        // Sinks installed while no player existed reach the new one here, before another call can
        // get at it.
        gPlayer->SetSynthSink(gSynthSink);
        gPlayer->SetInstrumentSink(gInstrumentSink);
    }
    return true;
}

void FreeDLL() {
    EventPlayer* player = nullptr;
    {
        std::lock_guard lock(gLock);
        // The pointer is taken out under the lock but deleted after it, so calls made while the
        // destructor joins the thread find no player and return instead of waiting.
        player = gPlayer;
        gPlayer = nullptr;
    }
    delete player;  // stops, ends its notes and joins its thread
}

void Init_SetOutput(std::int32_t Mode, const OutputHandles& Handles) {
    WithPlayer([&](EventPlayer& p) { p.Init_SetOutput(Mode, Handles); });
}

void Init_BassStreamData(const StreamTable& Entries) {
    WithPlayer([&](EventPlayer& p) { p.Init_BassStreamData(Entries); });
}

std::int16_t Init_Buffers(std::int32_t LastListIndex, std::int32_t LongestList) {
    std::int16_t result = 0;
    WithPlayer([&](EventPlayer& p) { result = p.Init_Buffers(LastListIndex, LongestList); });
    return result;
}

bool AddEvents(std::int32_t ListNumber, const RenderEvent* Records, std::int32_t LastIndex) {
    bool result = false;
    WithPlayer([&](EventPlayer& p) { result = p.AddEvents(ListNumber, Records, LastIndex); });
    return result;
}

bool Channel_UpdateModded(std::int32_t ListNumber, const RenderEvent* Records, std::int32_t LastIndex) {
    bool result = false;
    WithPlayer([&](EventPlayer& p) { result = p.Channel_UpdateModded(ListNumber, Records, LastIndex); });
    return result;
}

void Player_SetPos(double Beat) {
    WithPlayer([&](EventPlayer& p) { p.Player_SetPos(Beat); });
}

void Channel_SetVolFactor(std::int32_t Slot, float Factor) {
    WithPlayer([&](EventPlayer& p) { p.Channel_SetVolFactor(Slot, Factor); });
}

void Channel_SetMute(std::int32_t Slot, std::int32_t Muted) {
    WithPlayer([&](EventPlayer& p) { p.Channel_SetMute(Slot, Muted); });
}

void Player_SetRecChannelI(std::int32_t Slot) {
    WithPlayer([&](EventPlayer& p) { p.Player_SetRecChannelI(Slot); });
}

void clock_SetPars(float Factor, std::int32_t BPM, double BaseMS, std::int32_t SegStartMS, double SegStartBeat) {
    WithPlayer([&](EventPlayer& p) { p.clock_SetPars(Factor, BPM, BaseMS, SegStartMS, SegStartBeat); });
}

std::int32_t clock_CheckValid(double StartBeat) {
    // 0 is the accepting answer, so the preset 1 keeps a polling caller from starting without a
    // player.
    std::int32_t result = 1;
    WithPlayer([&](EventPlayer& p) { result = p.clock_CheckValid(StartBeat); });
    return result;
}

void Player_Start() {
    WithPlayer([](EventPlayer& p) { p.Player_Start(); });
}

void Player_Stop() {
    WithPlayer([](EventPlayer& p) { p.Player_Stop(); });
}

std::int16_t Player_IsPaused() {
    std::int16_t result = 1;
    WithPlayer([&](EventPlayer& p) { result = p.Player_IsPaused(); });
    return result;
}

void Player_CopyRecActiveNotes(const LiveNoteTable& Counts) {
    WithPlayer([&](EventPlayer& p) { p.Player_CopyRecActiveNotes(Counts); });
}

float Channel_GetVolFactor(std::int32_t Slot) {
    float factor = 1.0f;
    WithPlayer([&](EventPlayer& p) { factor = p.ChannelVolFactor(Slot); });
    return factor;
}

void SetSynthSink(PlayerSink* sink) {
    std::lock_guard lock(gLock);
    // Stored even without a player, so that the next InitDLL passes it on.
    gSynthSink = sink;
    if (gPlayer) gPlayer->SetSynthSink(sink);
}

void SetInstrumentSink(PlayerSink* sink) {
    std::lock_guard lock(gLock);
    gInstrumentSink = sink;
    if (gPlayer) gPlayer->SetInstrumentSink(sink);
}

PlayerSink* InstalledInstrumentSink() {
    std::lock_guard lock(gLock);
    return gInstrumentSink;
}

}  // namespace mvr::corvane
