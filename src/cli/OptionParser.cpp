/*
 * Parses in two passes. ScanArguments sorts the arguments into options with their values and
 * operands, and notes the first fault or a help request without running any handler. Apply then
 * runs the handlers in argument order and throws OptionError for a repeat, a missing operand or a
 * missing required option. Parse turns either outcome into a ParseResult. Usage and Help are built
 * from the same operand and option tables.
 */
#include "cli/OptionParser.h"

#include <optional>
#include <set>
#include <utility>

#include "cli/WrappedText.h"

namespace marlox::cli {

namespace {

// The column the help of each option starts in.
constexpr std::size_t kHelpColumn = 25;

// A lone "-" is an operand. Anything longer that starts with '-', a negative number too, is taken
// as an option unless it comes after "--".
bool LooksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

struct NameAndValue {
    std::string name;
    std::optional<std::string> value;
};

// "--name=value" is cut at its first '='.
NameAndValue SplitInlineValue(const std::string& arg) {
    // Only an argument starting with "--" is split. "--seconds=5" gives "--seconds" and "5", and
    // "--name=a=b" gives the value "a=b". "--seconds=" gives an empty value that is present, so
    // the next argument is not taken. "-h=1" stays whole and is looked up as it is.
    const std::size_t equals = arg.find('=');
    if (arg.rfind("--", 0) != 0 || equals == std::string::npos) return {arg, std::nullopt};
    return {arg.substr(0, equals), arg.substr(equals + 1)};
}

std::string SynopsisPiece(const Option& option) {
    const std::string piece = option.IsFlag() ? option.name : option.name + ' ' + option.valueName;
    return option.required ? piece : '[' + piece + ']';
}

void AppendEntry(std::string& text, const std::string& label, const std::string& help) {
    text += "  " + label;
    std::size_t column = 2 + label.size();
    // A label longer than 21 characters leaves fewer than two spaces before column 25, so its help
    // goes on the next line. "--seconds N" (11 characters) ends at column 13 and gets 12 spaces.
    if (column + 2 > kHelpColumn) {
        text += '\n';
        column = 0;
    }
    text.append(kHelpColumn - column, ' ');
    AppendWrapped(text, Words(help), kHelpColumn, kHelpColumn);
}

}  // namespace

Option Option::Required() && {
    required = true;
    return std::move(*this);
}

Option Option::Repeatable() && {
    repeatable = true;
    return std::move(*this);
}

Option Flag(std::string name, std::string help, std::function<void()> set) {
    Option option;
    option.name = std::move(name);
    option.help = std::move(help);
    option.take = [set = std::move(set)](const std::string&) { set(); };
    return option;
}

Option Valued(std::string name, std::string valueName, std::string help, ValueHandler take) {
    Option option;
    option.name = std::move(name);
    option.valueName = std::move(valueName);
    option.help = std::move(help);
    option.take = std::move(take);
    return option;
}

// One option or operand as the arguments give it.
struct OptionParser::Occurrence {
    const Option* option;  // null for an operand
    std::string value;
};

struct OptionParser::Scan {
    std::vector<Occurrence> found;
    bool helpRequested = false;
    std::string firstError;
};

OptionParser::OptionParser(std::string program, std::vector<Operand> operands, std::vector<Option> options)
    : program_(std::move(program)), operands_(std::move(operands)), options_(std::move(options)) {}

ParseResult OptionParser::Parse(std::span<const std::string> args) const {
    const Scan scan = ScanArguments(args);
    // A help request wins over any scan fault, and no handler runs.
    if (scan.helpRequested) return {ParseResult::Kind::HelpRequested, ""};
    if (!scan.firstError.empty()) return {ParseResult::Kind::Failed, scan.firstError};
    try {
        // Handlers that ran before one threw have already stored their values.
        Apply(scan.found);
    } catch (const OptionError& error) {
        return {ParseResult::Kind::Failed, error.what()};
    }
    return {};
}

// Goes on past a fault, so that a --help later on still counts.
OptionParser::Scan OptionParser::ScanArguments(std::span<const std::string> args) const {
    Scan scan;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--" every argument, "--help" too, is an operand.
        if (optionsEnded || !LooksLikeOption(arg)) {
            scan.found.push_back({nullptr, arg});
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            scan.helpRequested = true;
            continue;
        }
        const auto [name, inlineValue] = SplitInlineValue(arg);
        const Option* option = Find(name);
        std::string error;
        if (option == nullptr) {
            error = "unknown option " + name;
        } else if (option->IsFlag() && inlineValue) {
            error = name + " takes no value";
        } else if (!option->IsFlag() && !inlineValue && i + 1 >= args.size()) {
            error = name + " needs a value";
        } else {
            // The inline value, else "" for a flag, else the next argument, which ++i then skips.
            scan.found.push_back({option, inlineValue ? *inlineValue : option->IsFlag() ? "" : args[++i]});
            continue;
        }
        // Only the first fault is kept, but the scan goes on to the end.
        if (scan.firstError.empty()) scan.firstError = error;
    }
    return scan;
}

void OptionParser::Apply(const std::vector<Occurrence>& found) const {
    std::set<const Option*> seen;
    std::size_t operands = 0;
    for (const Occurrence& occurrence : found) {
        if (occurrence.option == nullptr) {
            TakeOperand(operands++, occurrence.value);
            continue;
        }
        // The first occurrence's handler has already run by the time the repeat is found.
        if (!seen.insert(occurrence.option).second && !occurrence.option->repeatable)
            throw OptionError(occurrence.option->name + " given twice");
        occurrence.option->take(occurrence.value);
    }
    // Operands are counted after all the handlers have run, and the first missing one is named, as
    // in "no LOG given".
    if (operands < operands_.size()) throw OptionError("no " + operands_[operands].name + " given");
    for (const Option& option : options_) {
        if (option.required && !seen.contains(&option)) throw OptionError(option.name + " is required");
    }
}

void OptionParser::TakeOperand(std::size_t index, const std::string& value) const {
    if (index < operands_.size()) return operands_[index].take(value);
    // With exactly one operand declared, an extra one gives "one LOG only". With none or several
    // declared, the message names the argument itself.
    if (operands_.size() == 1) throw OptionError("one " + operands_[0].name + " only");
    throw OptionError("unexpected argument " + value);
}

const Option* OptionParser::Find(std::string_view name) const {
    for (const Option& option : options_) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

std::string OptionParser::Usage() const {
    const std::string start = "usage: " + program_;
    std::vector<std::string> pieces{start};
    for (const Operand& operand : operands_) pieces.push_back(operand.name);
    for (const Option& option : options_) pieces.push_back(SynopsisPiece(option));
    std::string text;
    // Wrapped lines start one column past the prefix, under the first operand.
    AppendWrapped(text, pieces, 0, start.size() + 1);
    return text;
}

std::string OptionParser::Help(std::string_view about) const {
    std::string text = Usage();
    AppendParagraphs(text, about);
    for (const Operand& operand : operands_) AppendEntry(text, operand.name, operand.help);
    for (const Option& option : options_) {
        const std::string label = option.IsFlag() ? option.name : option.name + ' ' + option.valueName;
        AppendEntry(text, label, option.required ? option.help + " (required)" : option.help);
    }
    // --help is not in the option table, because the scan handles it itself, so its entry is added
    // here.
    AppendEntry(text, "--help", "show this text");
    return text;
}

}  // namespace marlox::cli
