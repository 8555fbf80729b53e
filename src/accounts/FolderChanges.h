#pragma once
// Keeping the account table in step with the accounts folder while the
// program runs: folders that appeared become new entries, entries whose folder
// went away are marked gone, and come back when it returns. Nothing is
// removed or moved, so an account's index (which the list, the favourites,
// the marks and the lock entries refer to) never changes.
//
// An entry stands for the folder its log lies in; it is matched by that path,
// not by its name, since names the code page cannot hold may repeat.

#include <filesystem>
#include <vector>

#include "accounts/AccountTable.h"
#include "platform/platform.h"

namespace marlox {

struct FolderChanges {
    std::vector<std::filesystem::path> newFolders;  // sub-folder names, in listing order
    std::vector<int> gone;                          // present entries whose folder is missing
    std::vector<int> back;                          // gone entries whose folder is there again

    bool Empty() const { return newFolders.empty() && gone.empty() && back.empty(); }
};

// `folders` lists the sub-folders of `accountsDir` (see ListSubdirectories).
FolderChanges CompareAccountFolders(const AccountTable& table, const std::filesystem::path& accountsDir,
                                    const std::vector<std::filesystem::path>& folders);

struct AppliedFolderChanges {
    std::vector<int> added;  // new entries, in index order
    std::vector<int> gone;
    std::vector<int> back;
    int ignoredOverCapacity = 0;  // new folders left out: the table is full

    // Nothing the account list has to show.
    bool Empty() const { return added.empty() && gone.empty() && back.empty(); }
};

// Appends, marks and unmarks as `changes` says. Appending moves no entry (the
// table's storage is reserved in full), but it must not run while a loader
// thread reads from the table.
AppliedFolderChanges ApplyFolderChanges(AccountTable& table, const std::filesystem::path& accountsDir,
                                        const FolderChanges& changes, const platform::CodePage& codePage);

// Entries not marked gone.
int PresentAccountCount(const AccountTable& table);

}  // namespace marlox
