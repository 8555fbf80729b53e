#include "SimOptions.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace marlox::sim {

namespace {

template <typename Number>
std::optional<Number> ParseNumber(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Runs of d, M and y, each once, joined by one and the same separator, as the
// reader's date parser expects them.
bool IsUsableDatePattern(const std::string& pattern) {
    std::string letters;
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
            if (!printable || letterOrDigit || run != 1 || (separator && *separator != c)) return false;
            separator = c;
            letters += '|';
        }
        i += run;
    }
    if (letters.size() != 5 || letters[1] != '|' || letters[3] != '|') return false;
    return letters.find('d') != std::string::npos && letters.find('M') != std::string::npos &&
           letters.find('y') != std::string::npos;
}

bool IsUsableTimeSeparator(const std::string& text) {
    if (text.size() != 1) return false;
    const char c = text[0];
    const auto byte = static_cast<unsigned char>(c);
    const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return byte > 0x20 && byte < 0x7F && !letterOrDigit && c != '[' && c != ']';
}

struct Failure {
    std::string message;
};

// Account names double as folder names on every system.
bool IsUsableAccountName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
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
    for (std::size_t end; (end = value.find(':', begin)) != std::string::npos; begin = end + 1)
        fields.push_back(value.substr(begin, end - begin));
    fields.push_back(value.substr(begin));
    if (fields.size() != 4) throw Failure{"--over-limit must be NAME:FOLLOWS:UNFOLLOWS:LIKES: " + value};
    if (!IsUsableAccountName(fields[0]))
        throw Failure{"--over-limit needs a name that can be a folder name: " + value};
    OverLimitAccount account{fields[0], 0, 0, 0};
    int* counts[] = {&account.follows, &account.unfollows, &account.likes};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto n = ParseNumber<int>(fields[i + 1]);
        if (!n || *n < 0 || *n > kMaxOverLimitCount)
            throw Failure{"--over-limit counts must be 0 to 1000000: " + value};
        *counts[i] = *n;
    }
    return account;
}

// "YYYY-MM-DD hh:mm:ss", nothing more or less.
std::optional<TDateTime> ParseStartMoment(const std::string& text) {
    constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
    if (text.size() != kShape.size()) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool fits = kShape[i] == 'd' ? text[i] >= '0' && text[i] <= '9' : text[i] == kShape[i];
        if (!fits) return std::nullopt;
    }
    const auto date = ParseIsoDate(std::string_view(text).substr(0, 10));
    const int hour = *ParseNumber<int>(text.substr(11, 2)), minute = *ParseNumber<int>(text.substr(14, 2)),
              second = *ParseNumber<int>(text.substr(17, 2));
    if (!date || *date < EncodeDate(1900, 1, 1) || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return *date + EncodeTime(hour, minute, second);
}

}  // namespace

std::string UsageText() {
    return "usage: korvex-sim --appdata DIR --accounts N [options]\n"
           "Writes Korvex PRO account logs below DIR/Korvex/Accounts/ for testing Marlox.\n"
           "  --appdata DIR          folder standing in for the application-data folder (required)\n"
           "  --accounts N           number of accounts, 1 to 1000 (required)\n"
           "  --history-days D       days of history ending yesterday, 0 to 3650 (default 7)\n"
           "  --rate R               live actions per second over all accounts, above 0 up to 1000 (default 1)\n"
           "  --duration SECONDS     live run length; 0 writes the history only (default: until SIGINT/SIGTERM)\n"
           "  --seed S               seed for names and log contents, 0 to 2^64-1 (default 1)\n"
           "  --date-format PATTERN  short date pattern such as dd.MM.yyyy (default: the user's)\n"
           "  --time-separator C     time separator such as : (default: the user's)\n"
           "  --truth FILE           write per account and day the counts actually written\n"
           "  --replace              replace logs left by an earlier run\n"
           "  --over-limit NAME:FOLLOWS:UNFOLLOWS:LIKES\n"
           "                         one more account, NAME, whose log holds these counts for today with the\n"
           "                         last action of each kind written at the start of the run (repeatable)\n"
           "  --restart-after SECONDS\n"
           "                         start a task stopped by a refused append again after SECONDS (above 0 up\n"
           "                         to 86400); by default a stopped task stays stopped\n"
           "  --start \"YYYY-MM-DD hh:mm:ss\"\n"
           "                         local moment the simulated clock starts at, from the year 1900 on\n"
           "                         (default: now); the history ends the day before it\n"
           "  --speed X              simulated clock runs X times as fast as real time, above 0 up to 3600\n"
           "                         (default 1); --rate and --duration stay in real seconds\n"
           "  --cut-lines            write every append only up to a random byte and the rest with the\n"
           "                         account's next append; the rests are written when the run ends\n"
           "  --restart-tasks P      restart the task (a new task header) before P percent of the live\n"
           "                         actions, 0 to 100 (default 0)\n"
           "  --help                 show this text\n";
}

