/*
 * Formats an account that has been read as semicolon-separated text: a header, one row per day
 * record, optionally 24 hour rows for the last record, then the latest follow, unfollow and like
 * moments. Numbers are written with std::to_chars into a stack buffer, and each row is appended
 * whole.
 */
#include "cli/DaysText.h"

#include <charconv>
#include <cstdint>

#include "accounts/ActionKinds.h"
#include "accounts/DateText.h"

namespace marlox::cli {

namespace {

// A moment of 0 means the action never happened and prints as "none".
std::string FormatMoment(TDateTime moment) { return moment == 0 ? "none" : FormatIsoDateTime(moment); }

// Pads to two digits, so 7 gives "07" and 13 stays "13".
std::string TwoDigits(int number) { return (number < 10 ? "0" : "") + std::to_string(number); }

// Twenty characters fit any int64, which has at most 19 digits and a minus sign.
char* PutNumber(char* at, std::int64_t value) { return std::to_chars(at, at + 20, value).ptr; }

// Built in place, a row at a time: a long log has thousands of days.
void AppendDayRows(const TAccounts& account, std::string& text) {
    // Day records run from 0 to DateCount inclusive, hence DateCount + 1 rows, estimated at 64
    // bytes each plus 128 for the rest.
    text.reserve(text.size() + 64 * static_cast<std::size_t>(account.DateCount + 1) + 128);
    // Five numbers of up to 20 characters, the date, the time, the separators.
    char row[5 * 20 + kIsoDateBytes + kIsoTimeBytes + 8];
    for (int i = 0; i <= account.DateCount; ++i) {
        const TDayEvents& day = account.Day(i);
        char* at = PutNumber(row, i);
        *at++ = ';';
        at = PutIsoDate(at, day.date);
        *at++ = ';';
        at = PutNumber(at, day.startLine);
        *at++ = ';';
        at = PutIsoTime(at, day.time);
        // One count per action kind, read through a pointer to member in kActionKinds order. The
        // header names follows, unfollows and likes in that order, and `row` has room for five
        // numbers, the index, the start line and three counts, so another kind needs a bigger
        // buffer.
        for (const ActionKindInfo& kind : kActionKinds) {
            *at++ = ';';
            at = PutNumber(at, day.*kind.dayCount);
        }
        *at++ = '\n';
        text.append(row, at);
    }
}

void AppendHourRows(const HourCounts& hours, std::string& text) {
    // Writes 24 rows, for example "hour;07;2;0;5".
    for (int hour = 0; hour < kHoursPerDay; ++hour) {
        text += "hour;" + TwoDigits(hour);
        for (const ActionKindInfo& kind : kActionKinds) text += ';' + std::to_string(hours.Of(hour, kind.kind));
        text += '\n';
    }
}

}  // namespace

std::string DaysText(const TAccounts& account, bool withHours) {
    std::string text = "day;date;start_line;time;follows;unfollows;likes\n";
    AppendDayRows(account, text);
    if (withHours) AppendHourRows(account.lastDayHours, text);
    text += "last_follow;" + FormatMoment(account.lastAdd) + '\n';
    text += "last_unfollow;" + FormatMoment(account.lastDel) + '\n';
    text += "last_like;" + FormatMoment(account.lastLike) + '\n';
    return text;
}

}  // namespace marlox::cli
