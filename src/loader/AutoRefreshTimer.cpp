#include "loader/AutoRefreshTimer.h"

#include <algorithm>

namespace marlox {

int AutoRefreshTimer::ClampMinutes(int minutes) { return std::clamp(minutes, kMinMinutes, kMaxMinutes); }

int AutoRefreshTimer::IntervalForMinutes(int minutes) { return ClampMinutes(minutes) * 60000; }

AutoRefreshTimer::AutoRefreshTimer(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::CoarseTimer);
    timer_.setInterval(IntervalForMinutes(kDefaultMinutes));
    connect(&timer_, &QTimer::timeout, this, &AutoRefreshTimer::timeout);
}

void AutoRefreshTimer::setIntervalMinutes(int minutes) {
    const int interval = IntervalForMinutes(minutes);
    if (interval == timer_.interval()) return;
    // QTimer restarts an active timer on a new interval: a full countdown.
    timer_.setInterval(interval);
    if (timer_.isActive()) ++countdownsStarted_;
}

void AutoRefreshTimer::start() {
    if (timer_.isActive()) return;
    timer_.start();
    ++countdownsStarted_;
}

void AutoRefreshTimer::stop() { timer_.stop(); }

void AutoRefreshTimer::setRunning(bool run) {
    if (run) {
        start();
    } else {
        stop();
    }
}

void AutoRefreshTimer::arm(int minutes, bool run) {
    // Stopped first, so that a new interval does not start a countdown only
    // to be stopped at once.
    if (!run) stop();
    setIntervalMinutes(minutes);
    if (run) start();
}

}  // namespace marlox
