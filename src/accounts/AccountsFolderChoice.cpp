/*
 * Chooses which accounts folder to show. An existing picked folder comes first, then the
 * application-data folder, then a search of the Wine prefixes. WinePrefixes gives the prefixes in
 * a fixed order, and AccountsDirsInPrefix gives each prefix's candidate folders per user.
 * LatestLogChange ranks the candidates that exist by the newest write time of any account's
 * Log.txt. DescribeAccountsFolderChoice turns the result into a line of text.
 */
#include "accounts/AccountsFolderChoice.h"

#include <algorithm>
#include <optional>

#include "accounts/Discovery.h"

namespace marlox {

namespace {

using FileTime = std::filesystem::file_time_type;

// Folders under drive_c/users that no one logs in as.
constexpr const char* kSharedUsersFolder = "Public";

// When a log of the folder's accounts last changed; nothing without logs.
std::optional<FileTime> LatestLogChange(const std::filesystem::path& accountsDir) {
    // Stays empty when no account folder has a Log.txt whose write time can be read.
    std::optional<FileTime> latest;
    for (const auto& account : platform::ListSubdirectoryNames(accountsDir)) {
        const auto changed = platform::LastWriteTime(accountsDir / account / "Log.txt");
        if (changed && (!latest || *changed > *latest)) latest = changed;
    }
    return latest;
}

// The user first, then the others in name order, so the choice does not
// depend on the order the file system lists them in.
std::vector<std::filesystem::path> UserFolders(const std::filesystem::path& users, const std::string& userName) {
    std::vector<std::filesystem::path> others;
    for (auto& name : platform::ListSubdirectoryNames(users)) {
        // Public and the user's own folder are left out here; the user's folder is put first
        // below.
        if (name == kSharedUsersFolder || name == platform::PathFromUtf8(userName)) continue;
        others.push_back(std::move(name));
    }
    std::sort(others.begin(), others.end());
    std::vector<std::filesystem::path> folders;
    // With an empty user name only the other folders are tried.
    if (!userName.empty()) folders.push_back(platform::PathFromUtf8(userName));
    folders.insert(folders.end(), others.begin(), others.end());
    return folders;
}

}  // namespace

std::vector<std::filesystem::path> WinePrefixes(const platform::WineLocations& wine) {
    std::vector<std::filesystem::path> prefixes;
    // $WINEPREFIX may name the same folder as ~/.wine. The duplicate candidate is then passed
    // over, because an equal time keeps the earlier one.
    if (!wine.prefixVariable.empty()) prefixes.push_back(wine.prefixVariable);
    // Without a home folder only $WINEPREFIX is tried.
    if (wine.home.empty()) return prefixes;
    prefixes.push_back(wine.home / ".wine");
    const std::filesystem::path shared = wine.home / ".local" / "share" / "wineprefixes";
    std::vector<std::filesystem::path> names = platform::ListSubdirectoryNames(shared);
    std::sort(names.begin(), names.end());
    for (const auto& name : names) prefixes.push_back(shared / name);
    return prefixes;
}

std::vector<std::filesystem::path> AccountsDirsInPrefix(const std::filesystem::path& prefix,
                                                        const std::string& userName) {
    const std::filesystem::path users = prefix / "drive_c" / "users";
    std::vector<std::filesystem::path> dirs;
    for (const auto& user : UserFolders(users, userName)) {
        // Two candidates per user, tried in this order.
        dirs.push_back(AccountsDirFrom(users / user / "AppData" / "Roaming"));
        dirs.push_back(AccountsDirFrom(users / user / "Application Data"));
    }
    return dirs;
}

AccountsFolderChoice ChooseAccountsDir(const std::filesystem::path& picked, const std::filesystem::path& appData,
                                       const platform::WineLocations& wine) {
    if (!picked.empty() && platform::DirectoryExists(picked)) {
        // Appending an empty path adds the trailing separator that dir must end in.
        return {picked / "", AccountsFolderSource::Picked, {}};
    }
    const AccountsFolderChoice native{AccountsDirFrom(appData), AccountsFolderSource::ApplicationData, {}};
    // An existing application-data folder wins over every Wine prefix, whatever their logs.
    if (platform::DirectoryExists(native.dir)) return native;

    std::optional<AccountsFolderChoice> best;
    std::optional<FileTime> bestChange;
    for (const auto& prefix : WinePrefixes(wine)) {
        for (const auto& dir : AccountsDirsInPrefix(prefix, wine.userName)) {
            if (!platform::DirectoryExists(dir)) continue;
            const std::optional<FileTime> changed = LatestLogChange(dir);
            // Of equals, the one looked at first.
            if (best && (!changed || (bestChange && *changed <= *bestChange))) continue;
            best = AccountsFolderChoice{dir, AccountsFolderSource::WinePrefix, prefix};
            bestChange = changed;
        }
    }
    // When no candidate exists, the application-data folder is returned even though it does not
    // exist.
    return best ? *best : native;
}

AccountsFolderChoice ChooseUserAccountsDir(const std::filesystem::path& picked) {
    return ChooseAccountsDir(picked, platform::GetSpecialFolderPath(platform::CSIDL_APPDATA),
                             platform::UserWineLocations());
}

std::string DescribeAccountsFolderChoice(const AccountsFolderChoice& choice) {
    const std::string dir = platform::PathToUtf8(choice.dir);
    switch (choice.source) {
        case AccountsFolderSource::Picked:
            return "accounts folder " + dir + " (picked in Marlox)";
        case AccountsFolderSource::WinePrefix:
            return "accounts folder " + dir + " (Wine prefix " + platform::PathToUtf8(choice.prefix) + ")";
        case AccountsFolderSource::ApplicationData:
            break;
    }
    // The ApplicationData case reaches this line and gets no reason in brackets.
    return "accounts folder " + dir;
}

}  // namespace marlox
