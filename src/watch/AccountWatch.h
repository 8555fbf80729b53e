#pragma once
// The unattended limit watch: every cycle finds the accounts (new folders
// included), reads every account's log incrementally with the window's
// reader and runs the window's limit check over every account; between
// cycles the lock table is ticked as the window's lock timer ticks it. What
// changes is told as events, one per change, never one per cycle or tick.
//
// One thread; the moment of everything comes from the injected clock. A log
// that cannot be read or held fails on its own: the reads and opens do not
// wait, and the other accounts go on.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "accounts/AccountTable.h"
#include "accounts/DailyLimits.h"
#include "accounts/DateText.h"
#include "accounts/HourlyLimits.h"
#include "accounts/LogReader.h"
#include "accounts/TDateTime.h"
#include "limits/BlockFileTable.h"
#include "limits/LimitWatch.h"
#include "platform/platform.h"
#include "watch/ActionTotals.h"
#include "watch/LogStamp.h"
#include "watch/WatchEvent.h"
#include "watch/WatchSnapshot.h"

namespace marlox::watch {

using LogOpener =
    std::function<std::unique_ptr<platform::SharedReadFile>(const std::filesystem::path&, std::error_code&)>;

struct WatchConfig {
    std::filesystem::path accountsDir;
    DailyLimits limits;
    HourlyLimits hourLimits;   // none unless given
    bool stopOnLimit = false;  // hold the log of an account that goes over a limit
    DateFormat format = DateFormat(platform::RegionalFormat{});
    const platform::CodePage* codePage = nullptr;  // the system's when null
    Clock clock = SystemClock();
    // How logs are read and held; tests put faults in here. A log is held
    // as the window's lock holds it: natively, or inside its Wine prefix.
    LogOpener openLog = platform::OpenSharedRead;
    LogHoldOpener holdLog = LockTableOpener();
    // How long a read took; the steady clock's when empty.
    std::function<std::chrono::steady_clock::time_point()> stopwatch;
};

struct CycleReport {
    std::vector<WatchEvent> events;
    std::vector<double> readSeconds;  // one per log actually read
    int accountsAdded = 0;
    int accountsIgnored = 0;  // folders beyond the table's capacity
};

class AccountWatch {
public:
    explicit AccountWatch(WatchConfig config);
    AccountWatch(const AccountWatch&) = delete;
    AccountWatch& operator=(const AccountWatch&) = delete;

    // One cycle: discovery, a read of every account whose log changed, the
    // limit check of every account.
    CycleReport RunCycle();
    // One tick of the lock table (every 5 seconds).
    std::vector<WatchEvent> TickLocks();
    // Lets every held log go: the watch is ending.
    std::vector<WatchEvent> ReleaseAll();

    WatchSnapshot Snapshot();
    const AccountTable& Accounts() const { return accounts_; }
    const BlockFileTable& Locks() const { return locks_; }

private:
    enum class ReadHealth { Readable, Unreadable };
    struct Watched {
        std::string name;  // the folder's name, UTF-8
        std::optional<LogStamp> lastRead;
        ActionTotals totals;
        ReadHealth health = ReadHealth::Readable;
        std::uint64_t readFailures = 0;
        std::array<TDateTime, kActionKindCount> lastMoment{};
        std::array<std::optional<double>, kActionKindCount> lastUnix{};
    };

    void Discover(CycleReport& report);
    void ReadAccount(int id, CycleReport& report);
    void NoteReadHealth(int id, ReadHealth health, const std::string& reason, CycleReport& report);
    void CheckAccount(int id, CycleReport& report);
    std::vector<WatchEvent> LockEvents(const std::vector<BlockEvent>& events, TDateTime now) const;
    std::chrono::steady_clock::time_point StopwatchNow() const;
    LogReader MakeReader();
    AccountFigures FiguresOf(int id, TDateTime now, const std::vector<bool>& held);

    WatchConfig config_;
    const platform::CodePage& codePage_;
    std::error_code lastOpenError_;  // of the read under way
    LogReader reader_;
    AccountTable accounts_;
    std::vector<Watched> watched_;
    std::vector<std::string> names_;  // by account index, for the lock events
    BlockFileTable locks_;
    LimitWatch limitWatch_;
};

}  // namespace marlox::watch
