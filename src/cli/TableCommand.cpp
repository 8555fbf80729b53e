#include "cli/TableCommand.h"

#include <iostream>
#include <optional>
#include <string_view>

#include "accounts/AccountTable.h"
#include "accounts/DateText.h"
#include "accounts/Discovery.h"
#include "accounts/LogReader.h"
#include "cli/CliOptions.h"
#include "platform/platform.h"
#include "view/EventTable.h"

namespace marlox {

namespace {

constexpr std::string_view kUsage =
    "usage: marlox-cli table ACCOUNT --from YYYY-MM-DD --to YYYY-MM-DD [--show-empty-days]\n"
    "                        [--appdata DIR] [--date-format PATTERN] [--time-separator C]\n";

struct TableArguments {
    std::string account;
    TDateTime from = 0;
    TDateTime to = 0;
    bool showEmptyDays = false;
    std::optional<std::string> appData;
    cli::RegionalOverrides regional;
    bool help = false;
};

class UsageError {
public:
    explicit UsageError(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

TDateTime ParseDateOption(std::string_view name, const std::string& value) {
    const std::optional<TDateTime> date = ParseIsoDate(value);
    if (!date) throw UsageError(std::string(name) + " needs a date as YYYY-MM-DD, not \"" + value + "\"");
    return *date;
}

TableArguments ParseArguments(const std::vector<std::string>& args) {
    TableArguments parsed;
    std::optional<TDateTime> from, to;
    bool accountSeen = false, optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (!optionsEnded && arg == "-h") {
                parsed.help = true;
                continue;
            }
            if (accountSeen) throw UsageError("more than one account given: \"" + arg + "\"");
            parsed.account = arg;
            accountSeen = true;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        // "--name value" and "--name=value" both work.
        std::string name = arg;
        std::optional<std::string> inlineValue;
        if (const std::size_t equals = arg.find('='); equals != std::string::npos) {
            name = arg.substr(0, equals);
            inlineValue = arg.substr(equals + 1);
        }
        const auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
            return args[++i];
        };

        if (name == "--help") {
            parsed.help = true;
        } else if (name == "--show-empty-days") {
            if (inlineValue) throw UsageError("--show-empty-days takes no value");
            parsed.showEmptyDays = true;
        } else if (name == "--from") {
            from = ParseDateOption(name, value());
        } else if (name == "--to") {
            to = ParseDateOption(name, value());
        } else if (name == "--appdata") {
            parsed.appData = value();
            if (parsed.appData->empty()) throw UsageError("--appdata needs a folder");
        } else if (name == "--date-format") {
            parsed.regional.datePattern = value();
        } else if (name == "--time-separator") {
            parsed.regional.timeSeparator = value();
        } else {
            throw UsageError("unknown option " + name);
        }
    }

    if (parsed.help) return parsed;
    if (!accountSeen || parsed.account.empty()) throw UsageError("no account given");
    if (!from) throw UsageError("--from is missing");
    if (!to) throw UsageError("--to is missing");
    parsed.from = *from;
    parsed.to = *to;
    return parsed;
}

void WriteRow(std::ostream& out, const EventRow& row) {
    for (int column = 0; column < kEventColumnCount; ++column) out << (column > 0 ? ";" : "") << CellText(row, column);
    out << '\n';
}

int Fail(std::ostream& err, const std::string& message) {
    err << "marlox-cli table: " << message << '\n';
    return cli::kExitFailure;
}

}  // namespace

int RunTableCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TableArguments arguments;
    try {
        arguments = ParseArguments(args);
    } catch (const UsageError& error) {
        err << "marlox-cli table: " << error.Message() << '\n' << kUsage;
        return cli::kExitUsage;
    }
    if (arguments.help) {
        out << kUsage;
        return cli::kExitOk;
    }
    // Says itself what is wrong with the pattern or the separator.
    const std::optional<DateFormat> format = cli::ResolveDateFormat(arguments.regional);
    if (!format) {
        err << kUsage;
        return cli::kExitUsage;
    }

    const std::filesystem::path appData = arguments.appData
                                              ? platform::PathFromUtf8(*arguments.appData)
                                              : platform::GetSpecialFolderPath(platform::CSIDL_APPDATA);
    // Without it the accounts folder would be looked for relative to the
    // working folder.
    if (appData.empty()) return Fail(err, "the application-data folder is unknown; give it with --appdata");
    const std::filesystem::path accountsDir = AccountsDirFrom(appData);
    if (!platform::DirectoryExists(accountsDir))
        return Fail(err, "no accounts folder at " + platform::PathToUtf8(accountsDir));

    const platform::CodePage& codePage = platform::SystemCodePage();
    AccountTable table;
    RefreshAccounts(table, accountsDir, codePage);

    // getAccIdByName answers 0 when nothing matches, which is also the first
    // account's index, so the match is checked.
    const std::int32_t id = table.getAccIdByName(arguments.account, codePage);
    if (id >= table.AccountCount ||
        AsciiLower(codePage.ToUtf8(table[id].Name)) != AsciiLower(arguments.account))
        return Fail(err, "no account \"" + arguments.account + "\" in " + platform::PathToUtf8(accountsDir));
    TAccounts& account = table[id];

    std::string accessMessage;
    LogReaderOptions readerOptions;
    readerOptions.format = *format;
    readerOptions.throttle = false;
    readerOptions.codePage = &codePage;
    readerOptions.onAccessFailure = [&accessMessage](const std::string& message) { accessMessage = message; };
    const ReadResult result = LogReader(std::move(readerOptions)).Read(id, account);

    const std::string logPath = platform::PathToUtf8(account.FilePath);
    switch (result.outcome) {
        case ReadOutcome::Completed:
            break;
        case ReadOutcome::SkippedNoFile:
            return Fail(err, "no log at " + logPath);
        case ReadOutcome::AccessFailed:
            return Fail(err, accessMessage.empty() ? AccessFailureMessage(codePage.ToUtf8(account.Name))
                                                   : accessMessage);
        case ReadOutcome::BadDateOrTime:
            // Lines counted from 0, as `marlox-cli days` counts them.
            err << "marlox-cli table: " << logPath << ": line " << result.badLine
                << ": a date or time that does not parse stopped the read (date format " << format->Pattern()
                << ", time separator '" << format->TimeSeparator() << "')\n";
            return cli::kExitBadDateOrTime;
        default:
            return Fail(err, "the log of \"" + arguments.account + "\" was not read");
    }

    EventTableOptions tableOptions;
    tableOptions.period = {arguments.from, arguments.to};
    tableOptions.hideEmptyDays = !arguments.showEmptyDays;
    const EventTable eventTable = BuildEventTable(account, tableOptions, *format);

    WriteRow(out, eventTable.header);
    for (const EventRow& row : eventTable.days) WriteRow(out, row);
    WriteRow(out, eventTable.totals);
    out.flush();
    if (!out) return Fail(err, "the table could not be written");
    return cli::kExitOk;
}

int RunTableCommand(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    return RunTableCommand(args, std::cout, std::cerr);
}

}  // namespace marlox
