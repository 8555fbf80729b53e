#pragma once
// When the watch does what: a cycle at once and then every interval, a tick
// of the lock table every 5 seconds as the window's lock timer ticks. A late
// wake-up does what is due once and keeps the rhythm, without catching up
// on the turns it missed.

#include <chrono>

namespace marlox::watch {

inline constexpr std::chrono::seconds kLockTickInterval{5};
inline constexpr std::chrono::seconds kDefaultCycleInterval{60};

struct DueWork {
    bool cycle = false;
    bool lockTick = false;
};

class WatchSchedule {
public:
    using Moment = std::chrono::steady_clock::time_point;

    WatchSchedule(Moment start, std::chrono::seconds cycleInterval);

    // What is due at `now`; each turn is handed out once.
    DueWork Take(Moment now);
    // The earliest moment something is due.
    Moment NextDue() const;

private:
    static bool TakeTurn(Moment& next, std::chrono::steady_clock::duration interval, Moment now);

    std::chrono::seconds cycleInterval_;
    Moment nextCycle_;
    Moment nextTick_;
};

}  // namespace marlox::watch
