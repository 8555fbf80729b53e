/*
 * Checks how the overview view turns account records into table rows and text. BuildOverviewRow
 * sums each kind's day records that fall in a period, keeps each kind's largest single day, picks
 * the latest action moment and one state. BuildOverviewTable makes one such row per account plus
 * totals held in 64 bits. The text, colour and sort functions then read only an OverviewRow:
 * OverviewCellText and OverviewTotalsCellText by column index, OverviewCountColour against
 * per-kind daily limits, and OverviewRowLess by one column's own kind of value. Parameterised
 * cases give each rule a named set of inputs and expected results.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/CaseName.h"
#include "support/DayRows.h"
#include "view/OverviewTable.h"

namespace marlox {
namespace {

using marlox::testing::CaseName;
using enum ActionKind;

using Day = testing::DayCounts;

// Whole-day date in June 2016; the periods and day records below are built from it, with a time of
// day added only where a case needs one.
TDateTime June(int day) { return EncodeDate(2016, 6, day); }

const platform::CodePage& Utf8() {
    // Opened once on first use and then shared by every test that calls it; the built rows take
    // names through this page.
    static const std::unique_ptr<platform::CodePage> page = platform::OpenCodePage("UTF-8");
    return *page;
}

const DateFormat& Format() {
    // Day.month.year dates with ':' between time parts, which is what gives last-action cells such
    // as 16.06.2016 21:40:59.
    static const DateFormat format(platform::RegionalFormat{"dd.MM.yyyy", ':'});
    return format;
}

// Appends an account with these day records to `table`.
TAccounts& AddAccount(AccountTable& table, const std::string& name, const std::vector<Day>& days) {
    // Append must succeed for the account to exist; its log path is the name followed by /Log.txt.
    EXPECT_TRUE(table.Append(name, name + "/Log.txt"));
    // The appended account is the last one, so it sits at index AccountCount - 1; the reference is
    // returned so callers can set fields such as isError or the last-action moments.
    TAccounts& account = table[table.AccountCount - 1];
    testing::SetDays(account, days);
    return account;
}

// Builds the row of a single account named alice with no flags and the UTF-8 page, so a test
// varies only the days and the period.
OverviewRow RowOf(const std::vector<Day>& days, const Period& period) {
    AccountTable table;
    AddAccount(table, "alice", days);
    return BuildOverviewRow(table[0], period, {}, Utf8());
}

// June 8 to 13; each day's follows are its day of the month, its
// unfollows 20 minus that, its likes 1 on even days only.
std::vector<Day> WeekOfDays() {
    std::vector<Day> days;
    // June 9, for example, gives 9 follows, 11 unfollows and no likes.
    for (int d = 8; d <= 13; ++d) days.push_back({June(d), d, 20 - d, d % 2 == 0 ? 1 : 0});
    return days;
}

// sums and largestDay list follows, unfollows, likes in the same order as the Day records.
struct PeriodCase {
    const char* name;
    Period period;
    KindCounts sums, largestDay;
};

// gtest prints a failing parameter through this, showing its case name rather than its bytes.
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class OverviewPeriodTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(OverviewPeriodTest, SumsAndLargestDayOfTheDaysInThePeriodOnly) {
    const OverviewRow row = RowOf(WeekOfDays(), GetParam().period);

    // For SeveralDays, June 9 to 11, follows are 9+10+11 = 30, unfollows 11+10+9 = 30 and likes 1
    // from June 10; the largest days 11 and 11 come from different dates, so each kind keeps its
    // own maximum.
    EXPECT_EQ(row.counts, GetParam().sums);
    EXPECT_EQ(row.largestDay, GetParam().largestDay);
}

// TimesOfDayPlayNoPart runs from late on June 8 to early on June 9 yet counts both whole days:
// follows 8+9 = 17, unfollows 12+11 = 23. A period with no records and a begin after the end both
// give zeros.
INSTANTIATE_TEST_SUITE_P(
    Periods, OverviewPeriodTest,
    ::testing::Values(PeriodCase{"SeveralDays", {June(9), June(11)}, {30, 30, 1}, {11, 11, 1}},
                      PeriodCase{"SingleDay", {June(12), June(12)}, {12, 8, 1}, {12, 8, 1}},
                      PeriodCase{"WholeLog", {June(1), June(30)}, {63, 57, 3}, {13, 12, 1}},
                      PeriodCase{"TimesOfDayPlayNoPart", {June(8) + 0.99, June(9) + 0.01}, {17, 23, 1}, {9, 12, 1}},
                      PeriodCase{"NoDayInPeriod", {June(20), June(25)}, {0, 0, 0}, {0, 0, 0}},
                      PeriodCase{"BeginAfterEnd", {June(12), June(9)}, {0, 0, 0}, {0, 0, 0}}),
    CaseName<PeriodCase>);

TEST(OverviewTableTest, RecordsPastTheDayLimitAreNotCounted) {
    // kMaxDays + 1 records of one follow each on June 10; only kMaxDays of them are counted.
    std::vector<Day> days(kMaxDays + 1, Day{June(10), 1, 0, 0});

    const OverviewRow row = RowOf(days, {June(10), June(10)});

    EXPECT_EQ(row.counts, (KindCounts{kMaxDays, 0, 0}));
}

TEST(OverviewTableTest, CountsOfDaysAtTheLargestCounterDoNotOverflow) {
    const std::int32_t most = std::numeric_limits<std::int32_t>::max();
    // Two days at the 32-bit maximum sum to 4294967294, which fits only in the 64-bit counts,
    // while the largest day stays at the maximum itself.
    const OverviewRow row = RowOf({{June(10), most, 0, 0}, {June(11), most, 0, 0}}, {June(1), June(30)});

    EXPECT_EQ(row.counts[IndexOf(Follow)], 2 * static_cast<std::int64_t>(most));
    EXPECT_EQ(row.largestDay[IndexOf(Follow)], most);
}

struct StateCase {
    const char* name;
    bool isError, logHeld, readFailed;
    AccountState expected;
    const char* text;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class OverviewStateTest : public ::testing::TestWithParam<StateCase> {};

// The state follows a fixed precedence: a limit error first, then a held log, then a failed read.
TEST_P(OverviewStateTest, TheFirstThatAppliesInOrderOfPrecedence) {
    const StateCase& c = GetParam();
    AccountTable table;
    AddAccount(table, "alice", {}).isError = c.isError;

    // The flags pair is given as logHeld, then readFailed.
    const OverviewRow row = BuildOverviewRow(table[0], {June(1), June(30)}, {c.logHeld, c.readFailed}, Utf8());

    EXPECT_EQ(row.state, c.expected);
    // The last column is the state's text, empty when there is no state.
    EXPECT_EQ(OverviewCellText(row, kOverviewColumnCount - 1, Format()), c.text);
}

constexpr AccountState kNone = AccountState::None, kLimit = AccountState::LimitExceeded, kHeld = AccountState::LogHeld,
                       kUnreadable = AccountState::LogUnreadable;

INSTANTIATE_TEST_SUITE_P(
    States, OverviewStateTest,
    ::testing::Values(StateCase{"None", false, false, false, kNone, ""},
                      StateCase{"LimitExceeded", true, false, false, kLimit, "Лимит превышен"},
                      StateCase{"LogHeld", false, true, false, kHeld, "Лог удерживается"},
                      StateCase{"ReadFailed", false, false, true, kUnreadable, "Нет доступа к логу"},
                      StateCase{"LimitBeforeHeld", true, true, false, kLimit, "Лимит превышен"},
                      StateCase{"LimitBeforeReadFailed", true, false, true, kLimit, "Лимит превышен"},
                      StateCase{"HeldBeforeReadFailed", false, true, true, kHeld, "Лог удерживается"},
                      StateCase{"AllThree", true, true, true, kLimit, "Лимит превышен"}),
    CaseName<StateCase>);

struct LastActionCase {
    const char* name;
    TDateTime lastAdd, lastDel, lastLike;
    std::optional<TDateTime> expected;
    const char* text;
};

void PrintTo(const LastActionCase& c, std::ostream* os) { *os << c.name; }

class OverviewLastActionTest : public ::testing::TestWithParam<LastActionCase> {};

// The last action is the latest of the three moments; a zero moment counts as none, and all zeros
// give no value and an empty cell.
TEST_P(OverviewLastActionTest, IsTheLatestOfTheKinds) {
    const LastActionCase& c = GetParam();
    AccountTable table;
    TAccounts& account = AddAccount(table, "alice", {});
    account.lastAdd = c.lastAdd;
    account.lastDel = c.lastDel;
    account.lastLike = c.lastLike;

    const OverviewRow row = BuildOverviewRow(account, {June(1), June(30)}, {}, Utf8());

    EXPECT_EQ(row.lastAction, c.expected);
    // The second-to-last column shows the moment as the date, then the time.
    EXPECT_EQ(OverviewCellText(row, kOverviewColumnCount - 2, Format()), c.text);
}

const TDateTime kMorning = June(16) + EncodeTime(9, 15, 2);
const TDateTime kEvening = June(16) + EncodeTime(21, 40, 59);
// One second past midnight falls on a later date than kEvening, so in UnfollowLatest it wins even
// though its time of day is smaller.
const TDateTime kNextDay = June(17) + EncodeTime(0, 0, 1);

INSTANTIATE_TEST_SUITE_P(
    Moments, OverviewLastActionTest,
    ::testing::Values(LastActionCase{"NoneWhenAllAreZero", 0, 0, 0, std::nullopt, ""},
                      LastActionCase{"FollowLatest", kEvening, kMorning, 0, kEvening, "16.06.2016 21:40:59"},
                      LastActionCase{"UnfollowLatest", kMorning, kNextDay, kEvening, kNextDay, "17.06.2016 00:00:01"},
                      LastActionCase{"LikeLatest", kMorning, 0, kEvening, kEvening, "16.06.2016 21:40:59"},
                      LastActionCase{"OnlyOneKind", 0, kMorning, 0, kMorning, "16.06.2016 09:15:02"}),
    CaseName<LastActionCase>);

TEST(OverviewTableTest, OneRowPerAccountInTableOrderThenTotals) {
    AccountTable table;
    AddAccount(table, "zoe", {{June(10), 5, 1, 100}, {June(11), 2, 0, 0}});
    AddAccount(table, "\xd0\x92\xd0\xb0\xd1\x81\xd1\x8f", {});  // "Вася"
    AddAccount(table, "adam", {{June(9), 1, 1, 1}, {June(11), 3, 4, 5}}).isError = true;
    // The flags list is shorter than the table: the second account has readFailed set, and the
    // third gets no flags at all.
    const std::vector<AccountFlags> flags{{}, {false, true}};  // none for "adam"

    // Over June 10 to 11, zoe gives follows 5+2 = 7 with a largest day of 5. Adam's June 9 record
    // falls outside, leaving 3, 4, 5. Totals are 7+0+3 = 10, 1+0+4 = 5 and 100+0+5 = 105.
    const OverviewTable overview = BuildOverviewTable(table, {June(10), June(11)}, flags, Utf8());

    ASSERT_EQ(overview.rows.size(), 3u);
    // Rows keep table order, not name order, so zoe comes before adam.
    EXPECT_EQ(overview.rows[0], (OverviewRow{"zoe", {7, 1, 100}, {5, 1, 100}, std::nullopt, kNone}));
    EXPECT_EQ(overview.rows[1], (OverviewRow{"Вася", {0, 0, 0}, {0, 0, 0}, std::nullopt, kUnreadable}));
    EXPECT_EQ(overview.rows[2], (OverviewRow{"adam", {3, 4, 5}, {3, 4, 5}, std::nullopt, kLimit}));
    EXPECT_EQ(overview.totals, (KindCounts{10, 5, 105}));
}

TEST(OverviewTableTest, NamesAreShownAsUtf8ThroughTheCodePage) {
    const std::unique_ptr<platform::CodePage> cp1251 = platform::OpenCodePage("CP1251");
    // The test fails, rather than skips, where this code page cannot be opened.
    ASSERT_NE(cp1251, nullptr);
    AccountTable table;
    AddAccount(table, "\xc2\xe0\xf1\xff", {});  // "Вася" in CP1251

    // Column 0 must come out as the same name in UTF-8 after conversion from the CP1251 page.
    const OverviewTable overview = BuildOverviewTable(table, {June(1), June(30)}, {}, *cp1251);

    ASSERT_EQ(overview.rows.size(), 1u);
    EXPECT_EQ(OverviewCellText(overview.rows[0], 0, Format()), "Вася");
}

TEST(OverviewTableTest, TotalsAreSummedIn64Bits) {
    const std::int32_t most = std::numeric_limits<std::int32_t>::max();
    AccountTable table;
    AddAccount(table, "a", {{June(10), most, 0, 1}});
    AddAccount(table, "b", {{June(10), most, 0, 2}});

    const OverviewTable overview = BuildOverviewTable(table, {June(10), June(10)}, {}, Utf8());

    // Both follow counts are at the 32-bit maximum, so their total needs 64 bits; likes add up to
    // 1 + 2 = 3.
    EXPECT_EQ(overview.totals, (KindCounts{2 * static_cast<std::int64_t>(most), 0, 3}));
}

using Cells = std::vector<std::string>;

TEST(OverviewTableTest, CaptionsAndCellTextsByColumn) {
    // counts and largestDay differ, which shows that the cells use counts and not the largest day.
    const OverviewRow row{"alice", {12, 0, 7}, {9, 0, 4}, kMorning, kHeld};
    Cells captions, cells, totals;
    for (int column = 0; column < kOverviewColumnCount; ++column) {
        captions.push_back(OverviewColumnCaption(column));
        cells.push_back(OverviewCellText(row, column, Format()));
        // The likes total 5000000000 is past 32 bits and must print whole; totals put a caption in
        // the first column and leave the last two blank.
        totals.push_back(OverviewTotalsCellText({40, 3, 5000000000}, column));
    }

    EXPECT_EQ(captions, (Cells{"Аккаунт", "Подписки", "Отписки", "Лайки", "Последнее действие", "Состояние"}));
    EXPECT_EQ(cells, (Cells{"alice", "12", "0", "7", "16.06.2016 09:15:02", "Лог удерживается"}));
    EXPECT_EQ(totals, (Cells{"Итого", "40", "3", "5000000000", "", ""}));
    // Column indexes outside 0 to kOverviewColumnCount - 1 give empty text.
    EXPECT_EQ(OverviewColumnCaption(kOverviewColumnCount), "");
    EXPECT_EQ(OverviewCellText(row, kOverviewColumnCount, Format()), "");
    EXPECT_EQ(OverviewCellText(row, -1, Format()), "");
}

struct ColourCase {
    const char* name;
    ActionKind kind;
    std::int64_t sum, largestDay;
    std::optional<Rgb> expected;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class OverviewColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(OverviewColourTest, RedByTheLargestDayGreyByTheSum) {
    const ColourCase& c = GetParam();
    OverviewRow row;
    // Only the tested kind is set in a default row, so the other kinds cannot affect its colour.
    row.counts[IndexOf(c.kind)] = c.sum;
    row.largestDay[IndexOf(c.kind)] = c.largestDay;

    // Limits are 5 follows, 10 unfollows and 20 likes a day. Red needs the largest day strictly
    // above its kind's limit: 6 over 5 is red, while 5 at 5 gets no colour even with a sum of 9.
    // Grey marks a zero sum, and nullopt means neither.
    EXPECT_EQ(OverviewCountColour(row, c.kind, DailyLimits{5, 10, 20}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cells, OverviewColourTest,
                         ::testing::Values(ColourCase{"ZeroSumIsGrey", Follow, 0, 0, kZeroGrey},
                                           ColourCase{"SumOverButNoDayOverKeepsColour", Follow, 9, 5, std::nullopt},
                                           ColourCase{"OneDayOverIsRed", Follow, 6, 6, kOverLimitRed},
                                           ColourCase{"OneDayOverAmongQuietDaysIsRed", Unfollow, 12, 11, kOverLimitRed},
                                           ColourCase{"EachKindItsOwnLimit", Unfollow, 40, 10, std::nullopt},
                                           ColourCase{"LikesOverTheirLimit", Like, 21, 21, kOverLimitRed},
                                           ColourCase{"LikesAtTheirLimit", Like, 60, 20, std::nullopt}),
                         CaseName<ColourCase>);

struct SortCase {
    const char* name;
    int column;
    OverviewRow a, b;
    bool aFirst, bFirst;
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class OverviewSortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(OverviewSortTest, ComparesByTheColumnsOwnKind) {
    const SortCase& c = GetParam();
    // OverviewRowLess is a strict order: equal keys, or a column past the last, make it false both
    // ways.
    EXPECT_EQ(OverviewRowLess(c.a, c.b, c.column), c.aFirst);
    EXPECT_EQ(OverviewRowLess(c.b, c.a, c.column), c.bFirst);
}

// Each builder varies one field and leaves the others equal, so only the column under test can
// decide.
OverviewRow Named(std::string name) { return {std::move(name), {}, {}, std::nullopt, kNone}; }
OverviewRow Counting(KindCounts counts) { return {"x", counts, counts, std::nullopt, kNone}; }
OverviewRow Acting(std::optional<TDateTime> moment) { return {"x", {}, {}, moment, kNone}; }
OverviewRow InState(AccountState state) { return {"x", {}, {}, std::nullopt, state}; }

// Counts compare as numbers, so 9 comes before 10, which text order would reverse. Only the
// column's own kind counts: in column 2, unfollows of 30 come before 200 whatever the other kinds
// hold. Dates compare by time, so 31 May precedes 1 June, and no action sorts first. States
// compare by their shown text, so the empty None text comes first and the held-log text comes
// before the no-access text.
INSTANTIATE_TEST_SUITE_P(
    Keys, OverviewSortTest,
    ::testing::Values(SortCase{"NamesAsText", 0, Named("alice"), Named("bob"), true, false},
                      SortCase{"EqualNamesNeither", 0, Named("alice"), Named("alice"), false, false},
                      SortCase{"FollowsAsNumbersNotText", 1, Counting({9, 0, 0}), Counting({10, 0, 0}), true, false},
                      SortCase{"UnfollowsTheirOwnColumn", 2, Counting({1, 200, 0}), Counting({100, 30, 0}), false,
                               true},
                      SortCase{"LikesTheirOwnColumn", 3, Counting({0, 0, 5}), Counting({7, 7, 40}), true, false},
                      SortCase{"DatesByTimeNotText", 4, Acting(EncodeDate(2016, 5, 31)), Acting(June(1)), true, false},
                      SortCase{"SameDayByTimeOfDay", 4, Acting(kEvening), Acting(kMorning), false, true},
                      SortCase{"NoActionFirst", 4, Acting(std::nullopt), Acting(kMorning), true, false},
                      SortCase{"StatesAsText", 5, InState(kNone), InState(kUnreadable), true, false},
                      SortCase{"HeldBeforeNoAccessAsText", 5, InState(kUnreadable), InState(kHeld), false, true},
                      SortCase{"ColumnPastTheLastNeither", kOverviewColumnCount, Named("a"), Named("b"), false, false}),
    CaseName<SortCase>);

}  // namespace
}  // namespace marlox
