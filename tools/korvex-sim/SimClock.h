#pragma once
// Time as the simulator sees it: the local wall clock for the stamps in the
// logs, a steady clock for pacing, and waiting. Tests give a clock that only
// moves when waited on.

#include <functional>
#include <optional>

#include "accounts/TDateTime.h"

namespace marlox::sim {

class SimClock {
public:
    virtual ~SimClock() = default;
    virtual TDateTime LocalNow() = 0;
    // Seconds on a clock that never steps, from an arbitrary origin.
    virtual double Elapsed() = 0;
    virtual void Wait(double seconds) = 0;
};

class SystemSimClock final : public SimClock {
public:
    TDateTime LocalNow() override;
    double Elapsed() override;
    void Wait(double seconds) override;
};

// Another wall clock on top of `real`: it reads `start` (default: the real
// local time) when made and runs `speed` times as fast, so a short run lives
// through midnights. Elapsed and Wait stay real, and so does pacing.
class ScaledSimClock final : public SimClock {
public:
    ScaledSimClock(SimClock& real, std::optional<TDateTime> start, double speed);
    TDateTime LocalNow() override;
    double Elapsed() override { return real_.Elapsed(); }
    void Wait(double seconds) override { real_.Wait(seconds); }

private:
    SimClock& real_;
    TDateTime start_;
    double origin_;
    double speed_;
};

// Polled between appends and while waiting.
using StopRequested = std::function<bool()>;

}  // namespace marlox::sim
