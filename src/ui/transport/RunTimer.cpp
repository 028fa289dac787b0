#include "ui/transport/RunTimer.h"

#include <QCoreApplication>
#include <QTimer>

#include "base/TextRoutines.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

namespace {

std::int32_t gDriven = 0;

}  // namespace

void DriveRunFromTimer(std::int32_t IntervalMs, std::function<bool()> Pass, std::function<void()> Done) {
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(IntervalMs);
    ++gDriven;
    ConnectCommand(timer, &QTimer::timeout, timer, [timer, pass = std::move(Pass), done = std::move(Done)] {
        bool more = false;
        try {
            more = pass();
        } catch (const std::exception& e) {
            // A pass that fails ends its run's driving; the run's own end steps
            // could not run, which the console says.
            ConsoleLog(std::string("A run's pass failed and its timer stops: ") + e.what());
        }
        if (more) return;
        timer->stop();
        timer->deleteLater();
        --gDriven;
        if (done) done();
    });
    timer->start();
}

std::int32_t DrivenRuns() { return gDriven; }

}  // namespace mvr
