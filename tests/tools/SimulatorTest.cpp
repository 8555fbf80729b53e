/*
 * Runs the simulator end to end in temporary folders, mostly under a FakeClock that moves only
 * when waited on. Some tests call RunSimulator whole. Others drive a Simulator step by step:
 * PrepareAccounts, WriteHistory, then RunLive or StartLive with repeated LiveStep, then
 * WriteTruth. Most results are checked by comparing the truth file with two separate counts of
 * each log: the tests' own line counter and Marlox's LogReader. Holds, restarts, cut lines and the
 * scaled clock are each exercised on top of that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "AccountNames.h"
#include "SimOptions.h"
#include "SimTestSupport.h"
#include "Simulator.h"
#include "accounts/LogReader.h"
#include "accounts/Utf8.h"
#include "limits/LimitCheck.h"
#include "platform/platform.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace marlox::sim {
namespace {

using testing::CountLogByDay;
using testing::FakeClock;
using testing::ParseTruthFile;
using testing::ReadBytes;

// kNoon is a TDateTime, a day number plus a fraction of a day. kToday is the whole day number of
// the same date, which is the form the day keys in truth maps take.
const TDateTime kNoon = EncodeDate(2016, 6, 16) + EncodeTime(12, 0, 0);
const std::int64_t kToday = static_cast<std::int64_t>(EncodeDate(2016, 6, 16));

// A fixed regional format, so the logs do not depend on the machine's own settings.
DateFormat FixedFormat(const std::string& pattern = "dd.MM.yyyy", char separator = ':') {
    return DateFormat(platform::RegionalFormat{pattern, separator});
}

// The fixed seed 42 lets tests rebuild the simulator's account names with MakeAccountNames(n, 42).
SimOptions Options(const std::filesystem::path& appData, int accounts, int historyDays) {
    SimOptions options;
    options.appData = appData;
    options.accounts = accounts;
    options.historyDays = historyDays;
    options.duration = 0;
    options.seed = 42;
    return options;
}

// Entry names converted to UTF-8 and collected in a set, so comparisons ignore the order and the
// platform's path encoding.
std::set<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(platform::PathToUtf8(entry.path().filename()));
    return names;
}

// Counted both by the tests' own counter and by Marlox's reader, reading
// each log afresh.
void ExpectTruthMatchesLogs(const Simulator& simulator, const std::filesystem::path& truthFile,
                            const DateFormat& format) {
    // The truth must list exactly the simulator's accounts: the sizes are equal, and each
    // account's name is present below.
    const auto truth = ParseTruthFile(truthFile);
    ASSERT_EQ(truth.size(), simulator.Accounts().size());
    for (const AccountLog& account : simulator.Accounts()) {
        SCOPED_TRACE(account.Name());
        const auto counted = CountLogByDay(ReadBytes(account.LogPath()), format);
        ASSERT_TRUE(truth.count(account.Name()));
        EXPECT_EQ(truth.at(account.Name()), counted);
        // A fresh TAccounts, so the reader reads the whole log from its start rather than
        // continuing an earlier read.
        TAccounts read;
        read.FilePath = account.LogPath();
        ASSERT_EQ(testing::ReadWithMarlox(read, format).outcome, ReadOutcome::Completed);
        EXPECT_EQ(truth.at(account.Name()), testing::ReaderDays(read));
    }
}

// All actions of one day, follows, unfollows and likes together.
int Actions(const DayCounts& counts) { return counts.follows + counts.unfollows + counts.likes; }

// Actions on `fromDay` and later.
int LiveActions(const testing::TruthTable& truth, std::int64_t fromDay) {
    // Sums over every account, counting only days from `fromDay` on, so the history written before
    // a live start is left out.
    int actions = 0;
    for (const auto& [name, days] : truth) {
        for (const auto& [day, counts] : days) {
            if (day >= fromDay) actions += Actions(counts);
        }
    }
    return actions;
}

// Below the temporary folder only the app-data folder and the truth file may appear. Inside it the
// only path is Korvex/Accounts/<name>/Log.txt, and each log has bytes.
TEST(SimulatorLayout, WritesOneLogPerAccountBelowTheGivenFolderOnly) {
    marlox::testing::TempDir temp;
    SimOptions options = Options(temp.Path() / "appdata", 5, 3);
    options.truthFile = temp.Path() / "truth.txt";
    FakeClock clock(kNoon);
    std::ostringstream out, err;

    ASSERT_EQ(RunSimulator(options, FixedFormat(), clock, out, err, {}), 0) << err.str();

    // Five names with seed 42: the same names the simulator must have made.
    const auto names = MakeAccountNames(5, 42);
    EXPECT_EQ(FolderEntries(temp.Path()), (std::set<std::string>{"appdata", "truth.txt"}));
    EXPECT_EQ(FolderEntries(temp.Path() / "appdata"), std::set<std::string>{"Korvex"});
    EXPECT_EQ(FolderEntries(temp.Path() / "appdata" / "Korvex"), std::set<std::string>{"Accounts"});
    const auto accountsDir = temp.Path() / "appdata" / "Korvex" / "Accounts";
    EXPECT_EQ(FolderEntries(accountsDir), std::set<std::string>(names.begin(), names.end()));
    for (const std::string& name : names) {
        const auto folder = accountsDir / platform::PathFromUtf8(name);
        EXPECT_EQ(FolderEntries(folder), std::set<std::string>{"Log.txt"}) << name;
        EXPECT_GT(std::filesystem::file_size(folder / "Log.txt"), 0u) << name;
    }
}

// For each count up to 1000, the names are all distinct, repeat for the same seed, and differ for
// another seed. Every name avoids the listed characters, including space and ';', does not end in
// a dot, and is unchanged by SanitizeUtf8.
TEST(SimulatorNames, AreDistinctFolderSafeAndFollowTheSeed) {
    for (int count : {1, 3, 10, 1000}) {
        SCOPED_TRACE(count);
        const auto names = MakeAccountNames(count, 7);
        ASSERT_EQ(names.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
        EXPECT_EQ(names, MakeAccountNames(count, 7));
        EXPECT_NE(names, MakeAccountNames(count, 8));
        // With three or more names, at least one must contain a Cyrillic letter.
        if (count >= 3) {
            EXPECT_TRUE(
                std::any_of(names.begin(), names.end(), [](const std::string& n) { return HasCyrillicLetter(n); }));
        }
        for (const std::string& name : names) {
            EXPECT_EQ(name.find_first_of("<>:\"/\\|?* ;"), std::string::npos) << name;
            EXPECT_NE(name.back(), '.') << name;
            EXPECT_EQ(SanitizeUtf8(name), name);
        }
    }
}

struct FormatCase {
    std::string pattern;
    char separator;
};
// Shows the pattern and separator when a parameterised case fails.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.pattern << " with '" << c.separator << "'"; }

class SimulatorHistoryFormat : public ::testing::TestWithParam<FormatCase> {};

// For each date format, every header must have its hour and minute at UTF-16 offsets 18..22 with
// the chosen separator, a space at 23, and a date at 24..33, 34 units in all. Every other line
// must be "[hh:mm:ss] " followed by text.
TEST_P(SimulatorHistoryFormat, HeadersAndBracketedLinesSitWhereTheReaderLooks) {
    const FormatCase& param = GetParam();
    const DateFormat format = FixedFormat(param.pattern, param.separator);
    marlox::testing::TempDir temp;
    const int days = 10;
    FakeClock clock(kNoon);
    std::ostringstream report;
    Simulator simulator(Options(temp.Path(), 3, days), format, clock, report);
    simulator.PrepareAccounts();
    simulator.WriteHistory({});

    for (const AccountLog& account : simulator.Accounts()) {
        SCOPED_TRACE(account.Name());
        const std::string text = ReadBytes(account.LogPath());
        EXPECT_EQ(SanitizeUtf8(text), text);
        bool wellFormed = false;
        const auto lines = testing::SplitCrLfLines(text, wellFormed);
        EXPECT_TRUE(wellFormed);
        std::set<std::int64_t> headerDays;
        bool timeWentBack = false;
        TDateTime lastTime = 0;
        for (const std::string& line : lines) {
            const std::u16string wide = DecodeUtf8ToUtf16(line);
            if (line.rfind("------- Запуск от ", 0) == 0) {
                ASSERT_EQ(wide.size(), 34u) << line;
                const std::u16string_view hourMinute = std::u16string_view(wide).substr(18, 5);
                EXPECT_TRUE(format.ParseTime(hourMinute) && hourMinute[2] == param.separator) << line;
                EXPECT_EQ(wide[23], u' ') << line;
                const auto date = format.ParseDate(std::u16string_view(wide).substr(24, 10));
                ASSERT_TRUE(date) << line;
                headerDays.insert(static_cast<std::int64_t>(*date));
                // `lastTime` restarts at each header, so `timeWentBack` only reports a midnight
                // crossed inside one task, not a jump between tasks.
                lastTime = 0;
            } else {
                ASSERT_GE(wide.size(), 12u) << line;
                EXPECT_EQ(wide[0], u'[') << line;
                EXPECT_EQ(wide[9], u']') << line;
                EXPECT_EQ(wide[10], u' ') << line;
                const auto time = format.ParseTime(std::u16string_view(wide).substr(1, 8));
                ASSERT_TRUE(time) << line;
                EXPECT_EQ(wide[3], static_cast<char16_t>(param.separator)) << line;
                timeWentBack = timeWentBack || *time < lastTime;
                lastTime = *time;
            }
        }
        std::set<std::int64_t> expectedDays;
        // Ten history days give header days kToday-10 through kToday-1, each exactly once in the
        // set.
        for (std::int64_t day = kToday - days; day < kToday; ++day) expectedDays.insert(day);
        EXPECT_EQ(headerDays, expectedDays);
        EXPECT_TRUE(timeWentBack) << "no task runs past midnight";
        const auto counted = CountLogByDay(text, format);
        ASSERT_FALSE(counted.empty());
        EXPECT_EQ(counted.begin()->first, kToday - days);
        // The counted days start at the first header day and must stop at yesterday; no history
        // action may be counted on today.
        EXPECT_EQ(counted.rbegin()->first, kToday - 1) << "history reaches into today";
    }
}

// Three formats with different field orders and separators, including '.' for the time.
INSTANTIATE_TEST_SUITE_P(Formats, SimulatorHistoryFormat,
                         ::testing::Values(FormatCase{"dd.MM.yyyy", ':'}, FormatCase{"yyyy-MM-dd", '.'},
                                           FormatCase{"MM/dd/yyyy", ':'}));

// Starts one minute before midnight: 120 seconds at 2 actions a second must give 240 live actions,
// split between today and tomorrow with neither empty and no later day.
TEST(SimulatorTruth, MatchesTheLogsAcrossMidnightInTheLiveRun) {
    marlox::testing::TempDir temp;
    SimOptions options = Options(temp.Path() / "appdata", 4, 5);
    options.truthFile = temp.Path() / "truth.txt";
    options.rate = 2;
    options.duration = 120;
    const DateFormat format = FixedFormat();
    FakeClock clock(EncodeDate(2016, 6, 16) + EncodeTime(23, 59, 0));
    std::ostringstream report;
    Simulator simulator(options, format, clock, report);
    simulator.PrepareAccounts();
    simulator.WriteHistory({});
    simulator.RunLive({});
    simulator.WriteTruth();

    ExpectTruthMatchesLogs(simulator, *options.truthFile, format);
    int today = 0, tomorrow = 0;
    for (const auto& [name, days] : ParseTruthFile(*options.truthFile)) {
        for (const auto& [day, counts] : days) {
            EXPECT_LE(day, kToday + 1) << name;
            if (day == kToday) today += Actions(counts);
            if (day == kToday + 1) tomorrow += Actions(counts);
        }
    }
    EXPECT_EQ(today + tomorrow, 240) << "2 actions a second for 120 seconds";
    EXPECT_GT(today, 0);
    EXPECT_GT(tomorrow, 0);
}

TEST(SimulatorTruth, IsWrittenWhenAStopIsRequested) {
    marlox::testing::TempDir temp;
    SimOptions options = Options(temp.Path() / "appdata", 3, 2);
    options.truthFile = temp.Path() / "truth.txt";
    // Without a duration the run lasts until the stop callback below returns true, which is once
    // the fake clock has advanced 10 seconds.
    options.duration.reset();
    options.rate = 4;
    FakeClock clock(kNoon);
    std::ostringstream out, err;

    const int code = RunSimulator(options, FixedFormat(), clock, out, err, [&] { return clock.Elapsed() >= 10; });

    ASSERT_EQ(code, 0) << err.str();
    int liveActions = 0;
    for (const auto& [name, days] : ParseTruthFile(*options.truthFile)) {
        if (days.count(kToday)) liveActions += Actions(days.at(kToday));
    }
    // At noon the live actions all fall on today: 4 a second for 10 seconds gives 40.
    EXPECT_EQ(liveActions, 40) << "4 actions a second until the stop at 10 seconds";
    FakeClock sameClock(kNoon);
    std::ostringstream report;
    // A second Simulator built with the same options only supplies the account names and log
    // paths. It is never run, so the logs stay as the first run left them.
    Simulator rebuilt(options, FixedFormat(), sameClock, report);
    ExpectTruthMatchesLogs(rebuilt, *options.truthFile, FixedFormat());
}

// Ten steps run normally. Then the second account's log is held for 60 steps and released for 20
// more. Only that task stops, its log stays at the size it had when the hold began even after the
// release, and the other two keep writing.
TEST(SimulatorHold, StopsOnlyTheHeldAccountsTask) {
    marlox::testing::TempDir temp;
    const DateFormat format = FixedFormat();
    SimOptions options = Options(temp.Path(), 3, 1);
    options.truthFile = temp.Path() / "truth.txt";
    FakeClock clock(kNoon);
    std::ostringstream report;
    Simulator simulator(options, format, clock, report);
    simulator.PrepareAccounts();
    simulator.WriteHistory({});
    simulator.StartLive();
    for (int i = 0; i < 10; ++i) {
        clock.Wait(1);
        ASSERT_TRUE(simulator.LiveStep());
    }

    const AccountLog& held = simulator.Accounts()[1];
    std::error_code error;
    auto hold = platform::OpenLogHold(held.LogPath(), error);
    ASSERT_TRUE(hold) << error.message();
    std::vector<std::uintmax_t> sizesAtHold;
    for (const AccountLog& account : simulator.Accounts())
        sizesAtHold.push_back(std::filesystem::file_size(account.LogPath()));

    for (int i = 0; i < 60; ++i) {
        clock.Wait(1);
        ASSERT_TRUE(simulator.LiveStep());
    }
    hold.reset();
    for (int i = 0; i < 20; ++i) {
        clock.Wait(1);
        ASSERT_TRUE(simulator.LiveStep());
    }

    // The report holds exactly one line: without --restart-after a stopped task is never retried.
    EXPECT_EQ(report.str(), "task stopped: " + held.Name() + ": log is held\n");
    EXPECT_TRUE(held.Stopped());
    EXPECT_EQ(std::filesystem::file_size(held.LogPath()), sizesAtHold[1]) << "written to after the hold";
    for (std::size_t i : {std::size_t{0}, std::size_t{2}}) {
        EXPECT_FALSE(simulator.Accounts()[i].Stopped());
        EXPECT_GT(std::filesystem::file_size(simulator.Accounts()[i].LogPath()), sizesAtHold[i]);
    }
    simulator.WriteTruth();
    ExpectTruthMatchesLogs(simulator, *options.truthFile, format);
}

// The only account's log is held before the live run starts. With no duration and no stop
// callback, the run ends only because its last task stopped, and it reports that.
TEST(SimulatorHold, LastStoppedTaskEndsTheLiveRun) {
    marlox::testing::TempDir temp;
    SimOptions options = Options(temp.Path(), 1, 1);
    options.duration.reset();
    FakeClock clock(kNoon);
    std::ostringstream report;
    Simulator simulator(options, FixedFormat(), clock, report);
    simulator.PrepareAccounts();
    simulator.WriteHistory({});
    std::error_code error;
    auto hold = platform::OpenLogHold(simulator.Accounts()[0].LogPath(), error);
    ASSERT_TRUE(hold) << error.message();

    simulator.RunLive({});

    EXPECT_EQ(report.str(), "task stopped: " + simulator.Accounts()[0].Name() + ": log is held\nall tasks stopped\n");
}

// The first run writes the logs. A second run on the same folder, six hours later, must fail with
// exit code 1 and a message naming --replace, and leave the log untouched. With --replace it
// rewrites the log byte for byte the same.
TEST(SimulatorRerun, KeepsExistingLogsUnlessReplaceIsGivenAndRepeatsTheSameLogs) {
    marlox::testing::TempDir temp;
    SimOptions options = Options(temp.Path(), 3, 4);
    std::ostringstream out, err;
    FakeClock first(kNoon);
    ASSERT_EQ(RunSimulator(options, FixedFormat(), first, out, err, {}), 0) << err.str();
    const auto names = MakeAccountNames(3, 42);
    const auto log = temp.Path() / "Korvex" / "Accounts" / platform::PathFromUtf8(names[0]) / "Log.txt";
    const std::string firstRun = ReadBytes(log);

    // 0.25 of a day is six hours: 18:00 on the same date, so the day number does not change.
    FakeClock second(kNoon + 0.25);
    EXPECT_EQ(RunSimulator(options, FixedFormat(), second, out, err, {}), 1);
    EXPECT_NE(err.str().find("--replace"), std::string::npos) << err.str();
    EXPECT_EQ(ReadBytes(log), firstRun);

    options.replace = true;
    FakeClock third(kNoon + 0.25);
    ASSERT_EQ(RunSimulator(options, FixedFormat(), third, out, err, {}), 0);
    EXPECT_EQ(ReadBytes(log), firstRun) << "the same seed and day give the same history";
}

// Only resource_unavailable_try_again is described as a held log; a missing file or a full disk
// must read differently.
TEST(SimulatorAppendFailure, TellsAHoldApartFromOtherFailures) {
    EXPECT_EQ(DescribeAppendFailure(std::make_error_code(std::errc::resource_unavailable_try_again)), "log is held");
    EXPECT_NE(DescribeAppendFailure(std::make_error_code(std::errc::no_such_file_or_directory)), "log is held");
    EXPECT_NE(DescribeAppendFailure(std::make_error_code(std::errc::no_space_on_device)), "log is held");
}

// ------------------------------------------------------------- restart

std::size_t Occurrences(const std::string& text, const std::string& piece) {
    // Counts matches that do not overlap, because the search resumes after each match. For
    // example, "aa" occurs once in "aaa".
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

// The second log is held before the first live step, with a 5-second restart pause. For 30 steps
// the task must stay stopped and refuse restarts. Once the hold is gone, 20 more steps must
// restart it exactly once, and its log must grow again.
TEST(SimulatorRestart, AStoppedTaskIsRetriedAfterThePauseAndWritesAgainOnceTheHoldIsGone) {
    marlox::testing::TempDir temp;
    const DateFormat format = FixedFormat();
    SimOptions options = Options(temp.Path(), 2, 1);
    options.truthFile = temp.Path() / "truth.txt";
    options.restartAfter = 5;
    FakeClock clock(kNoon);
    std::ostringstream report;
    Simulator simulator(options, format, clock, report);
    simulator.PrepareAccounts();
    simulator.WriteHistory({});
    simulator.StartLive();
    const AccountLog& held = simulator.Accounts()[1];

    std::error_code error;
    auto hold = platform::OpenLogHold(held.LogPath(), error);
    ASSERT_TRUE(hold) << error.message();
    const auto sizeAtHold = std::filesystem::file_size(held.LogPath());
    for (int i = 0; i < 30; ++i) {
        clock.Wait(1);
        ASSERT_TRUE(simulator.LiveStep());
    }
    EXPECT_TRUE(held.Stopped());
    EXPECT_EQ(std::filesystem::file_size(held.LogPath()), sizeAtHold);
    EXPECT_EQ(Occurrences(report.str(), "task stopped: " + held.Name() + ": log is held\n"), 1u) << report.str();
    const std::size_t refused = Occurrences(report.str(), "task restart refused: " + held.Name() + ": log is held\n");
    // Thirty seconds with a retry every 5 seconds allows about five refusals. The range 4..6
    // leaves room for where the stop and the first retry fall among the steps.
    EXPECT_GE(refused, 4u) << report.str();
    EXPECT_LE(refused, 6u) << "retried more often than every 5 seconds\n" << report.str();
    EXPECT_EQ(report.str().find("task restarted"), std::string::npos);

    hold.reset();
    for (int i = 0; i < 20; ++i) {
        clock.Wait(1);
        ASSERT_TRUE(simulator.LiveStep());
    }
    EXPECT_FALSE(held.Stopped());
    EXPECT_EQ(Occurrences(report.str(), "task restarted: " + held.Name() + "\n"), 1u) << report.str();
    EXPECT_GT(std::filesystem::file_size(held.LogPath()), sizeAtHold);
    EXPECT_FALSE(simulator.Accounts()[0].Stopped());
    simulator.WriteTruth();
    ExpectTruthMatchesLogs(simulator, *options.truthFile, format);
}

// One account, held for the whole 20-second run, with a 2-second pause. Because restarts are
// allowed, the run must last its full duration instead of ending when the task stops, and it must
// keep retrying: ten chances at most, five required.
TEST(SimulatorRestart, WithRestartsTheRunGoesOnWhenEveryTaskHasStopped) {
    marlox::testing::TempDir temp;
    SimOptions options = Options(temp.Path(), 1, 1);
    options.duration = 20;
    options.restartAfter = 2;
    FakeClock clock(kNoon);
    std::ostringstream report;
    Simulator simulator(options, FixedFormat(), clock, report);
    simulator.PrepareAccounts();
    simulator.WriteHistory({});
    std::error_code error;
    auto hold = platform::OpenLogHold(simulator.Accounts()[0].LogPath(), error);
    ASSERT_TRUE(hold) << error.message();

    simulator.RunLive({});

    EXPECT_GE(clock.Elapsed(), 20.0) << "the run ended before its duration";
    EXPECT_EQ(report.str().find("all tasks stopped"), std::string::npos) << report.str();
    EXPECT_GE(Occurrences(report.str(), "task restart refused: "), 5u) << report.str();
}

// ------------------------------------------------------------- over limit

struct OverLimitCase {
    // The name also becomes the suffix of each case's test name, through CaseName.
    const char* name;
    TDateTime start;
};

void PrintTo(const OverLimitCase& c, std::ostream* os) { *os << c.name; }

class SimulatorOverLimit : public ::testing::TestWithParam<OverLimitCase> {};

// `limit.test` is given counts above the daily limits used below, and a second over-limit account
// has all zeros. Both folders must be created. The log's counts for today must equal the given
// counts exactly, today must be the log's last day, and the truth file must agree.
TEST_P(SimulatorOverLimit, WritesTodaysCountsWithTheLastActionOfEachKindAtTheStart) {
    marlox::testing::TempDir temp;
    const DateFormat format = FixedFormat();
    SimOptions options = Options(temp.Path(), 2, 2);
    options.truthFile = temp.Path() / "truth.txt";
    options.overLimit = {{"limit.test", 1001, 3, 1002}, {"Вася", 0, 0, 0}};
    FakeClock clock(GetParam().start);
    std::ostringstream out, err;

    ASSERT_EQ(RunSimulator(options, format, clock, out, err, {}), 0) << err.str();

    EXPECT_NE(out.str().find("over limit today: limit.test: 1001 follows, 3 unfollows, 1002 likes\n"),
              std::string::npos)
        << out.str();
    const auto log = temp.Path() / "Korvex" / "Accounts" / "limit.test" / "Log.txt";
    ASSERT_TRUE(std::filesystem::exists(log));
    ASSERT_TRUE(std::filesystem::exists(temp.Path() / "Korvex" / "Accounts" / platform::PathFromUtf8("Вася")));
    // The whole-number part of a TDateTime is its day number.
    const auto today = static_cast<std::int64_t>(std::floor(GetParam().start));
    const auto counted = CountLogByDay(ReadBytes(log), format);
    ASSERT_TRUE(counted.count(today));
    EXPECT_EQ(counted.at(today), (DayCounts{1001, 3, 1002}));
    EXPECT_EQ(counted.rbegin()->first, today);
    EXPECT_EQ(ParseTruthFile(*options.truthFile).at("limit.test").at(today), (DayCounts{1001, 3, 1002}));

    // As Marlox sees it half a minute later: every kind over its limit is
    // current.
    TAccounts account;
    account.Name = "limit.test";
    account.FilePath = log;
    // Thirty seconds as a fraction of a day, added to the start.
    const TDateTime checkedAt = GetParam().start + 30 / kSecondsPerDay;
    LogReaderOptions readOptions;
    readOptions.format = format;
    readOptions.throttle = false;
    readOptions.clock = [&] { return checkedAt; };
    ASSERT_EQ(LogReader(readOptions).Read(0, account).outcome, ReadOutcome::Completed);
    const auto utf8 = platform::OpenCodePage("UTF-8");
    // The limits of 1000 follows, 2 unfollows and 1000 likes are each below the written counts
    // (1001, 3, 1002), so all three kinds must be named in the alert.
    const LimitDecision decision =
        DecideLimit(account, DailyLimits{1000, 2, 1000}, checkedAt, {true, false, false, utf8.get()});
    EXPECT_EQ(decision.verdict, LimitVerdict::Alert);
    EXPECT_EQ(decision.warning.text, "Аккаунт limit.test - превышен лимит по подпискам, отпискам, лайкам.");
}

// The just_after_midnight case starts 20 seconds into the day, so the actions placed at the start
// still fall on that same day.
INSTANTIATE_TEST_SUITE_P(Moments, SimulatorOverLimit,
                         ::testing::Values(OverLimitCase{"noon", kNoon},
                                           OverLimitCase{"just_after_midnight",
                                                         EncodeDate(2016, 6, 16) + EncodeTime(0, 0, 20)}),
                         marlox::testing::CaseName<OverLimitCase>);

// An over-limit name equal to a generated account name is refused. So are 1000 accounts plus one
// over-limit account, since that is more than 1000 in all. Both runs exit with code 1 before
// writing anything below the folder.
TEST(SimulatorOverLimit, RefusesANameTakenOrTooManyAccounts) {
    marlox::testing::TempDir temp;
    SimOptions options = Options(temp.Path(), 3, 0);
    options.overLimit = {{MakeAccountNames(3, 42)[1], 1001, 0, 0}};
    FakeClock clock(kNoon);
    std::ostringstream out, err;
    EXPECT_EQ(RunSimulator(options, FixedFormat(), clock, out, err, {}), 1);
    EXPECT_NE(err.str().find("already an account's name"), std::string::npos) << err.str();

    options.accounts = 1000;
    options.overLimit = {{"one.more", 1, 1, 1}};
    std::ostringstream err2;
    EXPECT_EQ(RunSimulator(options, FixedFormat(), clock, out, err2, {}), 1);
    EXPECT_NE(err2.str().find("more than 1000"), std::string::npos) << err2.str();
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "Korvex"));
}

// ------------------------------------------------------------- simulated clock

TEST(SimulatorScaledClock, StartsAtTheGivenMomentRunsFasterAndWaitsInRealTime) {
    // The real clock already shows 7 seconds elapsed when both scaled clocks are made.
    FakeClock real(kNoon);
    real.Wait(7);
    const TDateTime start = EncodeDate(2020, 2, 28) + EncodeTime(23, 59, 0);
    ScaledSimClock given(real, start, 3600);
    ScaledSimClock fromNow(real, std::nullopt, 60);
    EXPECT_EQ(MomentFrom(given.LocalNow()), MomentFrom(start));
    EXPECT_EQ(MomentFrom(fromNow.LocalNow()), MomentFrom(real.LocalNow()));

    // Waiting 2.5 s advances the real clock to 9.5 s. The scaled clock reports that same real
    // elapsed time, but moves its local time 2.5 × 3600 = 9000 seconds from the given start.
    given.Wait(2.5);
    EXPECT_DOUBLE_EQ(real.Elapsed(), 9.5) << "a wait is real time";
    EXPECT_DOUBLE_EQ(given.Elapsed(), real.Elapsed());
    EXPECT_EQ(MomentFrom(given.LocalNow()), MomentFrom(start) + 9000);
    // The clock without a start begins at the real local time when it was made, kNoon + 7 s, and
    // then adds 2.5 × 60 = 150 s.
    EXPECT_EQ(MomentFrom(fromNow.LocalNow()), MomentFrom(kNoon) + 7 + 150);
}

// 120 real seconds at 3600 times run five simulated days, from 23:59 on 2020-02-28, across the
// leap day, to 23:59 on 2020-03-04. That makes six calendar days, and each must have live actions.
// The truth must also match both counts.
TEST(SimulatorScaledClock, ALiveRunThroughSeveralMidnightsReadsAsTheTruthSays) {
    marlox::testing::TempDir temp;
    const DateFormat format = FixedFormat();
    // Twenty accounts at two actions a second: an account is often silent
    // for hours of the simulated clock, sometimes for more than a day.
    SimOptions options = Options(temp.Path() / "appdata", 20, 3);
    options.truthFile = temp.Path() / "truth.txt";
    options.rate = 2;
    options.duration = 120;
    options.start = EncodeDate(2020, 2, 28) + EncodeTime(23, 59, 0);
    options.speed = 3600;
    FakeClock real(kNoon);
    ScaledSimClock clock(real, options.start, options.speed);
    std::ostringstream out, err;

    ASSERT_EQ(RunSimulator(options, format, clock, out, err, {}), 0) << err.str();

    FakeClock sameClock(*options.start);
    std::ostringstream report;
    Simulator rebuilt(options, format, sameClock, report);
    ExpectTruthMatchesLogs(rebuilt, *options.truthFile, format);

    const auto truth = ParseTruthFile(*options.truthFile);
    const std::int64_t startDay = DayNumber(*options.start);
    // The end day is the start plus duration × speed, converted from seconds to days.
    const std::int64_t endDay = DayNumber(*options.start + *options.duration * options.speed / kSecondsPerDay);
    std::int64_t firstDay = startDay;
    std::set<std::int64_t> liveDays;
    for (const auto& [name, days] : truth) {
        firstDay = std::min(firstDay, days.begin()->first);
        for (const auto& [day, counts] : days) {
            if (day >= startDay && Actions(counts) > 0) liveDays.insert(day);
        }
    }
    // The three history days end the day before the start.
    EXPECT_EQ(firstDay, startDay - 3) << "the history is not the three days before the start";
    std::set<std::int64_t> expectedDays;
    for (std::int64_t day = startDay; day <= endDay; ++day) expectedDays.insert(day);
    ASSERT_GE(expectedDays.size(), 3u);
    EXPECT_EQ(liveDays, expectedDays);
    EXPECT_EQ(LiveActions(truth, startDay), 240) << "2 actions a second for 120 seconds";
}

// ------------------------------------------------------------- cut lines

// How the last line of a log stopped short of its end, over a run.
struct CutsSeen {
    // Each flag records whether some check during the run saw the log end that way.
    bool midLine = false;
    bool midCharacter = false;
    bool midTime = false;
};

// Text that is empty or ends in CR LF is not cut. Otherwise the last line is taken after the final
// CR LF, or the whole text if there is none.
void NoteCut(const std::string& text, CutsSeen& seen) {
    if (text.empty() || text.ends_with("\r\n")) return;
    seen.midLine = true;
    const std::size_t end = text.rfind("\r\n");
    const std::string last = text.substr(end == std::string::npos ? 0 : end + 2);
    // "[hh:mm:ss]" takes ten bytes.
    if (!last.empty() && last[0] == '[' && last.size() < 10) seen.midTime = true;
    std::size_t lead = text.size() - 1;
    while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
    const auto byte = static_cast<unsigned char>(text[lead]);
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (text.size() - lead < length) seen.midCharacter = true;
}

// Cut lines at 5 actions a second, stopped after 40 real seconds. At 30 times speed that is 1200
// simulated seconds from 23:59:30, so the run crosses midnight. While it runs, the logs are read
// as Marlox reads them; after the stop every log must be complete and agree with the truth.
TEST(SimulatorCutLines, ReadersMeetCutLinesAndAStoppedRunEndsWithTheTruthsLinesOnly) {
    marlox::testing::TempDir temp;
    const DateFormat format = FixedFormat();
    SimOptions options = Options(temp.Path() / "appdata", 4, 2);
    options.truthFile = temp.Path() / "truth.txt";
    options.duration.reset();
    options.rate = 5;
    options.cutLines = true;
    // Forty seconds at thirty times real time cross one midnight.
    options.start = EncodeDate(2016, 6, 16) + EncodeTime(23, 59, 30);
    options.speed = 30;
    FakeClock real(kNoon);
    ScaledSimClock clock(real, options.start, options.speed);
    std::ostringstream out, err;

    // A reader follows the logs along as Marlox does while the run goes on.
    std::vector<TAccounts> followed;
    for (const std::string& name : MakeAccountNames(4, 42)) {
        followed.emplace_back();
        followed.back().FilePath = options.appData / "Korvex" / "Accounts" / platform::PathFromUtf8(name) / "Log.txt";
    }
    // Every call of the stop callback checks each log's ending. Every 1.5 real seconds it also
    // reads each log, reusing the same TAccounts so that each read continues from the last.
    CutsSeen seen;
    double nextRead = 0;
    const auto stop = [&] {
        for (const TAccounts& account : followed) NoteCut(ReadBytes(account.FilePath), seen);
        if (real.Elapsed() >= nextRead) {
            nextRead = real.Elapsed() + 1.5;
            for (TAccounts& account : followed) {
                const std::string text = ReadBytes(account.FilePath);
                // A log is skipped until it has bytes.
                if (text.empty()) continue;
                // Wherever the last line is cut, the read completes.
                const ReadResult result = testing::ReadWithMarlox(account, format);
                EXPECT_EQ(result.outcome, ReadOutcome::Completed)
                    << "line " << result.badLine << " at " << real.Elapsed() << " s of "
                    << platform::PathToUtf8(account.FilePath);
            }
        }
        // Returning true ends the run once 40 real seconds have passed.
        return real.Elapsed() >= 40;
    };

    ASSERT_EQ(RunSimulator(options, format, clock, out, err, stop), 0) << err.str();

    EXPECT_TRUE(seen.midLine) << "no log ever ended without a line end";
    EXPECT_TRUE(seen.midCharacter) << "no log ever ended inside a character";
    EXPECT_TRUE(seen.midTime) << "no log ever ended inside a bracketed time";
    const auto truth = ParseTruthFile(*options.truthFile);
    const std::int64_t startDay = DayNumber(*options.start);
    // The live actions come to 5 a second for 40 seconds, 200 in all, and some of them must fall
    // after midnight.
    EXPECT_EQ(LiveActions(truth, startDay), 200) << "5 actions a second until the stop at 40 seconds";
    EXPECT_GT(LiveActions(truth, startDay + 1), 0) << "the run did not cross midnight";
    FakeClock sameClock(*options.start);
    std::ostringstream report;
    Simulator rebuilt(options, format, sameClock, report);
    ExpectTruthMatchesLogs(rebuilt, *options.truthFile, format);
    for (std::size_t i = 0; i < followed.size(); ++i) {
        SCOPED_TRACE(rebuilt.Accounts()[i].Name());
        bool wellFormed = false;
        testing::SplitCrLfLines(ReadBytes(followed[i].FilePath), wellFormed);
        EXPECT_TRUE(wellFormed);
        // The last read continues from the reads made during the run, and must end up with the
        // same days as the truth.
        ASSERT_EQ(testing::ReadWithMarlox(followed[i], format).outcome, ReadOutcome::Completed);
        EXPECT_EQ(testing::ReaderDays(followed[i]), truth.at(rebuilt.Accounts()[i].Name()));
    }
}

// After 10 steps with cut lines, the second log must end mid-line. It is then held for 20 steps.
// FinishLines while the hold lasts must report the unfinished line and leave the held log as it
// was, while completing the other log. After the hold is released, FinishLines must complete the
// held log by appending only.
TEST(SimulatorCutLines, AHeldLogKeepsItsRestUntilItCanBeWritten) {
    marlox::testing::TempDir temp;
    const DateFormat format = FixedFormat();
    SimOptions options = Options(temp.Path(), 2, 1);
    options.truthFile = temp.Path() / "truth.txt";
    options.cutLines = true;
    FakeClock clock(kNoon);
    std::ostringstream report;
    Simulator simulator(options, format, clock, report);
    simulator.PrepareAccounts();
    simulator.WriteHistory({});
    simulator.StartLive();
    for (int i = 0; i < 10; ++i) {
        clock.Wait(1);
        ASSERT_TRUE(simulator.LiveStep());
    }
    const AccountLog& held = simulator.Accounts()[1];
    const AccountLog& other = simulator.Accounts()[0];
    ASSERT_FALSE(ReadBytes(held.LogPath()).ends_with("\r\n"));

    std::error_code error;
    auto hold = platform::OpenLogHold(held.LogPath(), error);
    ASSERT_TRUE(hold) << error.message();
    for (int i = 0; i < 20; ++i) {
        clock.Wait(1);
        ASSERT_TRUE(simulator.LiveStep());
    }
    ASSERT_TRUE(held.Stopped());
    const std::string whileHeld = ReadBytes(held.LogPath());
    simulator.FinishLines();
    EXPECT_EQ(report.str(), "task stopped: " + held.Name() +
                                ": log is held\nlast line left unfinished: " + held.Name() + ": log is held\n");
    EXPECT_EQ(ReadBytes(held.LogPath()), whileHeld);
    EXPECT_TRUE(ReadBytes(other.LogPath()).ends_with("\r\n"));

    hold.reset();
    simulator.FinishLines();
    EXPECT_TRUE(ReadBytes(held.LogPath()).starts_with(whileHeld));
    EXPECT_TRUE(ReadBytes(held.LogPath()).ends_with("\r\n"));
    simulator.WriteTruth();
    ExpectTruthMatchesLogs(simulator, *options.truthFile, format);
}

// ------------------------------------------------------------- restarted tasks

struct TasksRun {
    // Each account's log with the header lines removed, one string per account, with lines joined
    // by "\n".
    std::vector<std::string> logsWithoutHeaders;
    std::size_t headers = 0;
    testing::TruthTable truth;
};

// The run always has the same seed, clock and rate: 5 actions a second for 20 seconds. The
// temporary folder is removed when this returns, so everything the test needs is copied into the
// result first.
TasksRun RunWithRestarts(int percent) {
    marlox::testing::TempDir temp;
    const DateFormat format = FixedFormat();
    SimOptions options = Options(temp.Path(), 3, 1);
    options.truthFile = temp.Path() / "truth.txt";
    options.rate = 5;
    options.duration = 20;
    options.restartTasksPercent = percent;
    FakeClock clock(kNoon);
    std::ostringstream out, err;
    EXPECT_EQ(RunSimulator(options, format, clock, out, err, {}), 0) << err.str();

    FakeClock sameClock(kNoon);
    std::ostringstream report;
    Simulator rebuilt(options, format, sameClock, report);
    ExpectTruthMatchesLogs(rebuilt, *options.truthFile, format);
    TasksRun run;
    run.truth = ParseTruthFile(*options.truthFile);
    for (const AccountLog& account : rebuilt.Accounts()) {
        bool wellFormed = false;
        std::string withoutHeaders;
        for (const std::string& line : testing::SplitCrLfLines(ReadBytes(account.LogPath()), wellFormed)) {
            if (line.starts_with("------- Запуск от ")) {
                ++run.headers;
            } else {
                withoutHeaders += line + "\n";
            }
        }
        run.logsWithoutHeaders.push_back(withoutHeaders);
    }
    return run;
}

// Compared with a run without restarts, the extra headers must fall within the case's bounds. The
// non-header lines and the truth must be identical, so the extra headers add nothing else.
TEST(SimulatorRestartTasks, WriteHeadersBeforeTheGivenShareOfActionsAndChangeNothingElse) {
    const TasksRun plain = RunWithRestarts(0);
    struct Case {
        int percent;
        std::size_t fewestExtra, mostExtra;
    };
    // 100 actions in all: 5 a second for 20 seconds.
    for (const Case& c : {Case{30, 10, 50}, Case{100, 100, 100}}) {
        SCOPED_TRACE(c.percent);
        const TasksRun restarted = RunWithRestarts(c.percent);
        EXPECT_GE(restarted.headers - plain.headers, c.fewestExtra);
        EXPECT_LE(restarted.headers - plain.headers, c.mostExtra);
        EXPECT_EQ(restarted.logsWithoutHeaders, plain.logsWithoutHeaders);
        EXPECT_EQ(restarted.truth, plain.truth);
    }
}

}  // namespace
}  // namespace marlox::sim
