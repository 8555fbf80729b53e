// What days, accounts and lock print, in-process.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "accounts/Discovery.h"
#include "cli/AccountsCommand.h"
#include "cli/DaysCommand.h"
#include "cli/ExitCodes.h"
#include "cli/LockCommand.h"
#include "platform/platform.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace marlox::cli {
namespace {

namespace fs = std::filesystem;
using marlox::testing::TempDir;

struct CommandRun {
    int exitCode;
    std::string out, err;
};

// Runs any command entry point with the shared signature, passing the vector as Arguments, and
// captures both streams.
CommandRun RunCommand(int (*command)(Arguments, std::ostream&, std::ostream&), const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = command(args, out, err);
    return {code, out.str(), err.str()};
}

struct DaysCase {
    const char* name;
    const char* log;
    const char* rows;  // after the header line
};

class DaysCommandTest : public ::testing::TestWithParam<DaysCase> {};

TEST_P(DaysCommandTest, PrintsEveryDayRecordThenTheLatestActions) {
    const TempDir dir;
    const fs::path log = dir.Write("Log.txt", GetParam().log);

    // The date format is passed joined with '=' and the separator as two arguments, so both option
    // spellings are exercised.
    const CommandRun run =
        RunCommand(RunDaysCommand, {log.string(), "--date-format=dd.MM.yyyy", "--time-separator", ":"});

    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    // Rows are day index, date, the record's start line, its latest time, then follows, unfollows
    // and likes; the TwoDays rows show this order.
    EXPECT_EQ(run.out, std::string("day;date;start_line;time;follows;unfollows;likes\n") + GetParam().rows);
    EXPECT_EQ(run.err, "");
}

// In TwoDays the second header is the log's fourth line, so its start_line is 3 when counted from
// 0, and its time is that of the record's only action.
INSTANTIATE_TEST_SUITE_P(Logs, DaysCommandTest,
                         ::testing::Values(DaysCase{"TwoDays",
                                                    "------- Запуск от 09:15 16.06.2016\r\n"
                                                    "[09:15:02] Подписались на пользователя\r\n"
                                                    "[09:15:40] Добавлен лайк к записи\r\n"
                                                    "------- Запуск от 10:00 17.06.2016\r\n"
                                                    "[10:00:05] Отписались от пользователя\r\n",
                                                    "0;2016-06-16;0;09:15:40;1;0;1\n"
                                                    "1;2016-06-17;3;10:00:05;0;1;0\n"
                                                    "last_follow;2016-06-16 09:15:02\n"
                                                    "last_unfollow;2016-06-17 10:00:05\n"
                                                    "last_like;2016-06-16 09:15:40\n"},
                                           DaysCase{"KindsNeverSeenAreNone",
                                                    "------- Запуск от 09:15 16.06.2016\n"
                                                    "[09:15:02] Подписались на пользователя\n"
                                                    "[09:16:00] Подписались на пользователя\n",
                                                    "0;2016-06-16;0;09:16:00;2;0;0\n"
                                                    "last_follow;2016-06-16 09:16:00\n"
                                                    "last_unfollow;none\n"
                                                    "last_like;none\n"}),
                         marlox::testing::CaseName<DaysCase>);

TEST(DaysCommandTest, HoursOptionPutsTheHourLinesBetweenTheDaysAndTheLatestActions) {
    const TempDir dir;
    const fs::path log = dir.Write("Log.txt",
                                   "------- Запуск от 09:15 16.06.2016\n[09:15:02] Подписались на пользователя\n"
                                   "------- Запуск от 10:00 17.06.2016\n[10:00:05] Отписались от пользователя\n");

    // 527 lines follow: one header, two day rows, 24 hour lines and three last_ lines.
    const CommandRun run = RunCommand(RunDaysCommand, {log.string(), "--date-format=dd.MM.yyyy", "--hours"});

    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    std::istringstream in(run.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u + 2u + 24u + 3u) << run.out;
    // Here start_line is 2, since the second header is the third line counted from 0.
    EXPECT_EQ(lines[2], "1;2016-06-17;2;10:00:05;0;1;0");
    // The hour lines run from 00 to 23 and sit at indexes 3 to 26.
    EXPECT_EQ(lines[3].rfind("hour;00;", 0), 0u) << lines[3];
    EXPECT_EQ(lines[26].rfind("hour;23;", 0), 0u) << lines[26];
    EXPECT_EQ(lines[27], "last_follow;2016-06-16 09:15:02");
}

TEST(DaysCommandTest, BadLineIsNamedWithItsLineNumber) {
    const TempDir dir;
    const fs::path log = dir.Write("Log.txt", "------- Запуск от 09:15 16.06.2016\n[09:15:02] x\n[9:15:03] x\n");

    const CommandRun run =
        RunCommand(RunDaysCommand, {log.string(), "--date-format", "dd.MM.yyyy", "--time-separator=:"});

    // A parse failure exits with kExitBadLogLine and writes nothing to out.
    EXPECT_EQ(run.exitCode, kExitBadLogLine);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "marlox-cli days: " + log.string() + ": line 2: a date or time that does not parse stopped the read\n");
}

