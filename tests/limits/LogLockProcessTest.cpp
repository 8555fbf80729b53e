// The log lock against a writer in another process: korvex-sim appends to an
// account's log the way Korvex PRO does, and a hold taken by the lock table,
// by `marlox-cli lock` or by `marlox-cli watch --stop-on-limit` refuses its
// appends and stops its task.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "accounts/LogReader.h"
#include "limits/BlockFileTable.h"
#include "platform/platform.h"
#include "support/CaseName.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

using testing::ChildProcess;
using testing::Deadline;
using testing::DeadlineIn;

// Long enough for a loaded machine; a passing run takes a few seconds.
constexpr double kPatience = 60;

// The day-month-year order and the colon match the --date-format and --time-separator given to the
// simulator and to the watch, so the reader parses the lines the simulator writes.
const DateFormat kFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'});

// Polls every 20 ms until done returns true, giving up with false once the steady clock reaches
// the deadline; done is checked before the deadline, so a condition met at the last poll still
// counts.
bool WaitUntil(const std::function<bool()>& done, Deadline deadline) {
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Returns 0 instead of throwing when the file cannot be measured, for example before the simulator
// has created it, so checks like SizeOf(log) > 400 simply stay false.
std::uintmax_t SizeOf(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

// A simulator writing 20 actions a second to one account, restarting a
// stopped task half a second after it stopped.
class SimulatedAccount {
public:
    // Starts the simulator with one account, no history and a fixed seed, then waits for its
    // "live:" line before looking for the account folder. If that line never comes, log_ stays
    // empty and Running() reports false, which each test asserts before using the account. With
    // more than one folder, the last one listed would win.
    explicit SimulatedAccount(const std::filesystem::path& appData)
        : sim_(KORVEX_SIM_PATH,
               {"--appdata", appData.string(), "--accounts", "1", "--history-days", "0", "--rate", "20",
                "--restart-after", "0.5", "--seed", "5", "--date-format", "dd.MM.yyyy", "--time-separator", ":"}) {
        if (!sim_.WaitForLine("live:", DeadlineIn(kPatience))) return;
        for (const auto& folder : std::filesystem::directory_iterator(appData / "Korvex" / "Accounts")) {
            name_ = platform::PathToUtf8(folder.path().filename());
            log_ = folder.path() / "Log.txt";
        }
    }

    bool Running() const { return !log_.empty(); }
    const std::string& Name() const { return name_; }
    const std::filesystem::path& Log() const { return log_; }
    ChildProcess& Process() { return sim_; }

    // The log grows past `size`.
    bool GrowsPast(std::uintmax_t size) {
        // Waits up to kPatience for the log to pass size bytes; a missing log counts as size 0.
        return WaitUntil([&] { return SizeOf(log_) > size; }, DeadlineIn(kPatience));
    }

private:
    ChildProcess sim_;
    std::string name_;
    std::filesystem::path log_;
};

// What every hold must do to the running simulator: its next append is
// refused and its task stops, the log stays as it was through a refused
// restart, and the reader still reads it.
void ExpectTaskStoppedByTheHold(SimulatedAccount& account, std::uintmax_t& sizeWhileHeld) {
    // The order matters: the stop line, then the size snapshot, then the refused-restart line that
    // --restart-after 0.5 brings about half a second later. The size check after it proves that a
    // restart attempt under the hold added nothing.
    ChildProcess& sim = account.Process();
    ASSERT_TRUE(sim.WaitForLine("task stopped: " + account.Name() + ": log is held", DeadlineIn(kPatience)))
        << sim.Output();
    sizeWhileHeld = SizeOf(account.Log());
    ASSERT_TRUE(sim.WaitForLine("task restart refused: " + account.Name() + ": log is held", DeadlineIn(kPatience)))
        << sim.Output();
    EXPECT_EQ(SizeOf(account.Log()), sizeWhileHeld) << "the log grew while held";

    // Reads the whole log from offset 0 with throttling off while the hold is still in place,
    // which shows that a hold does not shut out readers.
    TAccounts read;
    read.Name = account.Name();
    read.FilePath = account.Log();
    LogReaderOptions options;
    options.format = kFormat;
    options.throttle = false;
    EXPECT_EQ(LogReader(options).Read(0, read).outcome, ReadOutcome::Completed) << "a held log must stay readable";
    // At least one add, delete or like must be counted for that day, so the read parsed real
    // appends rather than just finishing on an empty log.
    const TDayEvents& today = read.Day(read.DateCount);
    EXPECT_GT(today.countAdd + today.countDel + today.countLike, 0);
}

// The 200 bytes beyond the held size must come from new appends after the restart. SIGTERM then
// has to end the simulator with exit code 0.
void ExpectRestartedTaskWrites(SimulatedAccount& account, std::uintmax_t sizeWhileHeld) {
    ChildProcess& sim = account.Process();
    ASSERT_TRUE(sim.WaitForLine("task restarted: " + account.Name(), DeadlineIn(kPatience))) << sim.Output();
    EXPECT_TRUE(account.GrowsPast(sizeWhileHeld + 200)) << "the restarted task does not write";
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.WaitForExit(DeadlineIn(kPatience)), 0) << sim.Output();
}

TEST(LogLockProcessTest, ALockEntryStopsTheWritersTaskUntilItsRelease) {
    marlox::testing::TempDir temp;
    SimulatedAccount account(temp.Path());
    ASSERT_TRUE(account.Running()) << account.Process().Output();
    ASSERT_TRUE(account.GrowsPast(400)) << "appends before the hold";

    BlockFileTable table;  // the platform's own lock
    const TDateTime made = FromLocal(platform::LocalNow());
    // Add must return entry 1 here, and the first tick after it must report exactly one Held
    // event; the error message is printed only to explain a failure.
    ASSERT_EQ(table.Add(account.Log(), made), 1);
    const auto opened = table.Tick(made + 3 / kSecondsPerDay);
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(opened[0].kind, BlockEventKind::Held) << opened[0].error.message();

    std::uintmax_t sizeWhileHeld = 0;
    ExpectTaskStoppedByTheHold(account, sizeWhileHeld);

    // A later tick must release the entry and report one Released event, after which the
    // simulator's task has to come back.
    const auto released = table.Tick(made + 63 / kSecondsPerDay);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].kind, BlockEventKind::Released);
    ExpectRestartedTaskWrites(account, sizeWhileHeld);
}

