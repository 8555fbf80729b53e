// Shell folders, folder listing and file-name text on Windows.

// platform.h comes before the shell's header: the shell defines CSIDL_APPDATA
// as a macro, which would otherwise rewrite our own constant of that name.
// clang-format off
#include "platform/platform.h"

#include <windows.h>
#include <shlobj.h>
// clang-format on

#include "platform/win32/Win32Text.h"

namespace marlox::platform {

namespace {

// Owns a search handle from FindFirstFileW and closes it with FindClose when the listing leaves
// scope, early returns included; a failed search's INVALID_HANDLE_VALUE is never closed.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    ~FindHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// True only for the exact names "." and "..": a name such as ".git" fails because the unit after
// the dots must be the terminator.
bool IsDotEntry(const wchar_t* name) {
    return (name[0] == L'.' && name[1] == L'\0') || (name[0] == L'.' && name[1] == L'.' && name[2] == L'\0');
}

// A link or junction that carries the folder attribute counts only when the
// folder it leads to can be reached.
bool LinkLeadsToFolder(const std::filesystem::path& path) {
    // No access rights and no reparse-point flag, so the open follows the link to its target;
    // backup semantics are what let CreateFileW open a folder at all. A broken link fails here and
    // counts as no folder.
    const HANDLE target = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool isFolder =
        GetFileInformationByHandle(target, &info) != 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CloseHandle(target);
    return isFolder;
}

}  // namespace

std::filesystem::path GetSpecialFolderPath(int csidl) {
    wchar_t buffer[MAX_PATH + 2] = {};  // 262 units, as the shell asks
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, buffer))) return {};
    // The last unit is zeroed so the path is always read up to a terminator inside the array,
    // whatever the shell wrote.
    buffer[MAX_PATH + 1] = L'\0';
    return std::filesystem::path(buffer);
}

std::optional<std::filesystem::file_time_type> LastWriteTime(const std::filesystem::path& path) {
    std::error_code error;
    // The error overload keeps a missing or unreadable file from throwing; the caller gets nullopt
    // instead.
    const auto time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return time;
}

// Korvex PRO runs here without Wine.
WineLocations UserWineLocations() { return {}; }

std::optional<std::string> EnvironmentText(std::string_view name) {
    const std::wstring wideName = win32::Utf8ToWide(name);
    // Asked with no buffer, the call returns the size including the terminator, or 0 when the
    // variable is unset; a set but empty variable gives 1 and so yields an empty string.
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    // A value that fits returns its length without the terminator, below size; one that grew since
    // the first call returns the larger size needed instead.
    if (length >= size) return std::nullopt;  // changed in between
    value.resize(length);
    return win32::WideToUtf8(value);
}

bool DirectoryExists(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::vector<std::filesystem::path> ListSubdirectoryNames(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> names;
    if (!DirectoryExists(dir)) return names;
    std::wstring pattern = dir.native();
    // The separator is added only when missing, so "C:\Games" and "C:\Games\" both end up as
    // "C:\Games\*".
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';

    WIN32_FIND_DATAW entry{};
    const FindHandle find(FindFirstFileW(pattern.c_str(), &entry));
    if (find.get() == INVALID_HANDLE_VALUE) return names;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || IsDotEntry(entry.cFileName)) continue;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !LinkLeadsToFolder(dir / entry.cFileName)) {
            continue;
        }
        // Only the bare entry name is kept, not the joined path.
        names.emplace_back(entry.cFileName);
    } while (FindNextFileW(find.get(), &entry));
    return names;
}

// native() is UTF-16 here, so both conversions bypass the ANSI code page.
std::string PathToUtf8(const std::filesystem::path& path) { return win32::WideToUtf8(path.native()); }

std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::filesystem::path(win32::Utf8ToWide(utf8)); }

}  // namespace marlox::platform
