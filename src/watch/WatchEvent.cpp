/*
 * Turns watch events into text lines, each the local ISO moment followed by what happened, and
 * turns lock-table events into watch events. A lock event is named by the account's folder name
 * when its id indexes the given names, else by the log's path, and cleared failures make no event.
 */
#include "watch/WatchEvent.h"

#include "accounts/DateText.h"
#include "platform/platform.h"

namespace marlox::watch {

namespace {

std::string CountsText(const TDayEvents& day) {
    // Writes three of the day's counts under fixed labels, as in follows=3 unfollows=0 likes=12.
    return "follows=" + std::to_string(day.countAdd) + " unfollows=" + std::to_string(day.countDel) +
           " likes=" + std::to_string(day.countLike);
}

std::string WhatHappened(const WatchEvent& event) {
    switch (event.kind) {
        case WatchEventKind::Limit:
            return "limit " + event.account + ' ' + CountsText(event.counts);
        case WatchEventKind::Held:
            return "held " + event.account;
        case WatchEventKind::Released:
            return "released " + event.account;
        case WatchEventKind::OpenFailed:
            return "open failed " + event.account + ": " + event.reason;
        case WatchEventKind::Unreadable:
            return "unreadable " + event.account + ": " + event.reason;
        case WatchEventKind::Readable:
            return "readable " + event.account;
    }
    // Reached only for a value outside the enum, which gets an empty description.
    return {};
}

// Why a hold failed, in the words the lock command uses.
std::string HoldFailureReason(const std::error_code& error) {
    // Either of these two codes is told as another program having the log open for writing; any
    // other error gets the system's text.
    if (error == std::errc::resource_unavailable_try_again || error == std::errc::operation_would_block)
        return "the log is open for writing by another program";
    return platform::ErrorText(error);
}

}  // namespace

// Joins the date and the time with 'T', as ISO 8601 does.
std::string IsoLocalTime(TDateTime moment) { return FormatIsoDate(moment) + 'T' + FormatIsoTime(moment); }

std::string WatchEventLine(const WatchEvent& event) { return IsoLocalTime(event.moment) + ' ' + WhatHappened(event); }

std::vector<WatchEvent> LockWatchEvents(const std::vector<BlockEvent>& events, TDateTime moment,
                                        const std::vector<std::string>& accountNames) {
    std::vector<WatchEvent> told;
    for (const BlockEvent& event : events) {
        WatchEvent line;
        line.moment = moment;
        // An id outside the names, a negative one included, falls back to the log's path so the
        // event still says which log it was.
        const bool known = event.accountId >= 0 && static_cast<std::size_t>(event.accountId) < accountNames.size();
        line.account =
            known ? accountNames[static_cast<std::size_t>(event.accountId)] : platform::PathToUtf8(event.path);
        switch (event.kind) {
            case BlockEventKind::Held:
                line.kind = WatchEventKind::Held;
                break;
            case BlockEventKind::Released:
                line.kind = WatchEventKind::Released;
                break;
            case BlockEventKind::OpenFailed:
                line.kind = WatchEventKind::OpenFailed;
                line.reason = HoldFailureReason(event.error);
                break;
            case BlockEventKind::FailureCleared:
                // continue skips the push, so a cleared failure yields no event and no line.
                continue;
        }
        told.push_back(std::move(line));
    }
    return told;
}

}  // namespace marlox::watch
