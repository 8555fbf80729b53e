/*
 * Tests the option grammar through one example parser: a FILE operand, a flag, an optional valued
 * `--name`, a required `--count` that takes only whole numbers from 0, and a repeatable `--tag`.
 * Each case builds a fresh parser over a fresh Example through Parse. It then checks the
 * ParseResult's kind and exact error text, and compares what the handlers wrote with an expected
 * Example. The rejection and help cases expect a default Example, so the parser must check the
 * whole line before it calls any handler. The usage tests pin the rendered usage and help text,
 * and their wrapping to kTextWidth with descriptions at column 25.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/OptionParser.h"
#include "cli/OptionValues.h"
#include "cli/WrappedText.h"
#include "support/CaseName.h"

namespace marlox::cli {
namespace {

// What the example command line below fills in.
struct Example {
    std::string file;
    bool verbose = false;
    std::optional<std::string> name;
    int count = 0;
    std::vector<std::string> tags;
    // The defaulted comparison lets each case check every field with one EXPECT_EQ.
    bool operator==(const Example&) const = default;
};

// Lets gtest print an Example when a comparison fails. An unset name prints as "(none)", so the
// EmptyValueAfterEquals case, which expects "", can be told apart from a name that was never
// given.
std::ostream& operator<<(std::ostream& os, const Example& e) {
    os << "file=" << e.file << " verbose=" << e.verbose << " name=" << e.name.value_or("(none)") << " count=" << e.count
       << " tags=";
    for (const std::string& tag : e.tags) os << tag << ',';
    return os;
}

// Every handler writes through a reference to `into`, so the returned parser must not outlive that
// Example. `--count` is marked Required and `--tag` Repeatable. The usage and help tests show
// these modifiers change the bracketing and the help text.
OptionParser ExampleParser(Example& into) {
    return OptionParser("prog", {{"FILE", "a file", StoreText(into.file)}},
                        {Flag("--verbose", "say more", [&into] { into.verbose = true; }),
                         Valued("--name", "NAME", "a name", StoreText(into.name)),
                         Valued("--count", "N", "how many",
                                StoreNumber<int>(
                                    into.count, [](int n) { return n >= 0; }, "--count must be a whole number from 0"))
                             .Required(),
                         Valued("--tag", "T", "a tag, again for more", [&into](const std::string& tag) {
                             // Appending keeps the tags in command-line order, whichever spelling
                             // each one uses.
                             into.tags.push_back(tag);
                         }).Repeatable()});
}

struct Outcome {
    // The parse's own verdict, checked next to what the handlers filled in.
    ParseResult result;
    Example parsed;
};

Outcome Parse(const std::vector<std::string>& args) {
    Outcome outcome;
    // The parser is built over outcome.parsed, so the handlers write into the struct that is
    // returned, and no case sees another's values.
    outcome.result = ExampleParser(outcome.parsed).Parse(args);
    return outcome;
}

// The baseline every accepted case needs: the operand and the required count set, and every other
// field at its default.
Example Expect(std::string file, int count) {
    Example e;
    e.file = std::move(file);
    e.count = count;
    return e;
}

struct AcceptedCase {
    const char* name;
    std::vector<std::string> args;
    Example expected;
};

class OptionParserAccepts : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(OptionParserAccepts, AndHandsEachValueToItsOption) {
    const Outcome outcome = Parse(GetParam().args);
    ASSERT_EQ(outcome.result.kind, ParseResult::Kind::Parsed) << outcome.result.error;
    // A successful parse must also leave the error text empty, not only report Parsed.
    EXPECT_EQ(outcome.result.error, "");
    EXPECT_EQ(outcome.parsed, GetParam().expected);
}

// The change is a plain function pointer, so the lambdas in the cases below must capture nothing.
Example With(Example e, void (*change)(Example&)) {
    change(e);
    return e;
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, OptionParserAccepts,
    ::testing::Values(
        AcceptedCase{"ValueAsNextArgument",
                     {"f", "--count", "3", "--name", "x"},
                     With(Expect("f", 3), [](Example& e) { e.name = "x"; })},
        AcceptedCase{
            "ValueAfterEquals", {"f", "--count=3", "--name=x"}, With(Expect("f", 3), [](Example& e) { e.name = "x"; })},
        AcceptedCase{"OnlyTheFirstEqualsSeparates",
                     {"f", "--count=3", "--name=a=b"},
                     With(Expect("f", 3), [](Example& e) { e.name = "a=b"; })},
        AcceptedCase{"EmptyValueAfterEquals",
                     {"f", "--count=3", "--name="},
                     With(Expect("f", 3), [](Example& e) { e.name = ""; })},
        AcceptedCase{"NextArgumentIsTheValueWhateverItBeginsWith",
                     {"f", "--name", "--verbose", "--count", "1"},
                     With(Expect("f", 1), [](Example& e) { e.name = "--verbose"; })},
        AcceptedCase{"OptionsBeforeAndAfterTheOperand",
                     {"--verbose", "f", "--count", "0"},
                     With(Expect("f", 0), [](Example& e) { e.verbose = true; })},
        AcceptedCase{"DoubleDashEndsTheOptions", {"--count", "2", "--", "--verbose"}, Expect("--verbose", 2)},
        AcceptedCase{"HelpAfterDoubleDashIsAnOperand", {"--count", "2", "--", "--help"}, Expect("--help", 2)},
        AcceptedCase{"SingleDashIsAnOperand", {"-", "--count", "2"}, Expect("-", 2)},
        AcceptedCase{"RepeatableOptionTakesEachInTurn",
                     {"f", "--tag", "b", "--count", "1", "--tag=a"},
                     With(Expect("f", 1),
                          [](Example& e) {
                              // "b" comes first because it is given first, even though `--count`
                              // sits between the two tags and the second uses the `=` spelling.
                              e.tags = {"b", "a"};
                          })}),
    marlox::testing::CaseName<AcceptedCase>);

struct RejectedCase {
    const char* name;
    std::vector<std::string> args;
    const char* error;
};

class OptionParserRejects : public ::testing::TestWithParam<RejectedCase> {};

// The error is one exact line, so wording changes in the parser must be made here too.
TEST_P(OptionParserRejects, WithOneLineNamingTheFault) {
    const Outcome outcome = Parse(GetParam().args);
    EXPECT_EQ(outcome.result.kind, ParseResult::Kind::Failed);
    EXPECT_EQ(outcome.result.error, GetParam().error);
}

// FirstOfSeveralFaults has an unknown option and a missing value for `--count`. Only the first
// fault from the left, `--size`, is reported. In OptionAfterDoubleDash, `--verbose` after `--`
// counts as a second FILE, not as the flag.
INSTANTIATE_TEST_SUITE_P(
    Grammar, OptionParserRejects,
    ::testing::Values(
        RejectedCase{"UnknownOption", {"f", "--count", "1", "--colour"}, "unknown option --colour"},
        RejectedCase{"UnknownOptionWithValue", {"f", "--count", "1", "--colour=red"}, "unknown option --colour"},
        RejectedCase{"UnknownShortOption", {"f", "--count", "1", "-v"}, "unknown option -v"},
        RejectedCase{"FirstOfSeveralFaults", {"--size", "f", "--count"}, "unknown option --size"},
        RejectedCase{"MissingValue", {"f", "--count"}, "--count needs a value"},
        RejectedCase{"FlagGivenAValue", {"f", "--count", "1", "--verbose=yes"}, "--verbose takes no value"},
        RejectedCase{"FlagGivenTwice", {"f", "--count", "1", "--verbose", "--verbose"}, "--verbose given twice"},
        RejectedCase{"GivenTwiceInTwoSpellings", {"f", "--count", "1", "--count=2"}, "--count given twice"},
        RejectedCase{"RequiredOptionMissing", {"f", "--name", "x"}, "--count is required"},
        RejectedCase{"OperandMissing", {"--count", "1"}, "no FILE given"},
        RejectedCase{"SecondOperand", {"f", "g", "--count", "1"}, "one FILE only"},
        RejectedCase{
            "OptionAfterDoubleDashIsASecondOperand", {"f", "--count", "1", "--", "--verbose"}, "one FILE only"},
        RejectedCase{"ValueTheOptionRefuses", {"f", "--count", "-1"}, "--count must be a whole number from 0: -1"},
        RejectedCase{"ValueWithTrailingText", {"f", "--count=1x"}, "--count must be a whole number from 0: 1x"}),
    marlox::testing::CaseName<RejectedCase>);

TEST(OptionParserRejects, NoHandlerRunsWhenAnOptionIsUnknown) {
    // The `--tag` and `--verbose` handlers would run before `--colour` is reached if handlers ran
    // while scanning. A default Example proves none ran.
    const Outcome outcome = Parse({"f", "--tag", "a", "--verbose", "--count", "1", "--colour"});
    EXPECT_EQ(outcome.result.kind, ParseResult::Kind::Failed);
    EXPECT_EQ(outcome.parsed, Example{});
}

TEST(OptionParserRejects, AnOperandWhereThereIsNone) {
    std::string seen;
    // A parser with no operand table reports any bare argument as unexpected rather than storing
    // it.
    const OptionParser parser("prog", {}, {Valued("--name", "NAME", "a name", StoreText(seen))});
    const std::vector<std::string> args{"--name", "x", "extra"};
    EXPECT_EQ(parser.Parse(args).error, "unexpected argument extra");
}

struct HelpCase {
    const char* name;
    std::vector<std::string> args;
};

class OptionParserHelp : public ::testing::TestWithParam<HelpCase> {};

// Help wins even over an unknown option or a refused value given before it, and even when the
// required `--count` is missing. No handler runs in any of these cases.
TEST_P(OptionParserHelp, WinsOverEveryOtherFaultAndRunsNoHandler) {
    const Outcome outcome = Parse(GetParam().args);
    EXPECT_EQ(outcome.result.kind, ParseResult::Kind::HelpRequested);
    EXPECT_EQ(outcome.parsed, Example{});
}

INSTANTIATE_TEST_SUITE_P(Grammar, OptionParserHelp,
                         ::testing::Values(HelpCase{"Alone", {"--help"}}, HelpCase{"Short", {"-h"}},
                                           HelpCase{"AfterAnUnknownOption", {"--colour", "--help"}},
                                           HelpCase{"BeforeAValueThatIsRefused", {"--help", "--count", "-1"}},
                                           HelpCase{"WithEverythingElseRight", {"f", "--count", "1", "--help"}},
                                           HelpCase{"WithoutTheRequired", {"f", "-h"}}),
                         marlox::testing::CaseName<HelpCase>);

TEST(OptionParserHelp, IsAValueWhereAValueIsDue) {
    // `--name` takes the next argument whatever it is, so "--help" here is a value and does not
    // ask for help.
    const Outcome outcome = Parse({"f", "--count", "1", "--name", "--help"});
    EXPECT_EQ(outcome.result.kind, ParseResult::Kind::Parsed) << outcome.result.error;
    EXPECT_EQ(outcome.parsed.name, "--help");
}

TEST(OptionParserUsage, ComesFromTheTable) {
    Example unused;
    // Operands come first, in table order. Optional options are bracketed, the required one is
    // not, and a repeatable option is shown once.
    EXPECT_EQ(ExampleParser(unused).Usage(), "usage: prog FILE [--verbose] [--name NAME] --count N [--tag T]\n");
}

TEST(OptionParserUsage, HelpListsEveryOperandAndOptionWithItsText) {
    Example unused;
    const std::string help = ExampleParser(unused).Help("Does things.");
    // Names are padded so every description starts at column 25: two spaces plus "FILE" plus 19
    // spaces. "(required)" is added to required options, and a `--help` row always ends the list.
    EXPECT_EQ(help,
              "usage: prog FILE [--verbose] [--name NAME] --count N [--tag T]\n"
              "Does things.\n"
              "  FILE                   a file\n"
              "  --verbose              say more\n"
              "  --name NAME            a name\n"
              "  --count N              how many (required)\n"
              "  --tag T                a tag, again for more\n"
              "  --help                 show this text\n");
}

TEST(OptionParserUsage, LongLinesWrapUnderTheirStart) {
    std::vector<Option> options;
    // Twelve long options make both the usage line and each description longer than kTextWidth, so
    // both must wrap.
    for (int i = 0; i < 12; ++i) {
        options.push_back(Valued("--option-" + std::to_string(i), "VALUE",
                                 "a help text long enough to need more than one line of the terminal, "
                                 "so that it wraps under its own column",
                                 [](const std::string&) {}));
    }
    // Its head is wider than the 25-column gutter, so its description is expected on the next
    // line, indented by 25 spaces.
    options.push_back(
        Valued("--a-name-longer-than-the-column", "VALUE", "starts on a line of its own", [](const std::string&) {}));
    const OptionParser parser("prog", {}, std::move(options));

    const std::string usage = parser.Usage();
    const std::string help = parser.Help("");
    EXPECT_NE(help.find("\n  --a-name-longer-than-the-column VALUE\n" + std::string(25, ' ') +
                        "starts on a line of its own\n"),
              std::string::npos)
        << help;
    // The help text starts with the usage, so skipping usage.size() characters leaves only the
    // description and the option rows.
    std::istringstream usageLines(usage), helpLines(help.substr(usage.size()));
    std::string line;
    for (bool first = true; std::getline(usageLines, line); first = false) {
        EXPECT_LE(line.size(), kTextWidth) << line;
        if (!first) {
            // Continuation lines of the usage line up under the first operand, at the width of
            // "usage: prog ", which is 12.
            EXPECT_EQ(line.find_first_not_of(' '), std::string("usage: prog ").size()) << line;
        }
    }
    while (std::getline(helpLines, line)) {
        EXPECT_LE(line.size(), kTextWidth) << line;
        // Lines starting with "  --" are option heads. Any other line is a wrapped description and
        // must start at column 25.
        if (line.rfind("  --", 0) != 0) {
            EXPECT_EQ(line.find_first_not_of(' '), 25u) << line;
        }
    }
}

}  // namespace
}  // namespace marlox::cli
