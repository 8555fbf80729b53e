/*
 * These tests check CurrentActivity, which turns an account's last follow, unfollow and like
 * moments into a status line of text, colour and hint. A kind counts as active when its last
 * moment is less than 180 seconds before now; exactly 180 seconds is out, and a moment after now
 * still counts. Active kinds are named in a fixed follow, unfollow, like order and joined by ", ".
 * The line is then kActiveGreen, and the hint repeats the names after a fixed lead-in. With no
 * active kind, the text is the idle wording, the colour kIdleGrey and the hint empty.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "view/CurrentActivity.h"

namespace marlox {
namespace {

// Moments built the way the log reader builds them: the day's date plus a
// whole-second time of day.
TDateTime Moment(int day, int hour, int minute, int second) {
    return EncodeDate(2016, 6, day) + EncodeTime(hour, minute, second);
}

// Day 0 of the TDateTime calendar, far enough back never to fall within three minutes of any
// test's now.
constexpr TDateTime kNever = 0;

struct ActivityCase {
    const char* name;
    TDateTime now;
    TDateTime lastAdd, lastDel, lastLike;
    const char* expectedText;  // nullptr: no activity
};

void PrintTo(const ActivityCase& c, std::ostream* os) { *os << c.name; }

class CurrentActivityTest : public ::testing::TestWithParam<ActivityCase> {};

TEST_P(CurrentActivityTest, NamesTheKindsOfActionOfTheLastThreeMinutes) {
    const ActivityCase& c = GetParam();
    TAccounts account;
    account.lastAdd = c.lastAdd;
    account.lastDel = c.lastDel;
    account.lastLike = c.lastLike;

    const ActivityLine line = CurrentActivity(account, c.now);

    if (c.expectedText) {
        EXPECT_EQ(line.text, c.expectedText);
        EXPECT_EQ(line.colour, kActiveGreen);
        EXPECT_EQ(line.hint, std::string("За последние 3 минуты была активность: ") + c.expectedText);
    } else {
        EXPECT_EQ(line.text, "Нет активности");
        EXPECT_EQ(line.colour, kIdleGrey);
        EXPECT_EQ(line.hint, "");
    }
}

// Every boundary is measured from this noon. 11:57:00 is exactly 180 seconds earlier and out;
// 11:57:01 is 179 seconds earlier and in.
const TDateTime kNoon = Moment(16, 12, 0, 0);

// The midnight cases show the date takes part in the distance: 00:01:00 on the 17th is 180 seconds
// after 23:58:00 on the 16th. The same clock time on the previous day is out.
INSTANTIATE_TEST_SUITE_P(
    Lines, CurrentActivityTest,
    ::testing::Values(
        ActivityCase{"NothingEverRead", kNoon, kNever, kNever, kNever, nullptr},
        ActivityCase{"FollowExactly180SecondsOldIsOut", kNoon, Moment(16, 11, 57, 0), kNever, kNever, nullptr},
        ActivityCase{"Follow179SecondsOldIsIn", kNoon, Moment(16, 11, 57, 1), kNever, kNever, "Подписка"},
        ActivityCase{"UnfollowExactly180SecondsOldIsOut", kNoon, kNever, Moment(16, 11, 57, 0), kNever, nullptr},
        ActivityCase{"Unfollow179SecondsOldIsIn", kNoon, kNever, Moment(16, 11, 57, 1), kNever, "Отписка"},
        ActivityCase{"LikeExactly180SecondsOldIsOut", kNoon, kNever, kNever, Moment(16, 11, 57, 0), nullptr},
        ActivityCase{"Like179SecondsOldIsIn", kNoon, kNever, kNever, Moment(16, 11, 57, 1), "Лайки"},
        ActivityCase{"FollowsAndLikesWithoutUnfollow", kNoon, Moment(16, 11, 59, 30), Moment(16, 11, 56, 59),
                     Moment(16, 12, 0, 0), "Подписка, Лайки"},
        ActivityCase{"AllThreeInFixedOrder", kNoon, Moment(16, 11, 58, 0), Moment(16, 11, 59, 0),
                     Moment(16, 11, 57, 30), "Подписка, Отписка, Лайки"},
        ActivityCase{"UnfollowAndLike", kNoon, Moment(15, 12, 0, 0), Moment(16, 11, 59, 0), Moment(16, 11, 58, 0),
                     "Отписка, Лайки"},
        ActivityCase{"AcrossMidnightExactly180SecondsIsOut", Moment(17, 0, 1, 0), Moment(16, 23, 58, 0), kNever, kNever,
                     nullptr},
        ActivityCase{"AcrossMidnight179SecondsIsIn", Moment(17, 0, 1, 0), Moment(16, 23, 58, 1), kNever, kNever,
                     "Подписка"},
        ActivityCase{"LogClockAheadOfOursCounts", kNoon, Moment(16, 12, 5, 0), kNever, kNever, "Подписка"},
        ActivityCase{"SameTimeYesterdayIsOut", kNoon, Moment(15, 12, 0, 0), Moment(15, 11, 59, 0),
                     Moment(15, 11, 58, 0), nullptr}),
    [](const ::testing::TestParamInfo<ActivityCase>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace marlox
