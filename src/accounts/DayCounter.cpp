/*
 * Implements DayCounter, the LineSink that turns scanned line facts into day records. Header lines
 * with a new date, and bracketed times that go back, open a new record through OpenDay. Action
 * words add to per-hour counts of the current day and update the latest time for their column.
 * Close sums the hours into the current record. Lines before skipUntilLine_ are passed over; a
 * date or time that does not parse stops the pass, unless the line is unfinished.
 */
#include "accounts/DayCounter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace marlox {

namespace {

// Seconds of the day as a fraction of a day; the same double as EncodeTime.
TDateTime FromSeconds(int seconds) { return seconds / kSecondsPerDay; }

// A bracketed time as seconds of the day: the usual "hh:mm:ss" directly,
// anything else through the regional parser. -1 when it does not parse.
int TimeSeconds(const ShortText& text, const DateFormat& format) {
    // Eight units may be the plain "hh:mm:ss"; ClockTextSeconds returns kNotClockText otherwise,
    // and the regional parser is tried instead.
    if (text.length == 8) {
        const auto separator = static_cast<char16_t>(static_cast<unsigned char>(format.TimeSeparator()));
        const int seconds = ClockTextSeconds(text.units, separator);
        if (seconds != kNotClockText) return seconds;
    }
    const auto parsed = format.ParseTime(text.View());
    if (!parsed) return -1;
    // Rounds to the nearest second, because a fraction of a day times the seconds per day can land
    // just below a whole number.
    return static_cast<int>(std::llround(*parsed * kSecondsPerDay));
}

// A count as a record holds it: one past the largest stays at the largest.
std::int32_t ClampedCount(std::int64_t count) {
    // Counts above the int32 maximum are held at the maximum.
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

DayCounter::DayCounter(const DateFormat& format, const DayCounterStart& start)
    : format_(format),
      timeSeparator_(static_cast<unsigned char>(format.TimeSeparator())),
      days_{start.resumeRecord},
      skipUntilLine_(start.skipUntilLine),
      reachedStart_(start.skipUntilLine == 0),
      currentOffset_(start.resumeOffset),
      date_(start.resumeRecord.date),
      time_(ClockKeyOfSeconds(0, timeSeparator_)) {
    // Only the carried moments are set; their time stays 0, so LastMoment returns them until this
    // pass meets that kind.
    for (std::size_t i = 0; i < last_.size(); ++i) last_[i].moment = start.lastMoments[i];
}

bool DayCounter::OnLine(std::int64_t lineIndex, std::uint64_t offset, const LineFacts& facts) {
    // Passed-over lines return true, so the scan goes on.
    if (Skipped(lineIndex, offset)) return true;
    if (facts.header) {
        const std::optional<TDateTime> date = HeaderDate(facts.dateText);
        // Stop records the line and returns false, which ends the pass; an unfinished line returns
        // true instead.
        if (!date) return unfinishedLine_ || Stop(lineIndex);
        TDayEvents& day = days_.back();
        // A date of 0 means the resume record has none yet; the first header names it in place
        // instead of opening a new record.
        if (day.date == 0) {
            KeepLastTimes();
            day.date = date_ = *date;
            time_ = ClockKeyOfSeconds(0, timeSeparator_);
            day.startLine = lineIndex;
            currentOffset_ = offset;
        } else if (*date != day.date) {
            OpenDay(lineIndex, offset, *date);
        }
    }
    if (facts.bracketed) {
        const int seconds =
            facts.timeSeconds == LineFacts::kTimeNotRead ? TimeSeconds(facts.timeText, format_) : facts.timeSeconds;
        if (seconds < 0) return unfinishedLine_ || Stop(lineIndex);
        TakeTime(lineIndex, offset, ClockKeyOfSeconds(seconds, timeSeparator_));
    }
    if (facts.words != 0) CountWords(facts.words);
    return true;
}

std::optional<TDateTime> DayCounter::HeaderDate(const ShortText& text) {
    // Parses only when the text differs from the last header's, compared unit by unit with memcmp.
    const bool same = headerDateParsed_ && text.length == headerDateText_.length &&
                      std::memcmp(text.units, headerDateText_.units, text.length * sizeof text.units[0]) == 0;
    if (!same) {
        headerDateText_ = text;
        headerDate_ = format_.ParseDate(text.View());
        headerDateParsed_ = true;
    }
    return headerDate_;
}

void DayCounter::Close() {
    TDayEvents& day = days_.back();
    // The latest bracketed time becomes a fraction of a day. The 24 hourly rows are summed per
    // column; only the kinds' columns go into the record, so lines that name no kind are left out.
    day.time = FromSeconds(SecondsOfClockKey(time_));
    std::array<std::int64_t, kActionKindCount> sums{};
    for (const auto& hour : hourCounts_) {
        for (std::size_t kind = 0; kind < kActionKindCount; ++kind) sums[kind] += hour[kind];
    }
    for (const ActionKindInfo& kind : kActionKinds) day.*kind.dayCount = ClampedCount(sums[IndexOf(kind.kind)]);
}

HourCounts DayCounter::CurrentDayHours() const {
    HourCounts hours;
    for (int hour = 0; hour < kHoursPerDay; ++hour) {
        for (const ActionKindInfo& kind : kActionKinds)
            hours.Set(hour, kind.kind, ClampedCount(hourCounts_[static_cast<std::size_t>(hour)][IndexOf(kind.kind)]));
    }
    return hours;
}

TDateTime DayCounter::LastMoment(ActionKind kind) const {
    // Prefers today's latest time, then one from an earlier day of this pass, and then the moment
    // carried in.
    if (const ClockKey today = lastTimeToday_[IndexOf(kind)]; today != 0)
        return date_ + FromSeconds(SecondsOfClockKey(today));
    const LastAction& last = last_[IndexOf(kind)];
    return last.time == 0 ? last.moment : last.date + FromSeconds(SecondsOfClockKey(last.time));
}

void DayCounter::KeepLastTimes() {
    for (std::size_t kind = 0; kind < last_.size(); ++kind) {
        // Kinds not met today keep their earlier day and time.
        if (lastTimeToday_[kind] == 0) continue;
        last_[kind].date = date_;
        last_[kind].time = lastTimeToday_[kind];
    }
    lastTimeToday_ = {};
}

void DayCounter::CountEachWord(unsigned words) {
    for (const ActionKindInfo& kind : kActionKinds) {
        if (words & WordBit(kind.kind)) CountWord(IndexOf(kind.kind));
    }
}

void DayCounter::OpenDay(std::int64_t lineIndex, std::uint64_t offset, TDateTime date) {
    Close();
    KeepLastTimes();
    // Only the newest kMaxDays records are kept; trimming in batches keeps
    // a log of millions of days linear.
    if (days_.size() >= 2 * static_cast<std::size_t>(kMaxDays)) {
        days_.erase(days_.begin(), days_.end() - kMaxDays);
        droppedOlderDays_ = true;
    }
    TDayEvents day;
    day.startLine = lineIndex;
    day.date = date;
    days_.push_back(day);
    date_ = date;
    time_ = ClockKeyOfSeconds(0, timeSeparator_);
    // The new day starts at midnight with empty hours; previousOffset_ takes the closed day's
    // start offset.
    hourCounts_ = {};
    previousOffset_ = currentOffset_;
    currentOffset_ = offset;
}

bool DayCounter::Stop(std::int64_t lineIndex) {
    badLine_ = lineIndex;
    return false;
}

}  // namespace marlox
