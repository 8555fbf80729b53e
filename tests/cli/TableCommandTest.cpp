/*
 * Tests the table command, which prints one account's per-day follows, unfollows and likes, newest
 * day first, followed by a totals row. Logs are generated from a DayPlan list by LogOf, and the
 * expected table is computed from the same list by ExpectedTable, so the period cases need no
 * hand-worked sums. A fixture creates a temporary app-data folder for each test and removes it
 * afterwards. Its Table helper fills in the app-data folder and a fixed regional format unless the
 * case gives its own. Further cases cover account lookup, the exit code of each kind of failure,
 * the date format, and usage errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ExitCodes.h"
#include "cli/TableCommand.h"

namespace marlox::cli {
namespace {

namespace fs = std::filesystem;

struct DayPlan {
    int year, month, day;
    // Counts of each kind of action line LogOf writes for that day.
    int follows, unfollows, likes;
};

// The two layouts match the two `--date-format` patterns the tests pass: "dd.MM.yyyy" and
// "yyyy/MM/dd".
enum class DateLayout { DayMonthYear, YearMonthDaySlashed };

std::string DateText(const DayPlan& d, DateLayout layout) {
    char buffer[48];
    if (layout == DateLayout::DayMonthYear) {
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", d.day, d.month, d.year);
    } else {
        std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", d.year, d.month, d.day);
    }
    return buffer;
}

std::string Bracketed(int secondOfDay, const char* text) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "[%02d:%02d:%02d] ", secondOfDay / 3600, secondOfDay / 60 % 60,
                  secondOfDay % 60);
    // Splits seconds since midnight into hours, minutes and seconds. For example, 33302 becomes
    // [09:15:02].
    return buffer + std::string(text);
}

// A log the way Korvex PRO writes one: per day a task header, then one
// bracketed line per action, with lines of no interest in between.
std::string LogOf(const std::vector<DayPlan>& plan, DateLayout layout = DateLayout::DayMonthYear) {
    std::string log;
    for (const DayPlan& d : plan) {
        // Every day's header has the same time, 09:15, and only the date changes with the layout.
        log += "------- Запуск от 09:15 " + DateText(d, layout) + "\r\n";
        // Action lines on a day get consecutive seconds from 09:15:00 on, so their times rise
        // within the day.
        int second = 9 * 3600 + 15 * 60;
        const auto line = [&](const char* text) { log += Bracketed(second++, text) + "\r\n"; };
        for (int i = 0; i < d.follows; ++i) line("Подписались на пользователя");
        // A line that is not an action sits between the follows and the unfollows, so the command
        // must skip it.
        log += "Пауза между действиями\r\n";
        for (int i = 0; i < d.unfollows; ++i) line("Отписались от пользователя");
        for (int i = 0; i < d.likes; ++i) line("Добавлен лайк к записи");
    }
    return log;
}

// The table expected for `plan`, worked out from the plan itself.
std::string ExpectedTable(const std::vector<DayPlan>& plan, int fromKey, int toKey, bool showEmpty,
                          DateLayout layout = DateLayout::DayMonthYear) {
    std::string table = "Дата;Подписки;Отписки;Лайки\n";
    long long follows = 0, unfollows = 0, likes = 0;
    // The plan is in ascending date order, so walking it backwards gives the newest-first order
    // the command prints.
    for (auto d = plan.rbegin(); d != plan.rend(); ++d) {
        // The key is the date as the number yyyymmdd, so comparing numbers compares dates. For
        // example, 16 June 2016 gives 20160616.
        const int key = d->year * 10000 + d->month * 100 + d->day;
        // With from after to, no day passes this check, and the table is just the header and a
        // zero totals row.
        if (key < fromKey || key > toKey) continue;
        // Only days in the plan can appear. Showing empty days adds the all-zero days of the log,
        // not days the log lacks.
        if (!showEmpty && d->follows + d->unfollows + d->likes == 0) continue;
        follows += d->follows;
        unfollows += d->unfollows;
        likes += d->likes;
        table += DateText(*d, layout) + ";" + std::to_string(d->follows) + ";" + std::to_string(d->unfollows) + ";" +
                 std::to_string(d->likes) + "\n";
    }
    // The totals row is always printed, even when no day is listed.
    return table + "Итого;" + std::to_string(follows) + ";" + std::to_string(unfollows) + ";" + std::to_string(likes) +
           "\n";
}

// The 15th and 18th have no actions, so they appear only with `--show-empty-days`. There is no
// entry at all for the 19th.
const std::vector<DayPlan> kPlan{
    {2016, 6, 14, 3, 1, 0},  {2016, 6, 15, 0, 0, 0}, {2016, 6, 16, 12, 4, 7},
    {2016, 6, 17, 1, 0, 25}, {2016, 6, 18, 0, 0, 0}, {2016, 6, 20, 5, 5, 5},
};

struct CommandRun {
    int exitCode;
    std::string out, err;
};

class TableCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A random number in the folder name keeps runs apart in the shared temp directory.
        // Creating the accounts folder here means every test starts with a folder that exists.
        appData_ = fs::temp_directory_path() / ("marlox-table-" + std::to_string(std::random_device{}()));
        fs::create_directories(AccountsDir());
    }
    void TearDown() override { fs::remove_all(appData_); }

    fs::path AccountsDir() const { return appData_ / "Korvex" / "Accounts"; }

    // A null log leaves the account folder without Log.txt, while a pointer to an empty string
    // writes an empty log.
    void AddAccount(const std::string& name, const std::string* log) {
        fs::create_directories(AccountsDir() / name);
        if (log) std::ofstream(AccountsDir() / name / "Log.txt", std::ios::binary) << *log;
    }

    // The test's folder and a fixed regional format, unless the case gives
    // its own (an option is taken once).
    CommandRun Table(const std::vector<std::string>& caseArgs) {
        std::vector<std::string> args = caseArgs;
        // The check looks for the option as a separate argument only. A case that writes
        // `--appdata=...` would still get a second one added and be rejected as given twice.
        const auto unlessGiven = [&](const std::string& name, const std::string& value) {
            if (std::find(caseArgs.begin(), caseArgs.end(), name) == caseArgs.end())
                args.insert(args.end(), {name, value});
        };
        unlessGiven("--appdata", appData_.string());
        unlessGiven("--date-format", "dd.MM.yyyy");
        unlessGiven("--time-separator", ":");
        return RunTable(args);
    }

    // Runs the command with exactly the given arguments, for cases that must spell every option
    // themselves.
    static CommandRun RunTable(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        const int code = RunTableCommand(args, out, err);
        return {code, out.str(), err.str()};
    }

    fs::path appData_;
};

struct PeriodCase {
    const char* name;
    const char* from;
    const char* to;
    int fromKey, toKey;
    bool showEmpty;
};

void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class TableCommandPeriodTest : public TableCommandTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(TableCommandPeriodTest, PrintsTheDaysOfThePeriodNewestFirst) {
    const PeriodCase& c = GetParam();
    const std::string log = LogOf(kPlan);
    AddAccount("alice", &log);

    // The account name is the table command's one operand.
    std::vector<std::string> args{"alice", "--from", c.from, "--to", c.to};
    if (c.showEmpty) args.push_back("--show-empty-days");
    const CommandRun run = Table(args);

    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.out, ExpectedTable(kPlan, c.fromKey, c.toKey, c.showEmpty));
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Periods, TableCommandPeriodTest,
    ::testing::Values(PeriodCase{"WholeLog", "2016-06-01", "2016-06-30", 20160601, 20160630, false},
                      PeriodCase{"WholeLogWithEmptyDays", "2016-06-01", "2016-06-30", 20160601, 20160630, true},
                      PeriodCase{"EdgesIncluded", "2016-06-15", "2016-06-17", 20160615, 20160617, true},
                      PeriodCase{"SingleDay", "2016-06-16", "2016-06-16", 20160616, 20160616, false},
                      PeriodCase{"BeginAfterEnd", "2016-06-20", "2016-06-14", 20160620, 20160614, false},
                      PeriodCase{"NoDayInPeriod", "2016-07-01", "2016-07-31", 20160701, 20160731, true}),
    [](const ::testing::TestParamInfo<PeriodCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(TableCommandTest, FindsTheAccountWhateverTheCaseOfAsciiLetters) {
    const std::string empty;
    const std::string log = LogOf(kPlan);
    AddAccount("bob", &empty);
    // "bob" is created first, so matching "aLICE" to "Alice" shows the lookup ignores ASCII letter
    // case rather than picking the first account.
    AddAccount("Alice", &log);

    const CommandRun run = Table({"aLICE", "--from", "2016-06-01", "--to", "2016-06-30"});

    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.out, ExpectedTable(kPlan, 20160601, 20160630, false));
}

TEST_F(TableCommandTest, UnknownAccountIsAnErrorNotTheFirstAccount) {
    const std::string log = LogOf(kPlan);
    AddAccount("alice", &log);

    // An unknown name fails with kExitNoAccount instead of falling back to any account that
    // exists.
    const CommandRun run = Table({"carol", "--from", "2016-06-01", "--to", "2016-06-30"});

    EXPECT_EQ(run.exitCode, kExitNoAccount);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("carol"), std::string::npos) << run.err;
}

TEST_F(TableCommandTest, MissingAccountsFolderIsAnError) {
    fs::remove_all(appData_ / "Korvex");

    const CommandRun run = Table({"alice", "--from", "2016-06-01", "--to", "2016-06-30"});

    EXPECT_EQ(run.exitCode, kExitNoAccount);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("accounts folder"), std::string::npos) << run.err;
}

TEST_F(TableCommandTest, AccountWithoutLogIsAMissingFile) {
    AddAccount("alice", nullptr);

    // Unlike the overview command, a missing log here fails with kExitUsageOrFile, and the error
    // names Log.txt.
    const CommandRun run = Table({"alice", "--from", "2016-06-01", "--to", "2016-06-30"});

    EXPECT_EQ(run.exitCode, kExitUsageOrFile);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Log.txt"), std::string::npos) << run.err;
}

TEST_F(TableCommandTest, TimeThatDoesNotParseStopsWithItsLineNumber) {
    // Line 3, counted from 0: a one-digit hour does not parse.
    const std::string log =
        "------- Запуск от 09:15 16.06.2016\n[09:15:02] Подписались\n[09:15:40] Добавлен лайк\n"
        "[9:20:03] Подписались\n[09:21:00] Отписались\n";
    AddAccount("alice", &log);

    const CommandRun run = Table({"alice", "--from", "2016-06-01", "--to", "2016-06-30"});

    // Unlike the overview command, a bad line stops the table command with kExitBadLogLine and
    // prints no partial table.
    EXPECT_EQ(run.exitCode, kExitBadLogLine);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("line 3:"), std::string::npos) << run.err;
}

TEST_F(TableCommandTest, DatesFollowTheGivenDateFormat) {
    const std::string log = LogOf(kPlan, DateLayout::YearMonthDaySlashed);
    AddAccount("alice", &log);

    // All options use the `=` spelling, which Table's check does not see, so RunTable is called
    // directly to avoid each one being added a second time.
    const CommandRun run = RunTable({"alice", "--from=2016-06-15", "--to=2016-06-20", "--appdata=" + appData_.string(),
                                     "--date-format=yyyy/MM/dd", "--time-separator=:"});

    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.out, ExpectedTable(kPlan, 20160615, 20160620, false, DateLayout::YearMonthDaySlashed));
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class TableCommandUsageTest : public TableCommandTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(TableCommandUsageTest, BadArgumentsAreUsageErrors) {
    const std::string log = LogOf(kPlan);
    AddAccount("alice", &log);

    const CommandRun run = Table(GetParam().args);

    EXPECT_EQ(run.exitCode, kExitUsageOrFile);
    EXPECT_EQ(run.out, "");
    // Each usage error must also print the command's usage line on err.
    EXPECT_NE(run.err.find("usage: marlox-cli table"), std::string::npos) << run.err;
}

// The cases include a second operand, a date pattern without a year, a two-character time
// separator, `--from` given twice in two spellings, and an empty `--appdata` value. The empty
// value counts as given, so Table does not add the folder.
INSTANTIATE_TEST_SUITE_P(
    Usage, TableCommandUsageTest,
    ::testing::Values(
        UsageCase{"NoAccount", {"--from", "2016-06-01", "--to", "2016-06-30"}},
        UsageCase{"NoFrom", {"alice", "--to", "2016-06-30"}}, UsageCase{"NoTo", {"alice", "--from", "2016-06-01"}},
        UsageCase{"FromWithoutValue", {"alice", "--to", "2016-06-30", "--from"}},
        UsageCase{"MonthThirteen", {"alice", "--from", "2016-13-01", "--to", "2016-06-30"}},
        UsageCase{"DayThatDoesNotExist", {"alice", "--from", "2015-02-29", "--to", "2016-06-30"}},
        UsageCase{"RegionalDateInsteadOfIso", {"alice", "--from", "01.06.2016", "--to", "2016-06-30"}},
        UsageCase{"UnknownOption", {"alice", "--from", "2016-06-01", "--to", "2016-06-30", "--colour"}},
        UsageCase{"TwoAccounts", {"alice", "bob", "--from", "2016-06-01", "--to", "2016-06-30"}},
        UsageCase{"EmptyDaysFlagWithValue",
                  {"alice", "--from", "2016-06-01", "--to", "2016-06-30", "--show-empty-days=yes"}},
        UsageCase{"PatternWithoutYear",
                  {"alice", "--from", "2016-06-01", "--to", "2016-06-30", "--date-format", "dd.MM"}},
        UsageCase{"LongTimeSeparator",
                  {"alice", "--from", "2016-06-01", "--to", "2016-06-30", "--time-separator", "::"}},
        UsageCase{"FromTwice", {"alice", "--from", "2016-06-01", "--from=2016-06-02", "--to", "2016-06-30"}},
        UsageCase{"EmptyAppData", {"alice", "--from", "2016-06-01", "--to", "2016-06-30", "--appdata", ""}}),
    [](const ::testing::TestParamInfo<UsageCase>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace marlox::cli
