#include "libs/melvora/VstRender.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "libs/melvora/HostCalls.h"
#include "libs/melvora/VstSlots.h"
#include "platform/vst/FaultGuard.h"
#include "platform/vst/SampleConversion.h"

namespace mvr::libmelvora {
namespace {

using vst::AEffect;

std::atomic<std::uint64_t> gSkipped{0};

void Silence(void* buffer, std::int32_t lengthBytes) {
    if (lengthBytes > 1) std::memset(buffer, 0, static_cast<std::size_t>(lengthBytes / 2) * 2);
}

// Takes threadlock for a render; the output device's thread never waits for it.
bool LockForRender(std::unique_lock<std::mutex>& lock) {
    lock = std::unique_lock(ThreadLock(), std::defer_lock);
    if (HostRenderingForDevice()) return lock.try_lock();
    lock.lock();
    return true;
}

// Where a request's events fall: each queued frame as frames after the
// request's first frame, on the clock the events were stamped on.
struct RequestClock {
    bool device = false;         // the output device's render: the engine's clock
    std::int64_t start = 0;      // the request's first frame on that clock
    std::uint32_t clockRate = 0; // device: the engine's rate and the stream's
    std::uint32_t streamRate = 0;

    std::int64_t Offset(std::int64_t frame) const {
        // Far beyond any request either way (a frame of another clock), without overflow.
        constexpr std::int64_t kFar = std::int64_t{1} << 40;
        const std::int64_t d = std::clamp(frame - std::clamp(start, -kFar, kFar), -kFar, kFar);
        if (!device || clockRate == streamRate || clockRate == 0 || streamRate == 0) return d;
        const std::int64_t scaled = d * static_cast<std::int64_t>(streamRate);
        const auto rate = static_cast<std::int64_t>(clockRate);
        return scaled >= 0 ? scaled / rate : -((-scaled + rate - 1) / rate);
    }
};

// The clock of a request for the slot: the engine's while the output device
// renders it, else the frames the slot's stream has rendered.
RequestClock ClockOf(const VSTSlot& s) {
    RequestClock c;
    c.device = HostDeviceChunk(c.start, c.clockRate, c.streamRate);
    if (!c.device) c.start = s.rendered;
    return c;
}

// Hands the plug-in the queued events due before the end of the block that
// starts `blockStart` frames into the request and holds `frames` frames (at
// least 1): each with its place in the block as deltaFrames (0 for an event
// queued at once or whose frame has passed), in the order of their places and,
// at one place, in the order queued. The events handed leave the queue, also
// when the plug-in faulted taking them, or faulted before and is not called
// (they are dropped). Under threadlock.
void HandDueEvents(int index, VSTSlot& s, const RequestClock& clock, std::int64_t blockStart,
                   std::int32_t frames) {
    if (s.pending <= 0) return;
    SlotEventList& list = *s.eventList;
    std::int32_t handed = 0;
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < s.pending; ++i) {
        const QueuedEvent q = s.queue[i];
        std::int64_t delta = 0;
        if (!q.atOnce) {
            const std::int64_t offset = clock.Offset(q.frame);
            if (offset >= blockStart + frames) {
                s.queue[kept++] = q;  // a later block's
                continue;
            }
            delta = std::max<std::int64_t>(0, offset - blockStart);
        }
        vst::VstMidiEvent& e = s.eventBuffer[handed];
        e = vst::VstMidiEvent{};
        e.type = vst::kVstMidiType;
        e.byteSize = sizeof(vst::VstMidiEvent);
        e.deltaFrames = static_cast<std::int32_t>(delta);
        e.midiData[0] = q.midiData[0];
        e.midiData[1] = q.midiData[1];
        e.midiData[2] = q.midiData[2];
        // Insertion by place, after the events at the same place.
        std::int32_t at = handed;
        while (at > 0 && reinterpret_cast<vst::VstMidiEvent*>(list.events[at - 1])->deltaFrames > e.deltaFrames) {
            list.events[at] = list.events[at - 1];
            --at;
        }
        list.events[at] = reinterpret_cast<vst::VstEvent*>(&e);
        ++handed;
    }
    // An event queued at once is always handed: the events kept are all timed.
    s.pending = kept;
    s.pendingAtOnce = 0;
    if (handed == 0 || SlotFaulted(index)) return;
    list.numEvents = handed;
    AEffect* e = s.effect;
    void* events = &list;
    vst::Fault fault;
    if (!vst::Guarded([&] { e->dispatcher(e, vst::effProcessEvents, 0, 0, events, 0.0f); }, &fault))
        RecordFault(index, fault, true);
    list.numEvents = 0;
}

// Converts `frames` frames of the output buffers into the caller's samples.
void Convert(float* const* outputs, int outputCount, bool mono, std::int32_t frames, std::int16_t* to) {
    const auto n = static_cast<std::size_t>(std::max(frames, 0));
    if (mono) {
        vst::PluginBlockToPcm16(outputs[0], to, n);
        return;
    }
    // Two outputs are left and right; one, or more than two, give output 0 to both.
    vst::PluginBlockToPcm16(outputs[0], outputCount == 2 ? outputs[1] : outputs[0], to, n);
}

// The render of one request, under threadlock. With a clock, the slot's queued
// events go to the plug-in block by block as they fall due; without one (a
// plain data request) the queue is left alone.
std::int32_t RenderLocked(std::uint32_t handle, std::int32_t lengthBytes, void* buffer, bool mono,
                          const RequestClock* clock) {
    const int index = GetVSTListIndex(handle);
    if (index < 0) {
        Silence(buffer, lengthBytes);
        return -1;
    }
    VSTSlot& slot = Slot(index);
    AEffect* e = slot.effect;
    const int outputCount = e->numOutputs;
    const int inputCount = e->numInputs;
    const std::int32_t frameBytes = mono ? 2 : 4;
    const std::int32_t requestFrames = std::max(lengthBytes, 0) / frameBytes;
    // The shared tables were grown for what the plug-in declared when it was
    // registered; one that declares more now is not handed tables it would
    // write past. It still takes its events. A plug-in that faulted is not
    // called again: its events due are dropped, and it is silent.
    if (SlotFaulted(index) || outputCount < 1 || outputCount > TotalOutputs() || inputCount > TotalInputs()) {
        if (clock != nullptr && requestFrames > 0) HandDueEvents(index, slot, *clock, 0, requestFrames);
        Silence(buffer, lengthBytes);
        return 1;
    }
    if (lengthBytes <= 1) return 1;
    const std::int32_t block = mono ? 2 * kBlockFrames : 4 * kBlockFrames;
    float** outputs = OutputTable();
    float** inputs = inputCount > 0 ? InputTable() : nullptr;
    auto* samples = static_cast<std::int16_t*>(buffer);

    std::int64_t blockStart = 0;  // frames into the request
    // One block; false when the plug-in faulted taking the block's events.
    auto renderBlock = [&](std::int32_t frames, std::int16_t* to) {
        if (clock != nullptr && frames > 0) HandDueEvents(index, slot, *clock, blockStart, frames);
        if (SlotFaulted(index)) return false;
        blockStart += frames;
        // A plug-in that declares inputs reads them: it gets silence there.
        for (int i = 0; i < inputCount; ++i) std::fill(inputs[i], inputs[i] + kBlockFrames, 0.0f);
        e->processReplacing(e, inputs, outputs, frames);
        Convert(outputs, outputCount, mono, frames, to);
        return true;
    };
    vst::Fault fault;
    const bool ok = vst::Guarded([&] {
        std::int32_t remaining = lengthBytes;
        std::int16_t* to = samples;
        while (remaining > block) {
            if (!renderBlock(kBlockFrames, to)) return;
            to += block / 2;
            remaining -= block;
        }
        // The last block, also when it holds no whole frame.
        renderBlock(remaining / frameBytes, to);
    }, &fault);
    if (!ok) RecordFault(index, fault, false);
    if (SlotFaulted(index)) Silence(buffer, lengthBytes);
    return 1;
}

}  // namespace

