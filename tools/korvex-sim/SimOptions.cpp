/*
 * Builds the simulator's command-line parser and turns arguments into SimOptions. SimOptionParser
 * joins the base options with those from LogOptions and ClockOptions. Each option's handler checks
 * its text, throws OptionError when it is bad and otherwise stores it into one SimOptions captured
 * by reference. ParseSimArguments moves the filled options out only after a successful parse.
 * UsageText and UsageSynopsis build the same parser over a throwaway SimOptions, and
 * ResolveDateFormat lays the command-line pattern and separator over the user's format.
 */
#include "SimOptions.h"

#include <cmath>
#include <functional>
#include <string_view>
#include <utility>

#include "cli/OptionParser.h"
#include "cli/OptionValues.h"

namespace marlox::sim {

namespace {

using cli::Flag;
using cli::OptionError;
using cli::ParseNumber;
using cli::StoreNumber;
using cli::Valued;

// Runs of d, M and y, each once, joined by one and the same separator, as the
// reader's date parser expects them.
bool IsUsableDatePattern(const std::string& pattern) {
    // Each run of one character becomes one entry: d, M or y stands for itself and a separator
    // becomes '|', so dd.MM.yyyy gives d|M|y.
    std::string letters;
    // Set by the first separator seen; a later different one fails, so dd.MM/yyyy is refused.
    std::optional<char> separator;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        if (c == 'd' || c == 'M') {
            if (run > 2) return false;
            letters += c;
        } else if (c == 'y') {
            if (run != 2 && run != 4) return false;
            letters += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            const bool printable = byte >= 0x20 && byte < 0x7F;
            const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            // A separator is one printable, non-alphanumeric ASCII character, so dd..MM is
            // refused, and any other letter, such as T, is refused too.
            if (!printable || letterOrDigit || run != 1 || (separator && *separator != c)) return false;
            separator = c;
            letters += '|';
        }
        i += run;
    }
    // The shape must be letter, bar, letter, bar, letter; a leading, trailing or missing separator
    // changes the length or moves the bars.
    if (letters.size() != 5 || letters[1] != '|' || letters[3] != '|') return false;
    // All three letters must appear, which rules out repeats such as dd.dd.yy.
    return letters.find('d') != std::string::npos && letters.find('M') != std::string::npos &&
           letters.find('y') != std::string::npos;
}

bool IsUsableTimeSeparator(const std::string& text) {
    if (text.size() != 1) return false;
    const char c = text[0];
    const auto byte = static_cast<unsigned char>(c);
    const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Stricter than the date separator: a space is refused (the byte must be above 0x20), and so
    // are both square brackets.
    return byte > 0x20 && byte < 0x7F && !letterOrDigit && c != '[' && c != ']';
}

// Account names double as folder names on every system.
bool IsUsableAccountName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    // A trailing space or dot is refused, because Windows drops those from folder names.
    if (name.back() == ' ' || name.back() == '.') return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

// NAME:FOLLOWS:UNFOLLOWS:LIKES
OverLimitAccount ParseOverLimit(const std::string& value) {
    std::vector<std::string> fields;
    std::size_t begin = 0;
    // Splits at every colon and keeps empty fields: "bot:5:0:12" gives bot, 5, 0, 12, while
    // "bot:5:0:12:" gives five fields and is refused below.
    for (std::size_t end; (end = value.find(':', begin)) != std::string::npos; begin = end + 1)
        fields.push_back(value.substr(begin, end - begin));
    fields.push_back(value.substr(begin));
    if (fields.size() != 4) throw OptionError("--over-limit must be NAME:FOLLOWS:UNFOLLOWS:LIKES: " + value);
    if (!IsUsableAccountName(fields[0]))
        throw OptionError("--over-limit needs a name that can be a folder name: " + value);
    OverLimitAccount account{fields[0], 0, 0, 0};
    // Pointers into the account let one loop fill follows, unfollows and likes from fields 1 to 3
    // in that order.
    int* counts[] = {&account.follows, &account.unfollows, &account.likes};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto n = ParseNumber<int>(fields[i + 1]);
        // A field that does not parse, is negative or exceeds kMaxOverLimitCount rejects the whole
        // value.
        if (!n || *n < 0 || *n > kMaxOverLimitCount)
            throw OptionError("--over-limit counts must be 0 to 1000000: " + value);
        *counts[i] = *n;
    }
    return account;
}

