// marlox-cli watch run in-process over accounts written now, ended by the
// test rather than by a signal.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/TDateTime.h"
#include "cli/ExitCodes.h"
#include "cli/WatchCommand.h"
#include "metrics/MetricsServer.h"
#include "platform/platform.h"
#include "shell/Settings.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace marlox::cli {
namespace {

namespace fs = std::filesystem;
using marlox::testing::TempDir;

struct CommandRun {
    int exitCode;
    std::string out, err;
};

// Appended to every run, these let the reader parse what FollowsNow writes: its header date is
// %02d.%02d.%04d, which matches dd.MM.yyyy, and its times are joined by ':'.
const std::vector<std::string> kLogFormat{"--date-format", "dd.MM.yyyy", "--time-separator", ":"};

// Runs the watch until `until` shows on its output, or after `turns` turns.
CommandRun RunWatch(std::vector<std::string> args, std::string_view until = {}, int turns = 3) {
    // The command receives only what follows this leading word, through the subspan(1) below, so
    // it sees the options and then the log format pair.
    args.insert(args.begin(), "watch");
    args.insert(args.end(), kLogFormat.begin(), kLogFormat.end());
    std::ostringstream out, err;
    int turn = 0;
    // Each call counts one turn. With turns = 3, calls one to three return false unless `until`
    // already shows in the output, and call four returns true. An empty `until` never ends the run
    // early.
    const auto ended = [&] { return ++turn > turns || (!until.empty() && out.str().find(until) != std::string::npos); };
    const int exitCode = RunWatchCommandUntil(std::span<const std::string>(args).subspan(1), out, err, ended);
    return {exitCode, out.str(), err.str()};
}

// `follows` follow lines stamped with the local time now, so that the
// limit check finds them current.
std::string FollowsNow(int follows) {
    // One reading of the clock stamps both the header and the follow lines, so they all carry the
    // same minute.
    const platform::LocalDateTime now = platform::LocalNow();
    char header[64], line[64];
    std::snprintf(header, sizeof header, "------- Запуск от %02d:%02d %02d.%02d.%04d\n", now.hour, now.minute, now.day,
                  now.month, now.year);
    std::snprintf(line, sizeof line, "[%02d:%02d:%02d] Подписались на @user\n", now.hour, now.minute, now.second);
    std::string text = header;
    // FollowsNow(3) gives one header and three identical follow lines, and that is the count every
    // limit alert below expects.
    for (int i = 0; i < follows; ++i) text += line;
    return text;
}

class WatchCommandTest : public ::testing::Test {
protected:
    // Every test starts with one account, busy, whose log holds three follows stamped now. This is
    // why each alert looked for reads follows=3.
    void SetUp() override { dir_.Write("Korvex/Accounts/busy/Log.txt", FollowsNow(3)); }
    // Passed as --appdata. The test's Korvex/Accounts and Marlox folders sit under this temporary
    // folder.
    std::string AppData() const { return platform::PathToUtf8(dir_.Path()); }
    // Saves the default settings with only the daily follow limit changed, creating the parent
    // folder first. It returns the path so that the caller can hand it to --settings.
    fs::path SettingsWithFollows(const fs::path& file, int follows) const {
        Settings settings = Settings::Defaults();
        settings.follows = follows;
        fs::create_directories(file.parent_path());
        SaveSettings(settings, file);
        return file;
    }

