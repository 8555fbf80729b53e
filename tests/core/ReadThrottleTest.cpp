// The reader's 10-second rule and the wait a live load plans from it.

#include <gtest/gtest.h>

#include "accounts/ReadThrottle.h"
#include "support/CaseName.h"

namespace marlox {
namespace {

constexpr TDateTime kNow = 45000.5;  // a moment in 2023

TDateTime SecondsBefore(double seconds) { return kNow - seconds / kSecondsPerDay; }

struct ThrottleCase {
    const char* name;
    TDateTime lastRead;
    bool throttled;
    int minMs;  // the wait, within [minMs, maxMs]
    int maxMs;
    bool readableAfterWait = true;  // false: the clock went back; the load meets the rule again
};

class ReadThrottleTest : public ::testing::TestWithParam<ThrottleCase> {};

TEST_P(ReadThrottleTest, WaitEndsWhereTheRuleLetsTheReadGo) {
    const ThrottleCase& c = GetParam();
    EXPECT_EQ(IsReadThrottled(c.lastRead, kNow), c.throttled);
    const int wait = MillisecondsUntilReadable(c.lastRead, kNow);
    EXPECT_GE(wait, c.minMs);
    EXPECT_LE(wait, c.maxMs);
    // Once the wait is over, the reader reads.
    EXPECT_EQ(IsReadThrottled(c.lastRead, kNow + wait / 1000.0 / kSecondsPerDay), !c.readableAfterWait);
}

const int kMargin = kReadableMarginMs;

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadThrottleTest,
    ::testing::Values(ThrottleCase{"NeverRead", 0, false, 0, 0},
                      ThrottleCase{"ReadAMinuteAgo", SecondsBefore(60), false, 0, 0},
                      ThrottleCase{"ReadElevenSecondsAgo", SecondsBefore(11), false, 0, 0},
                      ThrottleCase{"ReadJustNow", kNow, true, 10000 + kMargin, 10001 + kMargin},
                      ThrottleCase{"ReadFourSecondsAgo", SecondsBefore(4), true, 6000 + kMargin, 6001 + kMargin},
                      ThrottleCase{"ReadTenSecondsAgoExactly", SecondsBefore(10), true, kMargin, 1 + kMargin},
                      // The clock went back an hour: no longer than the rule's own wait.
                      ThrottleCase{"ReadAnHourAhead", kNow + 3600 / kSecondsPerDay, true, 10000 + kMargin,
                                   10001 + kMargin, false}),
    testing::CaseName<ThrottleCase>);

TEST(ReadThrottleWaitTest, WaitIsNotLongerThanNeededBeyondTheMargin) {
    for (const double ago : {0.0, 0.5, 3.25, 7.0, 9.9}) {
        const TDateTime lastRead = SecondsBefore(ago);
        const int wait = MillisecondsUntilReadable(lastRead, kNow);
        // A millisecond before the margin began, the read is still skipped.
        const int early = wait - kMargin - 1;
        EXPECT_TRUE(IsReadThrottled(lastRead, kNow + early / 1000.0 / kSecondsPerDay)) << ago;
    }
}

}  // namespace
}  // namespace marlox
