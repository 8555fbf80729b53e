#include "cli/LockCommand.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "cli/CliOptions.h"
#include "limits/BlockFileTable.h"
#include "platform/platform.h"

namespace marlox::cli {

namespace {

constexpr const char* kUsage = "usage: marlox-cli lock LOG [--seconds N]\n";
// How often the wait looks for a stop request.
constexpr auto kWaitSlice = std::chrono::milliseconds(50);

std::atomic<bool> releaseRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void RequestRelease(int) { releaseRequested.store(true); }

// SIGINT and SIGTERM end the hold early, and the handlers before are back
// once the hold is over.
class ReleaseOnSignal {
public:
    ReleaseOnSignal() {
        releaseRequested.store(false);
        previousInt_ = std::signal(SIGINT, RequestRelease);
        previousTerm_ = std::signal(SIGTERM, RequestRelease);
    }
    ~ReleaseOnSignal() {
        std::signal(SIGINT, previousInt_ == SIG_ERR ? SIG_DFL : previousInt_);
        std::signal(SIGTERM, previousTerm_ == SIG_ERR ? SIG_DFL : previousTerm_);
    }
    ReleaseOnSignal(const ReleaseOnSignal&) = delete;
    ReleaseOnSignal& operator=(const ReleaseOnSignal&) = delete;

private:
    void (*previousInt_)(int) = SIG_DFL;
    void (*previousTerm_)(int) = SIG_DFL;
};

std::optional<int> ParseSeconds(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 0) return std::nullopt;
    return value;
}

std::string DescribeHoldFailure(const std::error_code& error) {
    // The lock stands for a sharing violation: someone has the log open for
    // writing at this moment.
    if (error == std::errc::resource_unavailable_try_again || error == std::errc::operation_would_block)
        return "the log is open for writing by another program";
    return platform::ErrorText(error);
}

}  // namespace

int RunLockCommand(int argc, char** argv) {
    std::string logPath;
    std::optional<int> seconds;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" || arg.rfind("--seconds=", 0) == 0) {
            if (seconds) {
                std::cerr << "marlox-cli lock: --seconds given twice\n" << kUsage;
                return kExitUsage;
            }
            std::string value;
            if (arg == "--seconds") {
                if (i + 1 >= argc) {
                    std::cerr << "marlox-cli lock: --seconds needs a value\n" << kUsage;
                    return kExitUsage;
                }
                value = argv[++i];
            } else {
                value = arg.substr(std::string_view("--seconds=").size());
            }
            seconds = ParseSeconds(value);
            if (!seconds) {
                std::cerr << "marlox-cli lock: --seconds must be a whole number from 0: " << value << "\n" << kUsage;
                return kExitUsage;
            }
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::cerr << "marlox-cli lock: unknown option '" << arg << "'\n" << kUsage;
            return kExitUsage;
        } else if (logPath.empty()) {
            logPath = arg;
        } else {
            std::cerr << "marlox-cli lock: one LOG only\n" << kUsage;
            return kExitUsage;
        }
    }
    if (logPath.empty()) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    const int holdSeconds = seconds.value_or(kBlockHoldSeconds);

    std::error_code error;
    std::unique_ptr<platform::LogHold> hold = platform::OpenLogHold(platform::PathFromUtf8(logPath), error);
    if (!hold) {
        std::cerr << "marlox-cli lock: cannot hold " << logPath << ": " << DescribeHoldFailure(error) << "\n";
        return kExitFailure;
    }

    {
        ReleaseOnSignal releaseOnSignal;
        std::cout << "held: " << logPath << " for " << holdSeconds << " s" << std::endl;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(holdSeconds);
        while (!releaseRequested.load()) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= until) break;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, kWaitSlice));
        }
        hold.reset();
    }
    std::cout << "released: " << logPath << std::endl;
    return kExitOk;
}

}  // namespace marlox::cli
