/*
 * Table-driven check of ParseProfileInteger: each case pairs a text with the 32-bit value it must
 * give, or with no value when the text must be refused. A single parameterized test compares the
 * two and prints the quoted text when they differ.
 */
#include <gtest/gtest.h>

#include <optional>

#include "shell/ProfileInteger.h"

namespace marlox {
namespace {

// One row of the table; std::nullopt in value means the text must be refused, not read as zero.
struct IntegerCase {
    const char* text;
    std::optional<std::int32_t> value;
};

class ProfileIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ProfileIntegerTest, ReadsTheTextAsTheSettingsFileAlwaysHas) {
    // The quotes around the text make leading or trailing blanks visible in a failure message.
    EXPECT_EQ(ParseProfileInteger(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Accepted: leading spaces, then at most one sign, then decimal or hex marked by 0x, 0X, $, x or
// X, across the whole int32 range. -2147483647 - 1 is written that way so the literal itself does
// not overflow. Refused: trailing blanks, tabs, blanks inside, a sign after the hex mark, a bare
// prefix, and anything one past the range, such as 2147483648 or $80000000.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileIntegerTest,
    ::testing::Values(
        IntegerCase{"0", 0}, IntegerCase{"1000", 1000}, IntegerCase{"-250", -250}, IntegerCase{"+250", 250},
        IntegerCase{"  42", 42}, IntegerCase{"  -42", -42}, IntegerCase{"007", 7}, IntegerCase{"0x10", 16},
        IntegerCase{"0X1F", 31}, IntegerCase{"0xff", 255}, IntegerCase{"$10", 16}, IntegerCase{"x10", 16},
        IntegerCase{"X10", 16}, IntegerCase{"-$10", -16}, IntegerCase{"+x10", 16}, IntegerCase{" 0x10", 16},
        IntegerCase{"-0x10", -16}, IntegerCase{"2147483647", 2147483647}, IntegerCase{"-2147483648", -2147483647 - 1},
        IntegerCase{"$7FFFFFFF", 2147483647},
        // Everything else is no integer.
        IntegerCase{"", std::nullopt}, IntegerCase{" ", std::nullopt}, IntegerCase{"-", std::nullopt},
        IntegerCase{"+", std::nullopt}, IntegerCase{"$", std::nullopt}, IntegerCase{"x", std::nullopt},
        IntegerCase{"0x", std::nullopt}, IntegerCase{"0x-5", std::nullopt}, IntegerCase{"0x 5", std::nullopt},
        IntegerCase{"42 ", std::nullopt}, IntegerCase{"4 2", std::nullopt}, IntegerCase{"12abc", std::nullopt},
        IntegerCase{"1e3", std::nullopt}, IntegerCase{"1.5", std::nullopt}, IntegerCase{"--1", std::nullopt},
        IntegerCase{"\t42", std::nullopt}, IntegerCase{"yes", std::nullopt}, IntegerCase{"none", std::nullopt},
        IntegerCase{"$G", std::nullopt}, IntegerCase{"2147483648", std::nullopt},
        IntegerCase{"-2147483649", std::nullopt}, IntegerCase{"$80000000", std::nullopt},
        IntegerCase{"99999999999999999999999", std::nullopt}));

}  // namespace
}  // namespace marlox
