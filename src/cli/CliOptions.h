#pragma once
// The options more than one command of marlox-cli takes, declared once.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "accounts/DateText.h"
#include "accounts/TDateTime.h"
#include "cli/OptionParser.h"

namespace marlox::cli {

// --date-format and --time-separator, over the user's regional format.
struct RegionalOverrides {
    std::optional<std::string> datePattern;
    std::optional<std::string> timeSeparator;
};
std::vector<Option> RegionalOptions(RegionalOverrides& into);

// The user's regional format with the overrides put in, or what is wrong
// with an override.
struct ResolvedDateFormat {
    std::optional<DateFormat> format;
    std::string error;  // set when there is no format
};
ResolvedDateFormat ResolveDateFormat(const RegionalOverrides& overrides);

// A required day as YYYY-MM-DD, such as --from and --to of a period.
Option PeriodOption(std::string name, std::string help, TDateTime& into);

// --appdata DIR, in place of the user's application-data folder.
Option AppDataOption(std::optional<std::string>& into);

// The accounts folder below --appdata, or without it the one Marlox shows
// (ChooseAccountsDir, with the folder picked in Marlox), or what is wrong.
struct AccountsDirOrError {
    std::filesystem::path dir;
    std::string error;  // set when there is no folder
    // Without --appdata: which folder was taken, for stderr.
    std::string choice;
};
AccountsDirOrError FindAccountsDir(const std::optional<std::string>& appData);

// "<program>: <choice>" on `err` when the folder was chosen without --appdata.
void ReportAccountsDirChoice(const OptionParser& parser, const AccountsDirOrError& found, std::ostream& err);

}  // namespace marlox::cli