    TempDir dir_;
};

// ------------------------------------------------------------- limits

struct LimitsCase {
    const char* name;
    int defaultFileFollows;  // 0: no settings file where the window keeps it
    int otherFileFollows;    // 0: no --settings
    const char* limits;      // nullptr: no --limits
    // Whether the output must hold busy's limit line.
    bool alert;
};

// gtest prints only the case name rather than the raw fields.
void PrintTo(const LimitsCase& c, std::ostream* os) { *os << c.name; }

class WatchLimitsTest : public WatchCommandTest, public ::testing::WithParamInterface<LimitsCase> {};

TEST_P(WatchLimitsTest, ComeFromTheOptionElseTheSettingsFileElseTheDefaults) {
    const LimitsCase& c = GetParam();
    std::vector<std::string> args{"--appdata", AppData()};
    // Marlox/settings.ini under the appdata folder is the file the command reads when --settings
    // is not given, as the WindowsSettingsFile case shows: a limit of 2 there raises the alert.
    if (c.defaultFileFollows) SettingsWithFollows(dir_.Path() / "Marlox" / "settings.ini", c.defaultFileFollows);
    if (c.otherFileFollows) {
        const fs::path other = SettingsWithFollows(dir_.Path() / "other" / "settings.ini", c.otherFileFollows);
        args.insert(args.end(), {"--settings", platform::PathToUtf8(other)});
    }
    if (c.limits) args.insert(args.end(), {"--limits", c.limits});

    // No `until`, so the run lasts its default three turns.
    const CommandRun run = RunWatch(args);
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    const std::string alert = " limit busy follows=3 unfollows=0 likes=0\n";
    // The alert appears only where the follow limit in force is below 3. NamedSettingsFile's 2
    // from --settings beats the 1000 in the default file, and OptionOverFile's "5,5,5" beats the
    // file's 2, so that case stays quiet. Defaults gives no alert, so the default follow limit is
    // at least 3.
    EXPECT_EQ(run.out.find(alert) != std::string::npos, c.alert) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Sources, WatchLimitsTest,
                         ::testing::Values(LimitsCase{"Defaults", 0, 0, nullptr, false},
                                           LimitsCase{"WindowsSettingsFile", 2, 0, nullptr, true},
                                           LimitsCase{"NamedSettingsFile", 1000, 2, nullptr, true},
                                           LimitsCase{"OptionOverFile", 2, 0, "5,5,5", false},
                                           LimitsCase{"Option", 0, 0, "2,5,5", true}),
                         testing::CaseName<LimitsCase>);

// The hourly limits: the three follows stand in the current hour.
struct HourLimitsCase {
    const char* name;
    // Any value from 0 upward writes a file holding this hourly follow limit.
    int fileHourFollows;     // -1: no settings file where the window keeps it
    const char* hourLimits;  // nullptr: no --hour-limits
    bool alert;
};

void PrintTo(const HourLimitsCase& c, std::ostream* os) { *os << c.name; }

class WatchHourLimitsTest : public WatchCommandTest, public ::testing::WithParamInterface<HourLimitsCase> {};

TEST_P(WatchHourLimitsTest, ComeFromTheOptionElseTheSettingsFileElseNone) {
    const HourLimitsCase& c = GetParam();
    // Daily limits of 1000 never fire on three follows, so only an hourly limit can raise the
    // alert.
    std::vector<std::string> args{"--appdata", AppData(), "--limits", "1000,1000,1000"};
    if (c.fileHourFollows >= 0) {
        Settings settings = Settings::Defaults();
        settings.hourFollows = c.fileHourFollows;
        const fs::path file = dir_.Path() / "Marlox" / "settings.ini";
        fs::create_directories(file.parent_path());
        SaveSettings(settings, file);
    }
    if (c.hourLimits) args.insert(args.end(), {"--hour-limits", c.hourLimits});

    const CommandRun run = RunWatch(args);
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    const std::string alert = " limit busy follows=3 unfollows=0 likes=0\n";
    EXPECT_EQ(run.out.find(alert) != std::string::npos, c.alert) << run.out;
}

// Three follows alert only above a positive limit: "2,0,0" alerts, while "3,0,0" is equal and does
// not. A zero hourly limit counts as none: "0,1,1", the file's 0 and "0,0,0" all stay quiet. The
// last of these also overrides the file's 2.
INSTANTIATE_TEST_SUITE_P(Sources, WatchHourLimitsTest,
                         ::testing::Values(HourLimitsCase{"NoneAnywhere", -1, nullptr, false},
                                           HourLimitsCase{"OptionUnderTheCount", -1, "2,0,0", true},
                                           HourLimitsCase{"OptionAtTheCount", -1, "3,0,0", false},
                                           HourLimitsCase{"OtherKindsOnly", -1, "0,1,1", false},
                                           HourLimitsCase{"WindowsSettingsFile", 2, nullptr, true},
                                           HourLimitsCase{"SettingsFileWithoutThem", 0, nullptr, false},
                                           HourLimitsCase{"OptionOverFile", 2, "0,0,0", false}),
                         testing::CaseName<HourLimitsCase>);

// ------------------------------------------------------------- holds

TEST_F(WatchCommandTest, StopOnLimitHoldsTheLogAndLetsItGoWhenTheWatchEnds) {
    // Ends as soon as " held busy" appears, or after 50 turns if it never does.
    const CommandRun run =
        RunWatch({"--appdata", AppData(), "--limits", "2,2,2", "--stop-on-limit"}, " held busy\n", 50);
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    // Drops everything up to the first space of each line. A line with no space is kept whole,
    // since npos + 1 wraps to 0.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(' ') + 1));
    // The release comes after the hold even though the test, not a signal, ended the run.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"limit busy follows=3 unfollows=0 likes=0", "held busy", "released busy"}));
    std::error_code error;
    // Opening a hold again succeeds only if the watch let its own hold go.
    EXPECT_NE(platform::OpenLogHold(dir_.Path() / "Korvex/Accounts/busy/Log.txt", error), nullptr)
        << "the log is still held: " << error.message();
}

// ------------------------------------------------------------- faults

struct FaultCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* message;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class WatchFaultTest : public WatchCommandTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(WatchFaultTest, EndsAtOnceWithTheFaultNamed) {
    const FaultCase& c = GetParam();
    // The placeholder APPDATA is swapped for this test's temporary folder.
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
        if (arg == "APPDATA") arg = AppData();
    }
    // With no `until` and a million turns, a passing case ends because the command itself stops on
    // the fault. Nothing may reach out.
    const CommandRun run = RunWatch(args, {}, 1000000);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

// Daily limits must be positive ("5,0,5" fails), while hourly limits accept zero and reject only
// negatives. --metrics needs both a host and a nonzero port. A missing accounts folder gets its
// own exit code, kExitNoAccount, rather than the usage one.
INSTANTIATE_TEST_SUITE_P(
    Cases, WatchFaultTest,
    ::testing::Values(
        FaultCase{"IntervalZero", {"--interval", "0"}, kExitUsageOrFile, "--interval must be"},
        FaultCase{"TwoLimits", {"--limits", "5,5"}, kExitUsageOrFile, "--limits needs three whole numbers"},
        FaultCase{"LimitZero", {"--limits", "5,0,5"}, kExitUsageOrFile, "--limits needs three whole numbers"},
        FaultCase{"TwoHourLimits", {"--hour-limits", "5,5"}, kExitUsageOrFile, "--hour-limits needs three whole"},
        FaultCase{
            "HourLimitBelowZero", {"--hour-limits", "5,-1,5"}, kExitUsageOrFile, "--hour-limits needs three whole"},
        FaultCase{"NoPort", {"--metrics", "127.0.0.1"}, kExitUsageOrFile, "--metrics needs HOST:PORT"},
        FaultCase{"PortZero", {"--metrics", "127.0.0.1:0"}, kExitUsageOrFile, "--metrics needs HOST:PORT"},
        FaultCase{"NoHost", {"--metrics", ":9464"}, kExitUsageOrFile, "--metrics needs HOST:PORT"},
        FaultCase{"MissingSettingsFile",
                  {"--appdata", "APPDATA", "--settings", "no-such-settings.ini"},
                  kExitUsageOrFile,
                  "no settings file at no-such-settings.ini"},
        FaultCase{"NoAccountsFolder", {"--appdata", "APPDATA/nowhere"}, kExitNoAccount, "no accounts folder"}),
    testing::CaseName<FaultCase>);

TEST_F(WatchCommandTest, MetricsInABuildWithoutThemAreAUsageError) {
    // Builds that serve metrics accept this option, so the case only holds where
    // MetricsAvailable() is false.
    if (metrics::MetricsAvailable()) GTEST_SKIP() << "this build serves metrics; the Prometheus test scrapes them";
    const CommandRun run = RunWatch({"--appdata", AppData(), "--metrics", "127.0.0.1:9464"});
    EXPECT_EQ(run.exitCode, kExitUsageOrFile);
    EXPECT_NE(run.err.find("no Prometheus metrics"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace marlox::cli
