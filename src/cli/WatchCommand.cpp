/*
 * Runs `marlox-cli watch`. It parses and checks the arguments, optionally starts a metrics server,
 * and builds an AccountWatch from the resolved configuration. A loop paced by WatchSchedule then
 * runs read cycles and lock ticks as they fall due. Each turn writes its event lines to `out` and,
 * with metrics, publishes a fresh snapshot. The loop stops only when the end callback says so;
 * every held log is then released and the release events are printed. RunWatchCommand supplies
 * that callback from the platform's catcher of end requests.
 */
#include "cli/WatchCommand.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/ExitCodes.h"
#include "cli/WatchArguments.h"
#include "metrics/MetricsServer.h"
#include "platform/platform.h"
#include "watch/AccountWatch.h"
#include "watch/WatchSchedule.h"

namespace marlox::cli {

namespace {

constexpr std::string_view kAbout =
    "Watches every account's daily limits until SIGINT or SIGTERM (Ctrl+C or Ctrl+Break on Windows): finds the "
    "accounts (folders that appear later too), reads every log that grew each interval and runs the window's limit "
    "check over every account. Prints one line per event: \"<time> limit <account> follows=N unfollows=N likes=N\" "
    "on an alert; \"held\", \"released\", \"open failed\" for a log's hold (--stop-on-limit); \"unreadable\" and "
    "\"readable\" when a log's reads start or stop failing. The limits come from --limits, else the window's "
    "settings file, else the defaults (1000 each); the hourly limits from --hour-limits, else the settings file, "
    "else none. Every held log is let go before the watch exits.";
// How often the wait between turns asks whether to end.
constexpr auto kWaitSlice = std::chrono::milliseconds(100);

void WriteEvents(const std::vector<watch::WatchEvent>& events, std::ostream& out) {
    // With no events there is no write and no flush, so a quiet turn produces no output.
    if (events.empty()) return;
    // The lines are gathered first and written in one insertion, so one turn's events reach the
    // stream together.
    std::string text;
    for (const watch::WatchEvent& event : events) text += watch::WatchEventLine(event) + '\n';
    // Each line is out as soon as it is made: a pipe or a journal reads it live.
    out << text << std::flush;
}

void ReportIgnoredFolders(const watch::CycleReport& report, std::ostream& err) {
    // A line goes to err on every turn whose report counts ignored folders, and on no other turn.
    if (report.accountsIgnored == 0) return;
    err << "marlox-cli watch: " << report.accountsIgnored << " more folders ignored (at most " << kMaxAccounts
        << " accounts)\n";
}

// The loop itself: the watch's turns as the schedule hands them out, until
// the end is asked for.
void Watch(watch::AccountWatch& accounts, std::chrono::seconds interval, watch::MetricsSink* metrics,
           const std::function<bool()>& endRequested, std::ostream& out, std::ostream& err) {
    using Steady = std::chrono::steady_clock;
    // The schedule runs on the steady clock, so changes to the wall clock do not stretch or
    // shorten the intervals.
    watch::WatchSchedule schedule(Steady::now(), interval);
    while (!endRequested()) {
        // Take reports which work is due now. A cycle and a lock tick can both be due in the same
        // turn, and the cycle then runs first.
        const watch::DueWork due = schedule.Take(Steady::now());
        if (due.cycle) {
            const watch::CycleReport report = accounts.RunCycle();
            WriteEvents(report.events, out);
            ReportIgnoredFolders(report, err);
            // Each kind of work is followed by a fresh snapshot; a lock tick passes an empty read
            // time because it read no logs.
            if (metrics) metrics->Publish(accounts.Snapshot(), report.readSeconds);
        }
        if (due.lockTick) {
            WriteEvents(accounts.TickLocks(), out);
            if (metrics) metrics->Publish(accounts.Snapshot(), {});
        }
        // The sleep lasts until the next due work but never longer than kWaitSlice. When that work
        // is already overdue, the negative gap clamps to zero, so an end request is noticed within
        // about 100 ms after a turn.
        const auto wait =
            std::clamp<Steady::duration>(schedule.NextDue() - Steady::now(), Steady::duration::zero(), kWaitSlice);
        std::this_thread::sleep_for(wait);
    }
}

}  // namespace

int RunWatchCommandUntil(Arguments args, std::ostream& out, std::ostream& err,
                         const std::function<bool()>& endRequested) {
    WatchArguments arguments;
    const OptionParser parser = WatchParser(arguments);
    // A value here means parsing has already ended the command, with help or a reported error, and
    // this is its exit code.
    if (const auto stop = ParseCommandLine(parser, kAbout, args, out, err)) return *stop;
    const ResolvedDateFormat resolved = ResolveDateFormat(arguments.regional);
    if (!resolved.format) return ReportUsageError(parser, resolved.error, err);
    if (arguments.metricsAddress && !metrics::MetricsAvailable())
        return ReportUsageError(parser, "--metrics: this build of marlox-cli has no Prometheus metrics", err);
    // A --settings file that was named must exist; otherwise loading it would quietly fall back to
    // the defaults.
    if (arguments.settingsFile && !platform::FileExists(platform::PathFromUtf8(*arguments.settingsFile)))
        return ReportFailure(parser, "no settings file at " + *arguments.settingsFile, kExitUsageOrFile, err);
    const AccountsDirOrError accountsDir = FindAccountsDir(arguments.appData);
    if (!accountsDir.error.empty()) return ReportFailure(parser, accountsDir.error, kExitNoAccount, err);

    // The metrics server starts only after every argument check has passed. If it cannot start,
    // the command fails before any account is watched.
    std::unique_ptr<watch::MetricsSink> metrics;
    if (arguments.metricsAddress) {
        metrics::MetricsStart started = metrics::StartMetrics(*arguments.metricsAddress, MARLOX_VERSION);
        if (!started.sink) return ReportFailure(parser, started.error, kExitUsageOrFile, err);
        metrics = std::move(started.sink);
    }

    watch::WatchConfig config;
    config.accountsDir = accountsDir.dir;
    // When an option was not given, each resolve reads the settings file on its own.
    config.limits = ResolveLimits(arguments);
    config.hourLimits = ResolveHourLimits(arguments);
    config.stopOnLimit = arguments.stopOnLimit;
    config.format = *resolved.format;
    watch::AccountWatch accounts(std::move(config));
    Watch(accounts, std::chrono::seconds(arguments.intervalSeconds), metrics.get(), endRequested, out, err);
    // The watch can end with logs still held; ReleaseAll lets them go, and their events are
    // printed before the exit code is returned.
    WriteEvents(accounts.ReleaseAll(), out);
    return kExitOk;
}

int RunWatchCommand(Arguments args, std::ostream& out, std::ostream& err) {
    std::unique_ptr<platform::EndRequests> endRequests;
    try {
        // The end-request catcher is set up before any parsing. If it cannot be set up, the
        // command stops instead of running a watch that nothing could end.
        endRequests = platform::CatchEndRequests();
    } catch (const std::exception& error) {
        err << "marlox-cli watch: cannot catch the requests to end: " << error.what() << '\n';
        return kExitUsageOrFile;
    }
    // The lambda refers to endRequests, which lives until this call returns, so it outlives every
    // call the watch makes to it.
    return RunWatchCommandUntil(args, out, err, [&endRequests] { return endRequests->Take(); });
}

std::string WatchCommandUsage() {
    // The parser needs a target to bind its options to; this one exists only so the usage text can
    // be produced.
    WatchArguments unused;
    return WatchParser(unused).Usage();
}

}  // namespace marlox::cli