TEST(LogLockProcessTest, CommandLineLockStopsTheWritersTaskUntilItLetsGo) {
    marlox::testing::TempDir temp;
    SimulatedAccount account(temp.Path());
    ASSERT_TRUE(account.Running()) << account.Process().Output();
    ASSERT_TRUE(account.GrowsPast(400)) << "appends before the hold";

    // Without --seconds the command announces a 60-second hold; the test waits for that line
    // before expecting anything from the simulator.
    ChildProcess lock(MARLOX_CLI_PATH, {"lock", account.Log().string()});
    ASSERT_TRUE(lock.WaitForLine("held: " + account.Log().string() + " for 60 s", DeadlineIn(kPatience)))
        << lock.Output();
    std::uintmax_t sizeWhileHeld = 0;
    ExpectTaskStoppedByTheHold(account, sizeWhileHeld);

    std::error_code error;
    // An append from the test process is refused too, so the hold blocks any shared writer and not
    // only the simulator.
    EXPECT_FALSE(platform::AppendSharedWrite(account.Log(), "x\r\n", error)) << "written while the command holds";
    // Holds share reading: a second one is taken at the same time.
    ChildProcess second(MARLOX_CLI_PATH, {"lock", account.Log().string(), "--seconds", "0"});
    // With --seconds 0 this second command takes its hold and lets go at once; exit code 0 shows
    // that it succeeded while the first hold was still in place.
    EXPECT_EQ(second.WaitForExit(DeadlineIn(kPatience)), 0) << second.Output();

    // SIGTERM ends the hold before its 60 seconds are up; the command must still print its
    // released line and exit with 0.
    lock.Signal(SIGTERM);
    EXPECT_TRUE(lock.WaitForLine("released: " + account.Log().string(), DeadlineIn(kPatience))) << lock.Output();
    EXPECT_EQ(lock.WaitForExit(DeadlineIn(kPatience)), 0) << lock.Output();
    ExpectRestartedTaskWrites(account, sizeWhileHeld);
}

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one character after each match, so overlapping matches count: "aa" in
    // "aaa" gives 2.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(LogLockProcessTest, WatchStopOnLimitStopsTheWritersTaskUntilTheWatchEnds) {
    marlox::testing::TempDir temp;
    SimulatedAccount account(temp.Path());
    ASSERT_TRUE(account.Running()) << account.Process().Output();
    // Well over limits of 5 by the watch's first read.
    ASSERT_TRUE(account.GrowsPast(2000)) << "appends before the watch";

    // Limits of 5 with --stop-on-limit and a one-second interval: the watch must first report the
    // account over its limit, then hold its log.
    ChildProcess watch(MARLOX_CLI_PATH,
                       {"watch", "--appdata", temp.Path().string(), "--limits", "5,5,5", "--stop-on-limit",
                        "--interval", "1", "--date-format", "dd.MM.yyyy", "--time-separator", ":"});
    // The trailing space keeps a longer account name that begins with this one from matching.
    ASSERT_TRUE(watch.WaitForLine(" limit " + account.Name() + " ", DeadlineIn(kPatience))) << watch.Output();
    ASSERT_TRUE(watch.WaitForLine(" held " + account.Name(), DeadlineIn(kPatience))) << watch.Output();
    std::uintmax_t sizeWhileHeld = 0;
    ExpectTaskStoppedByTheHold(account, sizeWhileHeld);
    // A few more of the watch's cycles over the stopped account.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(SizeOf(account.Log()), sizeWhileHeld) << "the log grew while the watch held it";

    watch.Signal(SIGTERM);
    EXPECT_EQ(watch.WaitForExit(DeadlineIn(kPatience)), 0) << watch.Output();
    // Each of limit, held and released must appear exactly once, so the later cycles over an
    // account that is already held report nothing new. The "\n" ending the held and released
    // patterns pins the name to the end of the line, and no "open failed" may appear at all.
    const std::string told = watch.Output();
    EXPECT_EQ(CountOf(told, " limit " + account.Name() + " "), 1u) << told;
    EXPECT_EQ(CountOf(told, " held " + account.Name() + "\n"), 1u) << told;
    EXPECT_EQ(CountOf(told, " released " + account.Name() + "\n"), 1u) << told;
    EXPECT_EQ(told.find("open failed"), std::string::npos) << told;
    ExpectRestartedTaskWrites(account, sizeWhileHeld);
}

