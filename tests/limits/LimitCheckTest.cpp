/*
 * Checks the daily limit rule and the decision built on it. ExceededKindWords names, in follow,
 * unfollow, like order, each kind whose count in the day record is above its daily limit and whose
 * last action is less than 180 seconds before the check time. DecideLimit looks only at the
 * account's last day record, and only when it is dated today. It then uses that result, the
 * account's isError mark and the options to choose a verdict and which mark, warning box, lock and
 * icon refresh to raise. The warning caption and text are checked separately, including a name
 * converted from its code page.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "limits/LimitCheck.h"
#include "limits/LimitTestSupport.h"
#include "support/CaseName.h"

namespace marlox {
namespace {

using testing::AccountWithDays;
using testing::kNoon;
using testing::SecondsBefore;
using testing::Today;
using testing::Yesterday;

// Limits of 1000, so 1001 is the smallest count over and 1000 the largest within.
const DailyLimits kLimits{1000, 1000, 1000};
// Time zero lies far before kNoon, so a kind whose last action is kNever never counts as active.
constexpr TDateTime kNever = 0;

// ------------------------------------------------------------- kinds over

struct WordsCase {
    const char* name;
    TDayEvents day;
    TDateTime lastAdd, lastDel, lastLike;
    DailyLimits limits;
    const char* expectedWords;
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }

// A record dated today holding the three daily counts; On reuses it and replaces the date.
TDayEvents Counts(int follows, int unfollows, int likes) {
    TDayEvents day;
    day.date = Today();
    day.countAdd = follows;
    day.countDel = unfollows;
    day.countLike = likes;
    return day;
}

class ExceededKindWordsTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(ExceededKindWordsTest, ListsTheKindsOverTheirLimitWithACurrentAction) {
    const WordsCase& c = GetParam();
    TAccounts account;
    account.lastAdd = c.lastAdd;
    account.lastDel = c.lastDel;
    account.lastLike = c.lastLike;
    EXPECT_EQ(ExceededKindWords(c.day, account, c.limits, kNoon), c.expectedWords);
}

// Traced: 1001 over 1000 with an action 120, 179 or 179.999 seconds old names the kind, but 180 or
// 3600 seconds does not, so activity means an age strictly under 180 seconds. An action 30 seconds
// after now still counts. Likes at 1001 with kNever stay silent. With limits of zero each field
// counts as one: 1 follow is not above it but 2 unfollows are. 5000 follows, 10 unfollows and 1001
// likes name follows and likes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExceededKindWordsTest,
    ::testing::Values(
        WordsCase{"follows_over_two_minutes_ago", Counts(1001, 0, 0), SecondsBefore(120), kNever, kNever, kLimits,
                  "подпискам"},
        WordsCase{"count_equal_to_its_limit", Counts(1000, 0, 0), SecondsBefore(1), kNever, kNever, kLimits, ""},
        WordsCase{"action_exactly_180_seconds_old", Counts(1001, 0, 0), SecondsBefore(180), kNever, kNever, kLimits,
                  ""},
        WordsCase{"action_179_seconds_old", Counts(1001, 0, 0), SecondsBefore(179), kNever, kNever, kLimits,
                  "подпискам"},
        WordsCase{"action_179_999_seconds_old", Counts(1001, 0, 0), kNoon - 179.999 / kSecondsPerDay, kNever, kNever,
                  kLimits, "подпискам"},
        WordsCase{"action_an_hour_old", Counts(1001, 0, 0), SecondsBefore(3600), kNever, kNever, kLimits, ""},
        WordsCase{"unfollows_active_follows_an_hour_old", Counts(1001, 1001, 0), SecondsBefore(3600), SecondsBefore(60),
                  kNever, kLimits, "отпискам"},
        WordsCase{"all_three_kinds", Counts(1001, 1001, 1001), SecondsBefore(10), SecondsBefore(20), SecondsBefore(30),
                  kLimits, "подпискам, отпискам, лайкам"},
        WordsCase{"follows_and_likes", Counts(5000, 10, 1001), SecondsBefore(10), SecondsBefore(10), SecondsBefore(10),
                  kLimits, "подпискам, лайкам"},
        WordsCase{"each_kind_against_its_own_limit", Counts(11, 21, 31), SecondsBefore(5), SecondsBefore(5),
                  SecondsBefore(5), DailyLimits{10, 21, 30}, "подпискам, лайкам"},
        WordsCase{"never_liked", Counts(0, 0, 1001), kNever, kNever, kNever, kLimits, ""},
        WordsCase{"empty_limit_field_counts_as_one", Counts(1, 2, 0), SecondsBefore(5), SecondsBefore(5), kNever,
                  DailyLimits{0, 0, 0}, "отпискам"},
        WordsCase{"action_stamped_after_now", Counts(1001, 0, 0), kNoon + 30 / kSecondsPerDay, kNever, kNever, kLimits,
                  "подпискам"}),
    marlox::testing::CaseName<WordsCase>);

// ------------------------------------------------------------- warning

TEST(LimitWarningTest, CaptionAndTextAreThoseOfTheProgram) {
    const TAccounts account =
        AccountWithDays("test", {Counts(1001, 1001, 1001)}, SecondsBefore(1), SecondsBefore(1), SecondsBefore(1));
    // Three recent kinds over their limit give a text listing all three words, joined as
    // ExceededKindWords joins them.
    const LimitDecision decision = DecideLimit(account, kLimits, kNoon, {true, false, false, testing::Utf8()});
    EXPECT_EQ(decision.warning.caption, "Превышение лимитов в программе Korvex PRO");
    EXPECT_EQ(decision.warning.text, "Аккаунт test - превышен лимит по подпискам, отпискам, лайкам.");
    // LimitWarningText alone builds the same sentence from a name and a word string, with no
    // account or code page.
    EXPECT_EQ(LimitWarningText("alice", "лайкам"), "Аккаунт alice - превышен лимит по лайкам.");
}

TEST(LimitWarningTest, NameIsShownFromItsCodePage) {
    const auto cp1251 = platform::OpenCodePage("CP1251");
    // A null handle ends the test here, before get() would put null into the options.
    ASSERT_NE(cp1251, nullptr);
    // "Вася" as the account table keeps it in CP1251.
    const TAccounts account =
        AccountWithDays("\xC2\xE0\xF1\xFF", {Counts(1001, 0, 0)}, SecondsBefore(1), kNever, kNever);
    // The name bytes are converted through the code page given in the options to match the
    // expected text.
    const LimitDecision decision = DecideLimit(account, kLimits, kNoon, {true, false, false, cp1251.get()});
    EXPECT_EQ(decision.warning.text, "Аккаунт Вася - превышен лимит по подпискам.");
}

// ------------------------------------------------------------- decision

// Which day record is looked at: the last one, and only when it is today's.
struct DayCase {
    const char* name;
    std::vector<TDayEvents> days;
    LimitVerdict expected;
};

void PrintTo(const DayCase& c, std::ostream* os) { *os << c.name; }

TDayEvents On(TDateTime date, int follows) {
    TDayEvents day = Counts(follows, 0, 0);
    day.date = date;
    return day;
}

class LimitDayTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(LimitDayTest, OnlyTheLastRecordCountsAndOnlyWhenItIsToday) {
    const DayCase& c = GetParam();
    const TAccounts account = AccountWithDays("a", c.days, SecondsBefore(1), kNever, kNever);
    const LimitDecision decision = DecideLimit(account, kLimits, kNoon, {true, true, false, testing::Utf8()});
    EXPECT_EQ(decision.verdict, c.expected);
    // A NotToday verdict raises no flag at all, refreshIcons included, unlike every today verdict
    // in LimitStateTest.
    if (c.expected == LimitVerdict::NotToday) {
        EXPECT_FALSE(decision.clearMark || decision.setMark || decision.showWarning || decision.addLock ||
                     decision.refreshIcons);
    }
}

// today_then_an_earlier_date_last shows the records are not searched: a today record with 5000
// follows is ignored once a yesterday record comes after it. An empty list also gives NotToday.
INSTANTIATE_TEST_SUITE_P(
    Cases, LimitDayTest,
    ::testing::Values(
        DayCase{"today_over", {On(Yesterday(), 5), On(Today(), 1001)}, LimitVerdict::Alert},
        DayCase{"yesterdays_last_record", {On(Yesterday() - 1, 1), On(Yesterday(), 5000)}, LimitVerdict::NotToday},
        DayCase{"today_then_an_earlier_date_last", {On(Today(), 5000), On(Yesterday(), 1)}, LimitVerdict::NotToday},
        DayCase{"today_within", {On(Yesterday(), 5000), On(Today(), 3)}, LimitVerdict::WithinLimits},
        DayCase{"never_read", {}, LimitVerdict::NotToday}),
    marlox::testing::CaseName<DayCase>);

// The mark's states: what a check on a day record of today decides.
struct StateCase {
    const char* name;
    // Stands for the mark: true means the account is already marked.
    bool isError;
    // Passed as the third option: a warning box still open from before.
    bool warningOpen;
    // Chooses 1001 follows, over the limit, or 1000, equal to it and so within.
    bool overAndActive;
    bool showMessage, stopTask;
    LimitVerdict verdict;
    bool clearMark, showWarning, addLock, setMark;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class LimitStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(LimitStateTest, AlertsOnceUntilTheMarkClears) {
    const StateCase& c = GetParam();
    TAccounts account =
        AccountWithDays("a", {Counts(c.overAndActive ? 1001 : 1000, 0, 0)}, SecondsBefore(1), kNever, kNever);
    account.isError = c.isError;
    const LimitDecision d =
        DecideLimit(account, kLimits, kNoon, {c.showMessage, c.stopTask, c.warningOpen, testing::Utf8()});
    EXPECT_EQ(d.verdict, c.verdict);
    EXPECT_EQ(d.clearMark, c.clearMark);
    EXPECT_EQ(d.showWarning, c.showWarning);
    EXPECT_EQ(d.addLock, c.addLock);
    EXPECT_EQ(d.setMark, c.setMark);
    // Every check on a today record asks for the icons to be refreshed, whatever the verdict.
    EXPECT_TRUE(d.refreshIcons);
    EXPECT_EQ(d.words, c.overAndActive ? "подпискам" : "");
}

// Traced: an unmarked account over its limit gives Alert and always sets the mark, while box and
// lock follow showMessage and stopTask one for one. A marked account still over gives
// AlreadyMarked with nothing raised. Any account within gives WithinLimits and clearMark, marked
// or not. An open box over the limit gives WarningPending and raises nothing; with the box open
// and the count within, the mark is cleared as usual.
INSTANTIATE_TEST_SUITE_P(Cases, LimitStateTest,
                         ::testing::Values(
                             // name, isError, warningOpen, over, showMsg, stop, verdict, clear, box, lock, mark
                             StateCase{"clear_to_set_with_box_and_lock", false, false, true, true, true,
                                       LimitVerdict::Alert, false, true, true, true},
                             StateCase{"clear_to_set_box_only", false, false, true, true, false, LimitVerdict::Alert,
                                       false, true, false, true},
                             StateCase{"clear_to_set_lock_only", false, false, true, false, true, LimitVerdict::Alert,
                                       false, false, true, true},
                             StateCase{"clear_to_set_neither_option", false, false, true, false, false,
                                       LimitVerdict::Alert, false, false, false, true},
                             StateCase{"set_stays_set_silently", true, false, true, true, true,
                                       LimitVerdict::AlreadyMarked, false, false, false, false},
                             StateCase{"set_clears", true, false, false, true, true, LimitVerdict::WithinLimits, true,
                                       false, false, false},
                             StateCase{"clear_stays_clear", false, false, false, true, true, LimitVerdict::WithinLimits,
                                       true, false, false, false},
                             StateCase{"box_still_open_raises_nothing", false, true, true, true, true,
                                       LimitVerdict::WarningPending, false, false, false, false},
                             StateCase{"box_still_open_condition_gone", false, true, false, true, true,
                                       LimitVerdict::WithinLimits, true, false, false, false}),
                         marlox::testing::CaseName<StateCase>);

}  // namespace
}  // namespace marlox
