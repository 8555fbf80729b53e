#pragma once
// Keeps the reads of one account apart and merges the loads that pile up.
//
// An account is idle, queued (a read of it is scheduled) or busy (its read is
// under way, or that read's results have not yet been handed to the UI
// thread). A load of a queued account joins the read that is about to start;
// a load of a busy account waits for one more read after it, which serves
// every load that came in meanwhile. So each account has at most one read
// scheduled, its reads never overlap, and the UI thread's end steps never
// look at records that a read is writing.
//
// Accounts with an interactive load are read before those with auto loads
// only, so a click is not stuck behind a tick over many favourites; accounts
// with background loads only come last, so neither waits for a sweep over
// every account.
//
// Thread-safe.

#include <array>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "loader/LoadRequest.h"

namespace marlox {

class AccountLoadQueue {
public:
    struct Batch {
        int accountId = 0;
        std::vector<LoadRequest> requests;  // in the order they were made
    };

    // True when the account was idle: the caller schedules one more taker
    // (one more call of TakeNext).
    bool Add(const LoadRequest& request);

    // For a taker: the next account to read and the loads its read serves;
    // the account is busy from now on. None after ShutDown.
    std::optional<Batch> TakeNext();

    // Once the results of the account's read were delivered. True when loads
    // came in meanwhile: the account is queued again and the caller schedules
    // one more taker. Otherwise the account is idle again.
    bool FinishDelivery(int accountId);

    // Nothing more is handed out or accepted.
    void ShutDown();

    bool IsIdle(int accountId) const;

private:
    enum class Phase { Queued, Busy };
    // The order in which queued accounts are read, first to last.
    enum class Priority { Interactive, Auto, Background };
    static constexpr std::size_t kPriorityCount = 3;
    struct AccountState {
        Phase phase = Phase::Queued;
        Priority priority = Priority::Background;  // the line it is queued in
        std::vector<LoadRequest> pending;
    };

    static Priority PriorityOf(const LoadRequest& request);
    std::deque<int>& Line(Priority priority) { return lines_[static_cast<std::size_t>(priority)]; }
    void Enqueue(int accountId, AccountState& state);

    mutable std::mutex mutex_;
    std::unordered_map<int, AccountState> accounts_;  // idle accounts are absent
    std::array<std::deque<int>, kPriorityCount> lines_;
    bool shutDown_ = false;
};

}  // namespace marlox
