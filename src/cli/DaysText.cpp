#include "cli/DaysText.h"

#include <charconv>
#include <cstdint>

#include "accounts/ActionKinds.h"
#include "accounts/DateText.h"

namespace marlox::cli {

namespace {

std::string FormatMoment(TDateTime moment) { return moment == 0 ? "none" : FormatIsoDateTime(moment); }

std::string TwoDigits(int number) { return (number < 10 ? "0" : "") + std::to_string(number); }

void AppendNumber(std::string& text, std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// Built in place: a long log has thousands of days.
void AppendDayRows(const TAccounts& account, std::string& text) {
    text.reserve(text.size() + 64 * static_cast<std::size_t>(account.DateCount + 1) + 128);
    for (int i = 0; i <= account.DateCount; ++i) {
        const TDayEvents& day = account.Day(i);
        AppendNumber(text, i);
        text += ';';
        text += FormatIsoDate(day.date);
        text += ';';
        AppendNumber(text, day.startLine);
        text += ';';
        text += FormatIsoTime(day.time);
        for (const ActionKindInfo& kind : kActionKinds) {
            text += ';';
            AppendNumber(text, day.*kind.dayCount);
        }
        text += '\n';
    }
}

void AppendHourRows(const HourCounts& hours, std::string& text) {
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
