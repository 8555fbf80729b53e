/*
 * Drives repeated load rounds over every account and counts how each load ended. A timer tick
 * starts a round only when none is pending. The stop file makes the next round the last one, and
 * the reader's clock is pushed forward before it. When that last round ends, totals are printed
 * and the comparison with the truth file decides the exit code sent through `finished`.
 */
#include "SoakRun.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

#include "TruthComparison.h"
#include "platform/platform.h"

namespace marlox::soak {

namespace {

// Eleven seconds in the clock's day units. Added to the offset, it moves the last round more than
// the ten-second throttle past the previous read.
constexpr double kPastTheThrottle = 11.0 / kSecondsPerDay;

// Indices 0 through AccountCount-1, so an empty table gives an empty list.
std::vector<int> AllAccounts(const AccountTable& accounts) {
    std::vector<int> ids;
    for (int i = 0; i < accounts.AccountCount; ++i) ids.push_back(i);
    return ids;
}

}  // namespace

SoakRun::SoakRun(AccountTable& accounts, LogReaderOptions options, SoakSettings settings)
    : accounts_(accounts), settings_(std::move(settings)), clockOffset_(std::make_shared<std::atomic<double>>(0.0)) {
    // The lambda holds its own shared_ptr to the offset, so stores made later in tick are seen by
    // every later clock call.
    options.clock = [offset = clockOffset_, system = SystemClock()] { return system() + offset->load(); };
    loaders_ = std::make_unique<LoaderCoordinator>(accounts_, std::move(options));
    // Nobody to click the message away: it is counted and the read goes on.
    loaders_->setAccessFailurePresenter([](int, const QString& message) {
        std::fprintf(stderr, "access failure: %s\n", message.toUtf8().constData());
    });
    // The adapter drops the coordinator's bool argument.
    connect(loaders_.get(), &LoaderCoordinator::loadFinished, this,
            [this](int accId, bool, ReadOutcome outcome) { loadFinished(accId, outcome); });
    connect(&timer_, &QTimer::timeout, this, &SoakRun::tick);
}

SoakRun::~SoakRun() = default;

void SoakRun::start() {
    timer_.start(settings_.refreshMs);
    // Ticking at once starts the first round without waiting one refresh period.
    tick();
}

void SoakRun::tick() {
    // Once the stop file is seen, stopping_ stays true even if the file disappears.
    if (!stopping_ && QFileInfo::exists(settings_.stopFile)) stopping_ = true;
    // A round still under way is not joined by another: the window's timer
    // would ask again, but the loads would only merge.
    if (loaders_->pendingLoads() > 0 || lastRound_) return;
    // This is reached only with no loads pending, so the offset moves between rounds. After this,
    // lastRound_ makes every later tick return early.
    if (stopping_) {
        lastRound_ = true;
        clockOffset_->store(clockOffset_->load() + kPastTheThrottle);
    }
    ++rounds_;
    loaders_->startAuto(AllAccounts(accounts_));
}

// Outcomes not listed here are not counted.
void SoakRun::loadFinished(int, ReadOutcome outcome) {
    switch (outcome) {
        case ReadOutcome::Completed:
            ++completed_;
            break;
        case ReadOutcome::SkippedThrottled:
            ++throttled_;
            break;
        case ReadOutcome::AccessFailed:
            ++accessFailed_;
            break;
        case ReadOutcome::BadDateOrTime:
            ++badDateOrTime_;
            break;
        default:
            break;
    }
    // The load that empties the pending count closes the round.
    if (loaders_->pendingLoads() == 0) roundOver();
}

void SoakRun::roundOver() {
    if (!firstFullReadReported_) {
        // The check starts false for an empty table, so zero accounts never reports. Otherwise
        // every account needs a nonzero LastUpdateLog, and the line prints only once.
        bool all = accounts_.AccountCount > 0;
        for (int i = 0; i < accounts_.AccountCount; ++i) all = all && accounts_[i].LastUpdateLog != 0;
        if (all) {
            firstFullReadReported_ = true;
            std::printf("first full read: %d accounts\n", accounts_.AccountCount);
            std::fflush(stdout);
        }
    }
    // Rounds before the last one only feed the counters. The last one stops the timer and hands
    // the verdict on as the exit code.
    if (!lastRound_) return;
    timer_.stop();
    std::printf(
        "rounds %lld, reads completed %lld, throttled %lld, access failures %lld, stopped at a bad date or time %lld\n",
        rounds_, completed_, throttled_, accessFailed_, badDateOrTime_);
    emit finished(verdict());
}

// Returns 1 if the truth file cannot be opened or parsed. Returns 0 only when no day differs,
// every truth name is found as an account, and no access failure was counted.
int SoakRun::verdict() const {
    QFile file(settings_.truthFile);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the truth file %s\n", settings_.truthFile.toUtf8().constData());
        return 1;
    }
    const QByteArray text = file.readAll();
    std::optional<sim::TruthTable> truth;
    try {
        truth = sim::ParseTruthText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::vector<std::string> differences;
    long long actions = 0;
    int days = 0;
    for (int i = 0; i < accounts_.AccountCount; ++i) {
        // Account names are converted from the system code page to UTF-8 so they can match the
        // truth file's keys.
        const std::string name = platform::SystemCodePage().ToUtf8(accounts_[i].Name);
        const auto found = truth->find(name);
        const DayCounts read = DaysOf(accounts_[i]);
        // An account missing from the truth compares against no days, so each day it read with
        // actions becomes a difference.
        const DayCounts written = found == truth->end() ? DayCounts{} : found->second;
        for (const auto& [date, counts] : written) actions += counts.follows + counts.unfollows + counts.likes;
        days += static_cast<int>(written.size());
        for (std::string& line : CompareDays(name, written, read)) differences.push_back(std::move(line));
    }
    // The first pass cannot catch truth names that never became accounts, so they are reported
    // here.
    for (const auto& [name, daysOfName] : *truth) {
        if (accounts_.getAccIdByName(name, platform::SystemCodePage()) < 0) {
            differences.push_back(name + ": written but never found as an account");
        }
    }
    std::printf("compared %d accounts, %d account days, %lld actions: %zu differences\n", accounts_.AccountCount, days,
                actions, differences.size());
    // Only the first 50 differences are printed, but the count above includes all of them.
    for (std::size_t i = 0; i < differences.size() && i < 50; ++i) std::printf("  %s\n", differences[i].c_str());
    return differences.empty() && accessFailed_ == 0 ? 0 : 1;
}

}  // namespace marlox::soak
