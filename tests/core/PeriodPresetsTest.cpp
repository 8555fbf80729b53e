/*
 * Checks the quick period choices. PresetPeriod turns a tag and the current moment into a begin
 * and end date, and the caption and image functions give each tag its button look. Tags 0 to 5
 * give today, yesterday, this and last week, and this and last month, all as whole calendar days;
 * the custom-range tag and out-of-range tags give no period.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "view/PeriodPresets.h"

namespace marlox {
namespace {

struct Ymd {
    int year, month, day;
};

TDateTime At(Ymd d) { return EncodeDate(d.year, d.month, d.day); }

// Dates are compared as text first, so a failure shows readable days.
std::string Iso(TDateTime date) { return FormatIsoDate(date); }

struct PresetCase {
    const char* name;
    int tag;
    Ymd today;
    Ymd begin, end;
};

void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.name; }

class PresetPeriodTest : public ::testing::TestWithParam<PresetCase> {};

TEST_P(PresetPeriodTest, GivesTheCalendarDaysOfThePreset) {
    const PresetCase& c = GetParam();
    // A click carries the time of day; the dates set are whole days.
    const std::optional<Period> period = PresetPeriod(c.tag, At(c.today) + EncodeTime(15, 42, 7));

    ASSERT_TRUE(period.has_value());
    EXPECT_EQ(Iso(period->begin), Iso(At(c.begin)));
    EXPECT_EQ(Iso(period->end), Iso(At(c.end)));
    // Exact values must match too, so the click's time of day has to be dropped, not just hidden
    // by the text form.
    EXPECT_EQ(period->begin, At(c.begin));
    EXPECT_EQ(period->end, At(c.end));
}

// Weeks run Monday to Sunday: on Sunday 19 June 2016, this week is 13 to 19 June and last week is
// 6 to 12 June. The month cases check month ends across February in leap and common years, and the
// step back from January into December of the year before.
INSTANTIATE_TEST_SUITE_P(
    Presets, PresetPeriodTest,
    ::testing::Values(PresetCase{"TodayOnASunday", 0, {2016, 6, 19}, {2016, 6, 19}, {2016, 6, 19}},
                      PresetCase{"YesterdayOnAMonday", 1, {2016, 6, 20}, {2016, 6, 19}, {2016, 6, 19}},
                      PresetCase{"YesterdayOnTheFirstOfJuly", 1, {2016, 7, 1}, {2016, 6, 30}, {2016, 6, 30}},
                      PresetCase{"YesterdayOnFirstMarchLeapYear", 1, {2016, 3, 1}, {2016, 2, 29}, {2016, 2, 29}},
                      PresetCase{"YesterdayOnFirstMarchCommonYear", 1, {2015, 3, 1}, {2015, 2, 28}, {2015, 2, 28}},
                      PresetCase{"YesterdayOnNewYearsDay", 1, {2017, 1, 1}, {2016, 12, 31}, {2016, 12, 31}},
                      PresetCase{"ThisWeekOnASunday", 2, {2016, 6, 19}, {2016, 6, 13}, {2016, 6, 19}},
                      PresetCase{"ThisWeekOnAMonday", 2, {2016, 6, 20}, {2016, 6, 20}, {2016, 6, 26}},
                      PresetCase{"ThisWeekAcrossNewYear", 2, {2016, 1, 1}, {2015, 12, 28}, {2016, 1, 3}},
                      PresetCase{"LastWeekOnASunday", 3, {2016, 6, 19}, {2016, 6, 6}, {2016, 6, 12}},
                      PresetCase{"LastWeekOnAMonday", 3, {2016, 6, 20}, {2016, 6, 13}, {2016, 6, 19}},
                      PresetCase{"LastWeekEarlyInJanuary", 3, {2016, 1, 4}, {2015, 12, 28}, {2016, 1, 3}},
                      PresetCase{"ThisMonthOnTheFirst", 4, {2016, 6, 1}, {2016, 6, 1}, {2016, 6, 30}},
                      PresetCase{"ThisMonthFebruaryLeapYear", 4, {2016, 2, 10}, {2016, 2, 1}, {2016, 2, 29}},
                      PresetCase{"ThisMonthInJanuary", 4, {2017, 1, 15}, {2017, 1, 1}, {2017, 1, 31}},
                      PresetCase{"LastMonthInJanuary", 5, {2017, 1, 15}, {2016, 12, 1}, {2016, 12, 31}},
                      PresetCase{"LastMonthOnTheFirst", 5, {2016, 7, 1}, {2016, 6, 1}, {2016, 6, 30}},
                      PresetCase{"LastMonthOn31MarchLeapYear", 5, {2016, 3, 31}, {2016, 2, 1}, {2016, 2, 29}},
                      PresetCase{"LastMonthOn31MarchCommonYear", 5, {2015, 3, 31}, {2015, 2, 1}, {2015, 2, 28}},
                      PresetCase{"LastMonthOn31May", 5, {2016, 5, 31}, {2016, 4, 1}, {2016, 4, 30}}),
    [](const ::testing::TestParamInfo<PresetCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(PresetPeriodTest, WeeksRunMondayToSundayAndHoldToday) {
    // 13 June 2016 was a Monday; every seventh day from it is one too.
    const TDateTime knownMonday = EncodeDate(2016, 6, 13);
    const TDateTime first = EncodeDate(2015, 11, 1);
    // 800 days from November 2015 cross two new years and the leap day of 2016.
    for (TDateTime today = first; today < first + 800; today += 1) {
        const std::optional<Period> thisWeek = PresetPeriod(2, today);
        const std::optional<Period> lastWeek = PresetPeriod(3, today);
        ASSERT_TRUE(thisWeek && lastWeek);
        // Dates are whole days, so the difference is a whole number of days.
        const auto mondayOffset = static_cast<long long>(thisWeek->begin - knownMonday);
        // In C++ the remainder keeps the sign of a negative offset, as happens for dates before
        // the known Monday, so 7 is added before the second remainder: -3 becomes 4.
        EXPECT_EQ(((mondayOffset % 7) + 7) % 7, 0) << Iso(today);
        EXPECT_EQ(thisWeek->end - thisWeek->begin, 6.0) << Iso(today);
        EXPECT_LE(thisWeek->begin, today) << Iso(today);
        EXPECT_GE(thisWeek->end, today) << Iso(today);
        // Last week is exactly this week moved seven days back.
        EXPECT_EQ(lastWeek->begin, thisWeek->begin - 7) << Iso(today);
        EXPECT_EQ(lastWeek->end, thisWeek->end - 7) << Iso(today);
    }
}

TEST(PresetPeriodTest, CustomRangeAndUnknownTagsChangeNoDate) {
    const TDateTime today = EncodeDate(2016, 6, 16);
    // These tags set no dates, so no period is returned.
    EXPECT_FALSE(PresetPeriod(kPresetCustomRange, today).has_value());
    EXPECT_FALSE(PresetPeriod(-1, today).has_value());
    EXPECT_FALSE(PresetPeriod(kPresetCount, today).has_value());
}

struct LookCase {
    int tag;
    const char* caption;
    // The number of trailing spaces the caption must carry.
    std::size_t blanks;
    int image;
};

class PresetLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(PresetLookTest, CaptionIsPaddedWithBlanksAndImageIsSet) {
    const LookCase& c = GetParam();
    // The expected caption is the text plus exactly that many spaces, so any change in padding
    // fails here.
    EXPECT_EQ(PresetCaption(c.tag), std::string(c.caption) + std::string(c.blanks, ' '));
    EXPECT_EQ(PresetImageIndex(c.tag), c.image);
}

// Both week tags share image 7, and both month tags share image 8.
INSTANTIATE_TEST_SUITE_P(Presets, PresetLookTest,
                         ::testing::Values(LookCase{0, "Сегодня", 20, 5}, LookCase{1, "Вчера", 24, 6},
                                           LookCase{2, "Эта неделя", 15, 7}, LookCase{3, "Прошлая неделя", 6, 7},
                                           LookCase{4, "Этот месяц", 15, 8}, LookCase{5, "Прошлый месяц", 8, 8},
                                           LookCase{6, "Выбраный диапазон", 0, 9}));

TEST(PresetLookTest, UnknownTagHasNoCaptionAndNoImage) {
    // A tag past the last gives an empty caption, and a negative tag gives image index -1.
    EXPECT_EQ(PresetCaption(7), "");
    EXPECT_EQ(PresetImageIndex(-1), -1);
}

}  // namespace
}  // namespace marlox
