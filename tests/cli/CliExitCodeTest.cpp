// Every command of marlox-cli against the same faults, run in-process through
// the program's dispatch: one exit code per fault whatever the command.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "UnreadableLog.h"
#include "cli/ExitCodes.h"
#include "cli/MarloxCli.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace marlox::cli {
namespace {

namespace fs = std::filesystem;
using marlox::testing::TempDir;
using marlox::testing::UnreadableLog;

// A header dated 16.06.2016 and one timed action line, which parse with the dd.MM.yyyy format and
// ':' separator that days and table are given.
constexpr std::string_view kGoodLog =
    "------- Запуск от 09:15 16.06.2016\r\n[09:15:02] Подписались на пользователя\r\n";
// A one-digit hour does not parse.
constexpr std::string_view kBadLineLog = "------- Запуск от 09:15 16.06.2016\r\n[9:15:02] Подписались\r\n";

// RunWithFault puts each fault into a fresh folder; None leaves the good log in place, and
// UnknownOption and Help only add an argument.
enum class Fault { None, MissingLog, UnreadableLog, BadLogLine, UnknownOption, Help, UnknownAccount, NoAccountsFolder };

// Each command on the account "alice" below DIR, whose log is LOG.
struct CommandCall {
    // The args hold the placeholders LOG, DIR and ACCOUNT, which RunWithFault swaps for the
    // temporary log path, the temporary folder and the account name.
    const char* command;
    std::vector<std::string> args;
};

// The order of these calls fixes the column order of FaultCase::exitCodes.
const std::array<CommandCall, 4> kCalls{{
    {"days", {"LOG", "--date-format", "dd.MM.yyyy", "--time-separator", ":"}},
    {"accounts", {"--appdata", "DIR"}},
    {"table",
     {"ACCOUNT", "--from", "2016-06-01", "--to", "2016-06-30", "--appdata", "DIR", "--date-format", "dd.MM.yyyy",
      "--time-separator", ":"}},
    {"lock", {"LOG", "--seconds", "0"}},
}};

// For a fault a command cannot meet: days and lock name no account.
constexpr int kNotApplicable = -1;

struct FaultCase {
    const char* name;
    Fault fault;
    std::array<int, 4> exitCodes;  // in the order of kCalls
};

// Lets gtest name a case by its name alone.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

struct CommandRun {
    int exitCode;
    std::string out, err;
};

// RunWithFault runs one command per call; the test body loops over all four.
class CliExitCodeTest : public ::testing::TestWithParam<FaultCase> {
protected:
    // One command in a folder of its own, with the case's fault put in.
    CommandRun RunWithFault(const CommandCall& call) {
        // Each command gets a new TempDir, so a fault left by one call, such as a removed folder,
        // cannot reach the next.
        const TempDir dir;
        // The log sits at Korvex/Accounts/alice/Log.txt below the temporary folder, where
        // --appdata DIR is expected to find the account alice.
        const fs::path log = dir.Write(fs::path("Korvex") / "Accounts" / "alice" / "Log.txt",
                                       GetParam().fault == Fault::BadLogLine ? kBadLineLog : kGoodLog);
        // The UnreadableLog is made only for that fault and is kept in an optional so it lives
        // until the command has run.
        std::optional<UnreadableLog> unreadable;
        if (GetParam().fault == Fault::MissingLog) fs::remove(log);
        if (GetParam().fault == Fault::UnreadableLog) unreadable.emplace(log);
        // Removing the Korvex folder removes the log too, which is why days and lock have no
        // expected code for this fault.
        if (GetParam().fault == Fault::NoAccountsFolder) fs::remove_all(dir.Path() / "Korvex");

        // The command name comes first, then its arguments with the placeholders replaced.
        std::vector<std::string> args{call.command};
        for (const std::string& arg : call.args) {
            if (arg == "LOG") {
                args.push_back(log.string());
            } else if (arg == "DIR") {
                args.push_back(dir.Path().string());
            } else if (arg == "ACCOUNT") {
                // carol has no folder, so table cannot find the account.
                args.push_back(GetParam().fault == Fault::UnknownAccount ? "carol" : "alice");
            } else {
                args.push_back(arg);
            }
        }
        // Every command is expected to reject this option with kExitUsageOrFile and to answer
        // --help with kExitOk.
        if (GetParam().fault == Fault::UnknownOption) args.push_back("--colour");
        if (GetParam().fault == Fault::Help) args.push_back("--help");

        // String streams let the test check which of out and err was written.
        std::ostringstream out, err;
        const int code = RunMarloxCli(args, out, err);
        return {code, out.str(), err.str()};
    }
};

// Each case checks only the commands with an expected code; kNotApplicable skips the rest.
TEST_P(CliExitCodeTest, IsTheSameForEveryCommand) {
    for (std::size_t i = 0; i < kCalls.size(); ++i) {
        const int expected = GetParam().exitCodes[i];
        if (expected == kNotApplicable) continue;
        const std::string command = kCalls[i].command;
        // Names the command in any failure message, since all four run inside one test.
        SCOPED_TRACE(command);

        const CommandRun run = RunWithFault(kCalls[i]);

        EXPECT_EQ(run.exitCode, expected) << run.err;
        // On success err must stay empty, and under Help out must start with that command's usage
        // line.
        if (run.exitCode == kExitOk) {
            EXPECT_EQ(run.err, "");
            if (GetParam().fault == Fault::Help) {
                // rfind at position 0 matches only at the start, so this is a prefix check.
                EXPECT_EQ(run.out.rfind("usage: marlox-cli " + command + ' ', 0), 0u) << run.out;
            }
        } else {
            // On failure nothing may reach out, and err must start with the program and command
            // name.
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err.rfind("marlox-cli " + command + ": ", 0), 0u) << run.err;
        }
    }
}

