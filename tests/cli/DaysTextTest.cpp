// marlox-cli days --hours: the last day record's hours as lines after the day
// rows, from counts set here directly.

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "accounts/DateText.h"
#include "cli/DaysText.h"
#include "support/CaseName.h"

namespace marlox::cli {
namespace {

// One hour cell to set in the last day's hour table.
struct SetCount {
    int hour;
    ActionKind kind;
    std::int32_t count;
};

struct HoursCase {
    const char* name;
    std::vector<SetCount> counts;
    // The lines that are not all zero, in order.
    std::vector<std::string> busyLines;
};

void PrintTo(const HoursCase& c, std::ostream* os) { *os << c.name; }

// A single day record on 16.06.2016 at 23:10:00 with 7 follows, where lastAdd is date plus time;
// the hour counts go into lastDayHours apart from the record's own counts.
TAccounts OneDayAccount(const std::vector<SetCount>& counts) {
    TAccounts account;
    TDayEvents day;
    day.date = EncodeDate(2016, 6, 16);
    day.time = EncodeTime(23, 10, 0);
    day.countAdd = 7;
    account.Events = {day};
    account.lastAdd = day.date + day.time;
    for (const SetCount& c : counts) account.lastDayHours.Set(c.hour, c.kind, c.count);
    return account;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class DaysHoursTest : public ::testing::TestWithParam<HoursCase> {};

TEST_P(DaysHoursTest, PrintsAllTwentyFourHoursAfterTheDayRows) {
    // One header, one day row, 24 hour lines and three latest-action lines.
    const std::vector<std::string> lines = Lines(DaysText(OneDayAccount(GetParam().counts), true));
    ASSERT_EQ(lines.size(), 1u + 1u + 24u + 3u);
    EXPECT_EQ(lines[1], "0;2016-06-16;0;23:10:00;7;0;0");
    std::vector<std::string> busy;
    for (int hour = 0; hour < 24; ++hour) {
        const std::string& line = lines[2 + static_cast<std::size_t>(hour)];
        // Hours below 10 get a leading zero, as in "hour;09;".
        const std::string prefix = std::string("hour;") + (hour < 10 ? "0" : "") + std::to_string(hour) + ';';
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        // Collects only the hours whose three counts are not all zero.
        if (line != prefix + "0;0;0") busy.push_back(line);
    }
    EXPECT_EQ(busy, GetParam().busyLines);
    // lastAdd is printed as last_follow at the record's date and time.
    EXPECT_EQ(lines[26], "last_follow;2016-06-16 23:10:00");
}

constexpr auto F = ActionKind::Follow;
constexpr auto U = ActionKind::Unfollow;
constexpr auto L = ActionKind::Like;

// large_counts sets 2147483647, the largest std::int32_t, which must print unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, DaysHoursTest,
    ::testing::Values(HoursCase{"empty_hours", {}, {}},
                      HoursCase{"first_and_last_hour", {{0, F, 3}, {23, L, 4}}, {"hour;00;3;0;0", "hour;23;0;0;4"}},
                      HoursCase{"kinds_in_their_columns", {{9, F, 1}, {9, U, 2}, {9, L, 3}}, {"hour;09;1;2;3"}},
                      HoursCase{"large_counts", {{10, L, 2147483647}}, {"hour;10;0;0;2147483647"}}),
    marlox::testing::CaseName<HoursCase>);

// With false, the hour counts set in lastDayHours are left out, and only the day row and the
// latest actions follow the header.
TEST(DaysHoursTest, WithoutTheOptionNoHourLineIsPrinted) {
    const std::string text = DaysText(OneDayAccount({{12, F, 5}}), false);
    EXPECT_EQ(text,
              "day;date;start_line;time;follows;unfollows;likes\n"
              "0;2016-06-16;0;23:10:00;7;0;0\n"
              "last_follow;2016-06-16 23:10:00\n"
              "last_unfollow;none\n"
              "last_like;none\n");
}

}  // namespace
}  // namespace marlox::cli
