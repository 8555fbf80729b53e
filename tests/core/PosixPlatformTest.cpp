// What only the POSIX side of the platform layer does: the stand-in for the
// shell's application-data folder, reading the C library's date formats, its
// own UTF-8 checking, and catching the signals that end the program.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>

#include "platform/platform.h"
#include "platform/posix/PosixText.h"
#include "platform/posix/StrftimePattern.h"

namespace marlox::platform {
namespace {

// ---------------------------------------------------------------- app data folder

// Sets environment variables for one test and puts the old values back.
class EnvironmentTest : public ::testing::Test {
protected:
    // Restores each variable that Set touched to its value before the test: a saved string is
    // written back, and a saved absence is unset again.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    // Only the first change of a name saves its old value, so setting XDG_CONFIG_HOME twice in one
    // test still restores the value from before the test. A null value unsets the variable instead
    // of setting it empty.
    void Set(const std::string& name, const char* value) {
        if (saved_.find(name) == saved_.end()) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name.c_str(), value, 1);
        } else {
            unsetenv(name.c_str());
        }
    }

private:
    // nullopt records that the variable was unset, which TearDown must restore as unset rather
    // than as an empty string.
    std::map<std::string, std::optional<std::string>> saved_;
};

// With both variables set, an absolute XDG_CONFIG_HOME is used as it is, and HOME is not
// consulted.
TEST_F(EnvironmentTest, AppDataIsAnAbsoluteXdgConfigHome) {
    Set("XDG_CONFIG_HOME", "/srv/marlox-config");
    Set("HOME", "/home/tester");
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), std::filesystem::path("/srv/marlox-config"));
}

// A relative value falls back to HOME plus ".config", the same result as having no variable at
// all.
TEST_F(EnvironmentTest, RelativeXdgConfigHomeIsIgnored) {
    Set("XDG_CONFIG_HOME", "relative/config");
    Set("HOME", "/home/tester");
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), std::filesystem::path("/home/tester/.config"));
}

TEST_F(EnvironmentTest, WithoutXdgConfigHomeAppDataIsBelowHome) {
    Set("XDG_CONFIG_HOME", nullptr);
    Set("HOME", "/home/tester");
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), std::filesystem::path("/home/tester/.config"));
    // An empty value counts as unset and again gives HOME/.config.
    Set("XDG_CONFIG_HOME", "");
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), std::filesystem::path("/home/tester/.config"));
}

TEST_F(EnvironmentTest, OtherFoldersAreUnknown) {
    Set("XDG_CONFIG_HOME", "/srv/marlox-config");
    // Only CSIDL_APPDATA is mapped; the next id and zero both give an empty path, even though the
    // config variable is set.
    EXPECT_TRUE(GetSpecialFolderPath(CSIDL_APPDATA + 1).empty());
    EXPECT_TRUE(GetSpecialFolderPath(0).empty());
}

// ---------------------------------------------------------------- date formats

struct PatternCase {
    const char* strftime;
    const char* pattern;  // empty: cannot be read
};

class StrftimePatternTest : public ::testing::TestWithParam<PatternCase> {};

// An empty expected pattern means the strftime format is refused, and the result is an empty
// string.
TEST_P(StrftimePatternTest, MapsToDayMonthYearPattern) {
    EXPECT_EQ(posix::PatternFromStrftime(GetParam().strftime), GetParam().pattern);
}

