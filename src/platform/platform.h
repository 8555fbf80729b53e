#pragma once
// The one place Marlox reaches the operating system. Everything here has a
// POSIX implementation (posix/) and a Win32 implementation (win32/); CMake
// picks one. Nothing outside src/platform may test which OS it runs on.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace marlox::platform {

// ---------------------------------------------------------------- folders

inline constexpr int CSIDL_APPDATA = 26;

// The path of a per-user shell folder; empty on failure. On POSIX the
// application-data folder is $XDG_CONFIG_HOME when set and absolute, else
// $HOME/.config.
std::filesystem::path GetSpecialFolderPath(int csidl);

bool DirectoryExists(const std::filesystem::path& path);
bool FileExists(const std::filesystem::path& path);

// Names (not paths) of the sub-folders of `dir`, hidden and system ones
// included, in the order the file system enumerates them. Entries that are
// links to folders count as folders. Nothing when `dir` is no folder.
std::vector<std::filesystem::path> ListSubdirectoryNames(const std::filesystem::path& dir);

// A path as UTF-8 text for display and comparison. Bytes that are not valid
// in the file system's encoding become U+FFFD.
std::string PathToUtf8(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(std::string_view utf8);

// ---------------------------------------------------------------- code page

// An 8-bit code page: the one account names are kept in and exported text is
// written in. Single-byte or multi-byte (UTF-8 counts as one).
class CodePage {
public:
    virtual ~CodePage() = default;
    // Bytes of one Unicode scalar value in this code page; empty when the code
    // page cannot represent it.
    virtual std::string EncodeChar(char32_t ch) const = 0;
    // The code page's default character, written in place of what it lacks.
    virtual std::string DefaultChar() const = 0;
    // Text in this code page as UTF-8; undecodable bytes become U+FFFD.
    virtual std::string ToUtf8(std::string_view bytes) const = 0;
    virtual std::string Name() const = 0;
};

// The code page of the user: CP_ACP on Windows, the locale's codeset on POSIX.
const CodePage& SystemCodePage();
// A named code page such as "CP1251" or "UTF-8"; nullptr when unknown here.
std::unique_ptr<CodePage> OpenCodePage(std::string_view name);

// ---------------------------------------------------------------- regional

// The user's regional short date pattern (letters d, M, y as in "dd.MM.yyyy")
// and time separator.
struct RegionalFormat {
    std::string shortDatePattern = "dd.MM.yyyy";
    char timeSeparator = ':';
};
RegionalFormat UserRegionalFormat();

// ---------------------------------------------------------------- clock

struct LocalDateTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
LocalDateTime LocalNow();

// ---------------------------------------------------------------- files

// A file opened for reading that lets other processes go on reading and
// writing it, as Korvex PRO needs while Marlox reads a log.
class SharedReadFile {
public:
    virtual ~SharedReadFile() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads up to `length` bytes at `offset`; the count read, 0 at the end.
    // Throws std::system_error when the read fails.
    virtual std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) = 0;
};
std::unique_ptr<SharedReadFile> OpenSharedRead(const std::filesystem::path& path, std::error_code& error);

// A hold on a log that refuses Korvex PRO's writes while it lasts, released
// when destroyed.
class LogHold {
public:
    virtual ~LogHold() = default;
};
std::unique_ptr<LogHold> OpenLogHold(const std::filesystem::path& path, std::error_code& error);

// An append the way Korvex PRO makes it: open for writing sharing reading,
// append, close. Fails while a LogHold is held on the file. Used by the
// simulator and by tests.
bool AppendSharedWrite(const std::filesystem::path& path, std::string_view bytes, std::error_code& error);

// ---------------------------------------------------------------- version

// The FileVersion string of an executable's version information; empty when
// there is none.
std::string GetFileVersionString(const std::filesystem::path& fileName);

}  // namespace marlox::platform
