#include "libs/melvora/VstSlots.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "libs/melvora/HostCalls.h"
namespace mvr::libmelvora {
namespace {

using vst::AEffect;
using vst::VstMidiEvent;

static_assert(offsetof(SlotEventList, events) == offsetof(vst::VstEvents, events),
              "the slot's event list is read by plug-ins as a VstEvents record");

std::mutex gThreadLock;
std::atomic<bool> gFirstTimeInit{true};  // written by the main thread
VSTSlot gSlots[kSlotCount];

// Outputs 0 and 1 are these two; further outputs and every input buffer are
// made at registration and kept for the rest of the run.
float gOutputL[kBlockFrames];
float gOutputR[kBlockFrames];
std::vector<float*> gOutputs;  // read by renders under the lock
std::vector<float*> gInputs;
std::vector<std::unique_ptr<float[]>> gOwnedBuffers;  // main thread only

// Each slot's fault: kNone, kWaiting (recorded, not yet taken by the main
// thread) or kTaken. Written by renders under threadlock, reset by the main
// thread under threadlock when the slot is registered or released.
constexpr int kNone = 0;
constexpr int kWaiting = 1;
constexpr int kTaken = 2;
struct SlotFault {
    std::atomic<int> state{kNone};
    vst::Fault fault;  // written before state becomes kWaiting
    bool atEvents = false;
};
SlotFault gFaults[kSlotCount];

void ClearFault(int index) {
    SlotFault& f = gFaults[index];
    f.fault = vst::Fault{};
    f.atEvents = false;
    f.state.store(kNone, std::memory_order_release);
}

void OneTimeSetUp() {
    if (!gFirstTimeInit) return;
    std::lock_guard lock(gThreadLock);
    for (VSTSlot& s : gSlots) s = VSTSlot{};
    for (int i = 0; i < kSlotCount; ++i) ClearFault(i);
    gOutputs = {gOutputL, gOutputR};
    gInputs.clear();
    gFirstTimeInit = false;
}

// A table of `count` buffers holding the ones of `current` first; new buffers are
// made zero-filled, so growing reuses what is there.
std::vector<float*> Grown(const std::vector<float*>& current, std::size_t count) {
    std::vector<float*> table = current;
    while (table.size() < count) {
        gOwnedBuffers.push_back(std::make_unique<float[]>(kBlockFrames));
        table.push_back(gOwnedBuffers.back().get());
    }
    return table;
}

std::intptr_t Dispatch(AEffect* e, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                       bool* faulted = nullptr) {
    std::intptr_t result = 0;
    const bool ok = vst::Guarded([&] { result = e->dispatcher(e, opcode, index, value, ptr, 0.0f); });
    if (faulted != nullptr) *faulted = !ok;
    return ok ? result : 0;
}

// What a registered slot holds besides the plug-in: its queue and the records
// the plug-in is handed. Made before threadlock is taken and given to a slot
// under it; taken from a slot under it and freed after it is let go.
class SlotMemory {
public:
    SlotMemory() = default;
    SlotMemory(SlotMemory&&) = default;
    SlotMemory& operator=(SlotMemory&&) = default;
    // New memory for a slot.
    struct Fresh {};
    explicit SlotMemory(Fresh)
        : queue_(new QueuedEvent[kQueueCapacity]()),
          records_(new VstMidiEvent[kQueueCapacity]()),
          list_(new SlotEventList()) {}
    // Under threadlock: the slot, emptied, starts with this memory.
    void Give(VSTSlot& s) {
        s.pending = 0;
        s.pendingAtOnce = 0;
        s.rendered = 0;
        s.queue = queue_.release();
        s.eventBuffer = records_.release();
        s.eventList = list_.release();
    }
    // Under threadlock: the slot becomes free; its memory is freed with this object.
    void Take(VSTSlot& s) {
        queue_.reset(s.queue);
        records_.reset(s.eventBuffer);
        list_.reset(s.eventList);
        s = VSTSlot{};
    }

private:
    std::unique_ptr<QueuedEvent[]> queue_;
    std::unique_ptr<VstMidiEvent[]> records_;
    std::unique_ptr<SlotEventList> list_;
};

// A free slot, -1 when all are taken.
int GetNewVSTListIndex() {
    for (int i = 0; i < kSlotCount; ++i)
        if (gSlots[i].handle == 0) return i;
    return -1;
}

}  // namespace

std::mutex& ThreadLock() { return gThreadLock; }

int GetVSTListIndex(std::uint32_t handle) {
    if (handle == 0) return -1;
    for (int i = 0; i < kSlotCount; ++i)
        if (gSlots[i].handle == handle) return i;
    return -1;
}

VSTSlot& Slot(int index) { return gSlots[index]; }
float** OutputTable() { return gOutputs.data(); }
int TotalOutputs() { return static_cast<int>(gOutputs.size()); }
float** InputTable() { return gInputs.data(); }
int TotalInputs() { return static_cast<int>(gInputs.size()); }

std::int32_t InitForDecode(std::uint32_t handle) {
    OneTimeSetUp();
    AEffect* effect = nullptr;
    std::int32_t chansIn = 0;
    std::int32_t chansOut = 0;
    if (!HostPluginInfo(handle, effect, chansIn, chansOut)) return -1;
    const int index = GetNewVSTListIndex();
    if (index < 0) return -1;

    // Everything is made before the lock is taken; the lock only publishes it.
    SlotMemory memory{SlotMemory::Fresh{}};
    std::vector<float*> outputs = Grown(gOutputs, static_cast<std::size_t>(std::max(chansOut, 2)));
    std::vector<float*> inputs = Grown(gInputs, static_cast<std::size_t>(std::max(chansIn, 0)));
    {
        std::lock_guard lock(gThreadLock);
        VSTSlot& s = gSlots[index];
        s.handle = handle;
        s.effect = effect;
        memory.Give(s);
        ClearFault(index);
        Dispatch(effect, vst::effMainsChanged, 0, 0, nullptr);
        Dispatch(effect, vst::effSetBlockSize, 0, kBlockFrames, nullptr);
        Dispatch(effect, vst::effMainsChanged, 0, 1, nullptr);
        gOutputs.swap(outputs);
        gInputs.swap(inputs);
    }
    return index;  // the old tables go here, outside the lock
}

void FreeHandleData(std::uint32_t handle) {
    if (handle == 0) return;
    const int index = GetVSTListIndex(handle);
    if (index < 0) return;
    SlotMemory memory;
    {
        std::lock_guard lock(gThreadLock);
        memory.Take(gSlots[index]);
        ClearFault(index);
    }
}

std::int32_t AddMidiEvent(std::uint32_t handle, std::int32_t status, std::int32_t data1, std::int32_t data2,
                          std::optional<std::int64_t> frame) {
    if (gFirstTimeInit) return -1;  // nothing was ever registered
    std::lock_guard lock(gThreadLock);
    const int index = GetVSTListIndex(handle);
    if (index < 0) return -1;
    VSTSlot& s = gSlots[index];
    const bool atOnce = !frame.has_value();
    if (atOnce ? s.pendingAtOnce >= kQueueLength : s.pending - s.pendingAtOnce >= kTimedQueueLength) return -1;
    QueuedEvent& e = s.queue[s.pending];
    e.atOnce = atOnce;
    e.frame = frame.value_or(0);
    e.midiData[0] = static_cast<char>(status & 0xFF);
    e.midiData[1] = static_cast<char>(data1 & 0xFF);
    e.midiData[2] = static_cast<char>(data2 & 0xFF);
    ++s.pending;
    if (atOnce) ++s.pendingAtOnce;
    return 1;
}

std::int32_t ProcessEvent(std::uint32_t handle, std::int32_t channel, std::int32_t eventCode, std::int32_t param,
                          std::optional<std::int64_t> frame) {
    const std::int32_t low = param & 0xFF;
    switch (eventCode) {
        case 1:  // note: key, velocity (0 ends it)
            return AddMidiEvent(handle, 0x90 + channel, low, (param >> 8) & 0xFF, frame);
        case 2:  // program
            return AddMidiEvent(handle, 0xC0 + channel, low, (param >> 8) & 0xFF, frame);
        case 12:  // volume
            return AddMidiEvent(handle, 0xB0 + channel, 7, low, frame);
        case 13:  // pan
            return AddMidiEvent(handle, 0xB0 + channel, 10, low, frame);
        case 18:  // notes off: all sound off
            return AddMidiEvent(handle, 0xB0 + channel, 120, 0, frame);
        default:
            return 0;  // a code the instruments do not take: nothing queued
    }
}

std::int64_t RenderedFrames(std::uint32_t handle) {
    if (gFirstTimeInit) return -1;
    std::lock_guard lock(gThreadLock);
    const int index = GetVSTListIndex(handle);
    return index < 0 ? -1 : gSlots[index].rendered;
}

std::int32_t GetChunk(std::uint32_t handle, void** chunk) {
    AEffect* effect = nullptr;
    std::int32_t chansIn = 0;
    std::int32_t chansOut = 0;
    if (!HostPluginInfo(handle, effect, chansIn, chansOut)) return -1;
    // Neither a render of the instrument nor the engine's processing of the
    // effect runs while the plug-in gives its chunk.
    std::lock_guard lock(gThreadLock);
    const bool held = HostHoldPlugin(handle, true);
    bool faulted = false;
    const std::intptr_t size = Dispatch(effect, vst::effGetChunk, 1, 0, chunk, &faulted);
    if (held) HostHoldPlugin(handle, false);
    return faulted ? -1 : static_cast<std::int32_t>(size);
}

std::int32_t SetChunk(std::uint32_t handle, const void* chunk, std::int32_t size) {
    AEffect* effect = nullptr;
    std::int32_t chansIn = 0;
    std::int32_t chansOut = 0;
    if (!HostPluginInfo(handle, effect, chansIn, chansOut)) return -1;
    std::lock_guard lock(gThreadLock);
    const bool held = HostHoldPlugin(handle, true);
    bool faulted = false;
    const std::intptr_t result = Dispatch(effect, vst::effSetChunk, 1, size, const_cast<void*>(chunk), &faulted);
    if (held) HostHoldPlugin(handle, false);
    return faulted ? -1 : static_cast<std::int32_t>(result);
}

std::int32_t RunHeld(std::uint32_t handle, void (*fn)(void*), void* user) {
    AEffect* effect = nullptr;
    std::int32_t chansIn = 0;
    std::int32_t chansOut = 0;
    if (fn == nullptr || !HostPluginInfo(handle, effect, chansIn, chansOut)) return 0;
    std::lock_guard lock(gThreadLock);
    const bool held = HostHoldPlugin(handle, true);
    fn(user);
    if (held) HostHoldPlugin(handle, false);
    return 1;
}

std::int32_t FlagsProgramChunks(std::uint32_t handle) {
    AEffect* effect = nullptr;
    std::int32_t chansIn = 0;
    std::int32_t chansOut = 0;
    if (!HostPluginInfo(handle, effect, chansIn, chansOut)) return 0;
    return (effect->flags & vst::effFlagsProgramChunks) != 0 ? -1 : 0;
}

std::int32_t TestMidiEvent(std::uint32_t handle) {
    static VstMidiEvent midiEvent1{};
    static VstMidiEvent midiEvent2{};
    static SlotEventList events{};
    AEffect* effect = nullptr;
    std::int32_t chansIn = 0;
    std::int32_t chansOut = 0;
    if (!HostPluginInfo(handle, effect, chansIn, chansOut)) return -1;
    std::lock_guard lock(gThreadLock);
    const char volume[4] = {static_cast<char>(0xB0), 7, 0x7F, 0};
    const char noteOn[4] = {static_cast<char>(0x90), 0x3C, 0x7F, 0};
    for (auto* e : {&midiEvent1, &midiEvent2}) {
        *e = VstMidiEvent{};
        e->type = vst::kVstMidiType;
        e->byteSize = sizeof(VstMidiEvent);
    }
    std::memcpy(midiEvent1.midiData, volume, 4);
    std::memcpy(midiEvent2.midiData, noteOn, 4);
    events.numEvents = 2;
    events.events[0] = reinterpret_cast<vst::VstEvent*>(&midiEvent1);
    events.events[1] = reinterpret_cast<vst::VstEvent*>(&midiEvent2);
    bool faulted = false;
    Dispatch(effect, vst::effProcessEvents, 0, 0, &events, &faulted);
    return faulted ? -1 : 1;
}

void FreeDLL() {
    if (gFirstTimeInit) return;  // nothing was ever registered: no lock to let go
    std::vector<SlotMemory> memory(kSlotCount);
    {
        std::lock_guard lock(gThreadLock);
        for (int i = 0; i < kSlotCount; ++i) {
            memory[static_cast<std::size_t>(i)].Take(gSlots[i]);
            ClearFault(i);
        }
        gOutputs = {gOutputL, gOutputR};
        gInputs.clear();
        gFirstTimeInit = true;  // a later registration starts afresh
    }
    memory.clear();
    gOwnedBuffers.clear();
}

void RecordFault(int index, const vst::Fault& fault, bool atEvents) {
    SlotFault& f = gFaults[index];
    if (f.state.load(std::memory_order_relaxed) != kNone) return;  // the first fault is the one reported
    f.fault = fault;
    f.atEvents = atEvents;
    f.state.store(kWaiting, std::memory_order_release);
}

bool SlotFaulted(int index) { return gFaults[index].state.load(std::memory_order_relaxed) != kNone; }

bool TakeFault(std::uint32_t& handle, vst::Fault& fault, bool& atEvents) {
    for (int i = 0; i < kSlotCount; ++i) {
        SlotFault& f = gFaults[i];
        if (f.state.load(std::memory_order_acquire) != kWaiting) continue;
        // The slot's handle is the main thread's to change, as this call is.
        handle = gSlots[i].handle;
        fault = f.fault;
        atEvents = f.atEvents;
        int expected = kWaiting;
        if (!f.state.compare_exchange_strong(expected, kTaken, std::memory_order_acq_rel)) continue;
        return true;
    }
    return false;
}

bool ThreadLockIsFree() {
    if (!gThreadLock.try_lock()) return false;
    gThreadLock.unlock();
    return true;
}

int SlotsInUse() {
    std::lock_guard lock(gThreadLock);
    int n = 0;
    for (const VSTSlot& s : gSlots) n += s.handle != 0 ? 1 : 0;
    return n;
}

}  // namespace mvr::libmelvora