// Accepted: numeric fields, the %D and %F shorthands, %e and the %- flag (both giving a one-letter
// day), and the %O modifier, which is dropped. Refused: names of months or week days, era years,
// literal letters, a missing year, a field given twice, a trailing lone %, and an empty format.
INSTANTIATE_TEST_SUITE_P(Formats, StrftimePatternTest,
                         ::testing::Values(PatternCase{"%d.%m.%Y", "dd.MM.yyyy"}, PatternCase{"%m/%d/%y", "MM/dd/yy"},
                                           PatternCase{"%D", "MM/dd/yy"}, PatternCase{"%F", "yyyy-MM-dd"},
                                           PatternCase{"%e.%m.%Y", "d.MM.yyyy"}, PatternCase{"%Y-%m-%d", "yyyy-MM-dd"},
                                           PatternCase{"%-d/%-m/%Y", "d/M/yyyy"},
                                           PatternCase{"%Od.%Om.%Y", "dd.MM.yyyy"},
                                           PatternCase{"%d %b %Y", ""},     // month name
                                           PatternCase{"%a %d.%m.%Y", ""},  // week day
                                           PatternCase{"%EY.%m.%d", ""},    // era year
                                           PatternCase{"%d.%m.%Y r.", ""},  // literal letter
                                           PatternCase{"%d.%m", ""},        // no year
                                           PatternCase{"%d.%m.%Y %d", ""},  // day twice
                                           PatternCase{"%d.%m.%", ""},      // cut off
                                           PatternCase{"", ""}));

struct SeparatorCase {
    const char* strftime;
    char separator;
};

class TimeSeparatorTest : public ::testing::TestWithParam<SeparatorCase> {};

// The separator is the punctuation between two time fields. A character before the first field is
// not taken. Where only letters or non-ASCII text stand between fields, or the format is empty,
// the result is ':'. The %T and %R shorthands give ':'.
TEST_P(TimeSeparatorTest, FindsTheSeparatorBetweenFields) {
    EXPECT_EQ(posix::TimeSeparatorFromStrftime(GetParam().strftime), GetParam().separator);
}

INSTANTIATE_TEST_SUITE_P(Formats, TimeSeparatorTest,
                         ::testing::Values(SeparatorCase{"%T", ':'}, SeparatorCase{"%R", ':'},
                                           SeparatorCase{"%H.%M.%S", '.'}, SeparatorCase{"%I:%M:%S %p", ':'},
                                           SeparatorCase{"[%H-%M-%S]", '-'},  // not the leading bracket
                                           SeparatorCase{"%Hh%M", ':'},       // letters are no separator
                                           SeparatorCase{"%H時%M分%S秒", ':'}, SeparatorCase{"", ':'}));

// The result depends on the locale of the machine, so the test checks only that the pattern has a
// day, a month and a year, and that the separator is punctuation.
TEST(UserRegionalFormatTest, GivesAPatternWithDayMonthAndYear) {
    const RegionalFormat format = UserRegionalFormat();
    const std::string& pattern = format.shortDatePattern;
    EXPECT_NE(pattern.find('d'), std::string::npos) << pattern;
    EXPECT_NE(pattern.find('M'), std::string::npos) << pattern;
    EXPECT_NE(pattern.find('y'), std::string::npos) << pattern;
    EXPECT_TRUE(std::ispunct(static_cast<unsigned char>(format.timeSeparator))) << format.timeSeparator;
}

// ---------------------------------------------------------------- clock

TEST(LocalNowTest, LiesBetweenTwoReadingsOfTheCLibraryClock) {
    // Builds a tuple in order from year to second, so that tuples compare the way the moments do.
    // tm_sec may reach 60 in the C library's range, and it is capped at 59 here.
    const auto reading = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return std::make_tuple(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                               std::min(local.tm_sec, 59));
    };
    // LocalNow is taken between the two readings, so its fields must fall between them. The
    // comparison is at whole seconds and allows equal values, so it holds when all three readings
    // fall in the same second.
    const auto before = reading();
    const LocalDateTime now = LocalNow();
    const auto after = reading();
    const auto mine = std::make_tuple(now.year, now.month, now.day, now.hour, now.minute, now.second);
    EXPECT_LE(before, mine);
    EXPECT_LE(mine, after);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LE(now.millisecond, 999);
}

// ---------------------------------------------------------------- UTF-8 checking

struct SanitizeCase {
    const char* label;
    std::string bytes;
    std::string expected;
};

class SanitizeUtf8Test : public ::testing::TestWithParam<SanitizeCase> {};

