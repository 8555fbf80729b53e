/*
 * Exercises BuildEventTable, which turns an account's day records within a date period into grid
 * rows plus a totals row, and CellText, which renders a row's cells as the grid shows them.
 * AccountWith builds accounts from plain day counts, Format fixes a dd.MM.yyyy date pattern, and
 * Texts and DatesShown read the rendered cells back for comparison. The cases cover several rules:
 * rows run from the last record back by record position, not by date, and the period is a closed
 * range of dates. Further cases cover hiding days with no actions, the DateCount bound, totals
 * beyond 32 bits, regional date patterns and a never-read account.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "support/DayRows.h"
#include "view/EventTable.h"

namespace marlox {
namespace {

using Day = testing::DayCounts;

// Records are stored in the order given, and the ordering tests depend on that position rather
// than on the dates.
TAccounts AccountWith(const std::vector<Day>& days) {
    TAccounts account;
    testing::SetDays(account, days);
    return account;
}

const DateFormat& Format() {
    // Static, so it is built once and shared by every test; with dd.MM.yyyy, June(16) renders as
    // "16.06.2016".
    static const DateFormat format(platform::RegionalFormat{"dd.MM.yyyy", ':'});
    return format;
}

// The date has no time of day, so cases that want one add a day fraction explicitly.
TDateTime June(int day) { return EncodeDate(2016, 6, day); }

// hideEmptyDays defaults to true, so every test that passes no flag drops days whose three counts
// are all zero.
EventTableOptions Options(TDateTime begin, TDateTime end, bool hideEmptyDays = true) {
    return {{begin, end}, hideEmptyDays};
}

// A row as the grid shows it.
using Cells = std::vector<std::string>;
// Column 0 holds the date, or the totals label on the totals row; the other columns hold the
// counts in the header's order.
Cells Texts(const EventRow& row) {
    Cells cells;
    for (int column = 0; column < kEventColumnCount; ++column) cells.push_back(CellText(row, column));
    return cells;
}

// Only column 0 is read, so the result shows both which days survived filtering and their order.
std::vector<std::string> DatesShown(const EventTable& table) {
    std::vector<std::string> dates;
    for (const EventRow& row : table.days) dates.push_back(CellText(row, 0));
    return dates;
}

// Totals sum only the rows shown: follows 3+7+1=11, unfollows 0+2+5=7, likes 12+0+9=21; the totals
// row keeps an empty date but renders its label in column 0.
TEST(EventTableTest, RowsRunFromTheLastRecordWithTotalsOfTheRowsShown) {
    const TAccounts account = AccountWith({{June(14), 3, 0, 12}, {June(15), 7, 2, 0}, {June(16), 1, 5, 9}});

    const EventTable table = BuildEventTable(account, Options(June(1), June(30)), Format());

    EXPECT_EQ(Texts(table.header), (Cells{"Дата", "Подписки", "Отписки", "Лайки"}));
    ASSERT_EQ(table.days.size(), 3u);
    EXPECT_EQ(table.days[0], (EventRow{EventRowKind::Day, "16.06.2016", {1, 5, 9}}));
    EXPECT_EQ(table.days[1], (EventRow{EventRowKind::Day, "15.06.2016", {7, 2, 0}}));
    EXPECT_EQ(table.days[2], (EventRow{EventRowKind::Day, "14.06.2016", {3, 0, 12}}));
    EXPECT_EQ(table.totals, (EventRow{EventRowKind::Totals, "", {11, 7, 21}}));
    EXPECT_EQ(Texts(table.days[0]), (Cells{"16.06.2016", "1", "5", "9"}));
    EXPECT_EQ(Texts(table.totals), (Cells{"Итого", "11", "7", "21"}));
}

TEST(EventTableTest, RecordsKeepTheirOrderEvenWhenALaterOneCarriesAnEarlierDate) {
    // A header with an earlier date opens a new record after the later day.
    const TAccounts account = AccountWith({{June(10), 1, 0, 0}, {June(12), 2, 0, 0}, {June(11), 3, 0, 0}});

    const EventTable table = BuildEventTable(account, Options(June(1), June(30)), Format());

    // Records 10, 12, 11 are listed from last to first as 11, 12, 10, with no sort by date.
    EXPECT_EQ(DatesShown(table), (std::vector<std::string>{"11.06.2016", "12.06.2016", "10.06.2016"}));
}

struct PeriodCase {
    const char* name;
    TDateTime begin, end;
    std::vector<std::string> shown;
    const char* totalAdds;
};

// Lets gtest print just the case name on failure rather than the raw struct.
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class EventTablePeriodTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(EventTablePeriodTest, ShowsExactlyTheDaysOfTheClosedRange) {
    // One record per day from 8 to 13 June; the follow count is the day of the month.
    std::vector<Day> days;
    // Because each follow count equals its day, a case's expected follow total is the sum of its
    // shown days: 9..12 gives 42, 9+10 gives 19, and 8..13 gives 63.
    for (int d = 8; d <= 13; ++d) days.push_back({June(d), d, 0, 0});
    const TAccounts account = AccountWith(days);

    // Only the follow column varies, so the unfollow and like totals stay "0" in every case.
    const EventTable table = BuildEventTable(account, Options(GetParam().begin, GetParam().end), Format());

    EXPECT_EQ(DatesShown(table), GetParam().shown);
    EXPECT_EQ(Texts(table.totals), (Cells{"Итого", GetParam().totalAdds, "0", "0"}));
}

// A begin after the end and a period holding no records both yield no day rows and a totals row of
// zeros. Begin 0.99 into June 9 and end 0.01 into June 10 still show both days, because only dates
// are compared.
INSTANTIATE_TEST_SUITE_P(
    Periods, EventTablePeriodTest,
    ::testing::Values(PeriodCase{"FirstAndLastDayShownNeighboursNot",
                                 June(9),
                                 June(12),
                                 {"12.06.2016", "11.06.2016", "10.06.2016", "09.06.2016"},
                                 "42"},
                      PeriodCase{"SingleDay", June(11), June(11), {"11.06.2016"}, "11"},
                      PeriodCase{
                          "TimesOfDayPlayNoPart", June(9) + 0.99, June(10) + 0.01, {"10.06.2016", "09.06.2016"}, "19"},
                      PeriodCase{"BeginAfterEndShowsOnlyZeroTotals", June(12), June(9), {}, "0"},
                      PeriodCase{"PeriodWithoutRecords", June(20), June(25), {}, "0"},
                      PeriodCase{"PeriodCoveringAll",
                                 June(1),
                                 June(30),
                                 {"13.06.2016", "12.06.2016", "11.06.2016", "10.06.2016", "09.06.2016", "08.06.2016"},
                                 "63"}),
    [](const ::testing::TestParamInfo<PeriodCase>& caseInfo) { return std::string(caseInfo.param.name); });

struct FilterCase {
    const char* name;
    bool hideEmptyDays;
    std::vector<std::string> shown;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class EventTableFilterTest : public ::testing::TestWithParam<FilterCase> {};

// Days 11 and 13 have all-zero counts, while 10 (likes 4) and 12 (unfollows 1) have actions.
TEST_P(EventTableFilterTest, DaysWithoutActionsFollowTheFilter) {
    const TAccounts account =
        AccountWith({{June(10), 0, 0, 4}, {June(11), 0, 0, 0}, {June(12), 0, 1, 0}, {June(13), 0, 0, 0}});

    const EventTable table = BuildEventTable(account, Options(June(1), June(30), GetParam().hideEmptyDays), Format());

    EXPECT_EQ(DatesShown(table), GetParam().shown);
    // The totals are identical with the filter on or off, because hidden days add nothing.
    EXPECT_EQ(Texts(table.totals), (Cells{"Итого", "0", "1", "4"}));
}

INSTANTIATE_TEST_SUITE_P(
    Filter, EventTableFilterTest,
    ::testing::Values(FilterCase{"Ticked", true, {"12.06.2016", "10.06.2016"}},
                      FilterCase{"NotTicked", false, {"13.06.2016", "12.06.2016", "11.06.2016", "10.06.2016"}}),
    [](const ::testing::TestParamInfo<FilterCase>& caseInfo) { return std::string(caseInfo.param.name); });

// With the filter off, an empty day renders a "0" in each count cell rather than blank cells.
TEST(EventTableTest, EmptyDayShownWithTheFilterOffHasZeroCounts) {
    const TAccounts account = AccountWith({{June(11), 0, 0, 0}});

    const EventTable table = BuildEventTable(account, Options(June(11), June(11), false), Format());

    ASSERT_EQ(table.days.size(), 1u);
    EXPECT_EQ(Texts(table.days[0]), (Cells{"11.06.2016", "0", "0", "0"}));
}

TEST(EventTableTest, RecordsAfterDateCountAreNotShown) {
    // What a read left behind the last record in use is not part of the log's days.
    TAccounts account = AccountWith({{June(10), 1, 0, 0}, {June(11), 2, 0, 0}, {June(12), 4, 0, 0}});
    // DateCount is the index of the last record in use, so 1 keeps records 0 and 1; the follow
    // total is 1+2=3 and the third record's 4 is left out.
    account.DateCount = 1;

    const EventTable table = BuildEventTable(account, Options(June(1), June(30)), Format());

    EXPECT_EQ(DatesShown(table), (std::vector<std::string>{"11.06.2016", "10.06.2016"}));
    EXPECT_EQ(table.totals.counts[IndexOf(ActionKind::Follow)], 3);
}

// Follows sum to 2*2147483647=4294967294 and likes to 2147483647+1=2147483648, both above the
// int32 maximum, so totals must be held in a wider type.
TEST(EventTableTest, TotalsDoNotOverflowThirtyTwoBits) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const TAccounts account = AccountWith({{June(10), kMax, 1, kMax}, {June(11), kMax, 1, 1}});

    const EventTable table = BuildEventTable(account, Options(June(1), June(30)), Format());

    EXPECT_EQ(Texts(table.totals), (Cells{"Итого", "4294967294", "2", "2147483648"}));
}

// The pattern M/d/yyyy renders June 9 without leading zeros.
TEST(EventTableTest, DatesUseTheRegionalShortDatePattern) {
    const DateFormat usFormat(platform::RegionalFormat{"M/d/yyyy", ':'});
    const TAccounts account = AccountWith({{June(9), 1, 0, 0}});

    const EventTable table = BuildEventTable(account, Options(June(1), June(30)), usFormat);

    EXPECT_EQ(DatesShown(table), (std::vector<std::string>{"6/9/2016"}));
}

TEST(EventTableTest, AccountNeverReadShowsOnlyZeroTotals) {
    // A default account has no day records, yet the table still carries a zero totals row.
    const TAccounts account;

    const EventTable table = BuildEventTable(account, Options(June(1), June(30)), Format());

    EXPECT_TRUE(table.days.empty());
    EXPECT_EQ(Texts(table.totals), (Cells{"Итого", "0", "0", "0"}));
}

}  // namespace
}  // namespace marlox
