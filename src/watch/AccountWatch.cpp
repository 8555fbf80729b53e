/*
 * Drives the unattended watch: RunCycle discovers account folders, reads each log that changed,
 * then checks limits, so every check sees the counts of the cycle's own reads. A Watched entry per
 * account, kept parallel to the account table by index, remembers the last completed read's stamp,
 * the running totals, the read health and cached Unix times. Changes of read health, limit alerts
 * and lock-table changes become WatchEvents. TickLocks and ReleaseAll name their events through
 * the same index-ordered names, and Snapshot gathers the per-account figures for publishing.
 */
#include "watch/AccountWatch.h"

#include <utility>

#include "accounts/Discovery.h"
#include "accounts/HourCounts.h"
#include "watch/UnixTime.h"

namespace marlox::watch {

namespace {

const char* const kUnreadableReason = "the log could not be opened or read";

std::string BadLineReason(std::int64_t badLine) {
    return "line " + std::to_string(badLine) + ": a date or time that does not parse stopped the read";
}

bool IsToday(const TDayEvents& day, TDateTime now) { return DayNumber(day.date) == DayNumber(now); }

}  // namespace

// Relies on the members' declaration order: config_ is moved in before codePage_ reads it,
// codePage_ exists before the reader takes its address, and accounts_ and locks_ are built before
// limitWatch_ is given them; reordering the member declarations would hand these an object not yet
// built.
AccountWatch::AccountWatch(WatchConfig config)
    : config_(std::move(config)),
      codePage_(config_.codePage ? *config_.codePage : platform::SystemCodePage()),
      reader_(MakeReader()),
      locks_(config_.holdLog),
      limitWatch_(accounts_, locks_, config_.clock, &codePage_) {}

LogReader AccountWatch::MakeReader() {
    LogReaderOptions options;
    options.format = config_.format;
    options.clock = config_.clock;
    options.throttle = true;  // the window's 10-second rule
    options.codePage = &codePage_;
    // The opener records its error in lastOpenError_, so ReadAccount can report the system's
    // reason for a failed open; the reader keeps this lambda and a pointer to codePage_, which is
    // why copying the watch is deleted.
    options.openFile = [this](const std::filesystem::path& path, std::error_code& error) {
        auto file = config_.openLog(path, error);
        lastOpenError_ = error;
        return file;
    };
    return LogReader(std::move(options));
}

std::chrono::steady_clock::time_point AccountWatch::StopwatchNow() const {
    // Uses the injected stopwatch when set, else the steady clock, so read durations never follow
    // changes of the wall clock.
    return config_.stopwatch ? config_.stopwatch() : std::chrono::steady_clock::now();
}

CycleReport AccountWatch::RunCycle() {
    CycleReport report;
    // Discovery comes first so that folders found now are read and checked in this same cycle.
    Discover(report);
    for (int id = 0; id < accounts_.AccountCount; ++id) ReadAccount(id, report);
    for (int id = 0; id < accounts_.AccountCount; ++id) CheckAccount(id, report);
    return report;
}

void AccountWatch::Discover(CycleReport& report) {
    const DiscoveryResult found = RefreshAccounts(accounts_, config_.accountsDir, codePage_);
    report.accountsAdded = found.added;
    report.accountsIgnored = found.ignoredOverCapacity;
    // Treats the accounts from watched_.size() up to AccountCount as the new ones; names_ grows
    // alongside so lock events can name an account by its index.
    for (int id = static_cast<int>(watched_.size()); id < accounts_.AccountCount; ++id) {
        Watched added;
        // The account's name is the name of the folder holding its log file, as UTF-8.
        added.name = platform::PathToUtf8(accounts_[id].FilePath.parent_path().filename());
        names_.push_back(added.name);
        watched_.push_back(std::move(added));
    }
}

void AccountWatch::ReadAccount(int id, CycleReport& report) {
    Watched& watched = watched_[static_cast<std::size_t>(id)];
    TAccounts& account = accounts_[id];
    const std::optional<LogStamp> stamp = StampOf(account.FilePath);
    // An unchanged size and write time since the last completed read means nothing new; when no
    // stamp can be taken the read goes ahead anyway.
    if (stamp && watched.lastRead == stamp) return;

    // Cleared first so an error left by another account's open is never reported as this one's.
    lastOpenError_.clear();
    const auto started = StopwatchNow();
    const ReadResult result = reader_.Read(id, account);
    const std::chrono::duration<double> took = StopwatchNow() - started;
    switch (result.outcome) {
        case ReadOutcome::Completed:
            report.readSeconds.push_back(took.count());
            // Only a completed read stores the stamp, so a failed read is tried again next cycle
            // even if the log did not change.
            watched.lastRead = stamp;
            watched.totals.Update(account, result.readAfresh);
            NoteReadHealth(id, ReadHealth::Readable, {}, report);
            return;
        case ReadOutcome::AccessFailed:
            report.readSeconds.push_back(took.count());
            ++watched.readFailures;
            NoteReadHealth(id, ReadHealth::Unreadable,
                           lastOpenError_ ? platform::ErrorText(lastOpenError_) : kUnreadableReason, report);
            return;
        case ReadOutcome::BadDateOrTime:
            report.readSeconds.push_back(took.count());
            ++watched.readFailures;
            NoteReadHealth(id, ReadHealth::Unreadable, BadLineReason(result.badLine), report);
            return;
        // Skipped reads record no time, count no failure and leave the health as it was.
        case ReadOutcome::SkippedNegativeId:
        case ReadOutcome::SkippedThrottled:
        case ReadOutcome::SkippedNoFile:
            return;
    }
}

void AccountWatch::NoteReadHealth(int id, ReadHealth health, const std::string& reason, CycleReport& report) {
    Watched& watched = watched_[static_cast<std::size_t>(id)];
    // Only a change of health makes an event, so an account that stays unreadable is reported
    // once, and a first good read of a new account is silent because every entry starts Readable.
    if (watched.health == health) return;
    watched.health = health;
    WatchEvent event;
    event.kind = health == ReadHealth::Readable ? WatchEventKind::Readable : WatchEventKind::Unreadable;
    event.moment = config_.clock();
    event.account = watched.name;
    event.reason = reason;
    report.events.push_back(std::move(event));
}

void AccountWatch::CheckAccount(int id, CycleReport& report) {
    LimitWatchHooks hooks;
    // No message is shown; the log is held on an alert only when stopOnLimit asks for it.
    hooks.options = [this] { return LimitCheckOptions{.showMessage = false, .stopTask = config_.stopOnLimit}; };
    const LimitCheckResult result = limitWatch_.CheckLimit(id, config_.limits, hooks, config_.hourLimits);
    if (result.decision.verdict != LimitVerdict::Alert) return;
    const TAccounts& account = accounts_[id];
    WatchEvent alert;
    alert.kind = WatchEventKind::Limit;
    alert.moment = config_.clock();
    alert.account = watched_[static_cast<std::size_t>(id)].name;
    // The counts shown are those of the record at index DateCount, which FiguresOf also treats as
    // the latest day.
    alert.counts = account.Day(account.DateCount);
    const TDateTime moment = alert.moment;
    report.events.push_back(std::move(alert));
    // Lock events the check caused follow the alert, stamped with the same moment.
    for (WatchEvent& event : LockEvents(result.lockEvents, moment)) report.events.push_back(std::move(event));
}

std::vector<WatchEvent> AccountWatch::LockEvents(const std::vector<BlockEvent>& events, TDateTime now) const {
    return LockWatchEvents(events, now, names_);
}

std::vector<WatchEvent> AccountWatch::TickLocks() {
    // One clock reading stamps every lock event of the tick.
    const TDateTime now = config_.clock();
    return LockEvents(locks_.Tick(now), now);
}

std::vector<WatchEvent> AccountWatch::ReleaseAll() {
    const TDateTime now = config_.clock();
    return LockEvents(locks_.ReleaseAll(now), now);
}

WatchSnapshot AccountWatch::Snapshot() {
    WatchSnapshot snapshot;
    for (const ActionKindInfo& kind : kActionKinds)
        snapshot.limits.*kind.limit = ClampLimit(config_.limits.*kind.limit);
    std::vector<bool> held(static_cast<std::size_t>(accounts_.AccountCount), false);
    // The lock table is walked from 1 to BlockCount; only Held entries whose account id lies
    // inside the table mark that account held.
    for (int index = 1; index <= locks_.BlockCount(); ++index) {
        const TBlockFiles& entry = locks_[index];
        if (entry.state == BlockState::Held && entry.accountId >= 0 && entry.accountId < accounts_.AccountCount)
            held[static_cast<std::size_t>(entry.accountId)] = true;
    }
    const TDateTime now = config_.clock();
    snapshot.accounts.reserve(static_cast<std::size_t>(accounts_.AccountCount));
    for (int id = 0; id < accounts_.AccountCount; ++id) snapshot.accounts.push_back(FiguresOf(id, now, held));
    return snapshot;
}

AccountFigures AccountWatch::FiguresOf(int id, TDateTime now, const std::vector<bool>& held) {
    Watched& watched = watched_[static_cast<std::size_t>(id)];
    const TAccounts& account = accounts_[id];
    AccountFigures figures;
    figures.account = watched.name;
    const TDayEvents& last = account.Day(account.DateCount);
    for (const ActionKindInfo& kind : kActionKinds) {
        const std::size_t k = IndexOf(kind.kind);
        // Today's and this hour's counts come from the latest day record only when its date is
        // today's; otherwise they are 0.
        figures.today[k] = IsToday(last, now) ? last.*kind.dayCount : 0;
        figures.thisHour[k] = IsToday(last, now) ? account.lastDayHours.Of(HourOf(now), kind.kind) : 0;
        figures.total[k] = watched.totals.Totals()[k];
        // The time zone is looked up once per moment, not once per cycle.
        const TDateTime moment = account.*kind.lastMoment;
        // Converts again when the moment changed, or when a nonzero moment has no cached value
        // because an earlier conversion failed; a moment of 0 stays none.
        if (moment != watched.lastMoment[k] || (moment != 0 && !watched.lastUnix[k])) {
            watched.lastMoment[k] = moment;
            watched.lastUnix[k] = UnixSecondsOfLocal(moment);
        }
        figures.lastAction[k] = watched.lastUnix[k];
    }
    // The limit flag is the account's isError, as the limit check left it.
    figures.overLimit = account.isError;
    figures.logHeld = held[static_cast<std::size_t>(id)];
    figures.readFailures = watched.readFailures;
    return figures;
}

}  // namespace marlox::watch
