/*
 * Keeps the account table in step with a listing of the accounts folder in two steps.
 * CompareAccountFolders only reads: it matches each listed folder to an entry by the full native
 * string of its log path, and sorts folders and entries into new, gone and back.
 * ApplyFolderChanges then sets or clears isGone and appends the new folders, removing no entry, so
 * existing indices stay put.
 */
#include "accounts/FolderChanges.h"

#include <string>
#include <unordered_map>

namespace marlox {

namespace {

// The log path of the account in `folder`, as discovery builds it.
std::filesystem::path LogPathOf(const std::filesystem::path& accountsDir, const std::filesystem::path& folder) {
    // Matching is by exact native string, so this must build the path the same way the stored
    // FilePath was built; any other spelling makes a known folder look new.
    return accountsDir / folder / "Log.txt";
}

}  // namespace

FolderChanges CompareAccountFolders(const AccountTable& table, const std::filesystem::path& accountsDir,
                                    const std::vector<std::filesystem::path>& folders) {
    // If two entries hold the same log path, emplace keeps the first, so only that one can be
    // marked as listed.
    std::unordered_map<std::filesystem::path::string_type, int> entryOfLog;
    entryOfLog.reserve(static_cast<std::size_t>(table.AccountCount));
    for (int i = 0; i < table.AccountCount; ++i) entryOfLog.emplace(table[i].FilePath.native(), i);

    FolderChanges changes;
    std::vector<bool> listed(static_cast<std::size_t>(table.AccountCount), false);
    for (const auto& folder : folders) {
        const auto found = entryOfLog.find(LogPathOf(accountsDir, folder).native());
        if (found == entryOfLog.end()) {
            changes.newFolders.push_back(folder);
            continue;
        }
        listed[static_cast<std::size_t>(found->second)] = true;
    }
    for (int i = 0; i < table.AccountCount; ++i) {
        const bool isListed = listed[static_cast<std::size_t>(i)];
        // Only a change of state is reported: a gone entry found again goes to back, a present
        // entry not found goes to gone, and every other entry is left out.
        if (table[i].isGone && isListed) changes.back.push_back(i);
        if (!table[i].isGone && !isListed) changes.gone.push_back(i);
    }
    return changes;
}

AppliedFolderChanges ApplyFolderChanges(AccountTable& table, const std::filesystem::path& accountsDir,
                                        const FolderChanges& changes, const platform::CodePage& codePage) {
    AppliedFolderChanges applied;
    for (const int id : changes.gone) {
        table[id].isGone = true;
        applied.gone.push_back(id);
    }
    for (const int id : changes.back) {
        table[id].isGone = false;
        applied.back.push_back(id);
    }
    for (const auto& folder : changes.newFolders) {
        const std::string name = ShortNameFromUtf8(platform::PathToUtf8(folder), codePage);
        if (!table.Append(name, LogPathOf(accountsDir, folder))) {
            ++applied.ignoredOverCapacity;
            continue;
        }
        // The new entry's index is taken as the last one, AccountCount - 1.
        applied.added.push_back(table.AccountCount - 1);
    }
    return applied;
}

int PresentAccountCount(const AccountTable& table) {
    int present = 0;
    for (int i = 0; i < table.AccountCount; ++i) {
        if (!table[i].isGone) ++present;
    }
    return present;
}

}  // namespace marlox
