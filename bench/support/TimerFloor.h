#pragma once
// The machine's own timer lateness, measured beside a timing figure in the same run.
//
// On a shared or virtual machine a thread that sleeps to an absolute deadline can
// wake tens of milliseconds late whatever the program does. A timing figure means
// little without that floor beside it, so a benchmark starts this probe for as
// long as it measures: a thread with the event player's own real-time hints and
// wait call, sleeping to a deadline every millisecond and noting how late it wakes.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/eventplayer/PlayerClock.h"
#include "platform/process/RealTimeHints.h"

namespace mvr::bench {

// The p-th percentile (0..100) of the values, nearest rank; 0 for none.
inline double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
    return v[std::min(rank == 0 ? 0 : rank - 1, v.size() - 1)];
}

class TimerFloorProbe {
public:
    explicit TimerFloorProbe(std::int64_t periodUs = 1000) : periodUs_(periodUs) {
        lateMs_.reserve(1 << 20);
        thread_ = std::thread([this] { Run(); });
    }
    ~TimerFloorProbe() { Stop(); }
    TimerFloorProbe(const TimerFloorProbe&) = delete;
    TimerFloorProbe& operator=(const TimerFloorProbe&) = delete;

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    // Milliseconds each deadline was passed before a wake-up saw it; valid after Stop().
    const std::vector<double>& LateMs() const { return lateMs_; }

private:
    void Run() {
        process::SetRealTimeHints("mvr-timer-floor");
        corvane::PlayerTimeSource& time = corvane::SystemTimeSource();
        std::unique_lock lock(mutex_);
        std::int64_t deadline = time.NowUs() + periodUs_;
        while (!quit_) {
            time.WaitUntil(cv_, lock, deadline);
            if (quit_) break;
            const std::int64_t now = time.NowUs();
            if (now < deadline) continue;  // woken early: sleep on to the same deadline
            // Every deadline passed counts, as every message due during a stall of
            // the player counts against it: a wake-up later than several periods
            // notes how late it came for each of them.
            while (deadline <= now) {
                lateMs_.push_back(static_cast<double>(now - deadline) / 1000.0);
                deadline += periodUs_;
            }
        }
    }

    std::int64_t periodUs_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool quit_ = false;
    std::vector<double> lateMs_;
    std::thread thread_;
};

}  // namespace mvr::bench
