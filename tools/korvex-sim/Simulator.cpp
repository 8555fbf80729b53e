/*
 * Runs one simulation over fixed account logs: the generated names first, then the --over-limit
 * ones. RunSimulator calls the steps in order: prepare folders, write history, write today's
 * over-limit lines, write the truth, run live, finish cut lines, write the truth again. Every
 * moment written goes through Now, which never steps back. A SimError at any step ends the run
 * with code 1.
 */
#include "Simulator.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "AccountNames.h"
#include "HistoryWriter.h"
#include "OverLimitDay.h"
#include "platform/platform.h"

namespace marlox::sim {

namespace {
constexpr double kTruthRefreshSeconds = 1.0;
// Longest single wait, so a stop request is seen quickly.
constexpr double kWaitSlice = 0.1;
// Further behind schedule than this, the schedule restarts instead of
// writing a burst to catch up.
constexpr double kMaxLag = 1.0;
// The generated names, then the --over-limit ones.
std::vector<std::string> AllAccountNames(const SimOptions& options) {
    std::vector<std::string> names = MakeAccountNames(options.accounts, options.seed);
    // The count includes the --over-limit accounts, so 999 generated accounts plus 2 over-limit
    // ones is refused.
    if (names.size() + options.overLimit.size() > static_cast<std::size_t>(kMaxAccounts))
        throw SimError("more than 1000 accounts with the --over-limit ones");
    for (const OverLimitAccount& account : options.overLimit) {
        // Refused because two accounts with one name would share one log folder.
        if (std::find(names.begin(), names.end(), account.name) != names.end())
            throw SimError("--over-limit names " + account.name + ", which is already an account's name");
        names.push_back(account.name);
    }
    return names;
}

}  // namespace

Simulator::Simulator(const SimOptions& options, DateFormat format, SimClock& clock, std::ostream& report)
    : Simulator(options, std::move(format), clock, report, AllAccountNames(options)) {}

Simulator::Simulator(const SimOptions& options, DateFormat format, SimClock& clock, std::ostream& report,
                     const std::vector<std::string>& names)
    : options_(options),
      format_(std::move(format)),
      clock_(clock),
      report_(report),
      today_(DayOf(MomentFrom(clock.LocalNow()))),
      truth_(names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        accounts_.emplace_back(i, names[i], AccountsDir() / platform::PathFromUtf8(names[i]) / "Log.txt");
        // Stream 4 gives each account its own cut points, apart from history's stream 2.
        if (options_.cutLines) accounts_.back().CutLines(SimRandom::Derived(options_.seed, 4, i));
    }
}

std::filesystem::path Simulator::AccountsDir() const { return options_.appData / "Korvex" / "Accounts"; }

SimMoment Simulator::Now() {
    // Even when the clock steps back, the moment returned never goes below the last one given.
    lastNow_ = std::max(lastNow_, MomentFrom(clock_.LocalNow()));
    return lastNow_;
}

void Simulator::PrepareAccounts() {
    // Everything is checked before anything is made, so a refused run leaves
    // the folder as it was.
    if (!options_.replace) {
        // Without --replace, any existing log stops the run; an error from exists() counts as
        // absent here.
        for (const AccountLog& account : accounts_) {
            std::error_code error;
            if (std::filesystem::exists(account.LogPath(), error))
                throw SimError(platform::PathToUtf8(account.LogPath()) +
                               " already exists; use --replace to write new logs over it");
        }
    }
    for (const AccountLog& account : accounts_) {
        const std::filesystem::path folder = account.LogPath().parent_path();
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) throw SimError("cannot create " + platform::PathToUtf8(folder) + ": " + error.message());
        // With an error_code, removing a missing file is no error, so only a log that cannot be
        // deleted stops the run.
        std::filesystem::remove(account.LogPath(), error);
        if (error) throw SimError("cannot replace " + platform::PathToUtf8(account.LogPath()) + ": " + error.message());
    }
}

void Simulator::WriteHistory(const StopRequested& stop) {
    if (options_.historyDays <= 0) return;
    for (AccountLog& account : accounts_) {
        if (stop && stop()) return;
        SimRandom random = SimRandom::Derived(options_.seed, 2, account.Index());
        // With 7 history days and today D, the plan spans days D-7 to D-1.
        const auto tasks = PlanHistory(today_ - options_.historyDays, today_ - 1, format_, random);
        sim::WriteHistory(account, tasks, truth_, report_);
    }
}

