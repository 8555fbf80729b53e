// The help of marlox-cli and the README say the same: every command's usage
// and one table of exit codes.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/AccountsCommand.h"
#include "cli/DaysCommand.h"
#include "cli/ExitCodes.h"
#include "cli/LockCommand.h"
#include "cli/MarloxCli.h"
#include "cli/OverviewCommand.h"
#include "cli/TableCommand.h"
#include "cli/WatchCommand.h"

namespace marlox::cli {
namespace {

// With "\n" line ends, however it was checked out.
std::string ReadReadme() {
    // Binary mode leaves the bytes as stored, and erasing every '\r' turns CRLF into LF; a missing
    // file gives an empty text, which the README test rejects.
    std::ifstream in(MARLOX_README_PATH, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    std::erase(text, '\r');
    return text;
}

// A command's usage as the program's help shows it: under the first, "usage: "
// is replaced by as many spaces.
std::string Indented(const std::string& usage) { return "       " + usage.substr(std::string("usage: ").size()); }

TEST(CliHelpTest, ListsEveryCommandsUsageAndItsCommandHelpStartsWithIt) {
    const std::string help = ProgramHelp();
    const std::vector<std::pair<const char*, std::string>> commands{
        {"days", DaysCommandUsage()}, {"accounts", AccountsCommandUsage()}, {"table", TableCommandUsage()},
        {"lock", LockCommandUsage()}, {"overview", OverviewCommandUsage()}, {"watch", WatchCommandUsage()}};
    // A usage may appear as printed or in the form Indented builds, and each command name must
    // also start a line indented by two spaces.
    for (const auto& [command, usage] : commands) {
        EXPECT_TRUE(help.find(usage) != std::string::npos || help.find(Indented(usage)) != std::string::npos)
            << command << ":\n"
            << help;
        EXPECT_NE(help.find(std::string("\n  ") + command + ' '), std::string::npos) << command;

        std::ostringstream out, err;
        // Each command's own --help must exit 0 and begin with exactly that command's usage.
        ASSERT_EQ(RunMarloxCli(std::vector<std::string>{command, "--help"}, out, err), kExitOk);
        EXPECT_EQ(out.str().substr(0, usage.size()), usage);
    }
}

TEST(CliHelpTest, ListsTheExitCodes) {
    const std::string help = ProgramHelp();
    // Each exit code must appear on its own line: two spaces, the code, two spaces, the meaning.
    for (const ExitCodeMeaning& exit : kExitCodes) {
        EXPECT_NE(help.find("\n  " + std::to_string(exit.code) + "  " + std::string(exit.meaning) + '\n'),
                  std::string::npos)
            << exit.meaning;
    }
}

TEST(CliHelpTest, TheReadmeListsTheSameExitCodes) {
    const std::string readme = ReadReadme();
    ASSERT_FALSE(readme.empty()) << MARLOX_README_PATH;
    for (const ExitCodeMeaning& exit : kExitCodes) {
        // Each code must appear as a Markdown table row of the form "| code | meaning |".
        EXPECT_NE(readme.find("\n| " + std::to_string(exit.code) + " | " + std::string(exit.meaning) + " |\n"),
                  std::string::npos)
            << exit.meaning;
    }
    // Counts every row that begins with a number cell, so a README row whose code the program does
    // not know pushes the count past kExitCodes.size().
    const std::regex row(R"(\n\| [0-9]+ \| )");
    const auto rows = std::distance(std::sregex_iterator(readme.begin(), readme.end(), row), std::sregex_iterator());
    EXPECT_EQ(rows, static_cast<long>(kExitCodes.size())) << "a row in the README that the program does not know";
}

}  // namespace
}  // namespace marlox::cli
