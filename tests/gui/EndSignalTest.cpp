// The real marlox ended the way a logout or a shutdown ends it: by a signal.
// It must close as "Выход" does, writing its settings, and exit normally.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "accounts/ReadStateFormat.h"
#include "shell/ReadStateFile.h"
#include "shell/Settings.h"
#include "support/CaseName.h"
#include "support/ChildProcess.h"
#include "support/FileContents.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

using testing::ChildProcess;
using testing::Deadline;
using testing::DeadlineIn;

// Starting a Qt program on a loaded machine can take long; ending must not.
constexpr double kStartPatience = 60;
constexpr double kEndPatience = 10;

bool WaitUntil(const std::function<bool()>& done, Deadline deadline) {
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// An environment variable the child inherits, put back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (before_) {
            setenv(name_, before_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

struct EndSignalCase {
    const char* name;
    int signalNumber;
};

void PrintTo(const EndSignalCase& c, std::ostream* os) { *os << c.name; }

class EndSignalTest : public ::testing::TestWithParam<EndSignalCase> {};

TEST_P(EndSignalTest, ClosesAsExitDoesAndWritesTheSettings) {
    const testing::TempDir configHome;
    configHome.Write("Korvex/Accounts/alice/Log.txt", "");
    const std::filesystem::path appData = configHome.Path() / "Marlox";
    const std::filesystem::path settingsFile = appData / std::string(kSettingsFileName);
    // What a first run leaves: the defaults, as the core writes them.
    const std::filesystem::path expectedFile = configHome.Path() / "expected.ini";
    SaveSettings(Settings::Defaults(), expectedFile);

    const ScopedEnvironment configEnvironment("XDG_CONFIG_HOME", configHome.Path().string());
    const ScopedEnvironment platformEnvironment("QT_QPA_PLATFORM", "offscreen");
    ChildProcess marlox(MARLOX_PATH, {});
    // The folder is made at start-up after the signals are caught and before
    // the settings are read; the event loop answers the signal later.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::is_directory(appData); }, DeadlineIn(kStartPatience)))
        << marlox.Output();
    ASSERT_FALSE(std::filesystem::exists(settingsFile)) << "written before the end";

    marlox.Signal(GetParam().signalNumber);

    EXPECT_EQ(marlox.WaitForExit(DeadlineIn(kEndPatience)), 0) << marlox.Output();
    ASSERT_TRUE(std::filesystem::exists(settingsFile)) << marlox.Output();
    EXPECT_EQ(testing::FileBytes(settingsFile), testing::FileBytes(expectedFile));
    EXPECT_TRUE(LoadSettings(settingsFile) == Settings::Defaults());
}

TEST_P(EndSignalTest, WritesTheReadStateAnew) {
    const testing::TempDir configHome;
    configHome.Write("Korvex/Accounts/alice/Log.txt",
                     "------- Запуск от 09:15 16.06.2016\r\n[09:15:02] Подписались\r\n");
    // A state file the start-up refuses, and says so: then it is known to be
    // past the catching of the signals.
    const std::filesystem::path stateFile = configHome.Write("Marlox/" + std::string(kReadStateFileName), "MRLXREAD");

    const ScopedEnvironment configEnvironment("XDG_CONFIG_HOME", configHome.Path().string());
    const ScopedEnvironment platformEnvironment("QT_QPA_PLATFORM", "offscreen");
    ChildProcess marlox(MARLOX_PATH, {});
    ASSERT_TRUE(marlox.WaitForLine("the read state", DeadlineIn(kStartPatience))) << marlox.Output();

    marlox.Signal(GetParam().signalNumber);

    EXPECT_EQ(marlox.WaitForExit(DeadlineIn(kEndPatience)), 0) << marlox.Output();
    const DecodedReadState written = DecodeReadStateFile(testing::FileBytes(stateFile));
    EXPECT_EQ(written.fault, ReadStateFault::None) << marlox.Output();
    EXPECT_EQ(written.format, kReadStateFormat);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalTest,
                         ::testing::Values(EndSignalCase{"SIGTERM", SIGTERM}, EndSignalCase{"SIGINT", SIGINT},
                                           EndSignalCase{"SIGHUP", SIGHUP}),
                         marlox::testing::CaseName<EndSignalCase>);

}  // namespace
}  // namespace marlox
