/*
 * Keeps one deadline for cycles and one for lock ticks; Take hands out whichever are due and moves
 * them on, and NextDue gives the earlier one for the caller to sleep until.
 */
#include "watch/WatchSchedule.h"

#include <algorithm>

namespace marlox::watch {

// The first cycle is due at start itself; the first tick comes one tick interval later.
WatchSchedule::WatchSchedule(Moment start, std::chrono::seconds cycleInterval)
    : cycleInterval_(cycleInterval), nextCycle_(start), nextTick_(start + kLockTickInterval) {}

// For example, with next at 10 s, interval 5 s and now 23 s, next steps to 15 s, which is still
// not after now, so it becomes 28 s and one turn is taken.
bool WatchSchedule::TakeTurn(Moment& next, std::chrono::steady_clock::duration interval, Moment now) {
    if (now < next) return false;
    next += interval;
    // Turns missed while asleep are dropped, not made up in a burst.
    if (next <= now) next = now + interval;
    return true;
}

DueWork WatchSchedule::Take(Moment now) {
    DueWork due;
    due.cycle = TakeTurn(nextCycle_, cycleInterval_, now);
    due.lockTick = TakeTurn(nextTick_, kLockTickInterval, now);
    return due;
}

WatchSchedule::Moment WatchSchedule::NextDue() const { return std::min(nextCycle_, nextTick_); }

}  // namespace marlox::watch
