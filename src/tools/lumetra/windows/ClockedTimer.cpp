/*
 * Runs periodic callbacks either from Qt timers or, once Drive has been called, from a loop in
 * Advance that steps a simulated clock from one due time to the next. Timers enter themselves in a
 * shared list that Advance scans, and both routes end in Fire. Drive must come before a timer is
 * constructed, because the constructor decides whether it gets a QTimer.
 */
#include "tools/lumetra/windows/ClockedTimer.h"

#include <QTimer>
#include <algorithm>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/video/VideoPlayback.h"

namespace mvr::lumetra {
namespace {

bool g_driven = false;
double g_now = 1000;  // the driven clock; far from 0
std::vector<ClockedTimer*> g_timers;

}  // namespace

double TimerClock::NowSeconds() {
    return g_driven ? g_now : clock::MonotonicSeconds();
}

void TimerClock::Drive() { g_driven = true; }
bool TimerClock::Driven() { return g_driven; }

void TimerClock::Advance(int ms) {
    const double target = g_now + ms / 1000.0;
    for (;;) {
        ClockedTimer* due = nullptr;
        for (ClockedTimer* t : g_timers) {
            // The 1e-9 absorbs rounding error left by repeated additions. On equal due times the
            // timer constructed first wins.
            if (t->running_ && t->nextDue_ <= target + 1e-9 && (due == nullptr || t->nextDue_ < due->nextDue_)) due = t;
        }
        if (due == nullptr) break;
        g_now = std::max(g_now, due->nextDue_);
        // Moved on before the tick runs, so a Start inside the tick sets the final due time.
        due->nextDue_ += due->interval_ / 1000.0;
        due->Fire();
    }
    g_now = target;
}

ClockedTimer::ClockedTimer(int intervalMs, std::function<void()> tick, QObject* parent)
    : QObject(parent), interval_(intervalMs), tick_(std::move(tick)) {
    g_timers.push_back(this);
    if (!g_driven) {
        timer_ = new QTimer(this);
        timer_->setInterval(intervalMs);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, this, [this] { Fire(); });
    }
}

ClockedTimer::~ClockedTimer() { g_timers.erase(std::remove(g_timers.begin(), g_timers.end(), this), g_timers.end()); }

void ClockedTimer::Start() {
    running_ = true;
    nextDue_ = TimerClock::NowSeconds() + interval_ / 1000.0;
    if (timer_ != nullptr) timer_->start();
}

void ClockedTimer::Stop() {
    running_ = false;
    if (timer_ != nullptr) timer_->stop();
}

void ClockedTimer::Fire() {
    if (!running_ || video::InsideVideoWait()) return;
    tick_();
}

}  // namespace mvr::lumetra