struct RegionalCase {
    const char* name;
    std::vector<std::string> options;
    const char* error;
};

class DaysCommandRegionalTest : public ::testing::TestWithParam<RegionalCase> {};

TEST_P(DaysCommandRegionalTest, UnusableOverrideIsAUsageError) {
    const TempDir dir;
    // The log is empty, so only the options can fail, and err must end with the days usage after
    // the message.
    std::vector<std::string> args{dir.Write("Log.txt", "").string()};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());

    const CommandRun run = RunCommand(RunDaysCommand, args);

    EXPECT_EQ(run.exitCode, kExitUsageOrFile);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("marlox-cli days: ") + GetParam().error + '\n' + DaysCommandUsage());
}

INSTANTIATE_TEST_SUITE_P(
    Overrides, DaysCommandRegionalTest,
    ::testing::Values(
        RegionalCase{
            "PatternWithoutYear", {"--date-format", "dd.MM"}, "--date-format needs d, M and y, as in dd.MM.yyyy"},
        RegionalCase{"TwoCharacterSeparator", {"--time-separator=::"}, "--time-separator takes one character"},
        RegionalCase{"EmptySeparator", {"--time-separator="}, "--time-separator takes one character"}),
    marlox::testing::CaseName<RegionalCase>);

TEST(AccountsCommandTest, PrintsIndexNameAndLogPath) {
    const TempDir dir;
    dir.Write(fs::path("Korvex") / "Accounts" / "alice" / "Log.txt", "");

    // Each output line is index, name and log path, separated by ';'.
    const CommandRun run = RunCommand(RunAccountsCommand, {"--appdata", dir.Path().string()});

    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    const std::string accounts = platform::PathToUtf8(AccountsDirFrom(dir.Path()));
    EXPECT_EQ(run.out, "0;alice;" + accounts + platform::PathToUtf8(fs::path("alice") / "Log.txt") + "\n");
    EXPECT_EQ(run.err, "");
}

TEST(AccountsCommandTest, EmptyAppDataIsAUsageError) {
    // "--appdata=" gives an empty value, which is a usage error followed by the accounts usage.
    const CommandRun run = RunCommand(RunAccountsCommand, {"--appdata="});

    EXPECT_EQ(run.exitCode, kExitUsageOrFile);
    EXPECT_EQ(run.err, "marlox-cli accounts: --appdata needs a folder\n" + AccountsCommandUsage());
}

TEST(LockCommandTest, SaysWhenItHoldsAndWhenItLetsGo) {
    const TempDir dir;
    const fs::path log = dir.Write("Log.txt", "x\r\n");

    // --seconds comes before the path here, so the option may precede the positional log; out
    // reports the hold for 0 s and then the release.
    const CommandRun run = RunCommand(RunLockCommand, {"--seconds=0", log.string()});

    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.out, "held: " + log.string() + " for 0 s\nreleased: " + log.string() + "\n");
}

}  // namespace
}  // namespace marlox::cli