// Each ill-formed subpart becomes one U+FFFD. A cut-off sequence gives a single one, even when
// ASCII follows. The Overlong, Surrogate and AboveUnicode cases give one for each byte: two, three
// and four. A U+FFFD already present and an embedded NUL pass unchanged. The NUL case is built
// with an explicit length so the string does not stop at the zero byte.
TEST_P(SanitizeUtf8Test, ReplacesEachIllFormedSubpartOnce) {
    EXPECT_EQ(posix::SanitizeUtf8(GetParam().bytes), GetParam().expected);
}

// The UTF-8 encoding of U+FFFD, the replacement character.
const std::string kFffd = "\xEF\xBF\xBD";

// The name generator makes each case's label its test name, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(
    Bytes, SanitizeUtf8Test,
    ::testing::Values(SanitizeCase{"Valid", "Ж😀a", "Ж😀a"},
                      SanitizeCase{"StrayByte",
                                   "a\xFF"
                                   "b",
                                   "a" + kFffd + "b"},
                      SanitizeCase{"CutOffAtEnd", "a\xE2\x82", "a" + kFffd},
                      SanitizeCase{"CutOffBeforeAscii", "\xF0\x9F\x98z", kFffd + "z"},
                      SanitizeCase{"Overlong", "\xC0\xAF", kFffd + kFffd},
                      SanitizeCase{"Surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
                      SanitizeCase{"AboveUnicode", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
                      SanitizeCase{"ReplacementCharKept", kFffd, kFffd},
                      SanitizeCase{"ZeroByteKept", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const ::testing::TestParamInfo<SanitizeCase>& caseInfo) { return std::string(caseInfo.param.label); });

TEST(IconvCodePageTest, UndefinedByteBecomesReplacementCharacter) {
    // A byte the converter cannot map becomes one replacement character, and the bytes on either
    // side are kept.
    const auto page = OpenCodePage("CP1251");
    ASSERT_NE(page, nullptr);
    // iconv leaves 0x98 undefined in CP1251; Windows' own table need not.
    EXPECT_EQ(page->ToUtf8("a\x98z"), "a\xEF\xBF\xBDz");
}

TEST(IconvCodePageTest, CutOffMultiByteCharacterBecomesOneReplacementCharacter) {
    const auto page = OpenCodePage("SHIFT_JIS");
    // Skips rather than fails where this iconv has no such converter.
    if (page == nullptr) GTEST_SKIP() << "no SHIFT_JIS converter here";
    // "\x82\xA0" is HIRAGANA LETTER A; the lone lead byte after it is cut off.
    EXPECT_EQ(page->ToUtf8("\x82\xA0\x82"), "\xE3\x81\x82\xEF\xBF\xBD");
    // EncodeChar goes the other way and gives back the two bytes of the same character.
    EXPECT_EQ(page->EncodeChar(U'\u3042'), "\x82\xA0");
}

TEST(FromUtf8Test, WritesDefaultCharacterForWhatTheCodePageLacks) {
    const auto page = OpenCodePage("CP1251");
    ASSERT_NE(page, nullptr);
    // Ж is present in the code page and becomes its single byte. The character the page lacks and
    // the ill-formed byte each become one '?'.
    EXPECT_EQ(posix::FromUtf8("Ж中\xFFz", *page), "\xC6??z");
}

// ---------------------------------------------------------------- version

TEST(PosixVersionTest, AnExistingFileCarriesTheProgramVersion) {
    // The random suffix keeps test runs that share the temporary folder from using each other's
    // file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("marlox-version-probe-" + std::to_string(std::random_device{}()));
    { std::ofstream(file) << "x"; }
    // The stream is closed at the end of the inner block before this call, so the file exists and
    // holds its byte. A version of four dot-separated parts has three dots.
    const std::string version = GetFileVersionString(file);
    std::filesystem::remove(file);
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
}

// ---------------------------------------------------------------- end requests

using SignalHandler = void (*)(int);

// Passing null as the new action only reads the current handler and changes nothing.
SignalHandler CurrentHandler(int signalNumber) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    return current.sa_handler;
}

// Sets a signal's handling for one test and puts the old one back.
class ScopedSignalHandling {
public:
    // Installs the handler with an empty mask and no flags, and saves the previous action in
    // before_ so the destructor can put it back. Copying is deleted so the restore runs exactly
    // once.
    ScopedSignalHandling(int signalNumber, SignalHandler handler) : signalNumber_(signalNumber) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigaction(signalNumber, &action, &before_);
    }
    ~ScopedSignalHandling() { sigaction(signalNumber_, &before_, nullptr); }
    ScopedSignalHandling(const ScopedSignalHandling&) = delete;
    ScopedSignalHandling& operator=(const ScopedSignalHandling&) = delete;

private:
    int signalNumber_;
    struct sigaction before_ {};
};

