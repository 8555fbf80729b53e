// The hold inside a Wine prefix as a process: a stand-in for `wine` on the
// PATH answers as the Windows `marlox-cli lock` would, so what Marlox starts,
// how it reads the answer and how it ends the hold show without Wine itself,
// for the lock table and for `marlox-cli watch`.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "limits/BlockFileTable.h"
#include "limits/LogHold.h"
#include "platform/platform.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

using testing::TempDir;

// Puts an environment variable for the test's length.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) before_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (before_) {
            setenv(name_, before_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class WineHoldProcessTest : public ::testing::Test {
protected:
    WineHoldProcessTest()
        : prefix_(dir_.Path() / "prefix"),
          log_(dir_.Write("prefix/drive_c/users/anna/AppData/Roaming/Korvex/Accounts/bob/Log.txt", "x")),
          cli_(dir_.Write("lib/marlox-cli.exe", "MZ")),
          // The stand-in first; the system's folders for what it runs.
          pathValue_((dir_.Path() / "bin").string() + ":/usr/bin:/bin"),
          path_("PATH", pathValue_),
          cliVariable_("MARLOX_WINE_CLI", cli_.string()) {
        dir_.Write("prefix/system.reg", "WINE REGISTRY Version 2\n");
    }

    // `wine` on the PATH: it notes how it was called and its process id, then
    // runs `answer` in the shell.
    void FakeWine(const std::string& answer) const {
        const auto wine = dir_.Write("bin/wine",
                                     "#!/bin/sh\n"
                                     "printf '%s\\n' \"$WINEPREFIX\" \"$@\" > \"$0.args\"\n"
                                     "echo $$ > \"$0.pid\"\n" +
                                         answer + "\n");
        chmod(wine.c_str(), 0755);
    }
    std::string Called() const { return Contents(dir_.Path() / "bin" / "wine.args"); }
    pid_t FakePid() const { return static_cast<pid_t>(std::stol(Contents(dir_.Path() / "bin" / "wine.pid"))); }

    TempDir dir_;
    std::filesystem::path prefix_;
    std::filesystem::path log_;
    std::filesystem::path cli_;
    std::string pathValue_;
    ScopedVariable path_;
    ScopedVariable cliVariable_;
};

TEST_F(WineHoldProcessTest, RunsTheWindowsLockInThePrefixAndEndsItOnRelease) {
    FakeWine("echo \"held: $3 for $5 s\"\nexec sleep 30");
    std::error_code error;
    auto hold = OpenLogHoldFor(log_, 70, error);
    ASSERT_NE(hold, nullptr) << error.message();
    EXPECT_EQ(Called(),
              prefix_.string() + "\n" + cli_.string() +
                  "\nlock\nC:\\users\\anna\\AppData\\Roaming\\Korvex\\Accounts\\bob\\Log.txt\n--seconds\n70\n");
    const pid_t holder = FakePid();
    EXPECT_EQ(kill(holder, 0), 0) << "the holder ended while the hold lasts";
    hold.reset();
    EXPECT_EQ(kill(holder, 0), -1) << "the holder outlived the hold";
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(WineHoldProcessTest, ARefusalIsALogInUse) {
    struct Case {
        const char* name;
        std::string answer;
    };
    const Case cases[] = {
        {"ends", "echo 'marlox-cli lock: cannot hold it' >&2\nexit 2"},
        {"says something else", "echo 'cannot hold it'\nexec sleep 30"},
        // Its output stays open in a program it started: its end tells.
        {"ends leaving a program behind", "sleep 30 &\necho $! > \"$0.left\"\nexit 2"},
    };
    for (const Case& c : cases) {
        FakeWine(c.answer);
        std::error_code error;
        EXPECT_EQ(OpenLogHoldFor(log_, 70, error), nullptr) << c.name;
        EXPECT_EQ(error, std::errc::resource_unavailable_try_again) << c.name << ": " << error.message();
    }
    kill(static_cast<pid_t>(std::stol(Contents(dir_.Path() / "bin" / "wine.left"))), SIGKILL);
}

TEST_F(WineHoldProcessTest, WhatIsMissingIsTold) {
    FakeWine("echo held: ; exec sleep 30");
    struct Case {
        const char* name;
        std::filesystem::path log;
        std::string cli;
        std::string path;
        std::error_code expected;
    };
    const Case cases[] = {
        {"no log", prefix_ / "drive_c" / "gone.txt", cli_.string(), pathValue_,
         std::make_error_code(std::errc::no_such_file_or_directory)},
        {"no marlox-cli.exe", log_, (dir_.Path() / "none.exe").string(), pathValue_, WineHoldError::WindowsCliMissing},
        {"no wine", log_, cli_.string(), (dir_.Path() / "empty").string(), WineHoldError::WineMissing},
    };
    for (const Case& c : cases) {
        const ScopedVariable cli("MARLOX_WINE_CLI", c.cli);
        const ScopedVariable path("PATH", c.path);
        std::error_code error;
        EXPECT_EQ(OpenLogHoldFor(c.log, 70, error), nullptr) << c.name;
        EXPECT_EQ(error, c.expected) << c.name << ": " << error.message();
    }
}

// Ticks `table` at moments a tenth of a second apart from `from` until an
// event comes, for up to `patience` seconds of real time: the events.
std::vector<BlockEvent> TickUntilTold(BlockFileTable& table, TDateTime from, double patience) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
    for (int tick = 0;; ++tick) {
        auto events = table.Tick(from + tick * 0.1 / kSecondsPerDay);
        if (!events.empty() || std::chrono::steady_clock::now() > until) return events;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TEST_F(WineHoldProcessTest, TheLockTableTellsAFailedStartOnceAndHoldsWhenWineIsThere) {
    BlockFileTable table;
    const TDateTime start = 42000.5;
    const int entry = table.Add(log_, start);
    {
        const ScopedVariable path("PATH", (dir_.Path() / "empty").string());
        const auto first = table.Tick(start);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].kind, BlockEventKind::OpenFailed);
        EXPECT_EQ(first[0].error, WineHoldError::WineMissing);
        EXPECT_NE(LockFailureNote("bob", first[0].error).find("не установлен Wine"), std::string::npos);
        EXPECT_TRUE(table.Tick(start + 5 / kSecondsPerDay).empty()) << "a failure is told once";
    }
    FakeWine("echo \"held: $3\"\nexec sleep 30");
    const auto held = TickUntilTold(table, start + 10 / kSecondsPerDay, 10);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].kind, BlockEventKind::FailureCleared);
    EXPECT_EQ(held[1].kind, BlockEventKind::Held);
    EXPECT_EQ(table[entry].state, BlockState::Held);
    const pid_t holder = FakePid();
    const auto released = table.Tick(start + 61 / kSecondsPerDay);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].kind, BlockEventKind::Released);
    EXPECT_EQ(kill(holder, 0), -1) << "the holder outlived the release";
}

