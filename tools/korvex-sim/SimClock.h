#pragma once
// Time as the simulator sees it: the local wall clock for the stamps in the
// logs, a steady clock for pacing, and waiting. Tests give a clock that only
// moves when waited on.

#include <functional>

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

// Polled between appends and while waiting.
using StopRequested = std::function<bool()>;

}  // namespace marlox::sim
