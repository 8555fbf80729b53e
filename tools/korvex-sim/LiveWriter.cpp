/*
 * Drives live appends across the accounts. Start opens a task on every running account; then each
 * Step polls the restarts and writes one action, sometimes after a status line, to one running
 * account picked at random. Every moment written passes through Stamp, which keeps the largest
 * moment seen, so times in the logs never go back. Actions use random_, and the
 * restart-before-action draw uses restartRandom_. Both streams are derived from the seed with
 * different tags.
 */
#include "LiveWriter.h"

#include <algorithm>

#include "AccountNames.h"
#include "LogLines.h"

namespace marlox::sim {

LiveWriter::LiveWriter(std::vector<AccountLog>& accounts, const DateFormat& format, std::uint64_t seed,
                       GroundTruth& truth, std::ostream& report, std::optional<double> restartAfter, int restartPercent)
    : accounts_(accounts),
      format_(format),
      random_(SimRandom::Derived(seed, 3, 0)),
      truth_(truth),
      report_(report),
      restartPercent_(restartPercent),
      restartRandom_(SimRandom::Derived(seed, 5, 0)) {
    // Without restartAfter there is no restarter, and a stopped task stays stopped.
    if (restartAfter) restarter_.emplace(*restartAfter);
}

SimMoment LiveWriter::Stamp(SimMoment now) {
    // A clock that reads 1000 and then 990 stamps both as 1000.
    lastStamp_ = std::max(lastStamp_, now);
    return lastStamp_;
}

namespace {
bool DayShowsInLog(std::optional<SimMoment> last, SimMoment at) {
    // True when there is no earlier line, when both fall on the same day, or on the next day when
    // the time of day goes back. After a last line at 23:50, a line at 00:10 the next day is true,
    // but one at 23:55 the next day is false.
    if (!last || DayOf(at) == DayOf(*last)) return true;
    return DayOf(at) == DayOf(*last) + 1 && SecondOfDay(at) < SecondOfDay(*last);
}
}  // namespace

std::vector<LogLine> LiveWriter::TaskStart(SimMoment at) const {
    return {TaskHeaderLine(at, format_), StatusLine(at, format_, kFetchingUsers)};
}

bool LiveWriter::AppendLine(AccountLog& account, LogLine line) {
    // If the new task start is refused, the line itself is not written.
    if (!DayShowsInLog(account.LastLineAt(), line.at) && !account.Append(TaskStart(line.at), truth_, report_))
        return false;
    return account.Append({std::move(line)}, truth_, report_);
}

void LiveWriter::Start(SimMoment now) {
    const SimMoment at = Stamp(now);
    for (AccountLog& account : accounts_) {
        // The result is ignored because a refused append already stops the task and reports it.
        if (!account.Stopped()) account.Append(TaskStart(at), truth_, report_);
    }
}

bool LiveWriter::AnyTaskRunning() const {
    return std::any_of(accounts_.begin(), accounts_.end(), [](const AccountLog& a) { return !a.Stopped(); });
}

// With a restarter, work goes on while any account exists, even when all of them are stopped.
bool LiveWriter::StillWorking() const { return AnyTaskRunning() || (restarter_ && !accounts_.empty()); }

bool LiveWriter::Step(SimMoment now, double elapsed) {
    if (restarter_) {
        restarter_->Poll(accounts_, elapsed,
                         [&](AccountLog& account) { return account.Restart(TaskStart(Stamp(now)), truth_, report_); });
    }
    std::vector<AccountLog*> running;
    for (AccountLog& account : accounts_) {
        if (!account.Stopped()) running.push_back(&account);
    }
    if (running.empty()) return StillWorking();
    // Picks among the running accounts only, by a draw on random_.
    AccountLog& account = *running[random_.Below(running.size())];
    const SimMoment at = Stamp(now);
    const std::string login = MakeTargetLogin(random_);

    if (restartPercent_ > 0 && restartRandom_.Chance(restartPercent_)) {
        // This bare header is appended directly, so no fetch line follows it.
        if (!account.Append({TaskHeaderLine(at, format_)}, truth_, report_)) return StillWorking();
    }
    // 12 percent of steps write a status line first, half a pause and half a fetch line.
    if (random_.Chance(12)) {
        static const std::vector<int> kPauses = {10, 30, 60};
        const std::string status = random_.Chance(50) ? PauseText(random_.Pick(kPauses)) : std::string(kFetchingUsers);
        if (!AppendLine(account, StatusLine(at, format_, status))) return StillWorking();
    }
    const auto roll = random_.Between(0, 99);
    // Rolls 0..44 give a follow, 45..84 a like and 85..99 an unfollow.
    const ActionKind kind = roll < 45 ? ActionKind::Follow : roll < 85 ? ActionKind::Like : ActionKind::Unfollow;
    AppendLine(account, ActionLine(at, format_, kind, login));
    return StillWorking();
}

}  // namespace marlox::sim
