#pragma once
// The parameter records of the five built-in effects, in the byte layouts the
// program stores (project files, undo steps, preset files): little-endian 32-bit
// fields in the order below, floats unless marked as integers.
//
//   reverb      16 bytes  in gain (dB, -96..0), reverb mix (dB, -96..0),
//                         reverb time (ms, 0.001..3000), high-frequency time
//                         ratio (0.001..0.999)
//   chorus      28 bytes  wet/dry mix (%, 0..100), depth (%, 0..100), feedback
//                         (%, -99..99), frequency (Hz, 0..10), waveform (int:
//                         0 triangle, 1 sine), delay (ms, 0..20), phase (int:
//                         0..4 = -180, -90, 0, 90, 180 degrees between the sides)
//   flanger     28 bytes  as the chorus, delay 0..4 ms
//   echo        20 bytes  wet/dry mix (%, 0..100), feedback (%, 0..100), left
//                         delay (ms, 1..2000), right delay (ms, 1..2000), pan
//                         delay (int: 1 = the echoes swap sides)
//   distortion  20 bytes  gain (dB, -60..0), edge (%, 0..100), post-EQ centre
//                         frequency (Hz, 100..8000), post-EQ bandwidth (Hz,
//                         100..8000), pre-lowpass cutoff (Hz, 100..8000)
//
// Reading a record limits every value to its range; a value that is not a number
// takes the field's default.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace mvr::audio::fx {

inline constexpr std::size_t kReverbRecordSize = 16;
inline constexpr std::size_t kChorusRecordSize = 28;
inline constexpr std::size_t kFlangerRecordSize = 28;
inline constexpr std::size_t kEchoRecordSize = 20;
inline constexpr std::size_t kDistortionRecordSize = 20;

// The record size of an effect type; 0 for a type the engine does not have.
std::size_t RecordSize(FxType type);

struct ReverbParams {
    float inGain = 0.0f;
    float reverbMix = 0.0f;
    float reverbTime = 1000.0f;
    float highFreqRTRatio = 0.001f;
};

// Chorus and flanger share the layout; their defaults and delay ranges differ.
struct ModDelayParams {
    float wetDryMix = 50.0f;
    float depth = 10.0f;
    float feedback = 25.0f;
    float frequency = 1.1f;
    std::int32_t waveform = 1;
    float delay = 16.0f;
    std::int32_t phase = 3;
};
ModDelayParams DefaultChorus();
ModDelayParams DefaultFlanger();

struct EchoParams {
    float wetDryMix = 50.0f;
    float feedback = 50.0f;
    float leftDelay = 500.0f;
    float rightDelay = 500.0f;
    std::int32_t panDelay = 0;
};

struct DistortionParams {
    float gain = -18.0f;
    float edge = 15.0f;
    float postEQCenterFrequency = 2400.0f;
    float postEQBandwidth = 2400.0f;
    float preLowpassCutoff = 8000.0f;
};

// Each reader needs exactly the record's size; false (and the output untouched)
// otherwise. Readers never allocate, so a rendering thread may use them.
bool ReadReverb(const void* bytes, std::size_t size, ReverbParams& out);
bool ReadChorus(const void* bytes, std::size_t size, ModDelayParams& out);
bool ReadFlanger(const void* bytes, std::size_t size, ModDelayParams& out);
bool ReadEcho(const void* bytes, std::size_t size, EchoParams& out);
bool ReadDistortion(const void* bytes, std::size_t size, DistortionParams& out);

std::array<std::uint8_t, kReverbRecordSize> WriteReverb(const ReverbParams& p);
std::array<std::uint8_t, kChorusRecordSize> WriteModDelay(const ModDelayParams& p);
std::array<std::uint8_t, kEchoRecordSize> WriteEcho(const EchoParams& p);
std::array<std::uint8_t, kDistortionRecordSize> WriteDistortion(const DistortionParams& p);

// A record limited to its effect's ranges, as reading and writing it back would
// give it; false when the size is not the type's.
bool LimitRecord(FxType type, const void* bytes, std::size_t size, void* out);

// The ranges applied when reading.
ReverbParams Limit(const ReverbParams& p);
ModDelayParams LimitChorus(const ModDelayParams& p);
ModDelayParams LimitFlanger(const ModDelayParams& p);
EchoParams Limit(const EchoParams& p);
DistortionParams Limit(const DistortionParams& p);

}  // namespace mvr::audio::fx
