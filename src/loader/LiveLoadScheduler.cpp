/*
 * Tracks, by account index, whether a change waits, how many loads of the account run, and when
 * its settle delay ends. logChanged queues a shown account once and arms the single-shot timer_.
 * startDueLoads runs on the timer or at the end of an account's last load. It starts each waiting
 * account whose settle delay and reader wait are both over, and rearms the timer for the soonest
 * one left.
 */
#include "loader/LiveLoadScheduler.h"

#include <algorithm>

#include "accounts/ReadThrottle.h"

namespace marlox {

LiveLoadScheduler::LiveLoadScheduler(AccountTable& accounts, LoaderCoordinator& loader, QObject* parent)
    : QObject(parent), accounts_(accounts), loader_(loader), states_(kMaxAccounts) {
    monotonic_.start();
    timer_.setSingleShot(true);
    // An early tick would only find nothing due yet; a precise one avoids it.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &LiveLoadScheduler::startDueLoads);
    connect(&loader_, &LoaderCoordinator::loadBegan, this, [this](int, int accId, bool) { loadBegan(accId); });
    connect(&loader_, &LoaderCoordinator::loadFinished, this,
            [this](int accId, bool, ReadOutcome) { loadFinished(accId); });
}

LiveLoadScheduler::AccountState* LiveLoadScheduler::stateOf(int accId) {
    if (accId < 0 || accId >= static_cast<int>(states_.size())) return nullptr;
    return &states_[static_cast<std::size_t>(accId)];
}

bool LiveLoadScheduler::isShown(int accId) const {
    return (shown_ && shown_(accId)) || (alsoWatched_ && alsoWatched_(accId));
}

void LiveLoadScheduler::logChanged(int accId) {
    AccountState* state = stateOf(accId);
    // A set `changed` means the account is already in waiting_, so a burst of changes keeps the
    // first settle time; ids at or past AccountCount are ignored.
    if (!state || state->changed || accId >= accounts_.AccountCount || !isShown(accId)) return;
    state->changed = true;
    state->settledAtMs = monotonic_.elapsed() + kSettleMs;
    waiting_.push_back(accId);
    // A load under way plans the next one when it ends.
    if (state->loadsUnderWay > 0) return;
    // Only pulls the timer in: a look due in 100 ms stays, one due in 2000 ms moves to 250 ms,
    // where startDueLoads works out every wait again.
    if (!timer_.isActive() || timer_.remainingTime() > kSettleMs) timer_.start(kSettleMs);
}

void LiveLoadScheduler::clear() {
    for (const int accId : waiting_) states_[static_cast<std::size_t>(accId)].changed = false;
    waiting_.clear();
    timer_.stop();
}

void LiveLoadScheduler::loadBegan(int accId) {
    if (AccountState* state = stateOf(accId)) ++state->loadsUnderWay;
}

void LiveLoadScheduler::loadFinished(int accId) {
    AccountState* state = stateOf(accId);
    // An end without a matching begin is ignored, so the count never goes below zero.
    if (!state || state->loadsUnderWay == 0) return;
    --state->loadsUnderWay;
    if (state->loadsUnderWay == 0 && state->changed) startDueLoads();
}

int LiveLoadScheduler::waitOf(int accId, const AccountState& state, TDateTime now) const {
    // No read of the account runs (none is under way): its records hold still.
    const int readable = MillisecondsUntilReadable(accounts_[accId].LastUpdateLog, now);
    const qint64 settling = state.settledAtMs - monotonic_.elapsed();
    // The larger of the two waits: with 4000 ms until readable and 100 ms of settling left, the
    // account waits 4000 ms; a settle time already past counts as 0.
    return std::max(readable, static_cast<int>(std::max<qint64>(settling, 0)));
}

void LiveLoadScheduler::startDueLoads() {
    timer_.stop();
    const TDateTime now = loader_.readerClock()();
    int next = -1;
    std::vector<int> stillWaiting;
    for (const int accId : waiting_) {
        AccountState& state = states_[static_cast<std::size_t>(accId)];
        // The account stays waiting; loadFinished calls this again when its last load ends.
        if (state.loadsUnderWay > 0) {
            stillWaiting.push_back(accId);
            continue;
        }
        const TAccounts& account = accounts_[accId];
        // Gone, or no longer shown: the change is dropped rather than kept.
        if (account.isGone || !isShown(accId)) {
            state.changed = false;
            continue;
        }
        const int wait = waitOf(accId, state, now);
        if (wait > 0) {
            stillWaiting.push_back(accId);
            next = next < 0 ? wait : std::min(next, wait);
            continue;
        }
        state.changed = false;
        // A favourite's load checks its limits afterwards, as a tick's does.
        loader_.startLive(accId, account.isFavorite);
    }
    waiting_ = std::move(stillWaiting);
    if (next >= 0) timer_.start(next);
}

}  // namespace marlox
