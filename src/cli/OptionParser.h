#pragma once
// One grammar for the command lines of marlox-cli and korvex-sim. Every option
// is declared once, in a table: its name, its value (or none, for a flag), its
// help and what is done with the value. The parse, its checks and the usage
// text all come from that table. The standard library only.
//
// The grammar:
//   --name VALUE and --name=VALUE alike; a valued option takes the next
//   argument whatever it begins with, a flag takes no value;
//   -- ends the options, and "-" alone is an operand;
//   --help (or -h) before -- asks for the help, whatever else is wrong;
//   an option given twice is an error unless declared repeatable: then each
//   one is handled in turn, so that of a plain value the last one counts.

#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace marlox::cli {

// Thrown by a handler for a value it cannot take: the parse fails with the
// message, which names the option.
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using ValueHandler = std::function<void(const std::string& value)>;

struct Option {
    std::string name;       // "--from"
    std::string valueName;  // "YYYY-MM-DD"; empty for a flag
    std::string help;
    ValueHandler take;  // a flag's is handed ""
    bool required = false;
    bool repeatable = false;

    bool IsFlag() const { return valueName.empty(); }
    Option Required() &&;
    Option Repeatable() &&;
};

Option Flag(std::string name, std::string help, std::function<void()> set);
Option Valued(std::string name, std::string valueName, std::string help, ValueHandler take);

// An argument that is not an option, such as LOG: each one declared must be
// given, once, in the order declared.
struct Operand {
    std::string name;
    std::string help;
    ValueHandler take;
};

struct ParseResult {
    enum class Kind { Parsed, HelpRequested, Failed };
    Kind kind = Kind::Parsed;
    std::string error;  // one line, when Failed
};

class OptionParser {
public:
    // `program` as the usage names it: "marlox-cli table", "korvex-sim".
    OptionParser(std::string program, std::vector<Operand> operands, std::vector<Option> options);

    // `args` without the program (and command) name. Handlers run in the
    // order of the arguments, and only when no option is unknown or lacks
    // its value.
    ParseResult Parse(std::span<const std::string> args) const;

    // "usage: PROGRAM OPERANDS --required VALUE [--optional VALUE] ...",
    // wrapped, ending in a line break.
    std::string Usage() const;
    // The usage, `about`, then every operand and option with its help.
    std::string Help(std::string_view about) const;
    const std::string& Program() const { return program_; }

private:
    struct Occurrence;
    struct Scan;

    Scan ScanArguments(std::span<const std::string> args) const;
    void Apply(const std::vector<Occurrence>& found) const;
    void TakeOperand(std::size_t index, const std::string& value) const;
    const Option* Find(std::string_view name) const;

    std::string program_;
    std::vector<Operand> operands_;
    std::vector<Option> options_;
};

}  // namespace marlox::cli
