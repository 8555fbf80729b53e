/*
 * Drives LimitWatch::CheckLimit against a two-account table (alice at 0, bob at 1), a
 * BlockFileTable opening through FakeOpener, and a clock the fixture sets through now_. The hooks
 * record the order they run in, each warning box, icon refreshes and told lock events.
 * whileBoxOpen_ runs inside the warning hook, so a test can move the clock or start further checks
 * while a box still stands. Together the tests pin down when a check alerts, marks, locks or stays
 * quiet, and how resets, failed opens, Wine holds and a full lock table change that.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "limits/LimitTestSupport.h"
#include "limits/LimitWatch.h"
#include "support/CaseName.h"

namespace marlox {
namespace {

using testing::FakeOpener;
using testing::kNoon;
using testing::SecondsAfter;
using testing::Today;
using testing::Yesterday;

// All three daily limits are 1000, so a record with 1001 follows is the smallest count over the
// limit.
const DailyLimits kLimits{1000, 1000, 1000};

class LimitWatchTest : public ::testing::Test {
protected:
    // Members are built in declaration order: opener_ before locks_, which takes its callback, and
    // locks_ before watch_, which uses it.
    LimitWatchTest()
        : locks_(opener_.Opener()),
          watch_(
              accounts_, locks_, [this] { return now_; }, testing::Utf8()) {
        // alice gets index 0 and bob index 1; every test addresses them by these indices.
        accounts_.Append("alice", "/accounts/alice/Log.txt");
        accounts_.Append("bob", "/accounts/bob/Log.txt");
    }

    // Today's record with `follows` and the latest follow `secondsAgo`.
    void Follows(int accId, int follows, double secondsAgo, TDateTime date = Today()) {
        // Replaces the account's history with one record and marks it as the last one (DateCount
        // 0). With now_ at noon and secondsAgo 120, lastAdd is 11:58:00.
        TAccounts& account = accounts_[accId];
        TDayEvents day;
        day.date = date;
        day.countAdd = follows;
        account.Events = {day};
        account.DateCount = 0;
        account.lastAdd = now_ - secondsAgo / kSecondsPerDay;
    }

    // The braced list fills the hooks in member order: options, warning, icons, then lock events.
    LimitWatchHooks Hooks() {
        return {[this] { return ticked_; },
                [this](const LimitWarning& warning) {
                    hooksRun_.push_back("warning");
                    boxes_.push_back(warning);
                    // Runs while the check is still inside the warning hook, as if the user left
                    // the box open.
                    if (whileBoxOpen_) whileBoxOpen_();
                },
                [this] {
                    hooksRun_.push_back("icons");
                    ++iconRefreshes_;
                },
                [this](const std::vector<BlockEvent>& events) {
                    hooksRun_.push_back("lock events");
                    toldEvents_.insert(toldEvents_.end(), events.begin(), events.end());
                }};
    }

    // Checks against daily limits only; hourly tests call CheckLimit themselves.
    LimitCheckResult Check(int accId) { return watch_.CheckLimit(accId, kLimits, Hooks()); }

    AccountTable accounts_;
    FakeOpener opener_;
    BlockFileTable locks_;
    TDateTime now_ = kNoon;
    LimitWatch watch_;

    // The second field is stopTask. With both fields false, a check shows no box and takes no
    // lock.
    LimitCheckOptions ticked_{true, true};
    std::vector<LimitWarning> boxes_;
    std::function<void()> whileBoxOpen_;
    int iconRefreshes_ = 0;
    std::vector<std::string> hooksRun_;
    std::vector<BlockEvent> toldEvents_;
};

// The first over-limit check marks, boxes and locks; later checks while the condition holds answer
// AlreadyMarked.
TEST_F(LimitWatchTest, AlertsOnceWithBoxAndLockThenStaysQuietWhileTheConditionHolds) {
    Follows(1, 1001, 120);

    const LimitCheckResult first = Check(1);

    EXPECT_EQ(first.decision.verdict, LimitVerdict::Alert);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Превышение лимитов в программе Korvex PRO");
    EXPECT_EQ(boxes_[0].text, "Аккаунт bob - превышен лимит по подпискам.");
    EXPECT_TRUE(accounts_[1].isError);
    EXPECT_FALSE(accounts_[0].isError);
    ASSERT_EQ(locks_.BlockCount(), 1);
    EXPECT_EQ(first.lockIndex, 1);
    EXPECT_EQ(locks_[1].FilePath, accounts_[1].FilePath);
    EXPECT_EQ(locks_[1].accountId, 1);
    // FakeOpener opens at once, so the entry is Held straight after the check.
    EXPECT_EQ(locks_[1].state, BlockState::Held) << "the lock waited for the timer";
    EXPECT_EQ(opener_.OpenHolds(accounts_[1].FilePath), 1);
    EXPECT_EQ(iconRefreshes_, 1);

    // The checks run at 12:01, 12:02 and 12:03, each with a follow 5 s old, so the condition keeps
    // holding.
    for (int i = 1; i <= 3; ++i) {
        now_ = SecondsAfter(kNoon, 60 * i);
        Follows(1, 1001 + i, 5);
        EXPECT_EQ(Check(1).decision.verdict, LimitVerdict::AlreadyMarked);
    }
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(locks_.BlockCount(), 1);
    EXPECT_TRUE(accounts_[1].isError);
    // Each of the four checks refreshes the icons once, alerting or not.
    EXPECT_EQ(iconRefreshes_, 4);
}

TEST_F(LimitWatchTest, AnHourlyLimitAlertsLikeADailyOneAndTheMarkHoldsForTheBurst) {
    // 31 follows stay under the daily 1000 but exceed the hourly 30 recorded for hour 12.
    Follows(1, 31, 20);
    accounts_[1].lastDayHours.Set(12, ActionKind::Follow, 31);
    const HourlyLimits hourly{30, 0, 0};

    EXPECT_EQ(watch_.CheckLimit(1, kLimits, Hooks()).decision.verdict, LimitVerdict::WithinLimits)
        << "without the hourly limit the burst is within the daily one";
    const LimitCheckResult alert = watch_.CheckLimit(1, kLimits, Hooks(), hourly);
    EXPECT_EQ(alert.decision.verdict, LimitVerdict::Alert);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Аккаунт bob - превышен лимит по подпискам (в час).");
    EXPECT_TRUE(accounts_[1].isError);
    EXPECT_EQ(locks_.BlockCount(), 1);
    EXPECT_EQ(watch_.CheckLimit(1, kLimits, Hooks(), hourly).decision.verdict, LimitVerdict::AlreadyMarked);
    EXPECT_EQ(boxes_.size(), 1u);
}

// With both options off the mark is still set and the icons still refresh. There is no box and no
// lock.
TEST_F(LimitWatchTest, WithNeitherOptionTheAccountIsStillMarked) {
    ticked_ = {false, false};
    Follows(0, 1001, 10);
    Check(0);
    EXPECT_TRUE(accounts_[0].isError);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(locks_.BlockCount(), 0);
    EXPECT_EQ(iconRefreshes_, 1);
}

// At 12:05 the last follow dates from 12:02, so the mark drops although today's count is still
// over. A fresh follow at 12:10 alerts again and adds lock 2, stamped with the new time.
TEST_F(LimitWatchTest, TheMarkClearsByItselfAndANewAlertFollowsWhenActionsResume) {
    Follows(0, 1001, 10);
    Check(0);
    ASSERT_TRUE(accounts_[0].isError);

    now_ = SecondsAfter(kNoon, 300);
    Follows(0, 1001, 180);  // today's count still over, but the last follow is 180 s old
    EXPECT_EQ(Check(0).decision.verdict, LimitVerdict::WithinLimits);
    EXPECT_FALSE(accounts_[0].isError);

    now_ = SecondsAfter(kNoon, 600);
    Follows(0, 1002, 1);
    const LimitCheckResult again = Check(0);
    EXPECT_EQ(again.decision.verdict, LimitVerdict::Alert);
    EXPECT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(again.lockIndex, 2);
    EXPECT_DOUBLE_EQ(locks_[2].time, now_);
    EXPECT_TRUE(accounts_[0].isError);
}

// A last record dated yesterday answers NotToday and touches nothing. alice's preset mark stays,
// bob's 5000 follows mark nothing, and the icons are not refreshed.
TEST_F(LimitWatchTest, YesterdaysLastRecordChangesNothing) {
    accounts_[0].isError = true;
    Follows(0, 1, 5, Yesterday());
    Follows(1, 5000, 5, Yesterday());

    EXPECT_EQ(Check(0).decision.verdict, LimitVerdict::NotToday);
    EXPECT_EQ(Check(1).decision.verdict, LimitVerdict::NotToday);

    EXPECT_TRUE(accounts_[0].isError);
    EXPECT_FALSE(accounts_[1].isError);
    EXPECT_EQ(iconRefreshes_, 0);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(locks_.BlockCount(), 0);
}

// The lock and the mark already stand when the box opens. Ten minutes pass inside the box, yet the
// hold end and the entry time stay at noon.
TEST_F(LimitWatchTest, AnAlertLocksAndMarksBeforeItsBoxWaitsForTheUser) {
    Follows(0, 1001, 10);
    bool lockedWhileOpen = false, markedWhileOpen = false;
    whileBoxOpen_ = [&] {
        // Nobody closes the box for ten minutes; the task must be stopped by now.
        lockedWhileOpen =
            locks_.BlockCount() == 1 && locks_[1].accountId == 0 && opener_.OpenHolds(accounts_[0].FilePath) == 1;
        markedWhileOpen = accounts_[0].isError;
        now_ = SecondsAfter(kNoon, 600);
    };

    const LimitCheckResult result = Check(0);

    // Lock events are told first, then icons refresh, and only then does the warning box open.
    EXPECT_EQ(hooksRun_, (std::vector<std::string>{"lock events", "icons", "warning"}));
    EXPECT_TRUE(lockedWhileOpen) << "the log was not held while the box stood open";
    EXPECT_TRUE(markedWhileOpen) << "the mark waited for the box";
    ASSERT_EQ(result.lockEvents.size(), 1u);
    EXPECT_EQ(result.lockEvents[0].kind, BlockEventKind::Held);
    ASSERT_EQ(toldEvents_.size(), 1u);
    EXPECT_DOUBLE_EQ(toldEvents_[0].holdEnd, SecondsAfter(kNoon, kBlockHoldSeconds))
        << "the hold is measured from the check, not from the box's closing";
    EXPECT_DOUBLE_EQ(locks_[1].time, kNoon);
    EXPECT_EQ(iconRefreshes_, 1);
}

// A log inside a Wine prefix: the hold's Windows program is started before
// the box and answers while it stands open; the check never waits for it.
TEST(LimitWatchWineTest, AnAlertStartsTheHoldBeforeItsBoxAndTheTimerConfirmsIt) {
    // This test builds its own table, because the log lies in a Wine prefix and the holds come
    // from FakeWineHolders.
    AccountTable accounts;
    accounts.Append("alice", "/prefix/drive_c/Korvex/Accounts/alice/Log.txt");
    testing::FakeWineHolders holders;
    BlockFileTable locks(holders.Opener());
    LimitWatch watch(
        accounts, locks, [] { return kNoon; }, testing::Utf8());
    TDayEvents day;
    day.date = Today();
    day.countAdd = 1001;
    accounts[0].Events = {day};
    accounts[0].DateCount = 0;
    accounts[0].lastAdd = SecondsAfter(kNoon, -10);

    bool startedBeforeTheBox = false;
    std::vector<BlockEvent> told;
    LimitWatchHooks hooks;
    hooks.options = [] { return LimitCheckOptions{true, true}; };
    // When the box opens, the entry is Starting with one holder running and the account marked.
    // The reply then turns to Held, so the later tick finds an answer.
    hooks.showWarning = [&](const LimitWarning&) {
        startedBeforeTheBox = locks.BlockCount() == 1 && locks[1].state == BlockState::Starting &&
                              holders.Running() == 1 && accounts[0].isError;
        holders.ReplyWith(testing::FakeWineHolders::Reply::Held);
    };
    hooks.lockEvents = [&](const std::vector<BlockEvent>& events) {
        told.insert(told.end(), events.begin(), events.end());
    };
    const LimitCheckResult result = watch.CheckLimit(0, kLimits, hooks);

    EXPECT_EQ(result.decision.verdict, LimitVerdict::Alert);
    EXPECT_TRUE(startedBeforeTheBox);
    EXPECT_TRUE(told.empty()) << "the start is no event of its own";
    // LongestWait stays zero only if the check never passed a non-zero timeout to the holder.
    EXPECT_EQ(holders.LongestWait(), std::chrono::milliseconds(0)) << "the check waited for Wine";
    // Five seconds on, the tick reads the holder's line and reports one Held event for account 0.
    const auto confirmed = locks.Tick(SecondsAfter(kNoon, 5));
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0].kind, BlockEventKind::Held);
    EXPECT_EQ(confirmed[0].accountId, 0);
}

TEST_F(LimitWatchTest, ALogThatCannotBeHeldIsToldBeforeTheBoxAndLeftToTheTimer) {
    // A try-again failure is told as OpenFailed before the box opens, and the entry waits as
    // Pending. Once healed, the tick at +5 s takes the hold.
    opener_.FailWith(accounts_[0].FilePath, std::make_error_code(std::errc::resource_unavailable_try_again));
    Follows(0, 1001, 10);

    Check(0);

    EXPECT_EQ(hooksRun_, (std::vector<std::string>{"lock events", "icons", "warning"}));
    ASSERT_EQ(toldEvents_.size(), 1u);
    EXPECT_EQ(toldEvents_[0].kind, BlockEventKind::OpenFailed);
    EXPECT_EQ(toldEvents_[0].accountId, 0);
    EXPECT_EQ(locks_[1].state, BlockState::Pending);
    EXPECT_TRUE(accounts_[0].isError);
    opener_.Heal(accounts_[0].FilePath);
    locks_.Tick(SecondsAfter(kNoon, 5));
    EXPECT_EQ(opener_.OpenHolds(accounts_[0].FilePath), 1);
}

// Nested checks run only inside alice's box, because bob's box also calls the hook and returns at
// once. alice answers AlreadyMarked, then WarningPending after the reset, while bob alerts with a
// second box.
TEST_F(LimitWatchTest, WhileItsBoxIsOpenAnAccountIsNotAlertedAgainButOthersAre) {
    Follows(0, 1001, 10);
    Follows(1, 1001, 10);
    std::vector<LimitVerdict> nested;
    whileBoxOpen_ = [&] {
        if (boxes_.size() != 1) return;  // only inside alice's box
        EXPECT_TRUE(watch_.WarningOpen(0));
        now_ = SecondsAfter(kNoon, 30);
        nested.push_back(Check(0).decision.verdict);  // a later auto load of alice
        watch_.ResetAllErrors();                      // "Сбросить все ошибки" while the box stands
        nested.push_back(Check(0).decision.verdict);  // alice again
        nested.push_back(Check(1).decision.verdict);  // and bob
    };

    Check(0);

    EXPECT_EQ(nested, (std::vector{LimitVerdict::AlreadyMarked, LimitVerdict::WarningPending, LimitVerdict::Alert}));
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, "Аккаунт alice - превышен лимит по подпискам.");
    EXPECT_EQ(boxes_[1].text, "Аккаунт bob - превышен лимит по подпискам.");
    EXPECT_FALSE(watch_.WarningOpen(0));
    EXPECT_FALSE(accounts_[0].isError) << "the reset was undone when the box closed";
    EXPECT_TRUE(accounts_[1].isError);
    ASSERT_EQ(locks_.BlockCount(), 2) << "one lock per alert";
    EXPECT_EQ(locks_[1].accountId, 0);
    EXPECT_EQ(locks_[2].accountId, 1);

    // With the hook cleared, bob's standing mark keeps him quiet, while alice, reset, alerts
    // again.
    whileBoxOpen_ = nullptr;
    Check(1);
    EXPECT_EQ(boxes_.size(), 2u) << "bob alerted again while his mark stands";
    Check(0);
    EXPECT_EQ(boxes_.size(), 3u) << "alice's mark was cleared: the next check alerts again";
}

// Whether stopTask is ticked when the check runs, and what it becomes while the box stands.
struct StopChoiceCase {
    const char* name;
    bool tickedAtCheck;
    bool tickedWhileBoxOpen;
};

// Lets gtest print a case by its name.
void PrintTo(const StopChoiceCase& c, std::ostream* os) { *os << c.name; }

class LimitWatchStopChoiceTest : public LimitWatchTest, public ::testing::WithParamInterface<StopChoiceCase> {};

// Only the option at check time decides the lock. Changing it in the box has no effect, and the
// entry is still stamped at noon although five minutes passed.
TEST_P(LimitWatchStopChoiceTest, TheLockFollowsTheStopOptionAsItStandsAtTheCheck) {
    ticked_ = {true, GetParam().tickedAtCheck};
    Follows(0, 1001, 10);
    whileBoxOpen_ = [&] {
        ticked_.stopTask = GetParam().tickedWhileBoxOpen;
        now_ = SecondsAfter(kNoon, 300);  // the user took five minutes
    };

    Check(0);

    EXPECT_TRUE(accounts_[0].isError);
    if (GetParam().tickedAtCheck) {
        ASSERT_EQ(locks_.BlockCount(), 1);
        EXPECT_DOUBLE_EQ(locks_[1].time, kNoon) << "the hold is measured from the check";
    } else {
        EXPECT_EQ(locks_.BlockCount(), 0);
    }
}

// The three cases cover every mix where the box changes the option, plus one where it stays
// ticked.
INSTANTIATE_TEST_SUITE_P(Cases, LimitWatchStopChoiceTest,
                         ::testing::Values(StopChoiceCase{"ticked_throughout", true, true},
                                           StopChoiceCase{"ticked_only_once_the_box_is_open", false, true},
                                           StopChoiceCase{"unticked_once_the_box_is_open", true, false}),
                         marlox::testing::CaseName<StopChoiceCase>);

// Add returns a non-zero index on success; the loop fills all kMaxBlockEntries slots. The check
// then reports lockRefused with lockIndex 0, but it still marks the account and shows the box.
TEST_F(LimitWatchTest, AFullLockTableRefusesTheEntryButTheAccountIsMarked) {
    for (int i = 0; i < kMaxBlockEntries; ++i) ASSERT_NE(locks_.Add("/elsewhere/Log.txt", now_), 0);
    Follows(0, 1001, 10);

    const LimitCheckResult result = Check(0);

    EXPECT_TRUE(result.lockRefused);
    EXPECT_EQ(result.lockIndex, 0);
    EXPECT_EQ(locks_.BlockCount(), kMaxBlockEntries);
    EXPECT_TRUE(accounts_[0].isError);
    EXPECT_EQ(boxes_.size(), 1u);
}

// bob's entry is Held and alice's Pending after a failed open. The reset clears both marks but
// cancels only the Pending entry, so the tick at +8 s skips alice.
TEST_F(LimitWatchTest, ResetAllErrorsClearsEveryMarkAndCancelsOnlyPendingLocks) {
    Follows(0, 1001, 10);
    Follows(1, 1001, 10);
    Check(1);  // bob's log is held at once
    // Korvex PRO has alice's log open: her entry waits for a tick.
    opener_.FailWith(accounts_[0].FilePath, std::make_error_code(std::errc::resource_unavailable_try_again));
    Check(0);
    opener_.Heal(accounts_[0].FilePath);
    ASSERT_TRUE(accounts_[0].isError && accounts_[1].isError);

    watch_.ResetAllErrors();

    EXPECT_FALSE(accounts_[0].isError);
    EXPECT_FALSE(accounts_[1].isError);
    EXPECT_EQ(locks_[1].state, BlockState::Held);
    EXPECT_EQ(locks_[2].state, BlockState::Cancelled);
    locks_.Tick(SecondsAfter(kNoon, 8));
    EXPECT_EQ(opener_.OpenHolds(accounts_[0].FilePath), 0) << "a cancelled lock was taken";
    EXPECT_EQ(opener_.OpenHolds(accounts_[1].FilePath), 1);

    now_ = SecondsAfter(kNoon, 60);
    Follows(0, 1001, 10);
    // The third box follows bob's and alice's first two.
    EXPECT_EQ(Check(0).decision.verdict, LimitVerdict::Alert) << "the condition still holds: a new alert";
    EXPECT_EQ(boxes_.size(), 3u);
}

// Indices -1, 2 and 1000 lie outside the two-account table. Each answers NotToday and causes no
// refresh and no box.
TEST_F(LimitWatchTest, AnIndexOutsideTheTableIsIgnored) {
    for (int accId : {-1, 2, 1000}) {
        EXPECT_EQ(Check(accId).decision.verdict, LimitVerdict::NotToday);
    }
    EXPECT_EQ(iconRefreshes_, 0);
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace marlox
