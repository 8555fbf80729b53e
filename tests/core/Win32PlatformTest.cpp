// What only the Windows side of the platform layer does, checked against the
// system's own behaviour: share modes as a foreign program meets them,
// version resources, the shell's folders, the ANSI code page, the user's
// regional formats and the UTF-16 command line.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "accounts/DateText.h"
#include "accounts/TDateTime.h"
#include "platform/platform.h"
#include "support/TempDir.h"

#ifndef MARLOX_PROJECT_VERSION
#error "MARLOX_PROJECT_VERSION must be defined by the build"
#endif

namespace marlox::platform {
namespace {

namespace fs = std::filesystem;
using marlox::testing::TempDir;

// Calls WideCharToMultiByte twice: first with no buffer to learn the byte count, then to fill a
// string of that size. The length is passed explicitly, so no terminator is counted or stored. An
// empty input gives a size of 0 and so an empty string.
std::string Utf8(const std::wstring& wide) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// A handle of a program other than Marlox, opened with the access and share
// mode it asks for.
class ForeignHandle {
public:
    // error_ is set in the initializer list right after CreateFileW, before any other call can
    // overwrite the last error. This only works because handle_ is declared before error_, and
    // members are initialized in declaration order.
    ForeignHandle(const fs::path& path, DWORD access, DWORD share)
        : handle_(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
          error_(handle_ == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS) {}
    // Only a handle that actually opened is closed; a refused open leaves INVALID_HANDLE_VALUE,
    // which must not reach CloseHandle.
    ~ForeignHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    // Copying is deleted because two copies would close the same handle twice.
    ForeignHandle(const ForeignHandle&) = delete;
    ForeignHandle& operator=(const ForeignHandle&) = delete;

    bool Open() const { return handle_ != INVALID_HANDLE_VALUE; }
    DWORD Error() const { return error_; }
    // Moves to the end before each write so bytes land after the existing lines, as a log writer
    // appends them. Returns true only if WriteFile succeeded and wrote every byte.
    bool Write(std::string_view bytes) const {
        DWORD done = 0;
        SetFilePointer(handle_, 0, nullptr, FILE_END);
        return WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) != 0 &&
               done == bytes.size();
    }

private:
    HANDLE handle_;
    DWORD error_;
};

// Each test gets its own folder holding a one-line Log.txt. dir is declared before log because
// log's initializer writes into dir, so the order of these two members must not change.
class Win32FilesTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path log = dir.Write("Log.txt", "[09:15:02] Подписались\n");
};

// ---------------------------------------------------------------- share modes

struct ForeignOpenCase {
    const char* label;
    DWORD access;
    DWORD share;
    bool opensWhileHeld;
};

// Combines the log fixture with the parameter, so each case starts from a fresh log.
class HeldLogTest : public Win32FilesTest, public ::testing::WithParamInterface<ForeignOpenCase> {};

// The hold shares reading only: whoever asks to write is refused with a
// sharing violation, however much they share themselves; readers who let
// others read get in.
TEST_P(HeldLogTest, ForeignOpenMeetsTheHold) {
    std::error_code error;
    // The hold stays alive for the whole test. The foreign handle is declared later, so it is
    // destroyed first and meets the hold while it is still open.
    const auto hold = OpenLogHold(log, error);
    ASSERT_NE(hold, nullptr) << error.message();

    const ForeignHandle foreign(log, GetParam().access, GetParam().share);
    EXPECT_EQ(foreign.Open(), GetParam().opensWhileHeld);
    // The error code is checked only when a refusal is expected; on success it stays
    // ERROR_SUCCESS.
    if (!GetParam().opensWhileHeld) {
        EXPECT_EQ(foreign.Error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
}

// Windows lets a new open through only if it shares every access an existing handle already has,
// and if existing handles share every access it asks for. The hold reads and shares only reading.
// So any write access is refused, and so is a reader that shares nothing. Test names come from
// label, so labels must stay unique.
INSTANTIATE_TEST_SUITE_P(
    Opens, HeldLogTest,
    ::testing::Values(
        ForeignOpenCase{"KorvexAppend", FILE_APPEND_DATA, FILE_SHARE_READ, false},
        ForeignOpenCase{"WriterSharingEverything", GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false},
        ForeignOpenCase{"ReadWrite", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        ForeignOpenCase{"ReaderSharingReadAndWrite", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        ForeignOpenCase{"ReaderSharingReadOnly", GENERIC_READ, FILE_SHARE_READ, true},
        // A reader that lets nobody else read cannot come in beside the hold.
        ForeignOpenCase{"ReaderSharingNothing", GENERIC_READ, 0, false}),
    [](const ::testing::TestParamInfo<ForeignOpenCase>& caseInfo) { return std::string(caseInfo.param.label); });

// This is the reverse order. The writer opens first and shares only reading, so the hold cannot
// get its own access. The test expects a null hold and resource_unavailable_try_again.
TEST_F(Win32FilesTest, HoldFailsAsHeldWhileKorvexHasTheLogOpenForWriting) {
    const ForeignHandle writer(log, FILE_APPEND_DATA, FILE_SHARE_READ);
    ASSERT_TRUE(writer.Open()) << writer.Error();
    std::error_code error;
    EXPECT_EQ(OpenLogHold(log, error), nullptr);
    EXPECT_EQ(error, std::errc::resource_unavailable_try_again) << error.message();
}

// The writer already has write access and shares only reading. So OpenSharedRead can succeed only
// if it shares writing and asks for nothing but reading.
TEST_F(Win32FilesTest, ReaderReadsWhatKorvexIsWriting) {
    const ForeignHandle writer(log, FILE_APPEND_DATA, FILE_SHARE_READ);
    ASSERT_TRUE(writer.Open()) << writer.Error();
    std::error_code error;
    const auto file = OpenSharedRead(log, error);
    ASSERT_NE(file, nullptr) << error.message();
    // The append happens after the reader opened, so Size and ReadAt must see bytes added to a
    // file that is already open. The sizes are byte counts of the UTF-8 text.
    ASSERT_TRUE(writer.Write("[09:15:40] Добавлен лайк\n"));

    const std::string expected = "[09:15:02] Подписались\n[09:15:40] Добавлен лайк\n";
    ASSERT_EQ(file->Size(), expected.size());
    std::string bytes(expected.size(), '\0');
    EXPECT_EQ(file->ReadAt(0, bytes.data(), bytes.size()), expected.size());
    EXPECT_EQ(bytes, expected);
}

// While the hold is in place the append must fail as a whole. The file size still equals the
// single original line, so not even part of the new line was written.
TEST_F(Win32FilesTest, RefusedAppendLeavesTheLogAsItWas) {
    std::error_code error;
    const auto hold = OpenLogHold(log, error);
    ASSERT_NE(hold, nullptr) << error.message();
    EXPECT_FALSE(AppendSharedWrite(log, "[09:16:00] Отписались\n", error));
    EXPECT_EQ(error, std::errc::resource_unavailable_try_again) << error.message();
    EXPECT_EQ(fs::file_size(log), std::string("[09:15:02] Подписались\n").size());
}

// ---------------------------------------------------------------- folders

TEST_F(Win32FilesTest, HiddenAndSystemFoldersAreListed) {
    fs::create_directory(dir.Path() / "plain");
    fs::create_directory(dir.Path() / "secret");
    // Hidden and system attributes are set together; the listing must not skip either kind.
    ASSERT_NE(SetFileAttributesW((dir.Path() / "secret").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0);

    std::vector<std::string> names;
    for (const fs::path& name : ListSubdirectoryNames(dir.Path())) names.push_back(PathToUtf8(name));
    // Sorted first, because the test does not rely on the order in which the folder is listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"plain", "secret"}));
}

TEST(Win32FoldersTest, AppDataIsTheSystemsRoamingFolder) {
    const fs::path appData = GetSpecialFolderPath(CSIDL_APPDATA);
    ASSERT_FALSE(appData.empty());
    EXPECT_TRUE(DirectoryExists(appData)) << PathToUtf8(appData);
    // Windows tells every program the same folder in its environment.
    const wchar_t* fromEnvironment = _wgetenv(L"APPDATA");
    ASSERT_NE(fromEnvironment, nullptr);
    // fs::equivalent compares the folders the two paths resolve to, so differences in case or
    // separators between the two spellings do not matter.
    EXPECT_TRUE(fs::equivalent(appData, fs::path(fromEnvironment))) << PathToUtf8(appData);
}

// A folder id the platform cannot resolve yields an empty path rather than an error.
TEST(Win32FoldersTest, UnknownFolderIsEmpty) { EXPECT_TRUE(GetSpecialFolderPath(0x7F).empty()); }

// ---------------------------------------------------------------- version

fs::path RunningExecutable() {
    // The buffer has room for a long path. GetModuleFileNameW with a null module names this
    // process's own executable, and resize trims the buffer to the character count it returns.
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(length);
    return buffer;
}

// file is a function pointer, so each path is worked out when the test runs. The captureless
// lambdas in the instantiation convert to it.
struct VersionCase {
    const char* label;
    fs::path (*file)();
};

class FileVersionTest : public ::testing::TestWithParam<VersionCase> {};

// marlox-cli and korvex-sim carry the resource that the build makes from the
// project version (translation 0409/04E4). This test program carries one in
// Russian/1251, so the string is found through the translation entry, not
// under a name taken for granted.
TEST_P(FileVersionTest, IsTheProjectVersion) {
    const fs::path file = GetParam().file();
    ASSERT_TRUE(FileExists(file)) << PathToUtf8(file);
    // MARLOX_PROJECT_VERSION must come from the build; the #error above stops compilation without
    // it.
    EXPECT_EQ(GetFileVersionString(file), MARLOX_PROJECT_VERSION);
}

INSTANTIATE_TEST_SUITE_P(Executables, FileVersionTest,
                         ::testing::Values(VersionCase{"MarloxCli", [] { return fs::path(MARLOX_CLI_EXE); }},
                                           VersionCase{"KorvexSim", [] { return fs::path(MARLOX_SIM_EXE); }},
                                           VersionCase{"RunningTest", RunningExecutable}),
                         [](const ::testing::TestParamInfo<VersionCase>& caseInfo) {
                             return std::string(caseInfo.param.label);
                         });

TEST(FileVersionTest, FileWithoutVersionInformationHasNone) {
    const TempDir dir;
    // A file that starts with MZ but carries no version resource yields an empty string rather
    // than a failure.
    EXPECT_EQ(GetFileVersionString(dir.Write("plain.exe", "MZ not really a program")), "");
}

// ---------------------------------------------------------------- settings files

// A file the profile functions create themselves is in the ANSI code page; a
// new settings file is made UTF-16 first, so that names outside it (Cyrillic
// under code page 1252, Chinese under 1251) survive.
TEST(Win32PrivateProfileTest, NewFileIsUtf16AndKeepsNamesOutsideTheAnsiCodePage) {
    const TempDir dir;
    const fs::path file = dir.Path() / "settings.ini";
    const std::string name = "Вася 中文";
    std::error_code error;
    ASSERT_TRUE(WritePrivateProfileText(file, "Favorites", "favorite1", name, error)) << error.message();

    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // FF FE is the UTF-16 little-endian byte order mark. Its presence shows the file was created
    // as UTF-16 before the profile functions first wrote to it.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(ReadPrivateProfileText(file, "Favorites", "favorite1", "#none", 2047), name);
    wchar_t buffer[64] = {};
    // The raw wide API reads the same value, so any other program using the profile functions sees
    // the name intact. The returned length excludes the terminator.
    const DWORD length = GetPrivateProfileStringW(L"Favorites", L"favorite1", L"", buffer, 64, file.c_str());
    EXPECT_EQ(Utf8(std::wstring(buffer, length)), name);
}

// ---------------------------------------------------------------- code page

TEST(Win32CodePageTest, SystemCodePageIsTheAnsiCodePage) {
    // The expected name is "CP" followed by the ANSI code page number; for example, code page 1251
    // gives "CP1251".
    EXPECT_EQ(SystemCodePage().Name(), "CP" + std::to_string(GetACP()));
}

TEST(Win32CodePageTest, CyrillicEncodesExactlyWhenTheAnsiCodePageHasIt) {
    const wchar_t letter = L'Ж';
    char bytes[8] = {};
    BOOL usedDefault = FALSE;
    const int size =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &letter, 1, bytes, sizeof bytes, nullptr, &usedDefault);
    ASSERT_GT(size, 0);
    const std::string encoded = SystemCodePage().EncodeChar(U'Ж');
    if (usedDefault) {
        EXPECT_EQ(encoded, "") << "code page " << GetACP();
    } else {
        EXPECT_EQ(encoded, std::string(bytes, static_cast<std::size_t>(size))) << "code page " << GetACP();
    }
}

// ---------------------------------------------------------------- regional

std::string SystemShortDate(int year, int month, int day) {
    // Only the date fields are filled; GetDateFormatEx ignores the time. The returned length
    // counts the terminator, so length - 1 characters are kept. A length of 1 or less becomes an
    // empty string, which the test then rejects.
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    wchar_t buffer[80] = {};
    const int length = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, buffer, 80, nullptr);
    return length > 1 ? Utf8(std::wstring(buffer, static_cast<std::size_t>(length - 1))) : std::string();
}

struct CivilCase {
    const char* label;
    int year, month, day;
};

class UserDateFormatTest : public ::testing::TestWithParam<CivilCase> {};

// The system writes a date with the user's short format; Marlox writes and
// reads the same text with the pattern it took from the system.
TEST_P(UserDateFormatTest, WritesAndReadsDatesAsTheSystemDoes) {
    const auto [label, year, month, day] = GetParam();
    const std::string systemText = SystemShortDate(year, month, day);
    ASSERT_FALSE(systemText.empty());
    // Checks both directions against the system's text: formatting must produce it, and parsing it
    // must give back the same date.
    const DateFormat format(UserRegionalFormat());
    EXPECT_EQ(format.FormatDate(EncodeDate(year, month, day)), systemText) << format.Pattern();
    EXPECT_EQ(format.ParseDate(systemText), EncodeDate(year, month, day)) << systemText;
}

// The cases are chosen to catch specific mistakes. Day 5 and month 6 separate one-letter from
// two-letter patterns. Day 31 cannot be read as a month, so a day and month swapped on parsing
// fails.
INSTANTIATE_TEST_SUITE_P(Dates, UserDateFormatTest,
                         ::testing::Values(CivilCase{"OneDigitDayAndMonth", 2016, 6, 5},
                                           CivilCase{"TwoDigitDayAndMonth", 2016, 11, 16},
                                           CivilCase{"DayAboveTwelve", 2031, 1, 31}),
                         [](const ::testing::TestParamInfo<CivilCase>& caseInfo) {
                             return std::string(caseInfo.param.label);
                         });

TEST(UserTimeFormatTest, TimeSeparatorIsTheSystems) {
    SYSTEMTIME time{};
    time.wHour = 14;
    time.wMinute = 5;
    wchar_t buffer[80] = {};
    // 14:05 is formatted in 24-hour form without seconds or a time marker, so the text is just two
    // digit groups and the separator between them.
    const int length =
        GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER | TIME_NOSECONDS, &time,
                        nullptr, buffer, 80);
    ASSERT_GT(length, 1);
    const std::wstring text(buffer, static_cast<std::size_t>(length - 1));
    // The first non-digit character is the separator; for example, "14:05" gives ':' at index 2.
    const auto separator = text.find_first_not_of(L"0123456789");
    ASSERT_NE(separator, std::wstring::npos) << Utf8(text);
    EXPECT_EQ(static_cast<wchar_t>(UserRegionalFormat().timeSeparator), text[separator]) << Utf8(text);
}

// ---------------------------------------------------------------- command line

TEST(CommandLineTest, ArgumentsAreTheProgramsOwn) {
    // __argc and __argv are the C runtime's own split of the command line, so the count must
    // match.
    const std::vector<std::string> args = CommandLineArguments(__argc, __argv);
    ASSERT_EQ(args.size(), static_cast<std::size_t>(__argc));
    // argv[0] may be spelled differently from the module path, for example relative or in another
    // case, so the two are compared as files.
    EXPECT_TRUE(fs::equivalent(PathFromUtf8(args[0]), RunningExecutable())) << args[0];
    // Plain ASCII arguments (the test runner's options) come through as the C
    // runtime split them.
    for (int i = 1; i < __argc; ++i) EXPECT_EQ(args[static_cast<std::size_t>(i)], __argv[i]);
}

}  // namespace
}  // namespace marlox::platform
