// Effect parameter records on arbitrary bytes (as preset files and project files
// hand them over): any record is taken within the effect's ranges, and the effect
// then keeps finite input finite.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio/effects/Effect.h"
#include "platform/audio/effects/EffectParams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mvr::audio;
    if (size < 2) return 0;
    static const FxType kTypes[] = {FxType::Chorus, FxType::Distortion, FxType::Echo, FxType::Flanger, FxType::Reverb};
    const FxType type = kTypes[(data[0] & 0x7F) % 5];
    const std::uint32_t chans = 1 + (data[0] >> 7);
    static const std::uint32_t kRates[] = {8000, 22050, 44100, 96000};
    const std::uint32_t rate = kRates[(data[1] & 3)];
    data += 2;
    size -= 2;
    auto effect = fx::CreateEffect(type, rate, chans);
    if (!effect) __builtin_trap();
    const std::size_t recordSize = fx::RecordSize(type);
    const bool exact = size >= recordSize;
    if (effect->SetRecord(data, exact ? recordSize : size) != exact) __builtin_trap();
    // The record read back is within range: reading it again changes nothing.
    std::vector<std::uint8_t> back(recordSize), again(recordSize);
    effect->GetRecord(back.data());
    if (!effect->SetRecord(back.data(), back.size())) __builtin_trap();
    effect->GetRecord(again.data());
    if (back != again) __builtin_trap();
    // A loud, bounded test signal through it.
    std::vector<float> block(512 * chans);
    for (int round = 0; round < 8; ++round) {
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = (i % 37 < 18) ? 1.0f : -1.0f;
        effect->Process(block.data(), 512);
        for (float v : block)
            if (!std::isfinite(v) || std::fabs(v) > 1e6f) __builtin_trap();
    }
    return 0;
}
