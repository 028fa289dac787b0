/*
 * Processes 16-bit sample blocks in callbacks that keep no state between calls. Each gets its one
 * parameter through the `user` pointer. GainDSP and RemoveVocalsDSP rewrite the block in place
 * after checking the channel count, while WMAEncoderFillDSP passes it on to the encoder.
 */
#include "libs/melvora/DspCallbacks.h"

#include "libs/melvora/HostCalls.h"
#include "libs/melvora/Pcm16.h"

namespace mvr::libmelvora {
namespace {

// The pointer carries the number itself, not an address, and must not be dereferenced.
std::int32_t UserValue(void* user) { return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(user)); }

}  // namespace

void GainDSP(audio::Handle, audio::Handle channel, void* buffer, std::uint32_t lengthBytes, void* user) {
    const std::int32_t gain = UserValue(user);
    if (gain == 10000) return;
    const double factor = gain / 10000.0;
    const std::int32_t chans = HostChannelCount(channel);
    if (chans != 1 && chans != 2) return;
    auto* p = static_cast<unsigned char*>(buffer);
    // Whole frames only: 2 bytes in mono, 4 in stereo.
    const std::uint32_t samples = chans == 1 ? lengthBytes / 2 : (lengthBytes / 4) * 2;
    for (std::uint32_t i = 0; i < samples; ++i) WriteSample(p + 2 * i, ClipSample(factor * ReadSample(p + 2 * i)));
}

void RemoveVocalsDSP(audio::Handle, audio::Handle channel, void* buffer, std::uint32_t lengthBytes, void* user) {
    const std::int32_t strength = UserValue(user);
    if (strength == 0 || HostChannelCount(channel) != 2) return;
    const double x = strength / 10000.0;
    auto* p = static_cast<unsigned char*>(buffer);
    for (std::uint32_t f = 0; f < lengthBytes / 4; ++f) {
        // Both sides are read before either is written, since each result needs the other side's
        // original value. At full strength 1000 and 1000 become 0 and 0, while 1000 and 200 become
        // 800 and -800: what both sides share cancels out.
        const std::int32_t l = ReadSample(p + 4 * f);
        const std::int32_t r = ReadSample(p + 4 * f + 2);
        const auto fromR = static_cast<std::int32_t>(x * r);  // truncated toward zero
        const auto fromL = static_cast<std::int32_t>(x * l);
        WriteSample(p + 4 * f, ClipSample(l - fromR));
        WriteSample(p + 4 * f + 2, ClipSample(r - fromL));
    }
}

void WMAEncoderFillDSP(audio::Handle, audio::Handle, void* buffer, std::uint32_t lengthBytes, void* user) {
    HostEncodeWrite(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(user)), buffer, lengthBytes);
}

}  // namespace mvr::libmelvora
