/*
 * Implements both clocks. The system clock reads the local time and a steady clock, and it sleeps.
 * The scaled clock adds sped-up real elapsed time to a start moment.
 */
#include "SimClock.h"

#include <chrono>
#include <thread>

namespace marlox::sim {

TDateTime SystemSimClock::LocalNow() { return FromLocal(platform::LocalNow()); }

double SystemSimClock::Elapsed() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SystemSimClock::Wait(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

ScaledSimClock::ScaledSimClock(SimClock& real, std::optional<TDateTime> start, double speed)
    : real_(real), start_(start ? *start : real.LocalNow()), origin_(real.Elapsed()), speed_(speed) {}

// TDateTime counts days, so real seconds times speed are divided by 86400. For example, at speed
// 3600, 24 real seconds add 1.0 day.
TDateTime ScaledSimClock::LocalNow() { return start_ + (real_.Elapsed() - origin_) * speed_ / kSecondsPerDay; }

}  // namespace marlox::sim
