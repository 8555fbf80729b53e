// The last day record's actions per hour: which hour a bracketed time falls
// in, and the counters themselves.

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "accounts/AccountTable.h"
#include "accounts/HourCounts.h"
#include "support/CaseName.h"

namespace marlox {
namespace {

// The moment is a TDateTime whose whole part is the date and whose fraction is the time of day.
struct HourCase {
    const char* name;
    TDateTime moment;
    int expected;
};

void PrintTo(const HourCase& c, std::ostream* os) { *os << c.name; }

class HourOfTest : public ::testing::TestWithParam<HourCase> {};

TEST_P(HourOfTest, GivesTheHourOfTheTimeOfDay) { EXPECT_EQ(HourOf(GetParam().moment), GetParam().expected); }

const TDateTime kDay = EncodeDate(2016, 6, 16);

// A time 0.2 s before ten counts as ten, while 9:59:59.400 stays at nine, so sub-second parts are
// rounded before the hour is taken. Rounding 0.1 s before midnight up still yields hour 23, never
// 0 or 24.
INSTANTIATE_TEST_SUITE_P(
    Cases, HourOfTest,
    ::testing::Values(HourCase{"midnight", kDay, 0},
                      HourCase{"last_second_of_the_first_hour", kDay + EncodeTime(0, 59, 59), 0},
                      HourCase{"ten_sharp", kDay + EncodeTime(10, 0, 0), 10},
                      HourCase{"a_hair_before_ten_rounds_to_ten", kDay + 10.0 / 24 - 0.2 / kSecondsPerDay, 10},
                      HourCase{"half_a_second_before_ten", kDay + EncodeTime(9, 59, 59, 400), 9},
                      HourCase{"last_second_of_the_day", kDay + EncodeTime(23, 59, 59), 23},
                      HourCase{"rounding_up_to_midnight_stays_in_23", kDay + 1 - 0.1 / kSecondsPerDay, 23},
                      HourCase{"date_part_plays_no_part", EncodeDate(1999, 1, 1) + EncodeTime(17, 30, 0), 17}),
    marlox::testing::CaseName<HourCase>);

// Counters are kept per hour and per action kind independently, and Clear restores the
// default-constructed state.
TEST(HourCountsTest, CountsEachHourAndKindApart) {
    HourCounts hours;
    hours.CountUp(0, ActionKind::Follow);
    hours.CountUp(23, ActionKind::Like);
    hours.CountUp(23, ActionKind::Like);
    hours.CountUp(12, ActionKind::Unfollow);
    EXPECT_EQ(hours.Of(0, ActionKind::Follow), 1);
    EXPECT_EQ(hours.Of(0, ActionKind::Like), 0);
    EXPECT_EQ(hours.Of(23, ActionKind::Like), 2);
    EXPECT_EQ(hours.Of(12, ActionKind::Unfollow), 1);
    EXPECT_EQ(hours.Of(12, ActionKind::Follow), 0);
    EXPECT_NE(hours, HourCounts{});
    hours.Clear();
    EXPECT_EQ(hours, HourCounts{});
}

// CountUp and Set ignore hours outside 0..23, and Of returns 0 for them, so the counters stay
// equal to empty.
TEST(HourCountsTest, HoursOutsideTheDayCountNothingAndReadZero) {
    HourCounts hours;
    for (int hour : {-1, 24, 1000}) {
        hours.CountUp(hour, ActionKind::Follow);
        hours.Set(hour, ActionKind::Like, 7);
        EXPECT_EQ(hours.Of(hour, ActionKind::Follow), 0) << hour;
        EXPECT_EQ(hours.Of(hour, ActionKind::Like), 0) << hour;
    }
    EXPECT_EQ(hours, HourCounts{});
}

// CountUp saturates at the int32 maximum rather than wrapping around.
TEST(HourCountsTest, ACountAtItsLargestStaysThere) {
    HourCounts hours;
    hours.Set(5, ActionKind::Like, std::numeric_limits<std::int32_t>::max());
    hours.CountUp(5, ActionKind::Like);
    EXPECT_EQ(hours.Of(5, ActionKind::Like), std::numeric_limits<std::int32_t>::max());
}

TEST(HourCountsTest, ANewAccountStartsWithEmptyHours) { EXPECT_EQ(TAccounts{}.lastDayHours, HourCounts{}); }

}  // namespace
}  // namespace marlox
