/*
 * Runs the overview command against account folders written into a temporary app-data directory.
 * It checks the semicolon table on out, messages on err, and the exit code. The fixture's Overview
 * appends `--appdata` for that directory and a fixed date format and time separator, so results do
 * not depend on the host's regional settings. Expected rows are ordered by InDiscoveryOrder, which
 * asks RefreshAccounts for the accounts in the order the command will list them. The cases cover
 * period sums, a last action that lies outside the period, an unreadable log, a missing log, a log
 * with a bad line, a missing accounts folder, usage errors and help.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "UnreadableLog.h"
#include "accounts/AccountTable.h"
#include "accounts/Discovery.h"
#include "cli/ExitCodes.h"
#include "cli/OverviewCommand.h"
#include "platform/platform.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace marlox::cli {
namespace {

namespace fs = std::filesystem;
using marlox::testing::TempDir;
using marlox::testing::UnreadableLog;

// Follows on the 14th (out of the period below), the 16th and the 17th.
constexpr std::string_view kAliceLog =
    "------- Запуск от 09:15 14.06.2016\r\n"
    "[09:15:02] Подписались на пользователя\r\n"
    "[09:15:03] Подписались на пользователя\r\n"
    "[09:16:00] Отписались от пользователя\r\n"
    "------- Запуск от 10:00 16.06.2016\r\n"
    "[10:00:05] Подписались на пользователя\r\n"
    "Пауза между действиями\r\n"
    "[10:01:00] Добавлен лайк к записи\r\n"
    "[10:02:00] Добавлен лайк к записи\r\n"
    "[10:03:00] Отписались от пользователя\r\n"
    "------- Запуск от 08:00 17.06.2016\r\n"
    "[08:00:01] Подписались на пользователя\r\n"
    "[08:30:00] Добавлен лайк к записи\r\n";

// Its last action lies after the period: it is shown all the same.
constexpr std::string_view kBobLog =
    "------- Запуск от 12:00 15.06.2016\r\n"
    "[12:00:01] Отписались от пользователя\r\n"
    "[12:00:02] Отписались от пользователя\r\n"
    "------- Запуск от 09:00 18.06.2016\r\n"
    "[09:00:00] Подписались на пользователя\r\n";

// A one-digit hour does not parse.
constexpr std::string_view kBadLineLog =
    "------- Запуск от 09:15 16.06.2016\r\n[09:15:02] Подписались\r\n[9:15:03] Подписались\r\n";

// The header row printed first. Each account row then follows the same six columns, and the last
// column is where the unreadable-log case expects its note.
constexpr std::string_view kHeader = "Аккаунт;Подписки;Отписки;Лайки;Последнее действие;Состояние\n";

struct CommandRun {
    int exitCode;
    std::string out, err;
};

class OverviewCommandTest : public ::testing::Test {
protected:
    fs::path AddAccount(const std::string& name, std::string_view log) const {
        // Writes the log into the account's own folder under the accounts folder, which is where
        // the command looks, and returns the log's path for cases that replace or remove it.
        return dir_.Write(fs::path("Korvex") / "Accounts" / name / "Log.txt", log);
    }

    // The accounts' lines in the order the command finds the accounts in.
    std::string InDiscoveryOrder(const std::map<std::string, std::string>& lineOf) const {
        AccountTable table;
        RefreshAccounts(table, AccountsDirFrom(dir_.Path()), platform::SystemCodePage());
        std::string lines;
        // Maps each discovered account back to its expected line. `at` throws if discovery finds
        // an account the case gave no line for.
        for (int id = 0; id < table.AccountCount; ++id) lines += lineOf.at(table[id].Name) + '\n';
        return lines;
    }

    CommandRun Overview(std::vector<std::string> args) const {
        // The options are appended after the case's own arguments. A case that repeats one of them
        // would be rejected as given twice.
        args.insert(args.end(),
                    {"--appdata", dir_.Path().string(), "--date-format", "dd.MM.yyyy", "--time-separator", ":"});
        std::ostringstream out, err;
        const int code = RunOverviewCommand(args, out, err);
        return {code, out.str(), err.str()};
    }

    TempDir dir_;
};

TEST_F(OverviewCommandTest, PrintsEachAccountsSumsForThePeriodThenTheTotals) {
    AddAccount("alice", kAliceLog);
    AddAccount("bob", kBobLog);

    // For 15–17 June, alice's 14th is left out. Her 16th gives 1 follow, 1 unfollow and 2 likes,
    // and her 17th gives 1 follow and 1 like, so her row is 2;1;3. Bob's 15th gives 2 unfollows.
    // His last action on the 18th is still shown, and the totals are 2;3;3.
    const CommandRun run = Overview({"--from", "2016-06-15", "--to", "2016-06-17"});

    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.out, std::string(kHeader) +
                           InDiscoveryOrder({{"alice", "alice;2;1;3;17.06.2016 08:30:00;"},
                                             {"bob", "bob;0;2;0;18.06.2016 09:00:00;"}}) +
                           "Итого;2;3;3;;\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(OverviewCommandTest, AccountWithoutActionsHasNoLastAction) {
    AddAccount("alice", kAliceLog);
    AddAccount("carol", "------- Запуск от 09:15 16.06.2016\r\nПауза между действиями\r\n");

    // Over all of June, alice's follows are 2+1+1=4 and her unfollows 1+1=2. Carol's log has a
    // header and a non-action line only, so she gets zeros and no last action.
    const CommandRun run = Overview({"--from", "2016-06-01", "--to", "2016-06-30"});

    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.out,
              std::string(kHeader) +
                  InDiscoveryOrder({{"alice", "alice;4;2;3;17.06.2016 08:30:00;"}, {"carol", "carol;0;0;0;;"}}) +
                  "Итого;4;2;3;;\n");
}

TEST_F(OverviewCommandTest, UnreadableLogGivesItsAccountNoAccessAndZeros) {
    AddAccount("alice", kAliceLog);
    // The log is replaced by something that cannot be read for as long as `unreadable` lives. Only
    // bob's row carries the note. The totals leave him out, and the exit code stays OK.
    const UnreadableLog unreadable(AddAccount("bob", kBobLog));

    const CommandRun run = Overview({"--from", "2016-06-15", "--to", "2016-06-17"});

    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.out, std::string(kHeader) +
                           InDiscoveryOrder({{"alice", "alice;2;1;3;17.06.2016 08:30:00;"},
                                             {"bob", "bob;0;0;0;;Нет доступа к логу"}}) +
                           "Итого;2;1;3;;\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(OverviewCommandTest, AccountWithoutLogIsListedWithZeros) {
    AddAccount("alice", kAliceLog);
    // Writing and then removing the log leaves the account folder without Log.txt. Here that gives
    // a row of zeros, not an error.
    fs::remove(AddAccount("dave", ""));

    const CommandRun run = Overview({"--from", "2016-06-15", "--to", "2016-06-17"});

    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.out, std::string(kHeader) +
                           InDiscoveryOrder({{"alice", "alice;2;1;3;17.06.2016 08:30:00;"}, {"dave", "dave;0;0;0;;"}}) +
                           "Итого;2;1;3;;\n");
}

TEST_F(OverviewCommandTest, LogStoppedByABadLineIsNamedAndLeftAtZero) {
    AddAccount("alice", kAliceLog);
    AddAccount("erin", kBadLineLog);

    const CommandRun run = Overview({"--from", "2016-06-15", "--to", "2016-06-17"});

    // A bad line does not fail the command. Erin's whole row stays at zero, including her valid
    // first follow, and only the message on err names the line.
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.out, std::string(kHeader) +
                           InDiscoveryOrder({{"alice", "alice;2;1;3;17.06.2016 08:30:00;"}, {"erin", "erin;0;0;0;;"}}) +
                           "Итого;2;1;3;;\n");
    EXPECT_EQ(run.err.rfind("marlox-cli overview: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("line 2:"), std::string::npos) << run.err;
}

TEST(OverviewCommandFormatTest, LastActionFollowsTheGivenDateFormat) {
    const TempDir dir;
    // The log is written in the same date layout and time separator that the options give, and the
    // last action is printed back in that format.
    dir.Write(fs::path("Korvex") / "Accounts" / "alice" / "Log.txt",
              "------- Запуск от 09.15 2016/06/16\r\n[09.15.02] Подписались на пользователя\r\n");
    std::ostringstream out, err;

    const int code = RunOverviewCommand(
        std::vector<std::string>{"--from=2016-06-16", "--to=2016-06-16", "--appdata=" + dir.Path().string(),
                                 "--date-format=yyyy/MM/dd", "--time-separator=."},
        out, err);

    EXPECT_EQ(code, kExitOk) << err.str();
    EXPECT_EQ(out.str(), std::string(kHeader) + "alice;1;0;0;2016/06/16 09:15:02;\nИтого;1;0;0;;\n");
}

TEST_F(OverviewCommandTest, MissingAccountsFolderIsNoAccount) {
    fs::remove_all(dir_.Path() / "Korvex");

    const CommandRun run = Overview({"--from", "2016-06-15", "--to", "2016-06-17"});

    // With no accounts folder at all, nothing is printed on out and the exit code is
    // kExitNoAccount.
    EXPECT_EQ(run.exitCode, kExitNoAccount);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("marlox-cli overview: no accounts folder at ", 0), 0u) << run.err;
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* fault;
};

// Makes gtest print a case by its name.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class OverviewCommandUsageTest : public OverviewCommandTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(OverviewCommandUsageTest, BadArgumentsAreUsageErrors) {
    AddAccount("alice", kAliceLog);

    const CommandRun run = Overview(GetParam().args);

    EXPECT_EQ(run.exitCode, kExitUsageOrFile);
    EXPECT_EQ(run.out, "");
    // A usage error prints exactly the prefixed fault, a newline and the full usage, and nothing
    // on out.
    EXPECT_EQ(run.err, "marlox-cli overview: " + std::string(GetParam().fault) + '\n' + OverviewCommandUsage());
}

// 2015 is not a leap year, so 2015-02-29 does not exist. The overview takes no operand, so an
// account name is an unexpected argument.
INSTANTIATE_TEST_SUITE_P(Usage, OverviewCommandUsageTest,
                         ::testing::Values(UsageCase{"MonthThirteen",
                                                     {"--from", "2016-13-01", "--to", "2016-06-30"},
                                                     "--from needs a date as YYYY-MM-DD, not \"2016-13-01\""},
                                           UsageCase{"DayThatDoesNotExist",
                                                     {"--from", "2016-06-01", "--to", "2015-02-29"},
                                                     "--to needs a date as YYYY-MM-DD, not \"2015-02-29\""},
                                           UsageCase{"RegionalDateInsteadOfIso",
                                                     {"--from", "01.06.2016", "--to", "2016-06-30"},
                                                     "--from needs a date as YYYY-MM-DD, not \"01.06.2016\""},
                                           UsageCase{"NoTo", {"--from", "2016-06-01"}, "--to is required"},
                                           UsageCase{"AnAccountIsNoOperand",
                                                     {"alice", "--from", "2016-06-01", "--to", "2016-06-30"},
                                                     "unexpected argument alice"}),
                         marlox::testing::CaseName<UsageCase>);

TEST_F(OverviewCommandTest, HelpStartsWithTheUsage) {
    // Help succeeds even though the required `--from` and `--to` are missing, and it is printed on
    // out, not err.
    const CommandRun run = Overview({"--help"});

    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_EQ(run.out.rfind(OverviewCommandUsage(), 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace marlox::cli
