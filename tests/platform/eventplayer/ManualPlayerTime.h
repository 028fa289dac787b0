#pragma once
// A time source for the event player that moves only when a test moves it. Each
// move wakes the player thread and returns once the thread has handed over
// everything due and gone back to sleep, so a test sees the result at once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/eventplayer/PlayerClock.h"

namespace mvr::test {

class ManualPlayerTime final : public corvane::PlayerTimeSource {
public:
    explicit ManualPlayerTime(std::int64_t startUs = 5'000'000'000) : now_(startUs) {}

    std::int64_t NowUs() override { return now_.load(); }
    std::int64_t NowMs() { return now_.load() / 1000; }

    void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                   std::int64_t deadlineUs) override {
        if (now_.load() >= deadlineUs) return;
        {
            std::lock_guard g(m_);
            cv_ = &cv;
            mutex_ = lock.mutex();
            deadline_ = deadlineUs;
            ++waits_;
        }
        sync_.notify_all();
        cv.wait(lock);
    }

    // Sets the time and lets the player catch up with it.
    void AdvanceTo(std::int64_t us) {
        std::condition_variable* cv = nullptr;
        std::mutex* playerMutex = nullptr;
        {
            std::lock_guard g(m_);
            cv = cv_;
            playerMutex = mutex_;
        }
        std::uint64_t seen = 0;
        if (playerMutex) {
            std::lock_guard playerLock(*playerMutex);  // the player is asleep or not yet in its loop
            now_ = us;
            seen = waits_.load();
        } else {
            now_ = us;
            seen = waits_.load();
        }
        if (cv) cv->notify_all();
        std::unique_lock g(m_);
        const bool caughtUp = sync_.wait_for(g, std::chrono::seconds(5), [&] { return waits_.load() > seen; });
        EXPECT_TRUE(caughtUp) << "the player thread did not go back to sleep";
    }
    void AdvanceBy(std::int64_t us) { AdvanceTo(now_.load() + us); }
    // Lets the player handle what the last calls asked of it, without moving time.
    void Settle() { AdvanceTo(now_.load()); }

    // The moment the player last asked to be woken at (kNoDeadline: none).
    std::int64_t NextDeadline() {
        std::lock_guard g(m_);
        return deadline_;
    }

    // Moves to the moment the player asked to be woken at; false when it asked
    // for none (nothing left to play, or stopped).
    bool RunToNextDeadline() {
        const std::int64_t deadline = NextDeadline();
        if (deadline == corvane::kNoDeadline) return false;
        AdvanceTo(deadline);
        return true;
    }

private:
    std::atomic<std::int64_t> now_;
    std::mutex m_;  // guards the fields below
    std::condition_variable sync_;
    std::condition_variable* cv_ = nullptr;
    std::mutex* mutex_ = nullptr;
    std::int64_t deadline_ = corvane::kNoDeadline;
    std::atomic<std::uint64_t> waits_{0};
};

}  // namespace mvr::test