TEST(LogLockCommandTest, LetsGoByItselfWhenItsTimeIsUp) {
    marlox::testing::TempDir temp;
    // The log only has to exist; its single header line is there so the file is not empty.
    const auto log = temp.Write("acc/Log.txt", "------- Запуск от 12:00 16.06.2016\r\n");
    ChildProcess lock(MARLOX_CLI_PATH, {"lock", log.string(), "--seconds", "0"});
    EXPECT_EQ(lock.WaitForExit(DeadlineIn(kPatience)), 0) << lock.Output();
    // The output must be exactly these two lines, in this order, with nothing else.
    EXPECT_EQ(lock.Output(), "held: " + log.string() + " for 0 s\nreleased: " + log.string() + "\n");
    std::error_code error;
    // The append must succeed after the command has exited, which shows that the hold was really
    // let go.
    EXPECT_TRUE(platform::AppendSharedWrite(log, "[12:00:01] x\r\n", error)) << error.message();
}

struct CommandCase {
    const char* name;
    std::vector<std::string> args;  // "LOG" stands for a real log, "DIR" for a folder
    int exitCode;
    const char* expectedInOutput;
};

// Lets gtest print a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class LogLockCommandErrorTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(LogLockCommandErrorTest, ExitsWithAClearMessage) {
    marlox::testing::TempDir temp;
    const auto log = temp.Write("acc/Log.txt", "x\r\n");
    std::vector<std::string> args{"lock"};
    // Each placeholder is replaced by a path in this test's temporary folder, so the cases can be
    // written as fixed values.
    for (const std::string& arg : GetParam().args) {
        args.push_back(arg == "LOG" ? log.string() : arg == "DIR" ? temp.Path().string() : arg);
    }
    ChildProcess lock(MARLOX_CLI_PATH, args);
    EXPECT_EQ(lock.WaitForExit(DeadlineIn(kPatience)), GetParam().exitCode) << lock.Output();
    EXPECT_NE(lock.Output().find(GetParam().expectedInOutput), std::string::npos) << lock.Output();
    // No case may print "held:": every bad call fails before any hold is taken.
    EXPECT_EQ(lock.Output().find("held:"), std::string::npos) << lock.Output();
}

// Every case expects exit code 2. In seconds_twice, "--seconds 1" and "--seconds=2" are two
// spellings of the same option and must be caught as a repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogLockCommandErrorTest,
    ::testing::Values(CommandCase{"no_log", {}, 2, "usage: marlox-cli lock LOG [--seconds N]"},
                      CommandCase{"missing_log", {"/nonexistent/Log.txt"}, 2, "cannot hold /nonexistent/Log.txt"},
                      CommandCase{"folder", {"DIR"}, 2, "cannot hold"},
                      CommandCase{"negative_seconds", {"LOG", "--seconds", "-5"}, 2, "--seconds"},
                      CommandCase{"fractional_seconds", {"LOG", "--seconds", "1.5"}, 2, "--seconds"},
                      CommandCase{"seconds_without_value", {"LOG", "--seconds"}, 2, "needs a value"},
                      CommandCase{"seconds_twice", {"LOG", "--seconds", "1", "--seconds=2"}, 2, "twice"},
                      CommandCase{"two_logs", {"LOG", "LOG"}, 2, "one LOG only"},
                      CommandCase{"unknown_option", {"LOG", "--minutes", "1"}, 2, "unknown option"}),
    marlox::testing::CaseName<CommandCase>);

}  // namespace
}  // namespace marlox
