/*
 * Keeps a private copy of the host's function table and wraps each entry in a call that checks the
 * table and the entry before using it. Rendering and main-thread code both come through here,
 * sharing one atomic pointer that is null until SetHostCalls publishes the copy.
 */
#include "libs/melvora/HostCalls.h"

#include <atomic>

namespace mvr::libmelvora {
namespace {

// The table is copied once; the pointer to the copy is published atomically, so
// a rendering thread reads either no table or the whole of it.
MelvoraHostCalls gTable{};
std::atomic<const MelvoraHostCalls*> gCalls{nullptr};

const MelvoraHostCalls* Calls() { return gCalls.load(std::memory_order_acquire); }

}  // namespace

void SetHostCalls(const MelvoraHostCalls* calls) {
    if (calls == nullptr) {
        gCalls.store(nullptr, std::memory_order_release);
        return;
    }
    // A call that loads the pointer while the copy is being replaced finds null and answers as if
    // no table were set.
    gCalls.store(nullptr, std::memory_order_release);
    gTable = *calls;
    // This release store pairs with the acquire load in Calls, so whoever sees the pointer also
    // sees the copied entries.
    gCalls.store(&gTable, std::memory_order_release);
}

bool HostPluginInfo(std::uint32_t plugin, vst::AEffect*& effect, std::int32_t& chansIn, std::int32_t& chansOut) {
    const MelvoraHostCalls* c = Calls();
    effect = nullptr;
    chansIn = chansOut = 0;
    if (c == nullptr || c->pluginInfo == nullptr || plugin == 0) return false;
    // A null effect counts as failure even if the host reports success, so callers may dereference
    // it after true.
    return c->pluginInfo(plugin, &effect, &chansIn, &chansOut) != 0 && effect != nullptr;
}

bool HostHoldPlugin(std::uint32_t plugin, bool hold) {
    const MelvoraHostCalls* c = Calls();
    return c != nullptr && c->holdPlugin != nullptr && c->holdPlugin(plugin, hold ? 1 : 0) != 0;
}

std::int32_t HostChannelCount(std::uint32_t channel) {
    const MelvoraHostCalls* c = Calls();
    return (c != nullptr && c->channelCount != nullptr) ? c->channelCount(channel) : 0;
}

bool HostEncodeWrite(std::uint32_t encoder, const void* samples, std::uint32_t lengthBytes) {
    const MelvoraHostCalls* c = Calls();
    return c != nullptr && c->encodeWrite != nullptr && c->encodeWrite(encoder, samples, lengthBytes) != 0;
}

bool HostRenderingForDevice() {
    const MelvoraHostCalls* c = Calls();
    return c != nullptr && c->renderingForDevice != nullptr && c->renderingForDevice() != 0;
}

bool HostDeviceChunk(std::int64_t& engineFrame, std::uint32_t& engineRate, std::uint32_t& streamRate) {
    const MelvoraHostCalls* c = Calls();
    return c != nullptr && c->deviceChunk != nullptr && c->deviceChunk(&engineFrame, &engineRate, &streamRate) != 0;
}

}  // namespace mvr::libmelvora
