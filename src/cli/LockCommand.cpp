/*
 * Parses LOG and --seconds, takes the hold on the log that the limit watch takes, prints that it
 * is held, then waits out the time or a SIGINT or SIGTERM before letting go and saying so. A
 * file-scope flag joins the signal handler to the wait loop. ReleaseOnSignal clears that flag and
 * puts its handlers in for the span of the hold, then puts the earlier handlers back. The hold is
 * let go while the handlers are still in place.
 */
#include "cli/LockCommand.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "cli/ExitCodes.h"
#include "cli/OptionValues.h"
#include "limits/BlockFileTable.h"
#include "limits/LogHold.h"
#include "platform/platform.h"

namespace marlox::cli {

namespace {

constexpr std::string_view kAbout =
    "Holds LOG against Korvex PRO's writes with the lock the limit watch takes (the task writing it stops; "
    "for a log inside a Wine prefix, by running the Windows marlox-cli.exe there under Wine), "
    "prints \"held: LOG for N s\", lets go after N seconds or on SIGINT or SIGTERM and prints \"released: LOG\".";
// How often the wait looks for a stop request.
constexpr auto kWaitSlice = std::chrono::milliseconds(50);

// Only RequestRelease sets it and only the wait loop reads it; a signal handler may only touch a
// lock-free atomic, which the check below makes sure of.
std::atomic<bool> releaseRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void RequestRelease(int) { releaseRequested.store(true); }

// SIGINT and SIGTERM end the hold early, and the handlers before are back
// once the hold is over.
class ReleaseOnSignal {
public:
    ReleaseOnSignal() {
        // A request left over from an earlier hold is cleared before the handlers go in, so that a
        // new hold does not end at once.
        releaseRequested.store(false);
        previousInt_ = std::signal(SIGINT, RequestRelease);
        previousTerm_ = std::signal(SIGTERM, RequestRelease);
    }
    ~ReleaseOnSignal() {
        // std::signal answers SIG_ERR when it could not install a handler; in that case the
        // default handler goes back in place of the unknown earlier one.
        std::signal(SIGINT, previousInt_ == SIG_ERR ? SIG_DFL : previousInt_);
        std::signal(SIGTERM, previousTerm_ == SIG_ERR ? SIG_DFL : previousTerm_);
    }
    ReleaseOnSignal(const ReleaseOnSignal&) = delete;
    ReleaseOnSignal& operator=(const ReleaseOnSignal&) = delete;

private:
    void (*previousInt_)(int) = SIG_DFL;
    void (*previousTerm_)(int) = SIG_DFL;
};

struct LockArguments {
    std::string logPath;
    int seconds = kBlockHoldSeconds;
};

OptionParser LockParser(LockArguments& into) {
    return OptionParser(
        "marlox-cli lock", {{"LOG", "the account's Log.txt", StoreText(into.logPath, "no LOG given")}},
        {Valued("--seconds", "N", "how long to hold it (default 60)",
                StoreNumber<int>(
                    into.seconds, [](int n) { return n >= 0; }, "--seconds must be a whole number from 0"))});
}

// Sleeps in slices of at most 50 ms, so a stop request is seen within about that time; 60 seconds
// is about 1200 slices. With 0 seconds the first check finds the deadline passed and returns at
// once.
void WaitForReleaseOrTimeout(int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!releaseRequested.load()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) break;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, kWaitSlice));
    }
}

std::string DescribeHoldFailure(const std::error_code& error) {
    // The lock stands for a sharing violation: someone has the log open for
    // writing at this moment.
    if (error == std::errc::resource_unavailable_try_again || error == std::errc::operation_would_block)
        return "the log is open for writing by another program";
    return platform::ErrorText(error);
}

}  // namespace

int RunLockCommand(Arguments args, std::ostream& out, std::ostream& err) {
    LockArguments arguments;
    const OptionParser parser = LockParser(arguments);
    if (const auto stop = ParseCommandLine(parser, kAbout, args, out, err)) return *stop;
    const std::string& logPath = arguments.logPath;

    std::error_code error;
    // Inside a Wine prefix the Windows program holding the log lets go a
    // little after this one would, should this one be killed.
    constexpr int kWineHoldMarginSeconds = 5;
    // The hold is asked for 5 seconds more than the wait. A failed open leaves `hold` null and
    // puts its reason in `error`.
    std::unique_ptr<platform::LogHold> hold =
        OpenLogHoldFor(platform::PathFromUtf8(logPath), arguments.seconds + kWineHoldMarginSeconds, error);
    if (!hold)
        return ReportFailure(parser, "cannot hold " + logPath + ": " + DescribeHoldFailure(error), kExitUsageOrFile,
                             err);
    {
        // hold.reset() runs inside this scope, so a signal that comes while the log is let go
        // still only sets the flag; the earlier handlers come back after that.
        ReleaseOnSignal releaseOnSignal;
        out << "held: " << logPath << " for " << arguments.seconds << " s" << std::endl;
        WaitForReleaseOrTimeout(arguments.seconds);
        hold.reset();
    }
    out << "released: " << logPath << std::endl;
    return kExitOk;
}

std::string LockCommandUsage() {
    LockArguments unused;
    return LockParser(unused).Usage();
}

}  // namespace marlox::cli
