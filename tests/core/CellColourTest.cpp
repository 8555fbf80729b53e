/*
 * Checks two view helpers. ClampLimit raises any limit below one to one. CountCellColour takes a
 * cell's row and column, the grid's row count, the cell text and the daily limits, and returns red
 * for a count above its column's limit, grey for zero, or nothing. Only day rows, between the
 * header and the totals row, and only columns 1 to 3 are ever painted.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "view/CellColour.h"

namespace marlox {
namespace {

struct ClampCase {
    int value, expected;
};

class ClampLimitTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampLimitTest, LimitIsNeverBelowOne) { EXPECT_EQ(ClampLimit(GetParam().value), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Limits, ClampLimitTest,
                         ::testing::Values(ClampCase{-100, 1}, ClampCase{0, 1}, ClampCase{1, 1}, ClampCase{2, 2},
                                           ClampCase{1000, 1000}));

// A grid of a header, two day rows and the totals row.
constexpr int kRows = 4;
// The last row holds the totals and is never painted.
constexpr int kTotalsRow = kRows - 1;

struct ColourCase {
    const char* name;
    int row, column;
    const char* text;
    DailyLimits limits;
    // nullopt: the cell keeps its colour.
    std::optional<Rgb> expected;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class CountCellColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(CountCellColourTest, PaintsCountsOfDayRowsOnly) {
    const ColourCase& c = GetParam();
    // The row count tells the function which row is the totals row.
    const std::optional<Rgb> colour = CountCellColour(c.row, c.column, kRows, c.text, c.limits);
    ASSERT_EQ(colour.has_value(), c.expected.has_value());
    if (colour) {
        EXPECT_EQ(*colour, *c.expected);
    }
}

constexpr DailyLimits kDefault{1000, 1000, 1000};
// Distinct limits expose any mix-up of columns: column 1 (follows) uses 5, column 2 (unfollows) 10
// and column 3 (likes) 20.
constexpr DailyLimits kDistinct{5, 10, 20};

// "7" is red in column 1 (above 5) but not in column 2 (10). Limits of 0 or -3 clamp to 1, so "1"
// keeps its colour and "2" is red, while "0" is grey whatever the limit. Only plain digits count:
// a letter, a decimal point, a leading blank, digits too long for any integer, or a minus sign all
// leave the cell unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cells, CountCellColourTest,
    ::testing::Values(ColourCase{"EqualToLimitKeepsColour", 1, 1, "1000", kDefault, std::nullopt},
                      ColourCase{"AboveLimitIsRed", 1, 1, "1001", kDefault, kOverLimitRed},
                      ColourCase{"AboveLimitInLastDayRow", 2, 3, "1001", kDefault, kOverLimitRed},
                      ColourCase{"FollowsUseTheirLimit", 1, 1, "7", kDistinct, kOverLimitRed},
                      ColourCase{"UnfollowsUseTheirLimit", 1, 2, "7", kDistinct, std::nullopt},
                      ColourCase{"UnfollowsAboveTheirLimit", 1, 2, "11", kDistinct, kOverLimitRed},
                      ColourCase{"LikesUseTheirLimit", 1, 3, "11", kDistinct, std::nullopt},
                      ColourCase{"LikesAboveTheirLimit", 1, 3, "21", kDistinct, kOverLimitRed},
                      ColourCase{"ZeroIsGrey", 2, 2, "0", kDefault, kZeroGrey},
                      ColourCase{"LimitBelowOneCountsAsOne", 1, 1, "1", DailyLimits{0, 0, 0}, std::nullopt},
                      ColourCase{"AboveLimitRaisedToOne", 1, 1, "2", DailyLimits{-3, 0, 0}, kOverLimitRed},
                      ColourCase{"ZeroGreyEvenWithLimitBelowOne", 1, 1, "0", DailyLimits{-3, 0, 0}, kZeroGrey},
                      ColourCase{"TotalsAboveLimitNeverRed", kTotalsRow, 1, "1001", kDefault, std::nullopt},
                      ColourCase{"TotalsZeroNeverGrey", kTotalsRow, 2, "0", kDefault, std::nullopt},
                      ColourCase{"HeaderRowUntouched", 0, 1, "0", kDefault, std::nullopt},
                      ColourCase{"DateColumnUntouched", 1, 0, "0", kDefault, std::nullopt},
                      ColourCase{"ColumnPastCountsUntouched", 1, 4, "1001", kDefault, std::nullopt},
                      ColourCase{"WordUnchanged", 1, 1, "Подписки", kDefault, std::nullopt},
                      ColourCase{"EmptyTextUnchanged", 1, 1, "", kDefault, std::nullopt},
                      ColourCase{"TrailingLetterUnchanged", 1, 1, "1001a", kDefault, std::nullopt},
                      ColourCase{"DecimalFractionUnchanged", 1, 1, "1001.5", kDefault, std::nullopt},
                      ColourCase{"BlankAroundUnchanged", 1, 1, " 0", kDefault, std::nullopt},
                      ColourCase{"TooLongForAnyIntegerUnchanged", 1, 1, "99999999999999999999999", kDefault,
                                 std::nullopt},
                      ColourCase{"NegativeKeepsColour", 1, 1, "-5", kDefault, std::nullopt}),
    [](const ::testing::TestParamInfo<ColourCase>& caseInfo) { return std::string(caseInfo.param.name); });

// With two rows there are no day rows, so neither zero nor an over-limit count is painted.
TEST(CountCellColourTest, GridWithoutDayRowsPaintsNothing) {
    // Header and totals only: row 1 is the totals row.
    EXPECT_FALSE(CountCellColour(1, 1, 2, "0", kDefault).has_value());
    EXPECT_FALSE(CountCellColour(1, 1, 2, "1001", kDefault).has_value());
}

}  // namespace
}  // namespace marlox