void Simulator::WriteOverLimitDays() {
    // The over-limit accounts are last: with 5 accounts, 2 of them over-limit, they are at indices
    // 3 and 4.
    const std::size_t first = accounts_.size() - options_.overLimit.size();
    for (std::size_t i = 0; i < options_.overLimit.size(); ++i) {
        const OverLimitAccount& wanted = options_.overLimit[i];
        const DayCounts counts{wanted.follows, wanted.unfollows, wanted.likes};
        accounts_[first + i].Append(PlanOverLimitDay(counts, Now(), format_), truth_, report_);
    }
}

void Simulator::StartLive() {
    if (!live_)
        live_ = std::make_unique<LiveWriter>(accounts_, format_, options_.seed, truth_, report_, options_.restartAfter,
                                             options_.restartTasksPercent);
    live_->Start(Now());
}

bool Simulator::LiveStep() {
    if (!live_) StartLive();
    return live_->Step(Now(), clock_.Elapsed());
}

void Simulator::RunLive(const StopRequested& stop) {
    const auto stopped = [&] { return stop && stop(); };
    StartLive();
    const double begin = clock_.Elapsed();
    // No duration: an end that never comes.
    const double end = options_.duration ? begin + *options_.duration : std::numeric_limits<double>::infinity();
    double scheduleStart = begin;
    double lastTruth = begin;
    for (long long done = 0; !stopped(); ++done) {
        // Action number `done` is due at scheduleStart + done / rate; at rate 2, done 4 is due 2
        // seconds in.
        double due = scheduleStart + static_cast<double>(done) / options_.rate;
        double now = clock_.Elapsed();
        // When more than kMaxLag late, for example 3 s behind, the start shifts so this action is
        // due now and the rest follow at the set rate.
        if (now - due > kMaxLag) {
            scheduleStart = now - static_cast<double>(done) / options_.rate;
            due = now;
        }
        while (now < due && !stopped() && now < end) {
            // Waits in slices of at most kWaitSlice and never past the end, so a stop is noticed
            // within a tenth of a second.
            const double wait = std::min({due - now, kWaitSlice, end - now});
            clock_.Wait(wait);
            now = clock_.Elapsed();
        }
        // The end is checked again after waiting, so no action is written at or after it.
        if (stopped() || now >= end) break;
        if (!live_->Step(Now(), clock_.Elapsed())) {
            report_ << "all tasks stopped" << std::endl;
            break;
        }
        if (options_.truthFile && clock_.Elapsed() - lastTruth >= kTruthRefreshSeconds) {
            WriteTruth();
            lastTruth = clock_.Elapsed();
        }
    }
}

void Simulator::FinishLines() {
    for (AccountLog& account : accounts_) account.FinishLastLine(truth_, report_);
}

void Simulator::WriteTruth() const {
    if (!options_.truthFile) return;
    // Any std::exception from writing becomes a SimError, which RunSimulator catches.
    try {
        truth_.WriteFile(*options_.truthFile);
    } catch (const std::exception& e) {
        throw SimError(std::string("cannot write the truth file: ") + e.what());
    }
}

int RunSimulator(const SimOptions& options, const DateFormat& format, SimClock& clock, std::ostream& out,
                 std::ostream& err, const StopRequested& stop) {
    std::unique_ptr<Simulator> made;
    try {
        made = std::make_unique<Simulator>(options, format, clock, out);
        Simulator& simulator = *made;
        simulator.PrepareAccounts();
        out << "korvex-sim: " << simulator.Accounts().size() << " accounts in "
            << platform::PathToUtf8(simulator.AccountsDir()) << std::endl;
        simulator.WriteHistory(stop);
        if (options.historyDays > 0) {
            out << "history written: " << options.historyDays << " days up to "
                << FormatIsoDate(static_cast<TDateTime>(simulator.Today() - 1)) << std::endl;
        }
        simulator.WriteOverLimitDays();
        for (const OverLimitAccount& account : options.overLimit) {
            out << "over limit today: " << account.name << ": " << account.follows << " follows, " << account.unfollows
                << " unfollows, " << account.likes << " likes" << std::endl;
        }
        simulator.WriteTruth();
        // Live writing is skipped when the duration is exactly 0 or a stop has already been asked
        // for.
        if (!(options.duration && *options.duration == 0) && !(stop && stop())) {
            out << "live: " << options.rate << " actions per second";
            if (options.duration) {
                out << " for " << *options.duration << " s" << std::endl;
            } else {
                out << " until stopped" << std::endl;
            }
            simulator.RunLive(stop);
        }
        // Comes before the last WriteTruth because finishing lines passes the truth, so it counts
        // the written rests.
        simulator.FinishLines();
        simulator.WriteTruth();
        out << "done" << std::endl;
        return 0;
    } catch (const SimError& e) {
        // The logs still end with whole lines for whoever reads them next.
        if (made) made->FinishLines();
        err << "korvex-sim: " << e.what() << std::endl;
        return 1;
    }
}

}  // namespace marlox::sim
