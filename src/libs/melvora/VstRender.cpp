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

// Hands the slot's queued events to the plug-in; the queue is empty afterwards,
// also when the plug-in faulted taking them, or faulted before and is not called.
// Under threadlock.
void ProcessMidiEvents(std::uint32_t handle) {
    const int index = GetVSTListIndex(handle);
    if (index < 0) return;
    VSTSlot& s = Slot(index);
    if (s.pending <= 0) return;
    if (!SlotFaulted(index)) {
        AEffect* e = s.effect;
        s.eventList.numEvents = s.pending;
        void* events = &s.eventList;
        vst::Fault fault;
        if (!vst::Guarded([&] { e->dispatcher(e, vst::effProcessEvents, 0, 0, events, 0.0f); }, &fault))
            RecordFault(index, fault, true);
    }
    s.pending = 0;
    s.eventList.numEvents = 0;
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

// The render of one request, under threadlock.
std::int32_t RenderLocked(std::uint32_t handle, std::int32_t lengthBytes, void* buffer, bool mono) {
    const int index = GetVSTListIndex(handle);
    if (index < 0) {
        Silence(buffer, lengthBytes);
        return -1;
    }
    // A plug-in that faulted is not called again: silence.
    if (SlotFaulted(index)) {
        Silence(buffer, lengthBytes);
        return 1;
    }
    AEffect* e = Slot(index).effect;
    const int outputCount = e->numOutputs;
    const int inputCount = e->numInputs;
    // The shared tables were grown for what the plug-in declared when it was
    // registered; one that declares more now is not handed tables it would
    // write past.
    if (outputCount < 1 || outputCount > TotalOutputs() || inputCount > TotalInputs()) {
        Silence(buffer, lengthBytes);
        return 1;
    }
    if (lengthBytes <= 1) return 1;
    const std::int32_t block = mono ? 2 * kBlockFrames : 4 * kBlockFrames;
    const std::int32_t frameBytes = mono ? 2 : 4;
    float** outputs = OutputTable();
    float** inputs = inputCount > 0 ? InputTable() : nullptr;
    auto* samples = static_cast<std::int16_t*>(buffer);

    auto renderBlock = [&](std::int32_t frames, std::int16_t* to) {
        // A plug-in that declares inputs reads them: it gets silence there.
        for (int i = 0; i < inputCount; ++i) std::fill(inputs[i], inputs[i] + kBlockFrames, 0.0f);
        e->processReplacing(e, inputs, outputs, frames);
        Convert(outputs, outputCount, mono, frames, to);
    };
    vst::Fault fault;
    const bool ok = vst::Guarded([&] {
        std::int32_t remaining = lengthBytes;
        std::int16_t* to = samples;
        while (remaining > block) {
            renderBlock(kBlockFrames, to);
            to += block / 2;
            remaining -= block;
        }
        // The last block, also when it holds no whole frame.
        renderBlock(remaining / frameBytes, to);
    }, &fault);
    if (!ok) {
        Silence(buffer, lengthBytes);
        RecordFault(index, fault, false);
    }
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
    ProcessMidiEvents(handle);
    RenderLocked(handle, length, buffer, mono);
    return lengthBytes;
}

std::int32_t GetData(std::uint32_t handle, std::int32_t lengthBytes, void* buffer, bool mono) {
    std::unique_lock<std::mutex> lock;
    if (!LockForRender(lock)) {
        Silence(buffer, lengthBytes);
        gSkipped.fetch_add(1, std::memory_order_relaxed);
        return 1;
    }
    return RenderLocked(handle, lengthBytes, buffer, mono);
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
