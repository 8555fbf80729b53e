// marlox-cli(1) and `marlox-cli --help` say the same: the same commands, each
// with its summary, usage and options, and the same exit codes.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ExitCodes.h"
#include "cli/MarloxCli.h"

namespace marlox::cli {
namespace {

// The page as a reader sees its words: font changes and the macros' names
// gone, escaped hyphens plain, every run of blanks and line ends one space.
std::string PlainWords(const std::string& roff) {
    std::string text;
    std::istringstream lines(roff);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.front() == '.') {
            const std::size_t space = line.find(' ');
            line = space == std::string::npos ? std::string() : line.substr(space + 1);
        }
        text += line + ' ';
    }
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"(")"), "");
    return std::regex_replace(text, std::regex(R"(\s+)"), " ");
}

std::string Collapsed(const std::string& text) { return std::regex_replace(text, std::regex(R"(\s+)"), " "); }

// The page's sections (.SH) and, under COMMANDS, its subsections (.SS), by
// name, as plain words; and the sections as written.
struct ManPage {
    std::map<std::string, std::string> sections;
    std::map<std::string, std::string> commands;
    std::map<std::string, std::string> roffSections;
};

ManPage ReadManPage() {
    std::ifstream in(MARLOX_CLI_MAN_PAGE, std::ios::binary);
    ManPage page;
    std::string section, command, roff;
    const auto flush = [&] {
        if (!command.empty()) {
            page.commands[command] = PlainWords(roff);
        } else if (!section.empty()) {
            page.sections[section] = PlainWords(roff);
            page.roffSections[section] = roff;
        }
        roff.clear();
    };
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH ", 0) == 0 || line.rfind(".SS ", 0) == 0) {
            flush();
            const std::string name = line.substr(4);
            if (line[2] == 'H') {
                section = name;
                command.clear();
            } else {
                command = name;
            }
            continue;
        }
        roff += line + '\n';
    }
    flush();
    return page;
}

// The commands of the program's help, by name, with their summaries.
std::map<std::string, std::string> HelpCommands() {
    const std::string help = ProgramHelp();
    const std::size_t begin = help.find("\ncommands:\n");
    const std::size_t end = help.find("\n\n", begin + 1);
    std::map<std::string, std::string> commands;
    const std::regex row(R"(^  (\S+) +(.+)$)");
    std::istringstream lines(help.substr(begin + 11, end - begin - 11));
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, row)) commands[match[1]] = match[2];
    }
    return commands;
}

std::string CommandHelp(const std::string& command) {
    std::ostringstream out, err;
    RunMarloxCli(std::vector<std::string>{command, "--help"}, out, err);
    return out.str();
}

// The usage of a command's help: its first line and the indented ones after it.
std::string UsageOf(const std::string& help) {
    std::istringstream lines(help);
    std::string usage, line;
    std::getline(lines, usage);
    while (std::getline(lines, line) && line.rfind("    ", 0) == 0) usage += ' ' + line;
    return Collapsed(usage.substr(std::string("usage: ").size()));
}

// The options and arguments a command's help describes ("  --seconds N  ...").
std::vector<std::string> DescribedOptions(const std::string& help) {
    std::vector<std::string> options;
    const std::regex row(R"(^  (--[a-z-]+|[A-Z]+)\b.*$)");
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, row) && match[1] != "--help") options.push_back(match[1]);
    }
    return options;
}

TEST(ManPageTest, HasTheCommandsOfTheHelp) {
    const ManPage page = ReadManPage();
    ASSERT_FALSE(page.sections.empty()) << MARLOX_CLI_MAN_PAGE;
    std::set<std::string> inPage, inHelp;
    for (const auto& [name, text] : page.commands) inPage.insert(name);
    for (const auto& [name, summary] : HelpCommands()) inHelp.insert(name);
    ASSERT_FALSE(inHelp.empty());
    EXPECT_EQ(inPage, inHelp);
}

TEST(ManPageTest, DescribesEachCommandAsItsHelpDoes) {
    const ManPage page = ReadManPage();
    for (const auto& [name, summary] : HelpCommands()) {
        const auto section = page.commands.find(name);
        if (section == page.commands.end()) continue;  // told by the test above
        const std::string& text = section->second;
        EXPECT_TRUE(text.starts_with(Collapsed(summary) + ' ')) << name << ": the summary comes first\n" << text;
        const std::string help = CommandHelp(name);
        EXPECT_NE(text.find(UsageOf(help)), std::string::npos) << name << ": usage " << UsageOf(help) << '\n' << text;
        for (const std::string& option : DescribedOptions(help)) {
            EXPECT_NE(text.find(' ' + option + ' '), std::string::npos) << name << ": " << option;
        }
    }
}

TEST(ManPageTest, ListsTheSameExitCodes) {
    const ManPage page = ReadManPage();
    ASSERT_TRUE(page.sections.contains("EXIT STATUS"));
    const std::string& status = page.sections.at("EXIT STATUS");
    for (const ExitCodeMeaning& exit : kExitCodes) {
        EXPECT_NE(status.find(' ' + std::to_string(exit.code) + ' ' + std::string(exit.meaning) + ' '),
                  std::string::npos)
            << exit.meaning;
    }
    const std::string& roff = page.roffSections.at("EXIT STATUS");
    const std::regex code(R"(\n\.B [0-9]+\n)");
    const auto codes = std::distance(std::sregex_iterator(roff.begin(), roff.end(), code), std::sregex_iterator());
    EXPECT_EQ(codes, static_cast<long>(kExitCodes.size())) << "a code in the page that the program does not know";
}

}  // namespace
}  // namespace marlox::cli
