// The "no sound" device: a thread that keeps real time, pulling one period of the
// engine's blocks at absolute deadlines one period apart and throwing the samples
// away, so that everything runs on machines without a sound card.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "platform/audio/OutputDevice.h"
#include "platform/process/RealTimeHints.h"
#include "platform/time/Clock.h"
#include "platform/vst/FaultGuard.h"

namespace mvr::audio::core {

void SetFlushToZero() {
#if defined(__SSE__) || defined(__x86_64__)
    _mm_setcsr(_mm_getcsr() | 0x8040);  // flush to zero, denormals are zero
#endif
}

namespace {

class NoSoundDevice final : public OutputDevice {
public:
    explicit NoSoundDevice(BlockRenderer& renderer) : renderer_(renderer), buffer_(kMaxPeriodFrames * 2) {}
    ~NoSoundDevice() override { Stop(); }

    bool Start(std::uint32_t rate, int periodFrames, ErrorCode&) override {
        rate_ = rate;
        period_.store(periodFrames);
        stop_ = false;
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    void Stop() override {
        {
            std::lock_guard lock(wakeLock_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    bool SetPeriod(int periodFrames) override {
        period_.store(periodFrames);
        return true;
    }
    int PeriodFrames() const override { return period_.load(); }
    int MinBufferMs() const override {
        return static_cast<int>((static_cast<std::int64_t>(kMinPeriodFrames) * 1000 + rate_ - 1) / rate_);
    }
    int LatencyFrames() const override { return 0; }
    std::string Name() const override { return "No sound"; }
    bool IsNoSound() const override { return true; }

private:
    void Run() {
        process::SetRealTimeHints("mvr-audio");
        SetFlushToZero();
        vst::PrepareThreadForGuardedCalls();  // plug-ins render here: not in the first block
        // Deadlines follow from a start time and the frames rendered since, so that
        // rounding never makes the clock drift.
        std::int64_t startUs = clock::MonotonicUs();
        std::int64_t framesSinceStart = 0;
        for (;;) {
            const int period = period_.load();
            const std::int64_t blockUs = startUs + framesSinceStart * 1000000 / rate_;
            renderer_.RenderBlock(buffer_.data(), static_cast<std::size_t>(period), blockUs);
            framesSinceStart += period;
            std::int64_t nextUs = startUs + framesSinceStart * 1000000 / rate_;
            const std::int64_t now = clock::MonotonicUs();
            if (now > nextUs + 20 * static_cast<std::int64_t>(period) * 1000000 / rate_) {
                // Far behind (the machine slept, a debugger stopped us): start afresh.
                startUs = now;
                framesSinceStart = 0;
                nextUs = now;
            }
            std::unique_lock lock(wakeLock_);
            const auto deadline = std::chrono::steady_clock::time_point(std::chrono::microseconds(nextUs));
            if (wake_.wait_until(lock, deadline, [this] { return stop_; })) return;
        }
    }

    BlockRenderer& renderer_;
    std::vector<float> buffer_;
    std::uint32_t rate_ = 44100;
    std::atomic<int> period_{1024};
    std::thread thread_;
    std::mutex wakeLock_;
    std::condition_variable wake_;
    bool stop_ = false;
};

}  // namespace

std::unique_ptr<OutputDevice> MakeNoSoundDevice(BlockRenderer& renderer) {
    return std::make_unique<NoSoundDevice>(renderer);
}

}  // namespace mvr::audio::core
