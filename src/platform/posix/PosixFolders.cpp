// Per-user folders, folder listing and file-name text on POSIX systems.

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/PosixText.h"

namespace marlox::platform {

namespace {

std::filesystem::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return {};
    return std::filesystem::path(value);
}

// The password entry's home folder and login name; empty where it has none.
struct PasswordEntry {
    std::filesystem::path home;
    std::string name;
};

PasswordEntry OwnPasswordEntry() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
    PasswordEntry own;
    if (found->pw_dir != nullptr && found->pw_dir[0] == '/') own.home = found->pw_dir;
    if (found->pw_name != nullptr) own.name = found->pw_name;
    return own;
}

std::filesystem::path HomeFolder() {
    std::filesystem::path home = AbsoluteFromEnvironment("HOME");
    if (!home.empty()) return home;
    // Without $HOME (a service, a stripped environment) the password entry
    // still knows it.
    return OwnPasswordEntry().home;
}

bool StatIsDirectory(int dirFd, const char* name) {
    struct stat info {};
    return fstatat(dirFd, name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::filesystem::path GetSpecialFolderPath(int csidl) {
    if (csidl != CSIDL_APPDATA) return {};
    // A relative $XDG_CONFIG_HOME is invalid and must be ignored.
    std::filesystem::path config = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
    if (!config.empty()) return config;
    const std::filesystem::path home = HomeFolder();
    if (home.empty()) return {};
    return home / ".config";
}

std::optional<std::filesystem::file_time_type> LastWriteTime(const std::filesystem::path& path) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return time;
}

WineLocations UserWineLocations() {
    WineLocations locations;
    locations.prefixVariable = AbsoluteFromEnvironment("WINEPREFIX");
    locations.home = HomeFolder();
    // Wine names the user's folder after $USER, as the login does.
    const char* user = std::getenv("USER");
    locations.userName = user != nullptr && user[0] != '\0' ? std::string(user) : OwnPasswordEntry().name;
    return locations;
}

std::optional<std::string> EnvironmentText(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return PathToUtf8(std::filesystem::path(value));
}

bool DirectoryExists(const std::filesystem::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileExists(const std::filesystem::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::vector<std::filesystem::path> ListSubdirectoryNames(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> names;
    DIR* stream = opendir(dir.c_str());
    if (stream == nullptr) return names;
    const int dirFd = dirfd(stream);
    while (const dirent* entry = readdir(stream)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        bool isDirectory = false;
        switch (entry->d_type) {
            case DT_DIR:
                isDirectory = true;
                break;
            case DT_LNK:      // counts when it leads to a folder
            case DT_UNKNOWN:  // file systems that do not fill in the type
                isDirectory = StatIsDirectory(dirFd, name);
                break;
            default:
                break;
        }
        if (isDirectory) names.emplace_back(name);
    }
    closedir(stream);
    return names;
}

std::string PathToUtf8(const std::filesystem::path& path) { return posix::FileNameCodePage().ToUtf8(path.native()); }

std::filesystem::path PathFromUtf8(std::string_view utf8) {
    const CodePage& page = posix::FileNameCodePage();
    if (page.Name() == "UTF-8") return std::filesystem::path(std::string(utf8));
    return std::filesystem::path(posix::FromUtf8(utf8, page));
}

}  // namespace marlox::platform
