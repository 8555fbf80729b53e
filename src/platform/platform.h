#pragma once
// The one place Marlox reaches the operating system. Everything here has a
// POSIX implementation (posix/) and a Win32 implementation (win32/); CMake
// picks one. Nothing outside src/platform may test which OS it runs on.
//
// Errors: the system's refusals come back as an empty result, false, nullptr
// or a set `error`, never as an exception, except where a comment below says
// "Throws". Running out of memory (std::bad_alloc) can escape any of them.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace marlox::platform {

// ---------------------------------------------------------------- folders

inline constexpr int CSIDL_APPDATA = 26;

// The path of a per-user shell folder; empty on failure. On POSIX the
// application-data folder is $XDG_CONFIG_HOME when set and absolute, else
// $HOME/.config. Throws nothing.
std::filesystem::path GetSpecialFolderPath(int csidl);

// A path the system cannot examine counts as missing. Neither throws.
bool DirectoryExists(const std::filesystem::path& path);
bool FileExists(const std::filesystem::path& path);

// Names (not paths) of the sub-folders of `dir`, hidden and system ones
// included, in the order the file system enumerates them. Entries that are
// links to folders count as folders. Nothing when `dir` is no folder or
// cannot be listed. Throws nothing.
std::vector<std::filesystem::path> ListSubdirectoryNames(const std::filesystem::path& dir);

// A path as UTF-8 text for display and comparison. Bytes that are not valid
// in the file system's encoding become U+FFFD. Both throw nothing.
std::string PathToUtf8(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(std::string_view utf8);

// When the file or folder at `path` last changed; nothing when the system
// cannot tell. Throws nothing.
std::optional<std::filesystem::file_time_type> LastWriteTime(const std::filesystem::path& path);

// Where Wine keeps the running user's Windows programs: $WINEPREFIX when set
// and absolute, the home folder (for ~/.wine and ~/.local/share/wineprefixes)
// and the user's login name. All empty on Windows, where Korvex PRO runs
// without Wine. Throws nothing.
struct WineLocations {
    std::filesystem::path prefixVariable;
    std::filesystem::path home;
    std::string userName;
};
WineLocations UserWineLocations();

// The value of an environment variable as UTF-8; nothing when it is not set.
// Throws nothing.
std::optional<std::string> EnvironmentText(std::string_view name);

// ---------------------------------------------------------------- command line

// The program's arguments as UTF-8 text, the program name first. Windows
// hands `argv` over in the ANSI code page, which loses every character it
// lacks (a Cyrillic account folder under code page 1252); there they come
// from the system's UTF-16 command line instead. Throws nothing.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// ---------------------------------------------------------------- code page

// An 8-bit code page: the one account names are kept in and exported text is
// written in. Single-byte or multi-byte (UTF-8 counts as one). No member
// throws: what cannot be converted is replaced, as each one says.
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

// The code page of the user: CP_ACP on Windows, the locale's codeset on POSIX
// (UTF-8 when iconv does not know that codeset). Throws nothing.
const CodePage& SystemCodePage();
// A named code page such as "CP1251" or "UTF-8"; nullptr when unknown here.
// Throws nothing.
std::unique_ptr<CodePage> OpenCodePage(std::string_view name);

// ---------------------------------------------------------------- regional

// The user's regional short date pattern (letters d, M, y as in "dd.MM.yyyy")
// and time separator; the defaults below for what the system does not say.
// Throws nothing.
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
// The local wall-clock time; LocalDateTime's defaults should the system have
// no clock. Throws nothing.
LocalDateTime LocalNow();

// Processor time the whole process has used so far, user and system, in
// seconds; for measurements. 0 when the system cannot tell.
double ProcessCpuSeconds();

// ---------------------------------------------------------------- files

// A file opened for reading that lets other processes go on reading and
// writing it, as Korvex PRO needs while Marlox reads a log.
class SharedReadFile {
public:
    virtual ~SharedReadFile() = default;
    // The file's size now. Throws std::system_error when the system cannot
    // tell it.
    virtual std::uint64_t Size() const = 0;
    // Reads up to `length` bytes at `offset`; the count read, 0 at the end.
    // Throws std::system_error when the read fails, or, on POSIX, when
    // `offset` lies beyond what the system can address. Two threads may
    // read at once: each read names its own offset.
    virtual std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) = 0;
};
// The open file, or nullptr with `error` set. Throws nothing; only the
// file's own Size and ReadAt do.
std::unique_ptr<SharedReadFile> OpenSharedRead(const std::filesystem::path& path, std::error_code& error);

// A hold on a log that refuses Korvex PRO's writes while it lasts, released
// when destroyed.
class LogHold {
public:
    virtual ~LogHold() = default;
};
// The hold, or nullptr with `error` set; another writer or holder in the way
// is std::errc::resource_unavailable_try_again. Throws nothing.
std::unique_ptr<LogHold> OpenLogHold(const std::filesystem::path& path, std::error_code& error);

// An append the way Korvex PRO makes it: open for writing sharing reading,
// append, close. Fails while a LogHold is held on the file
// (std::errc::resource_unavailable_try_again). Used by the simulator and by
// tests. False, with `error` set, on failure; throws nothing.
bool AppendSharedWrite(const std::filesystem::path& path, std::string_view bytes, std::error_code& error);