// Wine answers only once the test lets it: a tick that waited for the answer
// would come back with it not confirmed in time, never with the hold starting.
TEST_F(WineHoldProcessTest, TheLockTableDoesNotWaitForWinesAnswer) {
    FakeWine("while [ ! -e \"$0.go\" ]; do sleep 0.05; done\necho \"held: $3\"\nexec sleep 30");
    BlockFileTable table;
    const TDateTime start = 42000.5;
    table.Add(log_, start);
    EXPECT_TRUE(table.TryNow(1, start).empty());
    EXPECT_TRUE(table.Tick(start + 5 / kSecondsPerDay).empty());
    EXPECT_EQ(table[1].state, BlockState::Starting);

    dir_.Write("bin/wine.go", "");
    const auto held = TickUntilTold(table, start + 10 / kSecondsPerDay, 10);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].kind, BlockEventKind::Held);
    const pid_t holder = FakePid();
    EXPECT_EQ(table.ReleaseAll(start + 20 / kSecondsPerDay).size(), 1u);
    EXPECT_EQ(kill(holder, 0), -1) << "the holder outlived the release";
}

// A Wine that never answers is ended when its time is up, told once, and
// started again at the next tick.
TEST_F(WineHoldProcessTest, TheLockTableEndsAWineThatNeverAnswers) {
    FakeWine("exec sleep 30");
    BlockFileTable table;
    const TDateTime start = 42000.5;
    table.Add(log_, start);
    EXPECT_TRUE(table.Tick(start).empty());
    ASSERT_TRUE(TickUntilTold(table, start, 2).empty()) << "told before its time was up";
    const pid_t first = FakePid();
    const auto late = table.Tick(start + (kWineAnswerSeconds + 5) / kSecondsPerDay);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].kind, BlockEventKind::OpenFailed);
    EXPECT_EQ(late[0].error, WineHoldError::NoAnswer);
    EXPECT_EQ(kill(first, 0), -1) << "a Wine that never answered was left running";
    EXPECT_EQ(table[1].state, BlockState::Pending);
    EXPECT_TRUE(table.Tick(start + (kWineAnswerSeconds + 10) / kSecondsPerDay).empty());
    EXPECT_EQ(table[1].state, BlockState::Starting) << "not started again at the next tick";
}

