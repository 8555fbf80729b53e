// The watch with hourly limits, and its figures of the current hour: a burst
// within one clock hour raises one alert even under the daily limits, and
// the current hour's counts are those of today's last record only.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "watch/WatchTestSupport.h"

namespace marlox {
namespace {

using testing::Actions;
using testing::Header;
using testing::kFollow;
using testing::kLike;
using testing::kUnfollow;
using testing::Lines;
using testing::WatchBench;
using Strings = std::vector<std::string>;
using Counts = std::array<std::int64_t, 3>;

const DailyLimits kHighDailyLimits{1000, 1000, 1000};

Counts ThisHourOf(watch::AccountWatch& watch, const std::string& account) {
    for (const watch::AccountFigures& figures : watch.Snapshot().accounts) {
        if (figures.account == account) return figures.thisHour;
    }
    ADD_FAILURE() << "no figures for " << account;
    return {};
}

struct BurstCase {
    const char* name;
    HourlyLimits hourLimits;
    int follows;  // within one minute from 12:10:00
    Strings alerts;
};

class HourlyBurstTest : public ::testing::TestWithParam<BurstCase> {};

TEST_P(HourlyBurstTest, ABurstOverTheHourlyLimitAlertsOnceUnderTheDailyLimit) {
    WatchBench bench;
    // An earlier hour of today does not count towards this one.
    bench.WriteLog("a", Header() + Actions(kFollow, 25, 11, 0, 0) + Actions(kFollow, GetParam().follows, 12, 10, 0));
    auto watch = bench.MakeWatch(false, kHighDailyLimits, GetParam().hourLimits);

    bench.SetTime(12, 11, 0);
    EXPECT_EQ(Lines(watch->RunCycle().events), GetParam().alerts);
    for (int cycle = 0; cycle < 3; ++cycle) {
        bench.Advance(20);
        EXPECT_TRUE(watch->RunCycle().events.empty()) << "cycle " << cycle;
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, HourlyBurstTest,
                         ::testing::Values(BurstCase{"ThirtyOneFollowsOverThirty",
                                                     {30, 0, 0},
                                                     31,
                                                     {"limit a follows=56 unfollows=0 likes=0"}},
                                           BurstCase{"ThirtyFollowsAtThirty", {30, 0, 0}, 30, {}},
                                           BurstCase{"OtherKindsLimitsLeaveFollowsAlone", {0, 5, 5}, 31, {}},
                                           BurstCase{"NoHourlyLimits", {}, 100, {}}),
                         [](const ::testing::TestParamInfo<BurstCase>& p) { return std::string(p.param.name); });

TEST(HourlyWatchTest, TheCurrentHoursCountsFollowTheClockAndTheLastRecord) {
    WatchBench bench;
    bench.WriteLog("a", Header() + Actions(kFollow, 4, 11, 59, 57) + Actions(kUnfollow, 2, 12, 5, 0) +
                            Actions(kLike, 4, 12, 59, 50));
    bench.WriteLog("b", "------- Запуск от 09:00 15.06.2016\n" + Actions(kFollow, 4, 12, 0, 0));
    auto watch = bench.MakeWatch(false, kHighDailyLimits);

    bench.SetTime(12, 30, 0);
    watch->RunCycle();
    // Of the follows from 11:59:57 to 12:00:00 only the last is in this hour.
    EXPECT_EQ(ThisHourOf(*watch, "a"), (Counts{1, 2, 4}));
    EXPECT_EQ(ThisHourOf(*watch, "b"), (Counts{0, 0, 0})) << "a record of another day";

    bench.SetTime(13, 0, 0);
    watch->RunCycle();
    EXPECT_EQ(ThisHourOf(*watch, "a"), (Counts{0, 0, 0})) << "nothing yet in the new hour";

    bench.AppendLog("a", Actions(kLike, 2, 13, 0, 5));
    bench.Advance(20);
    watch->RunCycle();
    EXPECT_EQ(ThisHourOf(*watch, "a"), (Counts{0, 0, 2}));

    // Past midnight the record of the 16th is no longer today's.
    bench.SetTime(23, 59, 59);
    bench.Advance(2);
    watch->RunCycle();
    EXPECT_EQ(ThisHourOf(*watch, "a"), (Counts{0, 0, 0}));
}

}  // namespace
}  // namespace marlox
