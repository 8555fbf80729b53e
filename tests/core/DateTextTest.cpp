// Regional date and time text: exactly as lenient as a classic desktop parser.

#include <gtest/gtest.h>

#include "accounts/DateText.h"

namespace marlox {
namespace {

struct DateCase {
    const char* pattern;
    const char* text;
    const char* iso;  // nullptr: must fail
};

TEST(DateTextTest, ParsesDatesInThePatternsOrder) {
    // Spaces around the text are allowed but a tab is not. One-digit day and month pass even under
    // dd.MM, and d.M accepts two digits. Two-digit years 00–49 become 20xx and 50–99 become 19xx
    // (49→2049, 50→1950). February 29 passes only in a leap year. A wrong separator, a three-digit
    // day, a three-digit year, a missing year and trailing characters all fail.
    const DateCase cases[] = {
        {"dd.MM.yyyy", "16.06.2016", "2016-06-16"},
        {"dd.MM.yyyy", " 1.6.2016 ", "2016-06-01"},
        {"dd.MM.yyyy", "16.06.16", "2016-06-16"},
        {"dd.MM.yyyy", "16.06.49", "2049-06-16"},
        {"dd.MM.yyyy", "16.06.50", "1950-06-16"},
        {"dd.MM.yyyy", "29.02.2016", "2016-02-29"},
        {"MM/dd/yy", "06/16/16", "2016-06-16"},
        {"yyyy-MM-dd", "2016-06-16", "2016-06-16"},
        {"d.M.yyyy", "16.06.2016", "2016-06-16"},
        {"dd.MM.yyyy", "29.02.2015", nullptr},
        {"dd.MM.yyyy", "31.02.2016", nullptr},
        {"dd.MM.yyyy", "16/06/2016", nullptr},
        {"dd.MM.yyyy", "016.06.2016", nullptr},
        {"dd.MM.yyyy", "16.06.2016x", nullptr},
        {"dd.MM.yyyy", "16.06.201", nullptr},
        {"dd.MM.yyyy", "16.06", nullptr},
        {"dd.MM.yyyy", "16..2016", nullptr},
        {"dd.MM.yyyy", "\t16.06.2016", nullptr},
        {"dd.MM.yyyy", "00.06.2016", nullptr},
        {"dd.MM.yyyy", "16.13.2016", nullptr},
        {"dd.MM.yyyy", "", nullptr},
        {"dd.MM.yyyy", "16.06.2016.", nullptr},
    };
    for (const auto& c : cases) {
        // Each case builds its own format because its pattern differs.
        const DateFormat format(platform::RegionalFormat{c.pattern, ':'});
        const auto parsed = format.ParseDate(std::string_view(c.text));
        if (c.iso) {
            ASSERT_TRUE(parsed.has_value()) << c.pattern << " " << c.text;
            // The result is compared in ISO form, whatever pattern parsed it.
            EXPECT_EQ(FormatIsoDate(*parsed), c.iso) << c.text;
        } else {
            EXPECT_FALSE(parsed.has_value()) << c.pattern << " " << c.text;
        }
    }
}

TEST(DateTextTest, ParsesTimesOfOneToThreeFields) {
    const DateFormat colon(platform::RegionalFormat{"dd.MM.yyyy", ':'});
    // One to three fields are accepted, and missing minutes or seconds become zero. Single digits
    // are padded: "9:5:3" reads as 09:05:03.
    const std::pair<const char*, const char*> good[] = {{"09:15:02", "09:15:02"},   {"9:5:3", "09:05:03"},
                                                        {"09:15", "09:15:00"},      {"09", "09:00:00"},
                                                        {" 23:59:59 ", "23:59:59"}, {"00:00:00", "00:00:00"}};
    for (const auto& [text, iso] : good) {
        const auto parsed = colon.ParseTime(std::string_view(text));
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(FormatIsoTime(*parsed), iso);
    }
    // Rejected: a trailing bracket, a trailing separator, hour 24, minute or second 60, three
    // digits in one field, four fields, empty text, the wrong separator and a letter.
    for (const char* bad :
         {"9:05:03]", "09:", "24:00:00", "09:60", "09:15:60", "123", "09:15:02:01", "", "09.15.02", "0a:15"}) {
        EXPECT_FALSE(colon.ParseTime(std::string_view(bad)).has_value()) << bad;
    }
    // The time separator comes from the regional format, so a '.' format accepts dotted times and
    // rejects colons.
    const DateFormat dot(platform::RegionalFormat{"dd.MM.yyyy", '.'});
    EXPECT_TRUE(dot.ParseTime(std::string_view("09.15.02")).has_value());
    EXPECT_FALSE(dot.ParseTime(std::string_view("09:15:02")).has_value());
    // Text cut out of a log line comes as UTF-16 units.
    EXPECT_TRUE(colon.ParseTime(std::u16string_view(u"09:15:02")).has_value());
    // A U+FFFD in place of the last digit makes the whole time fail.
    EXPECT_FALSE(colon.ParseTime(std::u16string_view(u"09:15:0\uFFFD")).has_value());
}

TEST(DateTextTest, FormatsInThePattern) {
    const TDateTime date = EncodeDate(2016, 6, 1);
    EXPECT_EQ(DateFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'}).FormatDate(date), "01.06.2016");
    // d and M print without padding, and yy prints the last two digits of the year.
    EXPECT_EQ(DateFormat(platform::RegionalFormat{"d/M/yy", ':'}).FormatDate(date), "1/6/16");
    EXPECT_EQ(DateFormat(platform::RegionalFormat{"yyyy-MM-dd", ':'}).FormatDate(date), "2016-06-01");
    // FormatHourMinute uses the regional separator, here '.'.
    EXPECT_EQ(DateFormat(platform::RegionalFormat{"dd.MM.yyyy", '.'}).FormatHourMinute(date + EncodeTime(9, 5, 0)),
              "09.05");
}

TEST(DateTextTest, DateNumbersMatchTheClassicCalendar) {
    // Day numbers count from 1899-12-30 as 0, so 2016-06-16 is day 42537.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1899, 12, 31), 1);
    EXPECT_EQ(EncodeDate(2016, 6, 16), 42537);
    EXPECT_EQ(FormatIsoDateTime(EncodeDate(2016, 6, 16) + EncodeTime(23, 59, 59)), "2016-06-16 23:59:59");
    EXPECT_EQ(FormatIsoDate(0), "1899-12-30");
}

}  // namespace
}  // namespace marlox
