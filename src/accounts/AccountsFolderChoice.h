#pragma once
// Which accounts folder Marlox shows when the user has not said: Korvex PRO
// under Wine keeps its accounts inside a Wine prefix, not in the folder a
// native program would use.

#include <filesystem>
#include <vector>

#include "platform/platform.h"

namespace marlox {

enum class AccountsFolderSource {
    Picked,           // the folder the user picked
    ApplicationData,  // the application-data folder's, also when nothing exists
    WinePrefix,       // Korvex PRO's folder inside a Wine prefix
};

struct AccountsFolderChoice {
    std::filesystem::path dir;  // ends in a separator, as AccountsDirFrom gives it
    AccountsFolderSource source = AccountsFolderSource::ApplicationData;
    std::filesystem::path prefix;  // for WinePrefix: the prefix
};

// The Wine prefixes in the order they are looked at: $WINEPREFIX, ~/.wine,
// then each folder under ~/.local/share/wineprefixes.
std::vector<std::filesystem::path> WinePrefixes(const platform::WineLocations& wine);

// Korvex PRO's accounts folders that may lie inside `prefix`: for the user
// and then every other folder under drive_c/users but Public, the Roaming
// folder of today's Windows and the older "Application Data".
std::vector<std::filesystem::path> AccountsDirsInPrefix(const std::filesystem::path& prefix,
                                                        const std::string& userName);

// The first that exists of: `picked` (when given), the accounts folder of
// `appData`, the accounts folders inside the Wine prefixes; of several
// inside prefixes, the one whose logs changed last. With none, the one of
// `appData`.
AccountsFolderChoice ChooseAccountsDir(const std::filesystem::path& picked, const std::filesystem::path& appData,
                                       const platform::WineLocations& wine);

// The same for the running user, with `picked` from the user.
AccountsFolderChoice ChooseUserAccountsDir(const std::filesystem::path& picked);

// A line saying which folder was taken and why, for marlox-cli's stderr.
std::string DescribeAccountsFolderChoice(const AccountsFolderChoice& choice);

}  // namespace marlox
