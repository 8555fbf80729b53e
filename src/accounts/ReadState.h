#pragma once
// What a completed read of a log leaves for the next read of it, apart from
// the account: kept between runs, so that the first read after a restart
// starts where the last run stopped instead of at the log's first byte.
//
// The moment of the last read (LastUpdateLog) is no part of it: the rule
// that spaces out reads starts afresh in every run.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "accounts/AccountTable.h"
#include "accounts/ActionKinds.h"

namespace marlox {

struct LogReadState {
    std::string logPath;                                    // the log the state belongs to, as UTF-8
    std::uint64_t logSize = 0;                              // the log's size when the state was taken
    std::vector<TDayEvents> days;                           // records 0..DateCount
    std::array<TDateTime, kActionKindCount> lastMoments{};  // by ActionKind; 0 = none
    LogResumePoint resume;

    bool operator==(const LogReadState&) const = default;
};

// Whether a read of the account completed (or a state was put into it).
bool HasReadState(const TAccounts& account);

// The account's state, for a log of `logSize` bytes now.
LogReadState TakeReadState(const TAccounts& account, std::uint64_t logSize);

// Makes the account as the read that left `state` had made it; LastUpdateLog
// stays as it is.
void PutReadState(const LogReadState& state, TAccounts& account);

}  // namespace marlox
