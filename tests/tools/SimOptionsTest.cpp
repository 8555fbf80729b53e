/*
 * Tests ParseSimArguments. A table of bad argument lists must each fail with no options, no help
 * flag, and an error that names the problem. Accepted lists must come back with every field as
 * given, or with the defaults. The tests also cover finding help anywhere in the list, the usage
 * text, and how ResolveDateFormat weighs the command line against the user's regional format.
 */
#include <gtest/gtest.h>

#include "SimOptions.h"

namespace marlox::sim {
namespace {

// `expectedInError` only has to appear somewhere in the message; the whole text is not pinned
// down.
struct BadArguments {
    std::vector<std::string> args;
    std::string expectedInError;
};

class SimOptionsRejects : public ::testing::TestWithParam<BadArguments> {};

// A rejected list must neither produce options nor count as a help request.
TEST_P(SimOptionsRejects, WithAMessageNamingTheProblem) {
    const ParsedArguments parsed = ParseSimArguments(GetParam().args);
    EXPECT_FALSE(parsed.options);
    EXPECT_FALSE(parsed.helpRequested);
    // On failure the whole error message is printed, to show what it said instead.
    EXPECT_NE(parsed.error.find(GetParam().expectedInError), std::string::npos) << parsed.error;
}

// The cases cover: missing --appdata or --accounts, including an empty --appdata. Accounts 0 and
// 1001 are rejected, as is trailing text such as "3x", and an option at the very end with no
// value. Any option given twice is rejected, even when one use is "--opt value" and the other
// "--opt=value". --over-limit needs exactly four colon-separated fields, a name usable as a folder
// name (not empty, no slash, not ".."), and whole counts from 0 to 1000000. --start must be
// exactly "YYYY-MM-DD hh:mm:ss": a real calendar moment, no trailing space, not before 1900.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimOptionsRejects,
    ::testing::Values(
        BadArguments{{}, "--appdata"}, BadArguments{{"--accounts", "3"}, "--appdata"},
        BadArguments{{"--appdata", "x"}, "--accounts"},
        BadArguments{{"--appdata", "x", "--accounts", "0"}, "--accounts"},
        BadArguments{{"--appdata", "x", "--accounts", "1001"}, "--accounts"},
        BadArguments{{"--appdata", "x", "--accounts", "3x"}, "--accounts"},
        BadArguments{{"--appdata", "x", "--accounts"}, "needs a value"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--history-days", "-1"}, "--history-days"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--rate", "0"}, "--rate"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--rate", "nan"}, "--rate"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--duration", "-5"}, "--duration"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--seed", "-1"}, "--seed"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--date-format", "dd.MM/yyyy"}, "--date-format"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--date-format", "dd.MM"}, "--date-format"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--date-format", "dd.MMM.yyyy"}, "--date-format"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--time-separator", "::"}, "--time-separator"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--time-separator", "5"}, "--time-separator"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--accounts", "3"}, "twice"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--colour"}, "unknown option --colour"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "extra"}, "unexpected argument extra"},
        BadArguments{{"--appdata", "", "--accounts", "2"}, "--appdata"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--over-limit", "a:1:2"}, "NAME:FOLLOWS:UNFOLLOWS:LIKES"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--over-limit", "a:1:2:3:4"}, "NAME:FOLLOWS"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--over-limit", ":1:2:3"}, "folder name"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--over-limit", "a/b:1:2:3"}, "folder name"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--over-limit", "..:1:2:3"}, "folder name"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--over-limit", "a:1:-2:3"}, "0 to 1000000"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--over-limit", "a:1:2:1000001"}, "0 to 1000000"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--over-limit", "a:x:2:3"}, "0 to 1000000"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--over-limit", "a:1:2:3", "--over-limit=a:4:5:6"}, "twice"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--restart-after", "0"}, "--restart-after"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--restart-after", "-1"}, "--restart-after"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--restart-after", "inf"}, "--restart-after"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--restart-after", "86401"}, "--restart-after"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--restart-after", "1", "--restart-after", "2"}, "twice"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--start", "2016-06-16"}, "--start"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--start", "2016-06-16T23:59:00"}, "--start"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--start", "2016-6-16 23:59:00"}, "--start"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--start", "2016-06-16 23:59:00 "}, "--start"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--start", "2016-06-16 23:59"}, "--start"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--start", "2016-06-16 +3:59:00"}, "--start"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--start", "2015-02-29 12:00:00"}, "--start"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--start", "2016-13-01 12:00:00"}, "--start"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--start", "2016-06-16 24:00:00"}, "--start"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--start", "2016-06-16 23:60:00"}, "--start"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--start", "2016-06-16 23:59:60"}, "--start"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--start", "1899-12-31 23:59:59"}, "--start"},
        BadArguments{
            {"--appdata", "x", "--accounts", "2", "--start", "2016-06-16 23:59:00", "--start=2016-06-17 00:00:00"},
            "twice"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--speed", "0"}, "--speed"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--speed", "-2"}, "--speed"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--speed", "3600.5"}, "--speed"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--speed", "inf"}, "--speed"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--speed", "nan"}, "--speed"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--speed", "2x"}, "--speed"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--speed"}, "needs a value"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--cut-lines=yes"}, "--cut-lines takes no value"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--restart-tasks", "-1"}, "--restart-tasks"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--restart-tasks", "101"}, "--restart-tasks"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--restart-tasks", "2.5"}, "--restart-tasks"},
        BadArguments{{"--appdata", "x", "--accounts", "2", "--restart-tasks", "5%"}, "--restart-tasks"}));