// `follows` follow lines stamped with the local time now, so that the limit
// check finds them current.
std::string FollowsNow(int follows) {
    const platform::LocalDateTime now = platform::LocalNow();
    char header[64], line[64];
    std::snprintf(header, sizeof header, "------- Запуск от %02d:%02d %02d.%02d.%04d\n", now.hour, now.minute, now.day,
                  now.month, now.year);
    std::snprintf(line, sizeof line, "[%02d:%02d:%02d] Подписались на @user\n", now.hour, now.minute, now.second);
    std::string text = header;
    for (int i = 0; i < follows; ++i) text += line;
    return text;
}

// `marlox-cli watch --stop-on-limit` over accounts inside a prefix holds an
// account's log the way the window's lock does: inside the prefix.
TEST_F(WineHoldProcessTest, TheWatchHoldsALogInsideItsPrefix) {
    FakeWine("echo \"held: $3\"\nexec sleep 30");
    dir_.Write("prefix/drive_c/users/anna/AppData/Roaming/Korvex/Accounts/bob/Log.txt", FollowsNow(3));
    marlox::testing::ChildProcess watch(
        MARLOX_CLI_PATH,
        {"watch", "--appdata", (prefix_ / "drive_c/users/anna/AppData/Roaming").string(), "--limits", "2,2,2",
         "--stop-on-limit", "--interval", "1", "--date-format", "dd.MM.yyyy", "--time-separator", ":"});
    constexpr double kPatience = 60;
    ASSERT_TRUE(watch.WaitForLine(" held bob", marlox::testing::DeadlineIn(kPatience))) << watch.Output();
    EXPECT_EQ(Called(),
              prefix_.string() + "\n" + cli_.string() +
                  "\nlock\nC:\\users\\anna\\AppData\\Roaming\\Korvex\\Accounts\\bob\\Log.txt\n--seconds\n70\n");
    const pid_t holder = FakePid();
    EXPECT_EQ(kill(holder, 0), 0) << "the holder ended while the hold lasts";

    watch.Signal(SIGTERM);
    EXPECT_EQ(watch.WaitForExit(marlox::testing::DeadlineIn(kPatience)), 0) << watch.Output();
    EXPECT_NE(watch.Output().find(" released bob\n"), std::string::npos) << watch.Output();
    EXPECT_EQ(kill(holder, 0), -1) << "the holder outlived the watch";
}

}  // namespace
}  // namespace marlox
