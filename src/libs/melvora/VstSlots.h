#pragma once
// The instrument slots: 100 slots, each for one registered instrument with a
// queue of MIDI events, the shared output and input buffers of the renderer,
// and the one lock (threadlock) that guards them all.
//
// An event is queued either "at once" (up to 100 wait at a time), to take
// effect at the start of the next block rendered, or for a frame of the clock
// the synthesizer's events are stamped on (up to 1024 wait at a time): the
// engine's frame clock while the output device renders the instrument, the
// frames its stream has rendered while it is pulled offline (an export). The
// renderer hands each event over in the block that holds its frame, with its
// offset in that block as deltaFrames; an event whose frame has passed takes
// effect at the start of the next block.
//
// threadlock is held by the main thread to register or release a slot, to queue
// an event and around the chunk calls, and by a render for its whole call (its
// events and every block). A render that runs for the output device never waits
// for it: it takes it with a try-lock and, when another thread holds it, gives
// silence for that request and counts a skip (the queued events wait for the
// next request). Other renders (an export pulling the stream) wait for it.
// Allocation is done before the lock is taken, so the lock is never held while
// memory is got; what a release frees is freed after the lock is let go.

#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/vst/FaultGuard.h"
#include "platform/vst/VstAbi.h"

namespace mvr::libmelvora {

inline constexpr int kSlotCount = 100;
inline constexpr int kQueueLength = 100;        // events waiting "at once"
inline constexpr int kTimedQueueLength = 1024;  // events waiting for their frame
inline constexpr int kQueueCapacity = kQueueLength + kTimedQueueLength;
inline constexpr int kBlockFrames = 1024;

// The events of one block as the plug-in takes them: a VstEvents record with
// room for the whole queue.
struct SlotEventList {
    std::int32_t numEvents = 0;
    std::intptr_t reserved = 0;
    vst::VstEvent* events[kQueueCapacity] = {};
};

// An event waiting in a slot's queue.
struct QueuedEvent {
    bool atOnce = true;
    std::int64_t frame = 0;  // when not at once
    char midiData[3] = {};
};

struct VSTSlot {
    std::uint32_t handle = 0;           // 0 = free
    vst::AEffect* effect = nullptr;
    std::int32_t pending = 0;           // queued events not yet handed over, in the order queued
    std::int32_t pendingAtOnce = 0;     // those of them queued "at once"
    QueuedEvent* queue = nullptr;       // kQueueCapacity entries
    vst::VstMidiEvent* eventBuffer = nullptr;  // kQueueCapacity records: one block's events
    SlotEventList* eventList = nullptr;
    std::int64_t rendered = 0;          // frames its stream has rendered: the clock of an offline pull
};

// ---- under threadlock (the caller holds it) ----
std::mutex& ThreadLock();
// The first slot serving the handle, -1 for none (or handle 0).
int GetVSTListIndex(std::uint32_t handle);
VSTSlot& Slot(int index);
// The shared buffers the renderer hands a plug-in: at least `outputs` output
// and `inputs` input buffers of kBlockFrames floats. Output 0 and 1 are always
// there; the tables only grow at registration.
float** OutputTable();
int TotalOutputs();
float** InputTable();
int TotalInputs();

// ---- exports' bodies ----
std::int32_t InitForDecode(std::uint32_t handle);
void FreeHandleData(std::uint32_t handle);
// Queue an event for `frame` (none: at the start of the next block). 1, or -1
// for an unknown handle or a full queue.
std::int32_t AddMidiEvent(std::uint32_t handle, std::int32_t status, std::int32_t data1, std::int32_t data2,
                          std::optional<std::int64_t> frame = std::nullopt);
std::int32_t ProcessEvent(std::uint32_t handle, std::int32_t channel, std::int32_t eventCode, std::int32_t param,
                          std::optional<std::int64_t> frame = std::nullopt);
// Frames the instrument's stream has rendered; -1 for an unknown handle.
std::int64_t RenderedFrames(std::uint32_t handle);
std::int32_t GetChunk(std::uint32_t handle, void** chunk);
std::int32_t SetChunk(std::uint32_t handle, const void* chunk, std::int32_t size);
// Runs fn(user) while neither a render of the instrument nor the engine's
// processing of the plug-in runs (as the chunk calls do); 0 for an unknown handle.
std::int32_t RunHeld(std::uint32_t handle, void (*fn)(void*), void* user);
std::int32_t FlagsProgramChunks(std::uint32_t handle);
std::int32_t TestMidiEvent(std::uint32_t handle);
void FreeDLL();

// A plug-in that faulted while it rendered or took its events is not called
// again: its renders are silence and its queued events are dropped until its
// slot is released. The render thread records the fault under threadlock
// (RecordFault, nothing allocated); the main thread takes each faulted slot's
// report once (TakeFault) without taking threadlock, so a render for the device
// is never skipped for it.
void RecordFault(int index, const vst::Fault& fault, bool atEvents);
// Whether the slot's plug-in has faulted (under threadlock).
bool SlotFaulted(int index);
// One faulted slot not yet reported: its handle, fault and whether it faulted
// taking its events. False when none waits.
bool TakeFault(std::uint32_t& handle, vst::Fault& fault, bool& atEvents);

// For tests: whether threadlock is free now, and the slots in use.
bool ThreadLockIsFree();
int SlotsInUse();

}  // namespace mvr::libmelvora
