/*
 * Stands in as the coordinator's read step and records each call. Step hands out a callable that
 * forwards to Read, which counts the read, tracks overlap per account and overall, and notes
 * whether it ran off the UI thread at low priority, all under mutex_. When the account is on the
 * hold list, the read parks on changed_ until Release or ReleaseAll clears it, so a test calls
 * Hold before the read begins. The read then runs the real LogReader with an access-failure hook
 * that flags the account while its message is open, which is what WaitUntilWaitingForMessage
 * watches.
 */
#include "ReadWatcher.h"

#include <algorithm>

namespace marlox::test {

LoaderCoordinator::ReadStep ReadWatcher::Step() {
    // The callable keeps a raw this, so the watcher must outlive every coordinator that uses the
    // step.
    return [this](int accountId, TAccounts& account, const LogReaderOptions& options) {
        return Read(accountId, account, options);
    };
}

ReadResult ReadWatcher::Read(int accountId, TAccounts& account, const LogReaderOptions& options) {
    {
        std::unique_lock lock(mutex_);
        ++reads_[accountId];
        order_.push_back(accountId);
        // These counts rise before any hold, so a parked read still shows as in progress: two held
        // reads of account 5 make the overlap peak 2.
        const int overlap = ++inProgress_[accountId];
        peakOverlap_ = std::max(peakOverlap_, overlap);
        peakConcurrent_ = std::max(peakConcurrent_, ++running_);
        QThread* thread = QThread::currentThread();
        // One read on the UI thread, or at any other priority, clears the flag for good; nothing
        // sets it back to true.
        if (thread == uiThread_ || thread->priority() != QThread::LowPriority) allBelowNormal_ = false;
        if (holding_.count(accountId) != 0) {
            // held_ is a multiset, so two parked reads of one account count twice in Held(), and
            // the erase below removes just one of them.
            held_.insert(accountId);
            changed_.notify_all();
            // The predicate rechecks holding_, so releasing another account or a spurious wakeup
            // leaves this read parked.
            changed_.wait(lock, [&] { return holding_.count(accountId) == 0; });
            held_.erase(held_.find(accountId));
        }
    }

    LogReaderOptions watched = options;
    // The hook reaches the caller's callback through a reference to options, so it must not run
    // after this call returns.
    watched.onAccessFailure = [this, accountId, &options](const std::string& message) {
        {
            std::lock_guard lock(mutex_);
            waitingForMessage_.insert(accountId);
        }
        changed_.notify_all();
        // The lock is dropped before the original callback, which may wait until its message is
        // closed; holding it there would stall every other call on the watcher.
        options.onAccessFailure(message);
        std::lock_guard lock(mutex_);
        waitingForMessage_.erase(accountId);
    };
    const ReadResult result = LogReader(watched).Read(accountId, account);

    std::lock_guard lock(mutex_);
    --inProgress_[accountId];
    --running_;
    return result;
}

void ReadWatcher::Hold(int accountId) {
    std::lock_guard lock(mutex_);
    holding_.insert(accountId);
}

void ReadWatcher::Release(int accountId) {
    {
        std::lock_guard lock(mutex_);
        holding_.erase(accountId);
    }
    changed_.notify_all();
}

void ReadWatcher::ReleaseAll() {
    {
        std::lock_guard lock(mutex_);
        holding_.clear();
    }
    changed_.notify_all();
}

int ReadWatcher::Reads(int accountId) const {
    std::lock_guard lock(mutex_);
    auto it = reads_.find(accountId);
    return it == reads_.end() ? 0 : it->second;
}

int ReadWatcher::InProgress(int accountId) const {
    std::lock_guard lock(mutex_);
    auto it = inProgress_.find(accountId);
    return it == inProgress_.end() ? 0 : it->second;
}

int ReadWatcher::Held() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(held_.size());
}

bool ReadWatcher::IsHeld(int accountId) const {
    std::lock_guard lock(mutex_);
    return held_.count(accountId) != 0;
}

int ReadWatcher::PeakOverlapOfOneAccount() const {
    std::lock_guard lock(mutex_);
    return peakOverlap_;
}

int ReadWatcher::PeakConcurrentReads() const {
    std::lock_guard lock(mutex_);
    return peakConcurrent_;
}

std::vector<int> ReadWatcher::Order() const {
    std::lock_guard lock(mutex_);
    return order_;
}

bool ReadWatcher::AllOnLoaderThreadsBelowNormal() const {
    std::lock_guard lock(mutex_);
    return allBelowNormal_;
}

int ReadWatcher::Total() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(order_.size());
}

bool ReadWatcher::WaitUntilWaitingForMessage(int accountId, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return waitingForMessage_.count(accountId) != 0; });
}

}  // namespace marlox::test
