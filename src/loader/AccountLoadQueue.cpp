#include "loader/AccountLoadQueue.h"

#include <algorithm>

namespace marlox {

void AccountLoadQueue::Enqueue(int accountId, AccountState& state) {
    state.phase = Phase::Queued;
    state.urgent = std::any_of(state.pending.begin(), state.pending.end(),
                               [](const LoadRequest& request) { return !request.isAuto; });
    (state.urgent ? urgent_ : routine_).push_back(accountId);
}

bool AccountLoadQueue::Add(const LoadRequest& request) {
    std::lock_guard lock(mutex_);
    if (shutDown_) return false;
    auto [it, wasIdle] = accounts_.try_emplace(request.accountId);
    AccountState& state = it->second;
    state.pending.push_back(request);
    if (wasIdle) {
        Enqueue(request.accountId, state);
        return true;
    }
    if (state.phase == Phase::Queued && !request.isAuto && !state.urgent) {
        routine_.erase(std::find(routine_.begin(), routine_.end(), request.accountId));
        urgent_.push_back(request.accountId);
        state.urgent = true;
    }
    return false;
}

std::optional<AccountLoadQueue::Batch> AccountLoadQueue::TakeNext() {
    std::lock_guard lock(mutex_);
    if (shutDown_) return std::nullopt;
    std::deque<int>& from = urgent_.empty() ? routine_ : urgent_;
    if (from.empty()) return std::nullopt;
    const int accountId = from.front();
    from.pop_front();
    AccountState& state = accounts_.at(accountId);
    state.phase = Phase::Busy;
    state.urgent = false;
    Batch batch{accountId, std::move(state.pending)};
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
    urgent_.clear();
    routine_.clear();
}

bool AccountLoadQueue::IsIdle(int accountId) const {
    std::lock_guard lock(mutex_);
    return accounts_.find(accountId) == accounts_.end();
}

}  // namespace marlox