// Mixes the "--opt value" and "--opt=value" spellings in one list. The seed is the largest
// unsigned 64-bit value, so the whole range must parse.
TEST(SimOptionsAccepts, EveryOptionInBothSpellings) {
    const ParsedArguments parsed = ParseSimArguments(
        {"--appdata", "dir", "--accounts=12", "--history-days", "30", "--rate=2.5", "--duration", "0", "--seed",
         "18446744073709551615", "--date-format=yyyy-MM-dd", "--time-separator", ".", "--truth", "t.txt", "--replace"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const SimOptions& o = *parsed.options;
    EXPECT_EQ(o.appData, std::filesystem::path("dir"));
    EXPECT_EQ(o.accounts, 12);
    EXPECT_EQ(o.historyDays, 30);
    EXPECT_DOUBLE_EQ(o.rate, 2.5);
    // A duration of 0 is kept as an engaged value of 0. It is not the same as leaving the option
    // out, which test DefaultsForTheOptionalOnes shows is disengaged.
    EXPECT_EQ(o.duration, 0.0);
    EXPECT_EQ(o.seed, 18446744073709551615ULL);
    EXPECT_EQ(o.datePattern, "yyyy-MM-dd");
    // --time-separator yields a single character; "::" and the digit "5" are rejected in the table
    // above.
    EXPECT_EQ(o.timeSeparator, '.');
    EXPECT_EQ(o.truthFile, std::filesystem::path("t.txt"));
    EXPECT_TRUE(o.replace);
}

// Over-limit entries keep the order they were given in. A name with Cyrillic letters and an
// underscore is accepted, and so are counts at the upper bound of 1000000. --restart-after takes
// fractional seconds.
TEST(SimOptionsAccepts, OverLimitAccountsInTheOrderGivenAndARestartPause) {
    const ParsedArguments parsed =
        ParseSimArguments({"--appdata", "dir", "--accounts", "1", "--over-limit", "alpha.one:1001:0:5",
                           "--restart-after", "2.5", "--over-limit=Вася_2:0:1001:1000000"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->overLimit,
              (std::vector<OverLimitAccount>{{"alpha.one", 1001, 0, 5}, {"Вася_2", 0, 1001, 1000000}}));
    EXPECT_EQ(parsed.options->restartAfter, 2.5);
}

// One accepted case: the extra arguments, then the expected start, speed, cut-lines flag and
// restart-tasks share.
struct ClockAndLineOptions {
    std::vector<std::string> args;
    std::optional<TDateTime> start;
    double speed;
    bool cutLines;
    int restartTasksPercent;
};

class SimOptionsAcceptsClockAndLines : public ::testing::TestWithParam<ClockAndLineOptions> {};

TEST_P(SimOptionsAcceptsClockAndLines, AsGiven) {
    // The two required options come first, so each case lists only the options it is about.
    std::vector<std::string> args = {"--appdata", "dir", "--accounts", "2"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const ParsedArguments parsed = ParseSimArguments(args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->start, GetParam().start);
    EXPECT_DOUBLE_EQ(parsed.options->speed, GetParam().speed);
    EXPECT_EQ(parsed.options->cutLines, GetParam().cutLines);
    EXPECT_EQ(parsed.options->restartTasksPercent, GetParam().restartTasksPercent);
}

// The first case gives the defaults: no start, speed 1, no cut lines, restart share 0. The others
// check that speed 3600 is accepted (3600.5 is not), that 2020-02-29 is valid as a leap day, that
// 1900-01-01 00:00:00 is the earliest start accepted (1899-12-31 23:59:59 is rejected), and that a
// speed below 1 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimOptionsAcceptsClockAndLines,
    ::testing::Values(
        ClockAndLineOptions{{}, std::nullopt, 1.0, false, 0},
        ClockAndLineOptions{
            {"--start", "2016-06-16 23:59:00", "--speed", "3600", "--cut-lines", "--restart-tasks", "5"},
            EncodeDate(2016, 6, 16) + EncodeTime(23, 59, 0),
            3600.0,
            true,
            5},
        ClockAndLineOptions{{"--start=2020-02-29 00:00:01", "--speed=0.25", "--restart-tasks=100"},
                            EncodeDate(2020, 2, 29) + EncodeTime(0, 0, 1),
                            0.25,
                            false,
                            100},
        ClockAndLineOptions{
            {"--start", "1900-01-01 00:00:00", "--restart-tasks", "0"}, EncodeDate(1900, 1, 1), 1.0, false, 0},
        ClockAndLineOptions{{"--speed", "60", "--cut-lines"}, std::nullopt, 60.0, true, 0}));

// The required options are given in reverse order, which must not matter.
TEST(SimOptionsAccepts, DefaultsForTheOptionalOnes) {
    const ParsedArguments parsed = ParseSimArguments({"--accounts", "3", "--appdata", "dir"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->historyDays, 7);
    // The optionals must be disengaged, not merely zero. A missing duration means the run goes on
    // until it is stopped.
    EXPECT_FALSE(parsed.options->duration) << "runs until stopped";
    EXPECT_FALSE(parsed.options->truthFile);
    EXPECT_FALSE(parsed.options->replace);
    EXPECT_TRUE(parsed.options->overLimit.empty());
    EXPECT_FALSE(parsed.options->restartAfter) << "a stopped task stays stopped";
}

// Each option must appear indented by two spaces. Some entries include their value placeholder, so
// the shown argument form is checked as well.
TEST(SimOptionsAccepts, HelpListsEveryOption) {
    const std::string usage = UsageText();
    for (const char* option :
         {"--appdata", "--accounts", "--history-days", "--rate", "--duration", "--seed", "--date-format",
          "--time-separator", "--truth", "--replace", "--over-limit", "--restart-after",
          "--start \"YYYY-MM-DD hh:mm:ss\"", "--speed X", "--cut-lines", "--restart-tasks P", "--help"}) {
        // The option is streamed with the failure, so a missing one is named.
        EXPECT_NE(usage.find(std::string("  ") + option), std::string::npos) << option;
    }
}

// Help wins wherever it stands: after an invalid --accounts value, before an unknown option, and
// in the short form -h.
TEST(SimOptionsAccepts, HelpWhereverItStands) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"--accounts", "0", "--help"}, {"--help", "--bogus"}}) {
        const ParsedArguments parsed = ParseSimArguments(args);
        EXPECT_TRUE(parsed.helpRequested);
        EXPECT_FALSE(parsed.options);
    }
    // A valid list without help must not set the flag.
    EXPECT_FALSE(ParseSimArguments({"--appdata", "x", "--accounts", "1"}).helpRequested);
}

// While the options leave pattern and separator unset, the user's regional format supplies both.
// Once set, they replace it: "dd.MM.yyyy" formats 2016-06-16 as "16.06.2016".
TEST(SimOptionsDateFormat, CommandLineOverridesTheUsersFormat) {
    const platform::RegionalFormat user{"MM/dd/yy", '.'};
    SimOptions options;
    EXPECT_EQ(ResolveDateFormat(options, user).Pattern(), "MM/dd/yy");
    EXPECT_EQ(ResolveDateFormat(options, user).TimeSeparator(), '.');
    options.datePattern = "dd.MM.yyyy";
    options.timeSeparator = ':';
    // ResolveDateFormat is called again after the options change, so the result reflects the
    // options as they stand at each call.
    EXPECT_EQ(ResolveDateFormat(options, user).FormatDate(EncodeDate(2016, 6, 16)), "16.06.2016");
    EXPECT_EQ(ResolveDateFormat(options, user).TimeSeparator(), ':');
}

}  // namespace
}  // namespace marlox::sim
