// The chart of the period as data: which points, labels and limit lines it
// draws for the table on screen or for the last day record's hours.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/CaseName.h"
#include "support/DayRows.h"
#include "view/ChartData.h"

namespace marlox {
namespace {

// One shared format, built on the first call: day.month.year with ':' between time fields. Every
// date label expected below, such as "01.01.2010", follows this pattern.
const DateFormat& Format() {
    static const DateFormat format(platform::RegionalFormat{"dd.MM.yyyy", ':'});
    return format;
}

// A June 2016 date as a TDateTime day number. Tests add fractions of a day to it to give a time
// within that date; for example, June(16) + 0.25 is a quarter of a day after midnight.
TDateTime June(int day) { return EncodeDate(2016, 6, day); }

using Day = testing::DayCounts;

// Builds an account whose day records are exactly `days`. Each entry is a date followed by its
// follow, unfollow and like counts, in the order AccountOfDays uses.
TAccounts AccountWith(const std::vector<Day>& days) {
    TAccounts account;
    testing::SetDays(account, days);
    return account;
}

// `count` consecutive days from 1 January 2010, day i with i follows, 2i
// unfollows and 3i likes.
TAccounts AccountOfDays(int count) {
    std::vector<Day> days;
    // Adding 1 to a TDateTime moves one day. So for count 3 this gives 1 Jan with 1/2/3, 2 Jan
    // with 2/4/6 and 3 Jan with 3/6/9.
    for (int i = 1; i <= count; ++i) days.push_back({EncodeDate(2010, 1, 1) + i - 1, i, 2 * i, 3 * i});
    return AccountWith(days);
}

// The chart is drawn from this table. Its points are therefore the table's rows for [begin, end],
// with empty days left out unless hideEmptyDays is false.
EventTable TableOf(const TAccounts& account, TDateTime begin, TDateTime end, bool hideEmptyDays = true) {
    return BuildEventTable(account, {{begin, end}, hideEmptyDays}, Format());
}

// chart.values keeps one row per action kind, in IndexOf order. Each row holds one value per
// point.
const std::vector<std::int64_t>& Series(const ChartData& chart, ActionKind kind) { return chart.values[IndexOf(kind)]; }

// ------------------------------------------------------------- days

struct ShapeCase {
    const char* name;
    // The number of consecutive days with records. Because the test's period covers them all, this
    // is also the number of table rows and chart points.
    int days;
    ChartShape shape;
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ChartOfDaysShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ChartOfDaysShapeTest, OnePointPerRowOldestFirst) {
    const ShapeCase& c = GetParam();
    const TAccounts account = AccountOfDays(c.days);
    // The period from 2000 to 2030 covers every generated day, which start in 2010, so no row is
    // cut.
    const ChartData chart = ChartOfDays(TableOf(account, EncodeDate(2000, 1, 1), EncodeDate(2030, 1, 1)));
    // Across the instantiated cases the shape changes between 62 and 63 points: 62 points are
    // still bars, 63 are lines.
    EXPECT_EQ(chart.shape, c.shape);
    EXPECT_EQ(chart.scale, ChartScale::Days);
    ASSERT_EQ(chart.PointCount(), c.days);
    for (const ActionKindInfo& kind : kActionKinds) ASSERT_EQ(Series(chart, kind.kind).size(), std::size_t(c.days));
    // The first label is the oldest day and the last label is the newest, so points run oldest
    // first.
    EXPECT_EQ(chart.pointLabels.front(), "01.01.2010");
    EXPECT_EQ(chart.pointLabels.back(), Format().FormatDate(EncodeDate(2010, 1, 1) + c.days - 1));
    const auto last = static_cast<std::size_t>(c.days - 1);
    // Index 0 is day 1, with 1 follow and 3 likes. The last index is day `days`; for 2000 days
    // that is 2000 follows, 4000 unfollows and 6000 likes.
    EXPECT_EQ(Series(chart, ActionKind::Follow)[0], 1);
    EXPECT_EQ(Series(chart, ActionKind::Like)[0], 3);
    EXPECT_EQ(Series(chart, ActionKind::Follow)[last], c.days);
    EXPECT_EQ(Series(chart, ActionKind::Unfollow)[last], 2 * c.days);
    EXPECT_EQ(Series(chart, ActionKind::Like)[last], 3 * c.days);
}

// two_months and one_more sit on either side of the bars/lines boundary. one_day and whole_history
// test the extremes.
INSTANTIATE_TEST_SUITE_P(Cases, ChartOfDaysShapeTest,
                         ::testing::Values(ShapeCase{"one_day", 1, ChartShape::Bars},
                                           ShapeCase{"two_months", 62, ChartShape::Bars},
                                           ShapeCase{"one_more", 63, ChartShape::Lines},
                                           ShapeCase{"whole_history", 2000, ChartShape::Lines}),
                         marlox::testing::CaseName<ShapeCase>);

TEST(ChartOfDaysTest, TakesTheRowsOfTheTableAsTheyAreShown) {
    // Days 3 and 4 empty; the 6th out of the period.
    const TAccounts account = AccountWith(
        {{June(1), 5, 0, 1}, {June(2), 0, 7, 0}, {June(3), 0, 0, 0}, {June(5), 9, 9, 9}, {June(6), 1, 1, 1}});
    // June 3 has a record of zeros and is dropped as an empty day. June 4 has no record at all,
    // and June 6 lies outside the period.
    const ChartData hidden = ChartOfDays(TableOf(account, June(1), June(5)));
    EXPECT_EQ(hidden.pointLabels, (std::vector<std::string>{"01.06.2016", "02.06.2016", "05.06.2016"}));
    EXPECT_EQ(Series(hidden, ActionKind::Follow), (std::vector<std::int64_t>{5, 0, 9}));
    EXPECT_EQ(Series(hidden, ActionKind::Unfollow), (std::vector<std::int64_t>{0, 7, 9}));
    EXPECT_EQ(Series(hidden, ActionKind::Like), (std::vector<std::int64_t>{1, 0, 9}));

    // Without hiding, June 3 comes back but June 4 still does not, because the table lists only
    // days that have a record.
    const ChartData shown = ChartOfDays(TableOf(account, June(1), June(5), false));
    EXPECT_EQ(shown.pointLabels, (std::vector<std::string>{"01.06.2016", "02.06.2016", "03.06.2016", "05.06.2016"}));
    EXPECT_EQ(Series(shown, ActionKind::Follow), (std::vector<std::int64_t>{5, 0, 0, 9}));

    // No record falls between June 20 and 30, so there are zero points. Zero is within the bars
    // range.
    const ChartData none = ChartOfDays(TableOf(account, June(20), June(30)));
    EXPECT_EQ(none.PointCount(), 0);
    EXPECT_EQ(none.shape, ChartShape::Bars);
}

// ------------------------------------------------------------- hours

TEST(ChartOfHoursTest, TwentyFourBarsLabelledByTheHour) {
    // Hours are set at both ends and the middle of the day. The loop below compares every hour
    // against hours.Of, so unset hours must match too.
    HourCounts hours;
    hours.Set(0, ActionKind::Follow, 4);
    hours.Set(13, ActionKind::Unfollow, 60);
    hours.Set(23, ActionKind::Like, 7);
    // The title is passed in and copied unchanged.
    const ChartData chart = ChartOfHours(hours, "Сегодня по часам");
    EXPECT_EQ(chart.scale, ChartScale::Hours);
    EXPECT_EQ(chart.shape, ChartShape::Bars);
    EXPECT_EQ(chart.title, "Сегодня по часам");
    ASSERT_EQ(chart.PointCount(), 24);
    // Hour labels are always two digits, zero-padded.
    EXPECT_EQ(chart.pointLabels[0], "00");
    EXPECT_EQ(chart.pointLabels[9], "09");
    EXPECT_EQ(chart.pointLabels[23], "23");
    for (int hour = 0; hour < 24; ++hour) {
        for (const ActionKindInfo& kind : kActionKinds) {
            EXPECT_EQ(Series(chart, kind.kind)[static_cast<std::size_t>(hour)], hours.Of(hour, kind.kind)) << hour;
        }
    }
}

struct HoursViewCase {
    const char* name;
    // `hours` is the expected answer of ShowsHoursOf for the period begin..end.
    TDateTime begin, end;
    bool hours;
};

void PrintTo(const HoursViewCase& c, std::ostream* os) { *os << c.name; }

class ShowsHoursTest : public ::testing::TestWithParam<HoursViewCase> {};

TEST_P(ShowsHoursTest, OnlyForTheLastRecordsDayAlone) {
    // June 16 is the last record's day. June 15 has no record and June 14 is an earlier record.
    const TAccounts account = AccountWith({{June(14), 1, 0, 0}, {June(16), 2, 0, 0}});
    const HoursViewCase& c = GetParam();
    EXPECT_EQ(ShowsHoursOf(account, {c.begin, c.end}), c.hours);
}

// Only a period that starts and ends on June 16 shows hours. Fractions of a day on either end
// change nothing. Any period reaching another day, or a single other day, shows days.
INSTANTIATE_TEST_SUITE_P(Cases, ShowsHoursTest,
                         ::testing::Values(HoursViewCase{"last_records_day", June(16), June(16), true},
                                           HoursViewCase{"times_of_day_play_no_part", June(16) + 0.25, June(16) + 0.75,
                                                         true},
                                           HoursViewCase{"an_earlier_records_day", June(14), June(14), false},
                                           HoursViewCase{"a_day_without_a_record", June(17), June(17), false},
                                           HoursViewCase{"two_days_with_the_last", June(15), June(16), false},
                                           HoursViewCase{"whole_history", June(1), June(30), false}),
                         marlox::testing::CaseName<HoursViewCase>);

TEST(HoursTitleTest, TodayByNameOtherDaysByDate) {
    // The second argument is a moment on the same date as the first, which gives the today
    // wording. Otherwise the date is formatted with Format() and given the same suffix.
    EXPECT_EQ(HoursTitle(June(16), June(16) + 0.5, Format()), "Сегодня по часам");
    EXPECT_EQ(HoursTitle(June(15), June(16), Format()), "15.06.2016 по часам");
}

// ------------------------------------------------------------- limits

struct LimitCase {
    const char* name;
    ChartScale scale;
    // Three limits per scale, one for each action kind in the order of the expected lines.
    DailyLimits daily;
    HourlyLimits hourly;
    LimitLines expected;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class LimitLinesTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitLinesTest, DrawTheLimitsThatCount) {
    const LimitCase& c = GetParam();
    // LimitLinesFor picks the daily or the hourly set according to the chart's scale.
    EXPECT_EQ(LimitLinesFor(c.scale, c.daily, c.hourly), c.expected);
}

// On the days scale, a daily limit of 0 or -4 is drawn as 1, so every kind gets a line. On the
// hours scale, an hourly limit of 0 or -1 means the limit is off and gives no line (nullopt),
// while 40 is drawn as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, LimitLinesTest,
    ::testing::Values(
        LimitCase{"days_take_the_daily_limits", ChartScale::Days, {500, 600, 700}, {30, 0, 0}, {500, 600, 700}},
        LimitCase{"empty_daily_field_counts_as_one", ChartScale::Days, {0, -4, 1}, {}, {1, 1, 1}},
        LimitCase{"hours_take_the_hourly_limits", ChartScale::Hours, {500, 600, 700}, {30, 40, 50}, {30, 40, 50}},
        LimitCase{"hourly_limits_off_draw_nothing",
                  ChartScale::Hours,
                  {500, 600, 700},
                  {0, 40, -1},
                  {std::nullopt, 40, std::nullopt}}),
    marlox::testing::CaseName<LimitCase>);

// ------------------------------------------------------------- the whole

TEST(BuildChartTest, TheLastRecordsDayAloneShowsItsHoursOtherPeriodsTheirDays) {
    TAccounts account = AccountWith({{June(15), 3, 0, 0}, {June(16), 31, 0, 0}});
    // The hour-12 count equals June 16's day total of 31 follows, so the hourly chart can be
    // checked against the day record.
    account.lastDayHours.Set(12, ActionKind::Follow, 31);
    const DailyLimits daily{500, 600, 700};
    const HourlyLimits hourly{30, 0, 0};

    const EventTable today = TableOf(account, June(16), June(16));
    // BuildChart takes the table, account, period, today's date and both limit sets. June 16 alone
    // is the last record's day, so the chart uses the hours scale with hourly limits, and only
    // follows have one (30).
    const ChartData hours = BuildChart({today, account, {June(16), June(16)}, June(16), daily, hourly}, Format());
    EXPECT_EQ(hours.scale, ChartScale::Hours);
    EXPECT_EQ(hours.title, "Сегодня по часам");
    EXPECT_EQ(Series(hours, ActionKind::Follow)[12], 31);
    EXPECT_EQ(hours.limits, (LimitLines{30, std::nullopt, std::nullopt}));

    // The period is the same, but today is June 18. The chart still shows hours, and the title
    // switches from the today wording to the date.
    const ChartData later = BuildChart({today, account, {June(16), June(16)}, June(18), daily, hourly}, Format());
    EXPECT_EQ(later.title, "16.06.2016 по часам");

    const EventTable both = TableOf(account, June(15), June(16));
    const ChartData days = BuildChart({both, account, {June(15), June(16)}, June(16), daily, hourly}, Format());
    ChartData expected = ChartOfDays(both);
    expected.limits = {500, 600, 700};
    // A two-day period is exactly the days chart of its table plus the daily limits. Nothing else
    // is added, and the title stays empty.
    EXPECT_EQ(days, expected);
    EXPECT_EQ(days.title, "");

    // June 15 alone is an earlier record's day, so it is charted by day and gives its single row.
    const EventTable yesterday = TableOf(account, June(15), June(15));
    EXPECT_EQ(BuildChart({yesterday, account, {June(15), June(15)}, June(16), daily, hourly}, Format()).PointCount(),
              1);
}

// ------------------------------------------------------------- axis

struct LabelCase {
    const char* name;
    int points, maxLabels;
    // Indexes of the points that get an axis label, in ascending order.
    std::vector<int> expected;
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

class LabelledPointsTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelledPointsTest, SpreadsTheLabelsEvenly) {
    const LabelCase& c = GetParam();
    EXPECT_EQ(LabelledPoints(c.points, c.maxLabels), c.expected);
}

// Ten points with room for 4 use step 3: 0,3,6,9. Eleven points use step 4: 0,4,8, then 10 after a
// short step of 2. Eight points with step 3 give 0,3,6, but the last point 7 is only 1 past 6,
// less than half the step rounded up (2), so 7 replaces 6. With room for one label, it goes on the
// last point.
INSTANTIATE_TEST_SUITE_P(Cases, LabelledPointsTest,
                         ::testing::Values(LabelCase{"no_points", 0, 10, {}}, LabelCase{"room_for_none", 5, 0, {}},
                                           LabelCase{"all_fit", 5, 10, {0, 1, 2, 3, 4}},
                                           LabelCase{"exactly_fit", 4, 4, {0, 1, 2, 3}},
                                           LabelCase{"room_for_one", 5, 1, {4}},
                                           LabelCase{"steps_of_three", 10, 4, {0, 3, 6, 9}},
                                           LabelCase{"last_step_short", 11, 4, {0, 4, 8, 10}},
                                           LabelCase{"last_too_close_replaces_its_neighbour", 8, 4, {0, 3, 7}}),
                         marlox::testing::CaseName<LabelCase>);

// These are the rules for long series. The label count is between half of maxLabels and all of it.
// The first and last points are always labelled, inner steps are equal, and the final gap is at
// least half a step rounded up.
TEST(LabelledPointsTest, ALongHistoryGetsAtMostTheLabelsThatFitFirstAndLastIncluded) {
    for (const auto& [points, maxLabels] :
         {std::pair{2000, 10}, std::pair{63, 12}, std::pair{24, 7}, std::pair{997, 3}}) {
        const std::vector<int> labelled = LabelledPoints(points, maxLabels);
        ASSERT_FALSE(labelled.empty());
        EXPECT_LE(static_cast<int>(labelled.size()), maxLabels) << points;
        EXPECT_GE(static_cast<int>(labelled.size()), maxLabels / 2) << points;
        EXPECT_EQ(labelled.front(), 0);
        EXPECT_EQ(labelled.back(), points - 1);
        // The step is taken from the first two labels. A single label gives a step of 0.
        const int step = labelled.size() > 1 ? labelled[1] - labelled[0] : 0;
        for (std::size_t i = 1; i + 1 < labelled.size(); ++i) EXPECT_EQ(labelled[i] - labelled[i - 1], step) << points;
        EXPECT_GE(labelled.back() - labelled[labelled.size() - 2], (step + 1) / 2) << points;
    }
}

TEST(ValueTopTest, ReachesTheLargestValueOrLimitLine) {
    ChartData chart;
    // An empty chart still has a top of 1, not 0.
    EXPECT_EQ(ValueTop(chart), 1);
    chart.pointLabels = {"a", "b"};
    // Three kinds over two points. The largest value is the unfollow... no, the largest value is
    // the 80 in the first kind's row.
    chart.values = {{{3, 80}, {0, 0}, {5, 2}}};
    EXPECT_EQ(ValueTop(chart), 80);
    // A limit line of 120 lies above every value and raises the top. Limits set to nullopt are
    // ignored.
    chart.limits = {std::nullopt, 120, 30};
    EXPECT_EQ(ValueTop(chart), 120);
}

}  // namespace
}  // namespace marlox
