#pragma once
// Output devices: the "no sound" device of our own, and the sound devices RtAudio
// finds (PulseAudio, ALSA). A device pulls the engine's blocks on its own thread,
// which asks for a real-time priority (and goes on at normal priority where the
// system refuses it).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"

namespace mvr::audio::core {

// What a device calls for every block: `frames` stereo frames into `out`;
// `blockTimeUs` is the monotonic time (clock::MonotonicUs) the block starts to
// sound, device latency included.
class BlockRenderer {
public:
    virtual ~BlockRenderer() = default;
    virtual void RenderBlock(float* out, std::size_t frames, std::int64_t blockTimeUs) = 0;
};

class OutputDevice {
public:
    virtual ~OutputDevice() = default;
    // Starts pulling blocks of `periodFrames` frames.
    virtual bool Start(std::uint32_t rate, int periodFrames, ErrorCode& error) = 0;
    virtual void Stop() = 0;
    // Changes the period while running.
    virtual bool SetPeriod(int periodFrames) = 0;
    virtual int PeriodFrames() const = 0;
    virtual int MinBufferMs() const = 0;
    virtual int LatencyFrames() const = 0;
    virtual std::string Name() const = 0;
    virtual bool IsNoSound() const = 0;
};

// The largest period a device takes.
inline constexpr int kMaxPeriodFrames = 32768;
inline constexpr int kMinPeriodFrames = 64;

std::unique_ptr<OutputDevice> MakeNoSoundDevice(BlockRenderer& renderer);

// The sound devices found (device numbers 1.. of ListOutputDevices).
std::vector<DeviceDescription> ListSoundDevices();
// `index` 1-based; -1: the system's default. nullptr (with NoDevice) when there is none.
std::unique_ptr<OutputDevice> MakeSoundDevice(BlockRenderer& renderer, int index, ErrorCode& error);

// Makes the calling rendering thread treat tiny floats as zero (no slow denormals).
void SetFlushToZero();

}  // namespace mvr::audio::core
