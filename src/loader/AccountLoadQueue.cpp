/*
 * Keeps each account with a load as queued or busy in accounts_, and keeps queued ids in three
 * lines_ ordered by priority. Add files a request and says whether a taker is owed. TakeNext pops
 * the front of the most urgent non-empty line and hands over every pending request. FinishDelivery
 * drops the account, or queues it again for loads that came during its read. Every call holds
 * mutex_, and a queued id sits in exactly one line.
 */
#include "loader/AccountLoadQueue.h"

#include <algorithm>

namespace marlox {

AccountLoadQueue::Priority AccountLoadQueue::PriorityOf(const LoadRequest& request) {
    if (request.isBackground) return Priority::Background;
    return request.isAuto ? Priority::Auto : Priority::Interactive;
}

void AccountLoadQueue::Enqueue(int accountId, AccountState& state) {
    state.phase = Phase::Queued;
    state.priority = Priority::Background;
    // The lowest enum value wins: one interactive request among auto ones queues the account in
    // the Interactive line.
    for (const LoadRequest& request : state.pending) state.priority = std::min(state.priority, PriorityOf(request));
    Line(state.priority).push_back(accountId);
}

bool AccountLoadQueue::Add(const LoadRequest& request) {
    std::lock_guard lock(mutex_);
    if (shutDown_) return false;
    // try_emplace inserts a fresh state only for an absent, that is idle, account; wasIdle tells
    // whether one more taker is owed.
    auto [it, wasIdle] = accounts_.try_emplace(request.accountId);
    AccountState& state = it->second;
    state.pending.push_back(request);
    if (wasIdle) {
        Enqueue(request.accountId, state);
        return true;
    }
    const Priority wanted = PriorityOf(request);
    // A busy account is in no line, so only a queued one moves; a busy one keeps its requests for
    // the read queued by FinishDelivery.
    if (state.phase == Phase::Queued && wanted < state.priority) {
        std::deque<int>& from = Line(state.priority);
        from.erase(std::find(from.begin(), from.end(), request.accountId));
        Line(wanted).push_back(request.accountId);
        state.priority = wanted;
    }
    return false;
}

std::optional<AccountLoadQueue::Batch> AccountLoadQueue::TakeNext() {
    std::lock_guard lock(mutex_);
    if (shutDown_) return std::nullopt;
    const auto line = std::find_if(lines_.begin(), lines_.end(), [](const std::deque<int>& l) { return !l.empty(); });
    if (line == lines_.end()) return std::nullopt;
    const int accountId = line->front();
    line->pop_front();
    AccountState& state = accounts_.at(accountId);
    state.phase = Phase::Busy;
    Batch batch{accountId, std::move(state.pending)};
    // Empties the moved-from vector, so loads added during the read start from nothing.
    state.pending.clear();
    return batch;
}

bool AccountLoadQueue::FinishDelivery(int accountId) {
    std::lock_guard lock(mutex_);
    auto it = accounts_.find(accountId);
    if (it == accounts_.end() || it->second.phase != Phase::Busy) return false;
    if (shutDown_ || it->second.pending.empty()) {
        accounts_.erase(it);
        return false;
    }
    Enqueue(accountId, it->second);
    return true;
}

void AccountLoadQueue::ShutDown() {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    for (std::deque<int>& line : lines_) line.clear();
}

bool AccountLoadQueue::IsIdle(int accountId) const {
    std::lock_guard lock(mutex_);
    return accounts_.find(accountId) == accounts_.end();
}

}  // namespace marlox
