#include <gtest/gtest.h>

#include <cstdint>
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

using enum EventRowKind;
using enum ActionKind;

struct ColourCase {
    const char* name;
    EventRowKind row;
    ActionKind kind;
    std::int64_t count;
    DailyLimits limits;
    std::optional<Rgb> expected;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class CountCellColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(CountCellColourTest, PaintsCountsOfDayRowsOnly) {
    const ColourCase& c = GetParam();
    const std::optional<Rgb> colour = CountCellColour(c.row, c.kind, c.count, c.limits);
    ASSERT_EQ(colour.has_value(), c.expected.has_value());
    if (colour) {
        EXPECT_EQ(*colour, *c.expected);
    }
}

constexpr DailyLimits kDefault{1000, 1000, 1000};
constexpr DailyLimits kDistinct{5, 10, 20};

INSTANTIATE_TEST_SUITE_P(
    Cells, CountCellColourTest,
    ::testing::Values(ColourCase{"EqualToLimitKeepsColour", Day, Follow, 1000, kDefault, std::nullopt},
                      ColourCase{"AboveLimitIsRed", Day, Follow, 1001, kDefault, kOverLimitRed},
                      ColourCase{"LikesAboveLimitAreRed", Day, Like, 1001, kDefault, kOverLimitRed},
                      ColourCase{"FollowsUseTheirLimit", Day, Follow, 7, kDistinct, kOverLimitRed},
                      ColourCase{"UnfollowsUseTheirLimit", Day, Unfollow, 7, kDistinct, std::nullopt},
                      ColourCase{"UnfollowsAboveTheirLimit", Day, Unfollow, 11, kDistinct, kOverLimitRed},
                      ColourCase{"LikesUseTheirLimit", Day, Like, 11, kDistinct, std::nullopt},
                      ColourCase{"LikesAboveTheirLimit", Day, Like, 21, kDistinct, kOverLimitRed},
                      ColourCase{"ZeroIsGrey", Day, Unfollow, 0, kDefault, kZeroGrey},
                      ColourCase{"LimitBelowOneCountsAsOne", Day, Follow, 1, DailyLimits{0, 0, 0}, std::nullopt},
                      ColourCase{"AboveLimitRaisedToOne", Day, Follow, 2, DailyLimits{-3, 0, 0}, kOverLimitRed},
                      ColourCase{"ZeroGreyEvenWithLimitBelowOne", Day, Follow, 0, DailyLimits{-3, 0, 0}, kZeroGrey},
                      ColourCase{"TotalsAboveLimitNeverRed", Totals, Follow, 1001, kDefault, std::nullopt},
                      ColourCase{"TotalsZeroNeverGrey", Totals, Unfollow, 0, kDefault, std::nullopt},
                      ColourCase{"HeaderRowUntouched", Header, Follow, 0, kDefault, std::nullopt}),
    [](const ::testing::TestParamInfo<ColourCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(CountColumnTest, OnlyTheCountColumnsHaveAKind) {
    // The date column, and anything past the counts, is never painted.
    EXPECT_EQ(KindOfColumn(0), std::nullopt);
    EXPECT_EQ(KindOfColumn(1), Follow);
    EXPECT_EQ(KindOfColumn(2), Unfollow);
    EXPECT_EQ(KindOfColumn(3), Like);
    EXPECT_EQ(KindOfColumn(4), std::nullopt);
    EXPECT_EQ(KindOfColumn(-1), std::nullopt);
}

}  // namespace
}  // namespace marlox
