// The hourly rule of the limit check, beside the daily one: the count in the
// hour of the check against an optional hourly limit, with the same
// three-minute activity test.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "limits/LimitCheck.h"
#include "limits/LimitTestSupport.h"
#include "support/CaseName.h"

namespace marlox {
namespace {

using testing::AccountWithDays;
using testing::At;
using testing::kNoon;
using testing::SecondsAfter;
using testing::SecondsBefore;
using testing::Today;
using testing::Yesterday;

// Daily limits high enough that only the rows with 1001 in a day record reach the daily rule;
// everywhere else the hourly rule alone decides.
const DailyLimits kDaily{1000, 1000, 1000};
// A last-action time of zero lies far before any check time here, so that kind never passes the
// three-minute activity test.
constexpr TDateTime kNever = 0;

// One hourly counter: the count of one action kind within the given hour of the day.
struct HourCount {
    int hour;
    ActionKind kind;
    int count;
};

// Builds the per-hour table handed to the hourly overload of ExceededKindWords, one Set per listed
// entry.
HourCounts Hours(const std::vector<HourCount>& counts) {
    HourCounts hours;
    for (const HourCount& c : counts) hours.Set(c.hour, c.kind, c.count);
    return hours;
}

// A record dated today with the three daily counts, which stay at or under 1000 except in rows
// that mean to cross the daily limit.
TDayEvents Day(int follows, int unfollows, int likes) {
    TDayEvents day;
    day.date = Today();
    day.countAdd = follows;
    day.countDel = unfollows;
    day.countLike = likes;
    return day;
}

// Short aliases keep each hour list in the case table on one line.
constexpr auto F = ActionKind::Follow;
constexpr auto U = ActionKind::Unfollow;
constexpr auto L = ActionKind::Like;

// expectedWords joins the kinds with a comma and a space, in follow, unfollow, like order, and
// marks the kinds caught by the hourly rule with the hourly suffix.
struct HourlyCase {
    const char* name;
    TDayEvents day;
    std::vector<HourCount> hours;
    TDateTime lastAdd, lastDel, lastLike;
    HourlyLimits hourly;
    TDateTime now;
    const char* expectedWords;
};

// Lets gtest print a failing parameter by its case name instead of its raw bytes.
void PrintTo(const HourlyCase& c, std::ostream* os) { *os << c.name; }

class HourlyKindWordsTest : public ::testing::TestWithParam<HourlyCase> {};

// Two rows mix kinds: 11 > 10 and 31 > 30 but 21 is not above 21, so only follows and likes are
// named; in the other, unfollows are named by their daily count of 1001 and likes by their hourly
// count of 40, in one string.
TEST_P(HourlyKindWordsTest, NamesTheKindsOverTheirHourlyLimitInTheHourOfTheCheck) {
    const HourlyCase& c = GetParam();
    TAccounts account;
    account.lastAdd = c.lastAdd;
    account.lastDel = c.lastDel;
    account.lastLike = c.lastLike;
    // The hour looked at is the one holding now, and a kind counts only if its last action is
    // under 180 seconds old, as in the daily rule.
    EXPECT_EQ(ExceededKindWords(c.day, Hours(c.hours), account, kDaily, c.hourly, c.now), c.expectedWords);
}

// Traced: 31 follows against a limit of 30 is over and 30 is not, so the test is strictly greater.
// Limits of 0 or -1 switch a kind off, unlike the daily rule where 0 acts as 1. At noon the 100
// follows of hour 11 are ignored, and at 12:59:59 hour 12 is still read. An action 180 seconds old
// fails the activity test; 179 seconds, or one stamped 30 seconds after now, passes. With 1001
// follows in the day and 200 in the hour, the kind appears once, with the daily word only.
INSTANTIATE_TEST_SUITE_P(Cases, HourlyKindWordsTest,
                         ::testing::Values(HourlyCase{"all_off_a_burst_is_no_matter",
                                                      Day(500, 0, 0),
                                                      {{12, F, 500}},
                                                      SecondsBefore(1),
                                                      kNever,
                                                      kNever,
                                                      HourlyLimits{},
                                                      kNoon,
                                                      ""},
                                           HourlyCase{"one_above_the_hourly_limit",
                                                      Day(31, 0, 0),
                                                      {{12, F, 31}},
                                                      SecondsBefore(60),
                                                      kNever,
                                                      kNever,
                                                      HourlyLimits{30, 0, 0},
                                                      kNoon,
                                                      "подпискам (в час)"},
                                           HourlyCase{"equal_to_the_hourly_limit",
                                                      Day(30, 0, 0),
                                                      {{12, F, 30}},
                                                      SecondsBefore(60),
                                                      kNever,
                                                      kNever,
                                                      HourlyLimits{30, 0, 0},
                                                      kNoon,
                                                      ""},
                                           HourlyCase{"the_hour_before_does_not_count",
                                                      Day(100, 0, 0),
                                                      {{11, F, 100}, {12, F, 2}},
                                                      SecondsBefore(1),
                                                      kNever,
                                                      kNever,
                                                      HourlyLimits{30, 0, 0},
                                                      kNoon,
                                                      ""},
                                           HourlyCase{"a_new_hour_starts_from_its_own_count",
                                                      Day(62, 0, 0),
                                                      {{12, F, 31}, {13, F, 31}},
                                                      At(13, 0, 4),
                                                      kNever,
                                                      kNever,
                                                      HourlyLimits{30, 0, 0},
                                                      At(13, 0, 5),
                                                      "подпискам (в час)"},
                                           HourlyCase{"last_second_of_the_hour",
                                                      Day(31, 0, 0),
                                                      {{12, F, 31}},
                                                      At(12, 59, 58),
                                                      kNever,
                                                      kNever,
                                                      HourlyLimits{30, 0, 0},
                                                      At(12, 59, 59),
                                                      "подпискам (в час)"},
                                           HourlyCase{"action_exactly_180_seconds_old",
                                                      Day(31, 0, 0),
                                                      {{12, F, 31}},
                                                      SecondsBefore(180),
                                                      kNever,
                                                      kNever,
                                                      HourlyLimits{30, 0, 0},
                                                      kNoon,
                                                      ""},
                                           HourlyCase{"action_179_seconds_old",
                                                      Day(31, 0, 0),
                                                      {{12, F, 31}},
                                                      SecondsBefore(179),
                                                      kNever,
                                                      kNever,
                                                      HourlyLimits{30, 0, 0},
                                                      kNoon,
                                                      "подпискам (в час)"},
                                           HourlyCase{"each_kind_against_its_own_hourly_limit",
                                                      Day(11, 21, 31),
                                                      {{12, F, 11}, {12, U, 21}, {12, L, 31}},
                                                      SecondsBefore(5),
                                                      SecondsBefore(5),
                                                      SecondsBefore(5),
                                                      HourlyLimits{10, 21, 30},
                                                      kNoon,
                                                      "подпискам (в час), лайкам (в час)"},
                                           HourlyCase{"only_the_kind_with_a_limit",
                                                      Day(90, 90, 0),
                                                      {{12, F, 90}, {12, U, 90}},
                                                      SecondsBefore(5),
                                                      SecondsBefore(5),
                                                      kNever,
                                                      HourlyLimits{0, 50, 0},
                                                      kNoon,
                                                      "отпискам (в час)"},
                                           HourlyCase{"daily_word_wins_when_both_are_over",
                                                      Day(1001, 0, 0),
                                                      {{12, F, 200}},
                                                      SecondsBefore(5),
                                                      kNever,
                                                      kNever,
                                                      HourlyLimits{30, 0, 0},
                                                      kNoon,
                                                      "подпискам"},
                                           HourlyCase{"daily_and_hourly_kinds_together",
                                                      Day(0, 1001, 40),
                                                      {{12, L, 40}},
                                                      kNever,
                                                      SecondsBefore(5),
                                                      SecondsBefore(5),
                                                      HourlyLimits{30, 30, 30},
                                                      kNoon,
                                                      "отпискам, лайкам (в час)"},
                                           HourlyCase{"negative_hourly_limit_is_off",
                                                      Day(5, 0, 0),
                                                      {{12, F, 5}},
                                                      SecondsBefore(5),
                                                      kNever,
                                                      kNever,
                                                      HourlyLimits{-1, 0, 0},
                                                      kNoon,
                                                      ""},
                                           HourlyCase{"action_stamped_after_now",
                                                      Day(31, 0, 0),
                                                      {{12, F, 31}},
                                                      SecondsAfter(kNoon, 30),
                                                      kNever,
                                                      kNever,
                                                      HourlyLimits{30, 0, 0},
                                                      kNoon,
                                                      "подпискам (в час)"}),
                         marlox::testing::CaseName<HourlyCase>);

// ------------------------------------------------------------- decision

TAccounts BurstAccount(TDateTime lastDate, int followsThisHour) {
    // The record's date is replaced so the same burst can be checked on today or on yesterday.
    TDayEvents day = Day(followsThisHour, 0, 0);
    day.date = lastDate;
    // Only follows have a recent action, one second before noon; unfollows and likes stay
    // inactive.
    TAccounts account = AccountWithDays("test", {day}, SecondsBefore(1), kNever, kNever);
    // Hour 12 is the hour of kNoon, and the hour table sits on the account as lastDayHours, which
    // DecideLimit must read since no other hourly counts reach it.
    account.lastDayHours.Set(12, F, followsThisHour);
    return account;
}

// Options in the order this code uses them: show the warning box, add the lock, no warning box
// open yet, names read as UTF-8.
const LimitCheckOptions kBoxAndLock{true, true, false, testing::Utf8()};

TEST(HourlyLimitDecisionTest, ABurstAboveTheHourlyLimitAlertsAndNamesTheHour) {
    // 31 follows in hour 12 against an hourly limit of 30, with a daily count far below 1000, so
    // the alert comes from the hourly rule alone.
    const LimitDecision decision = DecideLimit(BurstAccount(Today(), 31), kDaily, kNoon, kBoxAndLock, {30, 0, 0});
    EXPECT_EQ(decision.verdict, LimitVerdict::Alert);
    EXPECT_TRUE(decision.setMark && decision.showWarning && decision.addLock);
    EXPECT_EQ(decision.warning.caption, "Превышение лимитов в программе Korvex PRO");
    // The warning text carries the hourly suffix after the kind word, as ExceededKindWords returns
    // it.
    EXPECT_EQ(decision.warning.text, "Аккаунт test - превышен лимит по подпискам (в час).");
}

// The same burst with the limits off, within them, or on a last record that
// is not today's: the daily rule alone decides, as without hourly limits.
struct QuietCase {
    const char* name;
    TDateTime lastDate;
    // Also sets the day's follow count, so 999 stays under the daily limit of 1000.
    int followsThisHour;
    // An empty brace list gives all three hourly limits zero, which switches the hourly rule off.
    HourlyLimits hourly;
    // WithinLimits for a today record, NotToday when the record is yesterday's.
    LimitVerdict expected;
};

void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class HourlyLimitQuietTest : public ::testing::TestWithParam<QuietCase> {};

TEST_P(HourlyLimitQuietTest, RaisesNothing) {
    const QuietCase& c = GetParam();
    const LimitDecision decision =
        DecideLimit(BurstAccount(c.lastDate, c.followsThisHour), kDaily, kNoon, kBoxAndLock, c.hourly);
    EXPECT_EQ(decision.verdict, c.expected);
    // No kind word comes back even for 999 follows one second old.
    EXPECT_EQ(decision.words, "");
    // None of the three actions that the alert case raises is set.
    EXPECT_FALSE(decision.setMark || decision.showWarning || decision.addLock);
}

// other_kind_limited caps unfollows and likes at 5 while only follows are counted, so the 999
// follows meet no hourly limit; yesterdays_record shows the hour counts are not read once the last
// record is not today's.
INSTANTIATE_TEST_SUITE_P(
    Cases, HourlyLimitQuietTest,
    ::testing::Values(QuietCase{"all_off", Today(), 999, {}, LimitVerdict::WithinLimits},
                      QuietCase{"within", Today(), 30, {30, 0, 0}, LimitVerdict::WithinLimits},
                      QuietCase{"other_kind_limited", Today(), 999, {0, 5, 5}, LimitVerdict::WithinLimits},
                      QuietCase{"yesterdays_record", Yesterday(), 999, {30, 0, 0}, LimitVerdict::NotToday}),
    marlox::testing::CaseName<QuietCase>);

}  // namespace
}  // namespace marlox