// Short names keep each row below aligned with kCalls; note that lock is expected to succeed on a
// bad log line, while days and table are not.
constexpr int kOk = kExitOk, kAccount = kExitNoAccount, kFile = kExitUsageOrFile, kLine = kExitBadLogLine,
              kNone = kNotApplicable;

// The exit codes of days, accounts, table and lock.
INSTANTIATE_TEST_SUITE_P(
    Faults, CliExitCodeTest,
    ::testing::Values(FaultCase{"NoFault", Fault::None, {kOk, kOk, kOk, kOk}},
                      FaultCase{"MissingLog", Fault::MissingLog, {kFile, kOk, kFile, kFile}},
                      FaultCase{"UnreadableLog", Fault::UnreadableLog, {kFile, kOk, kFile, kFile}},
                      FaultCase{"BadLogLine", Fault::BadLogLine, {kLine, kOk, kLine, kOk}},
                      FaultCase{"UnknownOption", Fault::UnknownOption, {kFile, kFile, kFile, kFile}},
                      FaultCase{"Help", Fault::Help, {kOk, kOk, kOk, kOk}},
                      FaultCase{"UnknownAccount", Fault::UnknownAccount, {kNone, kNone, kAccount, kNone}},
                      FaultCase{"NoAccountsFolder", Fault::NoAccountsFolder, {kNone, kAccount, kAccount, kNone}}),
    marlox::testing::CaseName<FaultCase>);

// A call of the whole program with no fault set up; an empty outStart or errStart means that
// stream must stay empty.
struct ProgramCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* outStart;  // what out begins with
    const char* errStart;  // what err begins with
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class CliProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(CliProgramTest, AnswersWithoutACommandToRun) {
    std::ostringstream out, err;
    EXPECT_EQ(RunMarloxCli(GetParam().args, out, err), GetParam().exitCode) << err.str();
    EXPECT_EQ(out.str().rfind(GetParam().outStart, 0), 0u) << out.str();
    EXPECT_EQ(err.str().rfind(GetParam().errStart, 0), 0u) << err.str();
    // An empty prefix always matches at 0, so emptiness is checked separately.
    if (*GetParam().outStart == '\0') {
        EXPECT_EQ(out.str(), "");
    }
    if (*GetParam().errStart == '\0') {
        EXPECT_EQ(err.str(), "");
    }
}

// --version after a command counts as that command's unknown option, unlike --version given alone.
INSTANTIATE_TEST_SUITE_P(
    Program, CliProgramTest,
    ::testing::Values(
        ProgramCase{"NoCommand", {}, kExitUsageOrFile, "", "marlox-cli: no command given\nusage: "},
        ProgramCase{"UnknownCommand", {"dayz"}, kExitUsageOrFile, "", "marlox-cli: unknown command dayz\n"},
        ProgramCase{
            "OptionInPlaceOfACommand", {"--colour"}, kExitUsageOrFile, "", "marlox-cli: unknown command --colour\n"},
        ProgramCase{"Help", {"--help"}, kExitOk, "usage: marlox-cli days ", ""},
        ProgramCase{"ShortHelp", {"-h"}, kExitOk, "usage: marlox-cli days ", ""},
        ProgramCase{"HelpCommand", {"help"}, kExitOk, "usage: marlox-cli days ", ""},
        ProgramCase{"VersionIsNoCommandOption",
                    {"days", "--version"},
                    kExitUsageOrFile,
                    "",
                    "marlox-cli days: unknown option --version\n"}),
    marlox::testing::CaseName<ProgramCase>);

// MARLOX_TEST_PROJECT_VERSION must be a string literal, as it is joined to the expected line by
// literal concatenation.
TEST(CliProgramTest, VersionIsTheProjectVersionAlone) {
    std::ostringstream out, err;
    ASSERT_EQ(RunMarloxCli(std::vector<std::string>{"--version"}, out, err), kExitOk);
    EXPECT_EQ(out.str(), "marlox " MARLOX_TEST_PROJECT_VERSION "\n");
}

TEST(CliProgramTest, OutputThatCannotBeWrittenIsAFault) {
    const TempDir dir;
    dir.Write(fs::path("Korvex") / "Accounts" / "alice" / "Log.txt", kGoodLog);
    std::ostringstream out, err;
    // badbit makes every write to out fail, which the accounts command must report instead of
    // exiting 0.
    out.setstate(std::ios::badbit);

    const int code = RunMarloxCli(std::vector<std::string>{"accounts", "--appdata", dir.Path().string()}, out, err);

    EXPECT_EQ(code, kExitUsageOrFile);
    EXPECT_NE(err.str().find("could not be written"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace marlox::cli