// Each signal starts at default handling, so an uncaught raise would end the test process. While
// the catcher lives, the signal is recorded. Take returns true once and then false. A second
// CatchEndRequests throws logic_error. After the catcher is destroyed, default handling is back.
TEST(EndRequestsTest, EachEndingSignalIsKeptOnceAndTheDefaultsComeBack) {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        const ScopedSignalHandling byDefault(signalNumber, SIG_DFL);
        {
            const auto requests = CatchEndRequests();
            EXPECT_FALSE(requests->Take());
            ASSERT_EQ(raise(signalNumber), 0);  // would end the test without the catch
            EXPECT_TRUE(requests->Take());
            EXPECT_FALSE(requests->Take()) << "one request taken twice";
            EXPECT_THROW(CatchEndRequests(), std::logic_error);
        }
        EXPECT_EQ(CurrentHandler(signalNumber), SIG_DFL);
    }
}

// A signal that was already ignored is left ignored. Raising it records nothing, and it is still
// ignored after the catcher is gone.
TEST(EndRequestsTest, ASignalIgnoredByWhoStartedUsStaysIgnored) {
    const ScopedSignalHandling ignored(SIGHUP, SIG_IGN);
    {
        const auto requests = CatchEndRequests();
        EXPECT_EQ(CurrentHandler(SIGHUP), SIG_IGN);
        ASSERT_EQ(raise(SIGHUP), 0);
        EXPECT_FALSE(requests->Take());
    }
    EXPECT_EQ(CurrentHandler(SIGHUP), SIG_IGN);
}

// The metrics module is such a library: found where it is, refused with the
// reason where it is not or lacks the symbol.
TEST(ModuleSymbolTest, FindsTheSymbolOrSaysWhyNot) {
    std::string error;
    const std::filesystem::path missing = std::filesystem::temp_directory_path() / "marlox-no-such-module.so";
    // A missing file gives null, and the error text names the file.
    EXPECT_EQ(ModuleSymbol(missing, "MarloxStartMetrics", error), nullptr);
    EXPECT_NE(error.find("marlox-no-such-module.so"), std::string::npos) << error;
#ifdef MARLOX_METRICS_MODULE_BUILT
    // The error is cleared so that the later search for "NoSuchEntry" cannot be met by an earlier
    // message.
    error.clear();
    EXPECT_NE(ModuleSymbol(MARLOX_METRICS_MODULE_BUILT, "MarloxStartMetrics", error), nullptr) << error;
    // An existing library without the requested symbol also gives null, and the message names the
    // symbol.
    EXPECT_EQ(ModuleSymbol(MARLOX_METRICS_MODULE_BUILT, "NoSuchEntry", error), nullptr);
    EXPECT_NE(error.find("NoSuchEntry"), std::string::npos) << error;
#endif
}

TEST(ProgramFileTest, IsTheRunningTest) {
    // Must be the absolute path of the running executable, whose file name is that of the test
    // binary.
    const std::filesystem::path program = ProgramFile();
    EXPECT_TRUE(program.is_absolute()) << program;
    EXPECT_EQ(program.filename(), "marlox-core-tests");
}

}  // namespace
}  // namespace marlox::platform