// Replaces `path` as a whole with `bytes`: they go to a new file beside it,
// which is renamed over `path` only once every byte is on disk, so a failure
// (disk full, no rights) leaves the old file as it was and no new file behind.
// A read-only `path` is refused. False, with `error` set, on failure. Throws
// nothing, except on POSIX at the first call of a run on a system without any
// source of randomness: the temporary names are seeded from std::random_device,
// which then throws (std::runtime_error).
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::error_code& error);

// ---------------------------------------------------------------- settings files

// INI files the way the system's private-profile functions keep them: a
// section starts with its name in brackets, a key is a "key=value" line;
// section and key names match without regard to letter case, the first
// section and the first key of a name count, and a value is read without the
// blanks around it and without one pair of enclosing quotes. All texts here
// are UTF-8.

// The value of `key` in `section` of `file`, cut to `maxChars` UTF-16 units;
// `defaultValue` when the file, the section or the key is missing, and when
// the file cannot be read. Throws nothing.
std::string ReadPrivateProfileText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                                   std::string_view defaultValue, std::size_t maxChars);

// Sets `key` of `section` to `value`, adding the section or the key at its end
// when missing. The file is replaced atomically (WriteFileAtomically), and
// what is written reads back unchanged, characters outside ASCII included;
// a key that already holds the value leaves the file as it is. False, with
// `error` set, when the write is refused: folder missing, file read-only (also
// for an unchanged value), disk full, or a name or value holding a line break.
// Throws only as WriteFileAtomically does.
bool WritePrivateProfileText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                             std::string_view value, std::error_code& error);

// ---------------------------------------------------------------- version

// The FileVersion string of an executable's version information; empty when
// there is none or the file cannot be read. Throws nothing.
std::string GetFileVersionString(const std::filesystem::path& fileName);

// ---------------------------------------------------------------- processes

// A program started by StartProcess. Destroying it ends the program if it
// still runs (a request to end, then a kill should it linger) and waits
// for it.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    struct OutputLine {
        std::optional<std::string> text;  // without the line break
        bool timedOut = false;            // no text: the time passed, else the output ended
    };
    // The first line the program writes to its standard output, waiting at
    // most `timeout`; a zero `timeout` only takes what has arrived, so a
    // caller that must not wait asks again later. What came of a line so far
    // is kept for the next call, and the whole line is answered again at
    // every call after it came. The output counts as ended, without a line,
    // once it is closed or the program has ended. Throws nothing.
    virtual OutputLine FirstOutputLine(std::chrono::milliseconds timeout) = 0;
};

struct ProcessRequest {
    // Looked up in the PATH when it holds no folder.
    std::string program;
    std::vector<std::string> arguments;  // after the program's name
    // Set on top of this program's environment.
    std::vector<std::pair<std::string, std::string>> environment;
};
// The started program, its standard input and error going nowhere; nullptr
// with `error` set when it cannot be started (no_such_file_or_directory: no
// such program). Windows has no need of it: function_not_supported there.
// Throws nothing.
std::unique_ptr<ChildProcess> StartProcess(const ProcessRequest& request, std::error_code& error);

// ---------------------------------------------------------------- ending

// Requests from outside to end the program, which it should answer by
// closing as its own "Выход" does: SIGTERM (logout, shutdown), SIGINT and
// SIGHUP on POSIX; Ctrl+C, Ctrl+Break, the console's closing, logoff and
// shutdown where the program has a console on Windows.
class EndRequests {
public:
    virtual ~EndRequests() = default;
    // Whether a request came since the last call. Safe on the thread that
    // made the object; throws nothing.
    virtual bool Take() = 0;
};
// From now on those requests no longer end the program at once but are
// kept for Take, until the returned object is destroyed and the system's
// handling is back. One at a time: a second while the first lives is a
// fault of the program (std::logic_error). Throws std::system_error when
// the system refuses the handlers.
std::unique_ptr<EndRequests> CatchEndRequests();

// ---------------------------------------------------------------- threads

// Lets the calling thread yield the processor to the rest of the program:
// below normal priority on Windows, a higher nice value on Linux, where a
// thread's priority class alone changes nothing for ordinary threads.
// Throws nothing; where the system refuses, the thread runs on as it was.
void LowerThisThreadPriority() noexcept;

// A thread's scheduling priority as the system keeps it: its nice value on
// Linux, its priority level on Windows.
struct ThreadPriority {
    int level = 0;
    friend bool operator==(ThreadPriority, ThreadPriority) = default;
};

// The calling thread's priority, to pass on to a thread it starts to work
// for it: a new thread takes its creator's on Linux, but runs at normal
// priority on Windows.
ThreadPriority ThisThreadPriority() noexcept;
// Throws nothing; where the system refuses, the thread runs on as it was.
void SetThisThreadPriority(ThreadPriority priority) noexcept;

// ---------------------------------------------------------------- modules

// The address of `symbol` in the shared library at `path`, which stays
// loaded for the rest of the run; null with `error` set to why (in UTF-8)
// when the library cannot be loaded or lacks the symbol. Throws nothing.
void* ModuleSymbol(const std::filesystem::path& path, const char* symbol, std::string& error) noexcept;
// The file of the running program; empty when the system does not tell.
std::filesystem::path ProgramFile();

// ---------------------------------------------------------------- errors

// What went wrong, as the system words it, in UTF-8 and without a trailing
// line break: std::error_code::message() comes in the ANSI code page on
// Windows and in the locale's charset elsewhere.
std::string ErrorText(const std::error_code& error);

}  // namespace marlox::platform
