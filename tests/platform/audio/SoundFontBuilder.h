#pragma once
// Builds small SoundFont 2 files in memory for the tests: looped single-cycle
// waves as samples, one instrument per preset.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mvr::test {

struct SfSample {
    std::vector<std::int16_t> data;
    std::uint32_t rate = 44100;
    std::uint8_t rootKey = 69;
    // Loop points in frames from the sample's start; -1: the whole sample.
    int loopStart = -1, loopEnd = -1;
};

// A modulator record as stored: sources, destination generator, amount, transform.
struct SfMod {
    std::uint16_t src = 0;
    std::uint16_t dest = 0;
    std::int16_t amount = 0;
    std::uint16_t amountSrc = 0;
    std::uint16_t transform = 0;
};

struct SfZone {
    int sample = 0;
    int keyLo = 0, keyHi = 127;
    std::vector<std::pair<std::uint16_t, std::int16_t>> gens{};  // extra generators
    std::vector<SfMod> mods{};
};

struct SfPreset {
    std::string name;
    int bank = 0;
    int program = 0;
    std::vector<SfZone> zones;
};

// A sine of `period` samples repeated `cycles` times at amplitude `amp`.
std::vector<std::int16_t> SineCycles(int period, int cycles, double amp = 16000.0);

std::string BuildSoundFont(const std::string& title, const std::vector<SfSample>& samples,
                           const std::vector<SfPreset>& presets);

// A font with one sine preset (bank 0, program 0) whose root key 69 sounds at
// 44100 / period Hz.
std::string SineFont(const std::string& title, int period);
// A font whose presets all play one sine of period 100 (441 Hz at root key 69).
std::string SineFont(const std::string& title, const std::vector<SfPreset>& presets);

}  // namespace mvr::test