// "YYYY-MM-DD hh:mm:ss", nothing more or less.
std::optional<TDateTime> ParseStartMoment(const std::string& text) {
    // Each d must be a digit and every other character must match exactly, so a one-digit month or
    // a missing seconds field fails before any number is read.
    constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
    if (text.size() != kShape.size()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool fits = kShape[i] == 'd' ? text[i] >= '0' && text[i] <= '9' : text[i] == kShape[i];
        if (!fits) return std::nullopt;
    }
    const auto date = ParseIsoDate(std::string_view(text).substr(0, 10));
    // Each two-character slice has already passed the digit check, so these values lie between 0
    // and 99 before the range check below.
    const int hour = *ParseNumber<int>(text.substr(11, 2)), minute = *ParseNumber<int>(text.substr(14, 2)),
              second = *ParseNumber<int>(text.substr(17, 2));
    // ParseIsoDate's empty result, a day before 1900 and an out-of-range time are all refused
    // here.
    if (!date || *date < EncodeDate(1900, 1, 1) || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return *date + EncodeTime(hour, minute, second);
}

// A number from `low` to `high`, both included.
template <typename Number>
std::function<bool(Number)> FromTo(Number low, Number high) {
    return [low, high](Number n) { return n >= low && n <= high; };
}

// A finite number above 0 and at most `high`.
std::function<bool(double)> AboveZeroUpTo(double high) {
    // Zero itself is refused, so --rate 0 or --speed 0 fails.
    return [high](double x) { return std::isfinite(x) && x > 0 && x <= high; };
}

// --over-limit adds one account each time it is given.
void AddOverLimit(SimOptions& options, const std::string& value) {
    OverLimitAccount account = ParseOverLimit(value);
    // A second --over-limit with the same name is refused, even when its counts differ.
    for (const OverLimitAccount& before : options.overLimit) {
        if (before.name == account.name) throw OptionError("--over-limit names " + account.name + " twice");
    }
    options.overLimit.push_back(std::move(account));
}

std::vector<cli::Option> LogOptions(SimOptions& o) {
    return {
        Valued("--date-format", "PATTERN", "short date pattern such as dd.MM.yyyy (default: the user's)",
               [&o](const std::string& value) {
                   if (!IsUsableDatePattern(value))
                       throw OptionError(
                           "--date-format must be day, month and year (d or dd, M or MM, yy or yyyy) "
                           "joined by one separator, such as dd.MM.yyyy: " +
                           value);
                   o.datePattern = value;
               }),
        Valued("--time-separator", "C", "time separator such as : (default: the user's)",
               [&o](const std::string& value) {
                   if (!IsUsableTimeSeparator(value))
                       throw OptionError("--time-separator must be one punctuation character such as ':': " + value);
                   o.timeSeparator = value[0];
               }),
        Valued("--truth", "FILE", "write per account and day the counts actually written",
               [&o](const std::string& value) {
                   if (value.empty()) throw OptionError("--truth needs a file name");
                   o.truthFile = platform::PathFromUtf8(value);
               }),
        Flag("--replace", "replace logs left by an earlier run", [&o] { o.replace = true; }),
        Valued("--over-limit", "NAME:FOLLOWS:UNFOLLOWS:LIKES",
               "one more account, NAME, whose log holds these counts for today with the last action of each kind "
               "written at the start of the run (repeatable)",
               [&o](const std::string& value) { AddOverLimit(o, value); })
            .Repeatable(),
    };
}

std::vector<cli::Option> ClockOptions(SimOptions& o) {
    return {
        Valued("--restart-after", "SECONDS",
               "start a task stopped by a refused append again after SECONDS (above 0 up to 86400); by default a "
               "stopped task stays stopped",
               StoreNumber<double>(o.restartAfter, AboveZeroUpTo(kMaxRestartAfter),
                                   "--restart-after must be above 0 and at most 86400 seconds")),
        Valued("--start", "\"YYYY-MM-DD hh:mm:ss\"",
               "local moment the simulated clock starts at, from the year 1900 on (default: now); the history ends "
               "the day before it",
               [&o](const std::string& value) {
                   // The result is stored first and tested afterwards, so a bad value leaves
                   // o.start empty when the handler throws.
                   o.start = ParseStartMoment(value);
                   if (!o.start)
                       throw OptionError(
                           "--start must be a local moment \"YYYY-MM-DD hh:mm:ss\" from the year 1900 on: " + value);
               }),
        Valued("--speed", "X",
               "simulated clock runs X times as fast as real time, above 0 up to 3600 (default 1); --rate and "
               "--duration stay in real seconds",
               StoreNumber<double>(o.speed, AboveZeroUpTo(kMaxSpeed), "--speed must be above 0 and at most 3600")),
        Flag("--cut-lines",
             "write every append only up to a random byte and the rest with the account's next append; the rests "
             "are written when the run ends",
             [&o] { o.cutLines = true; }),
        Valued(
            "--restart-tasks", "P",
            "restart the task (a new task header) before P percent of the live actions, 0 to 100 (default 0)",
            StoreNumber<int>(o.restartTasksPercent, FromTo(0, 100), "--restart-tasks must be a percent from 0 to 100")),
    };
}

// Each call builds a fresh parser bound to `o`, so parsing, help and usage all share one list of
// options.
cli::OptionParser SimOptionParser(SimOptions& o) {
    std::vector<cli::Option> options{
        Valued("--appdata", "DIR", "folder standing in for the application-data folder",
               [&o](const std::string& value) {
                   if (value.empty()) throw OptionError("--appdata needs a folder");
                   o.appData = platform::PathFromUtf8(value);
               })
            .Required(),
        Valued("--accounts", "N", "number of accounts, 1 to 1000",
               StoreNumber<int>(o.accounts, FromTo(1, kMaxAccounts), "--accounts must be 1 to 1000"))
            .Required(),
        Valued("--history-days", "D", "days of history ending yesterday, 0 to 3650 (default 7)",
               StoreNumber<int>(o.historyDays, FromTo(0, kMaxHistoryDays), "--history-days must be 0 to 3650")),
        Valued("--rate", "R", "live actions per second over all accounts, above 0 up to 1000 (default 1)",
               StoreNumber<double>(o.rate, AboveZeroUpTo(kMaxRate), "--rate must be above 0 and at most 1000")),
        Valued("--duration", "SECONDS", "live run length; 0 writes the history only (default: until SIGINT/SIGTERM)",
               StoreNumber<double>(
                   o.duration, [](double d) { return std::isfinite(d) && d >= 0; },
                   "--duration must be 0 or more seconds")),
        Valued("--seed", "S", "seed for names and log contents, 0 to 2^64-1 (default 1)",
               StoreNumber<std::uint64_t>(
                   o.seed, [](std::uint64_t) { return true; }, "--seed must be a whole number from 0")),
    };
    // The log options are appended first and then the clock options, after the base ones, and the
    // list keeps that order.
    for (auto* more : {LogOptions, ClockOptions}) {
        for (cli::Option& option : more(o)) options.push_back(std::move(option));
    }
    return cli::OptionParser("korvex-sim", {}, std::move(options));
}

}  // namespace

