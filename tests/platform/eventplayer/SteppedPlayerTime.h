#pragma once
// A time source for the event player that moves only when its owner moves it.
// Each move wakes the player thread and returns once the thread has handed over
// everything due and gone back to sleep, so the owner sees the result at once.
// No test framework here: the end-to-end harness and its benchmark use it too
// (tests use ManualPlayerTime, which checks every move).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/eventplayer/PlayerClock.h"

namespace mvr::test {

class SteppedPlayerTime : public corvane::PlayerTimeSource {
public:
    explicit SteppedPlayerTime(std::int64_t startUs = 5'000'000'000) : now_(startUs) {}

    std::int64_t NowUs() override { return now_.load(); }
    std::int64_t NowMs() { return now_.load() / 1000; }

    void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                   std::int64_t deadlineUs) override {
        {
            std::lock_guard g(m_);
            if (now_.load() >= deadlineUs) return;
            cv_ = &cv;
            playerMutex_ = lock.mutex();
            deadline_ = deadlineUs;
            ++waits_;
        }
        sync_.notify_all();
        cv.wait(lock);  // woken by AdvanceTo (or by a call of the player)
    }

    // Sets the time and lets the player catch up with it; false when the player
    // thread did not go back to sleep within 5 s.
    bool AdvanceTo(std::int64_t us) {
        std::unique_lock g(m_);
        // The player's lock and condition are known once its thread first sleeps.
        if (!sync_.wait_for(g, kPatience, [&] { return cv_ != nullptr; })) return false;
        std::condition_variable* cv = cv_;
        std::mutex* playerMutex = playerMutex_;
        g.unlock();
        std::uint64_t seen = 0;
        {
            // Holding the player's lock, its thread is not between its check of
            // the time and its sleep, so the wake-up below cannot be missed.
            std::lock_guard playerLock(*playerMutex);
            std::lock_guard g2(m_);
            now_ = us;
            seen = waits_;
        }
        cv->notify_all();
        g.lock();
        return sync_.wait_for(g, kPatience, [&] { return waits_ > seen; });
    }

    // The moment the player last asked to be woken at (kNoDeadline: none).
    std::int64_t NextDeadline() {
        std::lock_guard g(m_);
        return deadline_;
    }

private:
    static constexpr std::chrono::seconds kPatience{5};

    std::atomic<std::int64_t> now_;  // read without a lock; moved under the player's lock and m_
    std::mutex m_;                   // guards the fields below; taken after the player's lock
    std::condition_variable sync_;
    std::condition_variable* cv_ = nullptr;
    std::mutex* playerMutex_ = nullptr;
    std::int64_t deadline_ = corvane::kNoDeadline;
    std::uint64_t waits_ = 0;
};

}  // namespace mvr::test
