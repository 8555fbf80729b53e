/*
 * Defines, once for every command, the options that store into caller-owned fields, and turns
 * those stored values into a DateFormat or an accounts folder. Each resolver returns either its
 * result or a message, never both.
 */
#include "cli/CliOptions.h"

#include <ostream>
#include <utility>

#include "accounts/AccountsFolderChoice.h"
#include "accounts/Discovery.h"
#include "cli/OptionValues.h"
#include "platform/platform.h"
#include "shell/Settings.h"

namespace marlox::cli {

std::vector<Option> RegionalOptions(RegionalOverrides& into) {
    return {
        Valued("--date-format", "PATTERN", "short date pattern of the log, such as dd.MM.yyyy (default: the user's)",
               StoreText(into.datePattern)),
        Valued("--time-separator", "C", "time separator of the log, such as : (default: the user's)",
               StoreText(into.timeSeparator)),
    };
}

// Starts from the user's regional format and replaces only the parts given. The pattern check only
// looks for the letters d, M and y, so "yyyy-MM-dd" passes and "dd.MM" fails. The separator must
// be exactly one byte: ":" passes, but an empty text, "::" or any multi-byte UTF-8 character
// fails.
ResolvedDateFormat ResolveDateFormat(const RegionalOverrides& overrides) {
    platform::RegionalFormat format = platform::UserRegionalFormat();
    if (overrides.datePattern) {
        const std::string& pattern = *overrides.datePattern;
        if (pattern.find('d') == std::string::npos || pattern.find('M') == std::string::npos ||
            pattern.find('y') == std::string::npos)
            return {std::nullopt, "--date-format needs d, M and y, as in dd.MM.yyyy"};
        format.shortDatePattern = pattern;
    }
    if (overrides.timeSeparator) {
        if (overrides.timeSeparator->size() != 1) return {std::nullopt, "--time-separator takes one character"};
        format.timeSeparator = (*overrides.timeSeparator)[0];
    }
    return {DateFormat(format), ""};
}

Option PeriodOption(std::string name, std::string help, TDateTime& into) {
    // The lambda copies `name` before `name` is moved into Valued, so its message can still name
    // the option. `into` is held by reference and must outlive parsing. A text such as "yesterday"
    // throws OptionError with the option's name and that text.
    ValueHandler store = [&into, name](const std::string& value) {
        const std::optional<TDateTime> date = ParseIsoDate(value);
        if (!date) throw OptionError(name + " needs a date as YYYY-MM-DD, not \"" + value + "\"");
        into = *date;
    };
    return Valued(std::move(name), "YYYY-MM-DD", std::move(help), std::move(store)).Required();
}

Option AppDataOption(std::optional<std::string>& into) {
    return Valued("--appdata", "DIR",
                  "folder to look for Korvex/Accounts in (default: the folder picked in Marlox, else the "
                  "user's application-data folder, else a Wine prefix's)",
                  StoreText(into, "--appdata needs a folder"));
}

namespace {

// The choice description travels on only when the folder exists; otherwise only the message does.
AccountsDirOrError ExistingOrError(const std::filesystem::path& accountsDir, std::string choice) {
    if (!platform::DirectoryExists(accountsDir))
        return {{}, "no accounts folder at " + platform::PathToUtf8(accountsDir), {}};
    return {accountsDir, "", std::move(choice)};
}

}  // namespace

// With --appdata, an empty path after conversion is treated as unknown; otherwise the accounts
// folder below it must exist. Without it, the folder picked in the settings file decides the
// choice. A choice that falls back to the application-data folder while the system cannot name
// that folder ends as unknown.
AccountsDirOrError FindAccountsDir(const std::optional<std::string>& appData) {
    // Without a folder the accounts folder would be looked for relative to
    // the working folder.
    constexpr const char* kUnknown = "the application-data folder is unknown; give it with --appdata";
    if (appData) {
        const std::filesystem::path folder = platform::PathFromUtf8(*appData);
        if (folder.empty()) return {{}, kUnknown, {}};
        return ExistingOrError(AccountsDirFrom(folder), {});
    }
    const AccountsFolderChoice choice = ChooseUserAccountsDir(PickedAccountsFolder(LoadSettings(UserSettingsFile())));
    if (choice.source == AccountsFolderSource::ApplicationData &&
        platform::GetSpecialFolderPath(platform::CSIDL_APPDATA).empty())
        return {{}, kUnknown, {}};
    return ExistingOrError(choice.dir, DescribeAccountsFolderChoice(choice));
}

// Only the no-appdata path fills `choice`, so an explicit --appdata prints nothing here.
void ReportAccountsDirChoice(const OptionParser& parser, const AccountsDirOrError& found, std::ostream& err) {
    if (!found.choice.empty()) err << parser.Program() << ": " << found.choice << '\n';
}

}  // namespace marlox::cli