ParsedArguments ParseSimArguments(const std::vector<std::string>& args) {
    // Handlers write here as the parser runs, so a failed parse can leave the options half filled;
    // they are moved out only on success.
    SimOptions options;
    const cli::ParseResult parsed = SimOptionParser(options).Parse(args);
    ParsedArguments result;
    // Only one of options, helpRequested and error is set, chosen by the kind the parser reports.
    switch (parsed.kind) {
        case cli::ParseResult::Kind::Parsed:
            result.options = std::move(options);
            break;
        case cli::ParseResult::Kind::HelpRequested:
            result.helpRequested = true;
            break;
        case cli::ParseResult::Kind::Failed:
            result.error = parsed.error;
            break;
    }
    return result;
}

std::string UsageText() {
    // The options are never read: the parser is built only for its help text, so no handler runs.
    SimOptions unused;
    return SimOptionParser(unused).Help(
        "Writes Korvex PRO account logs below DIR/Korvex/Accounts/ for testing Marlox.");
}

std::string UsageSynopsis() {
    SimOptions unused;
    return SimOptionParser(unused).Usage();
}

// Starts from a copy of the user's format and replaces only the fields given on the command line;
// with only --time-separator, the user's date pattern stays.
DateFormat ResolveDateFormat(const SimOptions& options, const platform::RegionalFormat& user) {
    platform::RegionalFormat format = user;
    if (options.datePattern) format.shortDatePattern = *options.datePattern;
    if (options.timeSeparator) format.timeSeparator = *options.timeSeparator;
    return DateFormat(format);
}

}  // namespace marlox::sim
