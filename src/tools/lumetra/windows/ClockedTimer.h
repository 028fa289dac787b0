#pragma once
// The timers of Lumetra's windows, on one clock that tests can drive. In the
// program the clock is the monotonic clock and each timer a Qt timer; with the
// clock driven, time moves only by Advance, which fires the due ticks in order.
// No tick runs while the video layer waits for its backend.

#include <QObject>
#include <functional>

class QTimer;

namespace mvr::lumetra {

class TimerClock {
public:
    // Seconds of the clock the timers and the timeline run on.
    static double NowSeconds();
    // Tests: from now on time moves only by Advance.
    static void Drive();
    static bool Driven();
    // Moves the driven clock by `ms`, firing every due tick in order.
    static void Advance(int ms);
};

class ClockedTimer : public QObject {
public:
    ClockedTimer(int intervalMs, std::function<void()> tick, QObject* parent = nullptr);
    ~ClockedTimer() override;

    void Start();
    void Stop();
    bool Running() const { return running_; }
    int Interval() const { return interval_; }

private:
    friend class TimerClock;
    void Fire();

    int interval_;
    std::function<void()> tick_;
    QTimer* timer_ = nullptr;
    bool running_ = false;
    double nextDue_ = 0;  // seconds of the driven clock
};

}  // namespace mvr::lumetra
