/*
 * Checks how AutoRefreshTimer turns a minute count into a millisecond interval and when its
 * actions start a new countdown. Each case builds a fresh timer. countdownsStarted() is compared
 * before and after one action, so the tests can tell a countdown that restarted from one that kept
 * running.
 */
#include <gtest/gtest.h>

#include "loader/AutoRefreshTimer.h"

namespace marlox {
namespace {

TEST(AutoRefreshTimerTest, MinutesAreClampedToWhatA32BitIntervalHolds) {
    struct Case {
        int minutes;
        int expectedMs;
    };
    // A minute is 60000 ms. Zero and negative minutes give one minute. 35791 minutes is 2147460000
    // ms, which still fits under INT_MAX (2147483647). 35792 minutes would be 2147520000 ms, so it
    // and 1 << 30 stay at the 35791-minute value.
    const Case cases[] = {
        {-3, 60000},           {0, 60000}, {1, 60000}, {5, 300000}, {35791, 2147460000}, {35792, 2147460000},
        {1 << 30, 2147460000},
    };
    for (const Case& c : cases) {
        // The minute value is traced, so a failing row can be found among the others.
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(AutoRefreshTimer::IntervalForMinutes(c.minutes), c.expectedMs);
    }
}

TEST(AutoRefreshTimerTest, StartsStoppedWithFiveMinutes) {
    AutoRefreshTimer timer;
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.interval(), 300000);
    EXPECT_EQ(timer.countdownsStarted(), 0u);
}

// Each case: the timer's state before, one action, and whether that action
// began a full countdown.
TEST(AutoRefreshTimerTest, OnlyANewIntervalOrAStartFromStoppedRestartsTheCountdown) {
    using Action = void (*)(AutoRefreshTimer&);
    struct Case {
        const char* name;
        bool runningBefore;
        Action action;
        bool runningAfter;
        int intervalAfter;
        bool newCountdown;
    };
    // Re-arming with the same interval keeps the running countdown. Unticked arm calls stop the
    // timer but still store the new interval. Changing minutes on a stopped timer starts nothing.
    const Case cases[] = {
        {"arm same interval while running", true, [](AutoRefreshTimer& t) { t.arm(5, true); }, true, 300000, false},
        {"arm other interval while running", true, [](AutoRefreshTimer& t) { t.arm(10, true); }, true, 600000, true},
        {"arm a stopped timer", false, [](AutoRefreshTimer& t) { t.arm(5, true); }, true, 300000, true},
        {"arm a stopped timer, other interval", false, [](AutoRefreshTimer& t) { t.arm(10, true); }, true, 600000,
         true},
        {"arm unticked while running", true, [](AutoRefreshTimer& t) { t.arm(5, false); }, false, 300000, false},
        {"arm unticked, other interval", true, [](AutoRefreshTimer& t) { t.arm(10, false); }, false, 600000, false},
        {"start while running", true, [](AutoRefreshTimer& t) { t.start(); }, true, 300000, false},
        {"start while stopped", false, [](AutoRefreshTimer& t) { t.start(); }, true, 300000, true},
        {"stop", true, [](AutoRefreshTimer& t) { t.stop(); }, false, 300000, false},
        {"same minutes while running", true, [](AutoRefreshTimer& t) { t.setIntervalMinutes(5); }, true, 300000, false},
        {"other minutes while running", true, [](AutoRefreshTimer& t) { t.setIntervalMinutes(10); }, true, 600000,
         true},
        {"other minutes while stopped", false, [](AutoRefreshTimer& t) { t.setIntervalMinutes(10); }, false, 600000,
         false},
        {"zero minutes is one minute", false, [](AutoRefreshTimer& t) { t.setIntervalMinutes(0); }, false, 60000,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoRefreshTimer timer;
        // arm(5, runningBefore) sets up the starting state. When runningBefore is true, it already
        // counts one countdown, and that is why the check below uses the difference from before.
        timer.arm(5, c.runningBefore);
        ASSERT_EQ(timer.isActive(), c.runningBefore);
        const auto before = timer.countdownsStarted();

        c.action(timer);

        EXPECT_EQ(timer.isActive(), c.runningAfter);
        EXPECT_EQ(timer.interval(), c.intervalAfter);
        // The difference is unsigned, so an action that started two countdowns shows as 2 and
        // fails.
        EXPECT_EQ(timer.countdownsStarted() - before, c.newCountdown ? 1u : 0u);
    }
}

}  // namespace
}  // namespace marlox
