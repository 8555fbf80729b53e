#pragma once
// What the watch makes known, one line on stdout per event: an alert, a
// change in a log's hold, a change in whether a log can be read.

#include <string>
#include <vector>

#include "accounts/AccountTable.h"
#include "accounts/TDateTime.h"
#include "limits/BlockFileTable.h"

namespace marlox::watch {

enum class WatchEventKind {
    Limit,       // an account went over a limit: the alert
    Held,        // its log now refuses writers
    Released,    // its log is free again
    OpenFailed,  // its log could not be held; told once per lock entry
    Unreadable,  // its log could not be read, where the read before could
    Readable,    // its log was read again after failing
};

struct WatchEvent {
    WatchEventKind kind = WatchEventKind::Limit;
    TDateTime moment = 0;
    std::string account;  // the account's folder name, UTF-8
    TDayEvents counts;    // Limit: the day's counts
    std::string reason;   // OpenFailed, Unreadable
};

// The event as its stdout line, without a line break:
//   2016-06-16T12:00:00 limit NAME follows=N unfollows=N likes=N
//   2016-06-16T12:00:00 held NAME
//   2016-06-16T12:00:00 released NAME
//   2016-06-16T12:00:00 open failed NAME: REASON
//   2016-06-16T12:00:00 unreadable NAME: REASON
//   2016-06-16T12:00:00 readable NAME
std::string WatchEventLine(const WatchEvent& event);

// "2016-06-16T12:00:00": the moment's local date and time.
std::string IsoLocalTime(TDateTime moment);

// The lock table's events as the watch tells them; FailureCleared is left
// out, as the entry's Held or Released follows. An entry's account is named
// from `accountNames` by its index.
std::vector<WatchEvent> LockWatchEvents(const std::vector<BlockEvent>& events, TDateTime moment,
                                        const std::vector<std::string>& accountNames);

}  // namespace marlox::watch