std::uint32_t VST_StreamProc(audio::Handle stream, void* buffer, std::uint32_t lengthBytes, void* user) {
    const auto handle = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(user));
    const bool mono = HostChannelCount(stream) == 1;
    const auto length = static_cast<std::int32_t>(std::min<std::uint32_t>(lengthBytes, 0x7FFFFFFFu));
    std::unique_lock<std::mutex> lock;
    if (!LockForRender(lock)) {
        // Another thread holds the slots: this request is silence, the events wait.
        Silence(buffer, length);
        gSkipped.fetch_add(1, std::memory_order_relaxed);
        return lengthBytes;
    }
    const int index = GetVSTListIndex(handle);
    if (index < 0) {
        Silence(buffer, length);
        return lengthBytes;
    }
    VSTSlot& slot = Slot(index);
    const RequestClock clock = ClockOf(slot);
    RenderLocked(handle, length, buffer, mono, &clock);
    slot.rendered += std::max(length, 0) / (mono ? 2 : 4);
    return lengthBytes;
}

std::int32_t GetData(std::uint32_t handle, std::int32_t lengthBytes, void* buffer, bool mono) {
    std::unique_lock<std::mutex> lock;
    if (!LockForRender(lock)) {
        Silence(buffer, lengthBytes);
        gSkipped.fetch_add(1, std::memory_order_relaxed);
        return 1;
    }
    return RenderLocked(handle, lengthBytes, buffer, mono, nullptr);
}

std::int32_t TestData(std::uint32_t handle) {
    AEffect* e = nullptr;
    std::int32_t chansIn = 0;
    std::int32_t chansOut = 0;
    if (!HostPluginInfo(handle, e, chansIn, chansOut)) return -1;
    std::lock_guard lock(ThreadLock());
    if (e->numOutputs < 1 || e->numOutputs > TotalOutputs() || e->numInputs > TotalInputs()) return 1;
    float** inputs = e->numInputs > 0 ? InputTable() : nullptr;
    for (int i = 0; i < e->numInputs; ++i) std::fill(inputs[i], inputs[i] + kBlockFrames, 0.0f);
    float** outputs = OutputTable();
    vst::Guarded([&] { e->processReplacing(e, inputs, outputs, kBlockFrames); });
    return 1;
}

std::uint64_t SkippedRenders() { return gSkipped.load(std::memory_order_relaxed); }

}  // namespace mvr::libmelvora
