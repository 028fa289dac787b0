// Sound devices through RtAudio: PulseAudio first, then ALSA. The device's
// callback renders the engine's blocks directly.

#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "platform/audio/OutputDevice.h"
#include "platform/audio/RtAudioDevices.h"
#include "platform/process/RealTimeHints.h"
#include "platform/time/Clock.h"
#include "platform/vst/FaultGuard.h"

namespace mvr::audio::core {

namespace {

// One output device as the probe saw it. `id` counts within the sound system `api`, so the two are
// only meaningful together; the number callers use is the place in the probe's list instead.
struct Found {
    RtAudio::Api api;
    unsigned int id;
    DeviceDescription description;
};

// The output devices of the sound systems we use, PulseAudio's before ALSA's.
std::vector<Found> Probe() {
    std::vector<Found> out;
    ForEachRtAudioDevice([&](RtAudio::Api api, unsigned int i, const RtAudio::DeviceInfo& info) {
        // The walk also visits devices that only record. Leaving them out here means list places
        // and `id` can differ.
        if (info.outputChannels < 1) return;
        Found f;
        f.api = api;
        f.id = i;
        f.description.name = info.name;
        f.description.driver = RtAudio::getApiDisplayName(api);
        f.description.isDefault = info.isDefaultOutput;
        out.push_back(f);
    });
    return out;
}

// Plays through one RtAudio stream, which exists only between a successful Open and Stop. The
// renderer is held by reference and must outlive the device, since the stream's thread calls it
// for every block.
class RtAudioDevice final : public OutputDevice {
public:
    RtAudioDevice(BlockRenderer& renderer, Found found) : renderer_(renderer), found_(std::move(found)) {}
    ~RtAudioDevice() override { Stop(); }

    bool Start(std::uint32_t rate, int periodFrames, ErrorCode& error) override {
        rate_ = rate;
        return Open(periodFrames, error);
    }

    void Stop() override {
        // Nothing is held before the first Start, after a failed Open or after an earlier Stop, so
        // the destructor can call this again.
        if (!rt_) return;
        try {
            // Stopped before it is closed, and both before the members go: the callback uses this
            // object through a plain pointer.
            if (rt_->isStreamRunning()) rt_->stopStream();
            if (rt_->isStreamOpen()) rt_->closeStream();
        } catch (const RtAudioError&) {
        }
        rt_.reset();
    }

    bool SetPeriod(int periodFrames) override {
        // The buffer size is fixed when a stream is opened, so a new period needs a new stream at
        // the rate kept from Start. If that fails, the device is left without a stream and the
        // caller learns only false.
        Stop();
        ErrorCode error = ErrorCode::None;
        return Open(periodFrames, error);
    }
    int PeriodFrames() const override { return buffer_; }
    int MinBufferMs() const override { return 10; }
    int LatencyFrames() const override { return latency_.load(); }
    std::string Name() const override { return found_.description.name; }
    bool IsNoSound() const override { return false; }

private:
    bool Open(int periodFrames, ErrorCode& error) {
        try {
            rt_ = std::make_unique<RtAudio>(found_.api);
            rt_->showWarnings(false);
            RtAudio::StreamParameters params;
            params.deviceId = found_.id;
            params.nChannels = 2;
            RtAudio::StreamOptions options;
            options.numberOfBuffers = 2;
            options.streamName = "Melvora";
            // The buffer is two periods long: one plays while the next renders.
            buffer_ = periodFrames;
            // The stream renders on a thread of its own, made anew with each stream.
            threadPrepared_ = false;
            // With two buffers, a period of 1024 gives callbacks of 512 frames. A period of 100
            // would give 50, which is raised to 64. RtAudio may write back another size; the
            // callback goes by the count it is handed.
            unsigned int frames = static_cast<unsigned int>(std::max(kMinPeriodFrames, periodFrames / 2));
            rt_->openStream(&params, nullptr, RTAUDIO_FLOAT32, rate_, &frames, &RtAudioDevice::Callback, this, &options);
            rt_->startStream();
            // The latency is asked of the open stream, when the callback may already be running on
            // its own thread; hence the atomic.
            latency_.store(static_cast<int>(rt_->getStreamLatency()));
            return true;
        } catch (const RtAudioError&) {
            // Dropping the half-opened RtAudio object makes a later Stop return at once.
            rt_.reset();
            error = ErrorCode::Driver;
            return false;
        }
    }

    static int Callback(void* out, void*, unsigned int frames, double, RtAudioStreamStatus, void* user) {
        auto* self = static_cast<RtAudioDevice*>(user);
        // These settings belong to the calling thread, so they are made from inside the callback,
        // once per stream, and not in Open.
        if (!self->threadPrepared_) {
            // Our own request rather than RtAudio's real-time option, which reports
            // on the console whether it was granted at every start of a stream.
            process::SetRealTimeHints("mvr-audio");
            SetFlushToZero();
            vst::PrepareThreadForGuardedCalls();  // plug-ins render on this thread
            self->threadPrepared_ = true;
        }
        // Widened before multiplying, as a 32-bit product would overflow from 2148 frames on. A
        // latency of 441 frames at 44100 Hz gives 10000 microseconds, added to the present time
        // because the block sounds that much later.
        const std::int64_t latencyUs = static_cast<std::int64_t>(self->latency_.load()) * 1000000 / self->rate_;
        self->renderer_.RenderBlock(static_cast<float*>(out), frames, clock::MonotonicUs() + latencyUs);
        return 0;
    }

    BlockRenderer& renderer_;
    Found found_;
    std::unique_ptr<RtAudio> rt_;
    std::uint32_t rate_ = 44100;
    int buffer_ = 1024;
    std::atomic<int> latency_{0};
    bool threadPrepared_ = false;
};

}  // namespace

std::vector<DeviceDescription> ListSoundDevices() {
    std::vector<DeviceDescription> out;
    for (const Found& f : Probe()) out.push_back(f.description);
    return out;
}

std::unique_ptr<OutputDevice> MakeSoundDevice(BlockRenderer& renderer, int index, ErrorCode& error) {
    // Probed anew at each call, in the order ListSoundDevices uses, so `index` counts in the
    // devices present now.
    const std::vector<Found> found = Probe();
    if (found.empty()) {
        error = ErrorCode::NoDevice;
        return nullptr;
    }
    if (index < 0) {
        // Each sound system can mark a default of its own. The first one found wins, so
        // PulseAudio's goes before ALSA's; with none marked, the first device is taken.
        for (const Found& f : found)
            if (f.description.isDefault) return std::make_unique<RtAudioDevice>(renderer, f);
        return std::make_unique<RtAudioDevice>(renderer, found.front());
    }
    // Rejects 0 as well, which numbers no sound device. With three devices found, 3 takes element
    // 2 and 4 gives NoDevice.
    if (index < 1 || static_cast<std::size_t>(index) > found.size()) {
        error = ErrorCode::NoDevice;
        return nullptr;
    }
    return std::make_unique<RtAudioDevice>(renderer, found[static_cast<std::size_t>(index) - 1]);
}

}  // namespace mvr::audio::core
