/*
 * Measures 16-bit stereo blocks as they pass through a DSP routine and keeps one left and right
 * level for each channel. GetLevelDSP finds or claims the channel's entry in a fixed list, scans
 * the block for its peaks and stores the scaled result with a tick. Readers look the channel up by
 * the same linear search and load the stored values, so they never touch the audio itself.
 */
#include "libs/melvora/LevelMeter.h"

#include <atomic>
#include <cmath>

#include "libs/melvora/Pcm16.h"
#include "platform/time/Clock.h"

namespace mvr::libmelvora {
namespace {

// Each field is written whole by the rendering thread and read whole by the main
// thread, so each is an atomic of its own; no lock is taken.
struct LevelEntry {
    std::atomic<std::uint32_t> channel{0};
    std::atomic<std::int32_t> left{0};
    std::atomic<std::int32_t> right{0};
    std::atomic<std::int32_t> tick{0};
};

LevelEntry gLevelList[kLevelListSize];
std::atomic<std::int32_t> gLevelListMaxI{0};
std::atomic<std::int32_t> gInitialized{0};

// The division is done on integers before the root: peak 3000 with n 3 gives 9000000 / 3 =
// 3000000, whose root is cut to 1732. n must not be 0.
std::int32_t LevelOf(std::int32_t peak, std::uint32_t n) {
    const std::uint64_t sq = static_cast<std::uint64_t>(peak) * static_cast<std::uint64_t>(peak);
    return static_cast<std::int32_t>(std::sqrt(static_cast<double>(sq / n)));
}

}  // namespace

audio::DspProc get_GetLevelDSP_memaddress() {
    std::int32_t expected = 0;
    // Only the call that swaps 0 for -1 clears the list; later calls just return the address and
    // leave the levels standing.
    if (gInitialized.compare_exchange_strong(expected, -1)) {
        for (auto& e : gLevelList) {
            e.channel = 0;
            e.left = 0;
            e.right = 0;
            e.tick = 0;
        }
        gLevelListMaxI = 0;
    }
    return &GetLevelDSP;
}

std::int32_t GetLevelListI(audio::Handle channel) {
    // Stopping at the count keeps unused entries, whose channel is 0, from matching a search for
    // 0.
    const std::int32_t count = gLevelListMaxI.load();
    for (std::int32_t i = 0; i < count; ++i) {
        if (gLevelList[i].channel.load() == channel) return i;
    }
    return -1;
}

void GetLevelDSP(audio::Handle, audio::Handle channel, void* buffer, std::uint32_t lengthBytes, void*) {
    std::int32_t i = GetLevelListI(channel);
    if (i < 0) {
        const std::int32_t count = gLevelListMaxI.load();
        if (count < kLevelListSize) {
            i = count;
            gLevelListMaxI = count + 1;
        } else {
            // With the list full, the entry with the lowest tick is given to the new channel; on a
            // tie the lowest index wins. The channel that loses its entry is then unknown to
            // GetLevelListI.
            i = 0;
            for (std::int32_t k = 1; k < kLevelListSize; ++k) {
                if (gLevelList[k].tick.load() < gLevelList[i].tick.load()) i = k;
            }
        }
        gLevelList[i].channel = channel;
    }
    std::int32_t peakL = 0;
    std::int32_t peakR = 0;
    const auto* p = static_cast<const unsigned char*>(buffer);
    const std::uint32_t frames = lengthBytes / 4;
    for (std::uint32_t f = 0; f < frames; ++f) {
        const std::int32_t l = ReadSample(p + 4 * f);
        const std::int32_t r = ReadSample(p + 4 * f + 2);
        if (l > peakL) peakL = l;
        if (r > peakR) peakR = r;
    }
    // Longer blocks divide the squared peak by more: up to 7055 bytes n is 1, and 17640 bytes give
    // 1 + 2 = 3. The leading 1 keeps the divisor above zero.
    const std::uint32_t n = 1 + lengthBytes / 7056;
    gLevelList[i].left = LevelOf(peakL, n);
    gLevelList[i].right = LevelOf(peakR, n);
    gLevelList[i].tick = clock::TickCount32();
}

void GetRMSLevel(audio::Handle channel, std::int32_t& left, std::int32_t& right) {
    const std::int32_t i = GetLevelListI(channel);
    if (i < 0) {
        left = 51;
        right = 50;
        return;
    }
    left = gLevelList[i].left.load();
    right = gLevelList[i].right.load();
}

std::int32_t LevelListCount() { return gLevelListMaxI.load(); }

void ResetLevelMeterForTests() {
    gInitialized = 0;
    gLevelListMaxI = 0;
    for (auto& e : gLevelList) {
        e.channel = 0;
        e.left = 0;
        e.right = 0;
        e.tick = 0;
    }
}

}  // namespace mvr::libmelvora
