#pragma once
// Runs the real log reader for the coordinator and watches it: how often each
// account is read, whether reads overlap, on which thread and priority they
// run, and it can hold the reads of chosen accounts until released.

#include <QThread>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "loader/LoaderCoordinator.h"

namespace marlox::test {

class ReadWatcher {
public:
    explicit ReadWatcher(QThread* uiThread) : uiThread_(uiThread) {}

    LoaderCoordinator::ReadStep Step();

    // Reads of `accountId` begun from now on wait, as under way, until released.
    void Hold(int accountId);
    void Release(int accountId);
    void ReleaseAll();

    int Reads(int accountId) const;
    int InProgress(int accountId) const;
    int Held() const;
    bool IsHeld(int accountId) const;
    // The most reads of a single account that were under way at once.
    int PeakOverlapOfOneAccount() const;
    // The most reads of any accounts that were under way at once.
    int PeakConcurrentReads() const;
    // Accounts in the order their reads began.
    std::vector<int> Order() const;
    // Every read ran on a loader thread below normal priority.
    bool AllOnLoaderThreadsBelowNormal() const;
    int Total() const;

    // Blocks (without running the event loop) until a read of `accountId`
    // waits for its failure message to be closed.
    bool WaitUntilWaitingForMessage(int accountId, std::chrono::milliseconds timeout);

private:
    ReadResult Read(int accountId, TAccounts& account, const LogReaderOptions& options);

    QThread* uiThread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::set<int> holding_;
    std::multiset<int> held_;
    std::map<int, int> reads_;
    std::map<int, int> inProgress_;
    std::set<int> waitingForMessage_;
    std::vector<int> order_;
    int running_ = 0;
    int peakConcurrent_ = 0;
    int peakOverlap_ = 0;
    bool allBelowNormal_ = true;
};

}  // namespace marlox::test
