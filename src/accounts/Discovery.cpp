/*
 * Finds the account folders under the application data folder and adds each new one to the
 * AccountTable, with the folder's Log.txt as its log. Each folder's UTF-8 name is compared with
 * the UTF-8 forms of the names already in the table. A match counts as a duplicate, a name the
 * table refuses counts as over capacity, and the rest count as added.
 */
#include "accounts/Discovery.h"

namespace marlox {

std::filesystem::path AccountsDirFrom(const std::filesystem::path& appData) {
    // The empty last part makes the path end in a separator.
    return appData / "Korvex" / "Accounts" / "";
}

std::filesystem::path AccountsDir() { return AccountsDirFrom(platform::GetSpecialFolderPath(platform::CSIDL_APPDATA)); }

void ListSubdirectories(const std::filesystem::path& dir, std::vector<std::filesystem::path>& list) {
    if (!platform::DirectoryExists(dir)) return;
    for (auto& name : platform::ListSubdirectoryNames(dir)) list.push_back(std::move(name));
}

DiscoveryResult RefreshAccounts(AccountTable& table, const std::filesystem::path& accountsDir,
                                const platform::CodePage& codePage) {
    DiscoveryResult result;
    // A missing folder leaves folderFound false and every count zero.
    if (!platform::DirectoryExists(accountsDir)) return result;
    result.folderFound = true;

    std::vector<std::filesystem::path> folders;
    ListSubdirectories(accountsDir, folders);

    // Names in use, in the form they are compared in; kept alongside so a
    // thousand folders do not cost a million conversions.
    std::vector<std::string> shownNames;
    shownNames.reserve(static_cast<std::size_t>(table.AccountCount) + folders.size());
    // Each table name is converted from the code page once, before the loop.
    for (int i = 0; i < table.AccountCount; ++i) shownNames.push_back(codePage.ToUtf8(table[i].Name));

    for (const auto& folder : folders) {
        const std::string folderName = platform::PathToUtf8(folder);
        bool duplicate = false;
        // A linear scan with an exact byte comparison of the UTF-8 forms.
        for (const auto& shown : shownNames) {
            if (shown == folderName) {
                duplicate = true;
                break;
            }
        }
        if (duplicate) {
            ++result.skippedAsDuplicate;
            continue;
        }
        std::string name = ShortNameFromUtf8(folderName, codePage);
        if (!table.Append(name, accountsDir / folder / "Log.txt")) {
            ++result.ignoredOverCapacity;
            continue;
        }
        // The stored name is added to the list, so a later folder with the same name counts as a
        // duplicate.
        shownNames.push_back(codePage.ToUtf8(name));
        ++result.added;
    }
    return result;
}

}  // namespace marlox
