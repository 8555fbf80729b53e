#pragma once
// Finding Korvex PRO's accounts: every sub-folder of its accounts folder is
// one account.

#include <filesystem>
#include <vector>

#include "accounts/AccountTable.h"
#include "platform/platform.h"

namespace marlox {

// Korvex PRO's accounts folder below the application-data folder, ending in a
// separator ("Korvex/Accounts/").
std::filesystem::path AccountsDirFrom(const std::filesystem::path& appData);
// The accounts folder of the running user.
std::filesystem::path AccountsDir();

// Appends the names of the sub-folders of `dir` to `list`, in enumeration
// order; nothing when `dir` is no folder.
void ListSubdirectories(const std::filesystem::path& dir, std::vector<std::filesystem::path>& list);

struct DiscoveryResult {
    bool folderFound = false;  // false: nothing was touched
    int added = 0;
    int skippedAsDuplicate = 0;
    int ignoredOverCapacity = 0;  // folders left out because the table was full
};

// The table side of RefreshAccounts: appends one entry per new sub-folder of
// `accountsDir`. The first kMaxAccounts folders in enumeration order are
// taken; the rest are counted in ignoredOverCapacity.
DiscoveryResult RefreshAccounts(AccountTable& table, const std::filesystem::path& accountsDir,
                                const platform::CodePage& codePage);

}  // namespace marlox
