// Korvex PRO under Wine against the log lock, with the Windows korvex-sim.exe
// in a Wine prefix writing an account's log: a native hold does not stop it,
// since Wine keeps share modes in its own server; `marlox-cli lock` takes the
// hold inside the prefix, which stops the task, and once it lets go the
// restarted task writes again. Should Wine ever honour native locks, the
// first test says so.
//
// Run by scripts/test-windows with WINEPREFIX (a prefix of its own, its
// server running), KORVEX_SIM_EXE and MARLOX_WINE_CLI (the cross-built
// programs) set, and wine on the PATH.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "support/ChildProcess.h"

namespace marlox {
namespace {

using testing::ChildProcess;
using testing::Deadline;
using testing::DeadlineIn;

// Wine starts its programs slowly on a loaded machine; a passing run takes
// some seconds.
constexpr double kPatience = 60;
// Long enough for a writer at 20 appends a second to show.
constexpr auto kWatch = std::chrono::seconds(2);

std::filesystem::path Required(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / program;
        if (platform::FileExists(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

std::uintmax_t SizeOf(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

bool WaitUntil(const std::function<bool()>& done, Deadline deadline) {
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The prefix's one user folder (Wine names it after the login).
std::string PrefixUser(const std::filesystem::path& prefix) {
    for (const auto& name : platform::ListSubdirectoryNames(prefix / "drive_c" / "users")) {
        if (name != "Public") return name.string();
    }
    return {};
}

class WineHoldTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefix_ = Required("WINEPREFIX");
        wine_ = OnPath("wine");
        const std::filesystem::path simExe = Required("KORVEX_SIM_EXE");
        if (prefix_.empty() || wine_.empty() || simExe.empty() || Required("MARLOX_WINE_CLI").empty())
            GTEST_FAIL() << "needs WINEPREFIX, KORVEX_SIM_EXE, MARLOX_WINE_CLI and wine on the PATH";
        const std::string user = PrefixUser(prefix_);
        ASSERT_FALSE(user.empty()) << "no user folder in " << prefix_;
        // A folder of the test's own: the stage's earlier steps leave other
        // accounts in the prefix's usual one.
        const auto appData = prefix_ / "drive_c" / "users" / user / "marlox-wine-hold-test";
        std::error_code ignored;
        std::filesystem::remove_all(appData, ignored);
        sim_.emplace(wine_, std::vector<std::string>{simExe.string(), "--appdata",
                                                     "C:\\users\\" + user + "\\marlox-wine-hold-test", "--accounts",
                                                     "1", "--history-days", "0", "--rate", "20", "--restart-after",
                                                     "0.5", "--seed", "5", "--replace"});
        ASSERT_TRUE(sim_->WaitForLine("live:", DeadlineIn(kPatience))) << sim_->Output();
        const auto accounts = appData / "Korvex" / "Accounts";
        for (const auto& name : platform::ListSubdirectoryNames(accounts)) {
            name_ = name.string();
            log_ = accounts / name / "Log.txt";
        }
        ASSERT_FALSE(log_.empty()) << "no account in " << accounts;
        ASSERT_TRUE(Grows()) << "the writer does not write";
    }

    void TearDown() override {
        if (!sim_) return;
        sim_->Signal(SIGTERM);
        sim_->WaitForExit(DeadlineIn(kPatience));
    }

    bool Grows() const {
        const auto before = SizeOf(log_);
        return WaitUntil([&] { return SizeOf(log_) > before; }, DeadlineIn(kPatience));
    }
    bool StaysAsItIs() const {
        const auto before = SizeOf(log_);
        std::this_thread::sleep_for(kWatch);
        return SizeOf(log_) == before;
    }

    std::filesystem::path prefix_;
    std::filesystem::path wine_;
    std::optional<ChildProcess> sim_;
    std::string name_;
    std::filesystem::path log_;
};

TEST_F(WineHoldTest, ANativeHoldDoesNotStopTheWineWriter) {
    std::unique_ptr<platform::LogHold> hold;
    // Not in the moment the writer has the log open for an append.
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::error_code error;
            hold = platform::OpenLogHold(log_, error);
            return hold != nullptr;
        },
        DeadlineIn(kPatience)));
    EXPECT_TRUE(Grows()) << "a native hold stopped the Wine writer: the hold inside the prefix may be needless now";
    EXPECT_EQ(sim_->Output().find("task stopped"), std::string::npos) << sim_->Output();
}

TEST_F(WineHoldTest, MarloxCliHoldsInsideThePrefixUntilItLetsGo) {
    std::optional<ChildProcess> lock;
    // Refused in the moment the writer has the log open for an append; tried
    // again as the lock timer would.
    for (int attempt = 0; attempt < 10 && !lock; ++attempt) {
        lock.emplace(MARLOX_CLI_PATH, std::vector<std::string>{"lock", log_.string(), "--seconds", "30"});
        if (lock->WaitForLine("held: " + log_.string(), DeadlineIn(kPatience))) break;
        lock->WaitForExit(DeadlineIn(kPatience));
        lock.reset();
    }
    ASSERT_TRUE(lock) << "marlox-cli lock did not hold " << log_;
    ASSERT_TRUE(sim_->WaitForLine("task stopped: " + name_ + ": log is held", DeadlineIn(kPatience))) << sim_->Output();
    EXPECT_TRUE(StaysAsItIs()) << "the log grew while held inside the prefix";

    lock->Signal(SIGTERM);
    EXPECT_TRUE(lock->WaitForLine("released: " + log_.string(), DeadlineIn(kPatience))) << lock->Output();
    EXPECT_EQ(lock->WaitForExit(DeadlineIn(kPatience)), 0) << lock->Output();
    ASSERT_TRUE(sim_->WaitForLine("task restarted: " + name_, DeadlineIn(kPatience))) << sim_->Output();
    EXPECT_TRUE(Grows()) << "the restarted task does not write";
}

}  // namespace
}  // namespace marlox