ParsedArguments ParseSimArguments(const std::vector<std::string>& args) {
    ParsedArguments result;
    SimOptions options;
    bool haveAppData = false, haveAccounts = false;
    std::vector<std::string> seen;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            result.helpRequested = true;
            return result;
        }
    }
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            std::string name = args[i];
            std::optional<std::string> inlineValue;
            if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
            if (name == "--replace" || name == "--cut-lines") {
                if (inlineValue) throw Failure{name + " takes no value"};
                if (name == "--replace") {
                    options.replace = true;
                } else {
                    options.cutLines = true;
                }
                continue;
            }
            static const std::vector<std::string> kValued = {"--appdata",     "--accounts",       "--history-days",
                                                             "--rate",        "--duration",       "--seed",
                                                             "--date-format", "--time-separator", "--truth",
                                                             "--over-limit",  "--restart-after",  "--start",
                                                             "--speed",       "--restart-tasks"};
            bool known = false;
            for (const std::string& option : kValued) known = known || option == name;
            if (!known) throw Failure{"unknown argument: " + args[i]};
            for (const std::string& before : seen) {
                if (before == name && name != "--over-limit") throw Failure{name + " given twice"};
            }
            seen.push_back(name);
            if (!inlineValue && i + 1 >= args.size()) throw Failure{name + " needs a value"};
            const std::string value = inlineValue ? *inlineValue : args[++i];

            if (name == "--appdata") {
                if (value.empty()) throw Failure{"--appdata needs a folder"};
                options.appData = platform::PathFromUtf8(value);
                haveAppData = true;
            } else if (name == "--accounts") {
                const auto n = ParseNumber<int>(value);
                if (!n || *n < 1 || *n > kMaxAccounts) throw Failure{"--accounts must be 1 to 1000: " + value};
                options.accounts = *n;
                haveAccounts = true;
            } else if (name == "--history-days") {
                const auto n = ParseNumber<int>(value);
                if (!n || *n < 0 || *n > kMaxHistoryDays) throw Failure{"--history-days must be 0 to 3650: " + value};
                options.historyDays = *n;
            } else if (name == "--rate") {
                const auto r = ParseNumber<double>(value);
                if (!r || !std::isfinite(*r) || *r <= 0 || *r > kMaxRate)
                    throw Failure{"--rate must be above 0 and at most 1000: " + value};
                options.rate = *r;
            } else if (name == "--duration") {
                const auto d = ParseNumber<double>(value);
                if (!d || !std::isfinite(*d) || *d < 0) throw Failure{"--duration must be 0 or more seconds: " + value};
                options.duration = *d;
            } else if (name == "--seed") {
                const auto s = ParseNumber<std::uint64_t>(value);
                if (!s) throw Failure{"--seed must be a whole number from 0: " + value};
                options.seed = *s;
            } else if (name == "--date-format") {
                if (!IsUsableDatePattern(value))
                    throw Failure{
                        "--date-format must be day, month and year (d or dd, M or MM, yy or yyyy) "
                        "joined by one separator, such as dd.MM.yyyy: " +
                        value};
                options.datePattern = value;
            } else if (name == "--time-separator") {
                if (!IsUsableTimeSeparator(value))
                    throw Failure{"--time-separator must be one punctuation character such as ':': " + value};
                options.timeSeparator = value[0];
            } else if (name == "--truth") {
                if (value.empty()) throw Failure{"--truth needs a file name"};
                options.truthFile = platform::PathFromUtf8(value);
            } else if (name == "--over-limit") {
                OverLimitAccount account = ParseOverLimit(value);
                for (const OverLimitAccount& before : options.overLimit) {
                    if (before.name == account.name) throw Failure{"--over-limit names " + account.name + " twice"};
                }
                options.overLimit.push_back(std::move(account));
            } else if (name == "--restart-after") {
                const auto d = ParseNumber<double>(value);
                if (!d || !std::isfinite(*d) || *d <= 0 || *d > kMaxRestartAfter)
                    throw Failure{"--restart-after must be above 0 and at most 86400 seconds: " + value};
                options.restartAfter = *d;
            } else if (name == "--start") {
                options.start = ParseStartMoment(value);
                if (!options.start)
                    throw Failure{"--start must be a local moment \"YYYY-MM-DD hh:mm:ss\" from the year 1900 on: " +
                                  value};
            } else if (name == "--speed") {
                const auto x = ParseNumber<double>(value);
                if (!x || !std::isfinite(*x) || *x <= 0 || *x > kMaxSpeed)
                    throw Failure{"--speed must be above 0 and at most 3600: " + value};
                options.speed = *x;
            } else if (name == "--restart-tasks") {
                const auto p = ParseNumber<int>(value);
                if (!p || *p < 0 || *p > 100)
                    throw Failure{"--restart-tasks must be a percent from 0 to 100: " + value};
                options.restartTasksPercent = *p;
            }
        }
        if (!haveAppData) throw Failure{"--appdata is required"};
        if (!haveAccounts) throw Failure{"--accounts is required"};
    } catch (const Failure& failure) {
        result.error = failure.message;
        return result;
    }
    result.options = std::move(options);
    return result;
}

DateFormat ResolveDateFormat(const SimOptions& options, const platform::RegionalFormat& user) {
    platform::RegionalFormat format = user;
    if (options.datePattern) format.shortDatePattern = *options.datePattern;
    if (options.timeSeparator) format.timeSeparator = *options.timeSeparator;
    return DateFormat(format);
}

}  // namespace marlox::sim
