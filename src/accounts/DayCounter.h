#pragma once
// The day counting of one pass of a read, on its own copy of the records
// from the resume record on: a new record at each header with another date
// and whenever the clock goes back, and per record the actions of each kind;
// for the current record also per hour of its bracketed times.

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "accounts/AccountTable.h"
#include "accounts/ActionKinds.h"
#include "accounts/ClockText.h"
#include "accounts/DateText.h"
#include "accounts/HourCounts.h"
#include "accounts/LineScanner.h"
#include "accounts/TDateTime.h"

namespace marlox {

// Where a pass starts and what it carries over from the account.
struct DayCounterStart {
    TDayEvents resumeRecord;         // the record the pass counts again, with its counts at zero
    std::int64_t skipUntilLine = 0;  // the lines before it are passed over (no byte offset was known)
    std::uint64_t resumeOffset = 0;  // the byte offset of the first line read
    std::array<TDateTime, kActionKindCount> lastMoments{};  // by ActionKind; 0: none yet
};

class DayCounter final : public LineSink {
public:
    DayCounter(const DateFormat& format, const DayCounterStart& start);

    bool OnLine(std::int64_t lineIndex, std::uint64_t offset, const LineFacts& facts) override;
    bool OnTimedLines(std::int64_t firstLineIndex, std::span<const TimedLine> lines,
                      std::uint64_t offsetOfAddressZero) override {
        std::size_t i = 0;
        for (; i < lines.size() && firstLineIndex + static_cast<std::int64_t>(i) <= skipUntilLine_; ++i) {
            const std::int64_t lineIndex = firstLineIndex + static_cast<std::int64_t>(i);
            const std::uint64_t offset = OffsetOf(lines[i], offsetOfAddressZero);
            if (Skipped(lineIndex, offset)) continue;
            TakeTime(lineIndex, offset, lines[i].time);
            CountWord(ColumnOf(lines[i].words));
        }
        CountTimedLines(firstLineIndex + static_cast<std::int64_t>(i), lines.subspan(i), offsetOfAddressZero);
        return true;
    }

    // The lines from now on have no line end yet. Korvex PRO may be in the
    // middle of writing such a line ("[", "[12:", a header cut in its date):
    // what does not parse yet is passed over, not a reason to stop, and the
    // next read, which starts at the current day, finds the line whole.
    void EnterUnfinishedLine() { unfinishedLine_ = true; }
    // Puts the current day's time and counts into its record; call once the
    // scan is done.
    void Close();
    // The current day's actions per hour: an action counts in the hour of the
    // latest bracketed time before it (midnight when none since the day
    // opened), so the hours sum to the day's counts.
    HourCounts CurrentDayHours() const;

    const std::vector<TDayEvents>& Days() const { return days_; }
    std::vector<TDayEvents>& Days() { return days_; }
    // Records before the resume record's successors were trimmed away.
    bool DroppedOlderDays() const { return droppedOlderDays_; }
    // The line the pass was to start counting at was met.
    bool ReachedStart() const { return reachedStart_; }
    // The line whose date or time stopped the pass; -1 when none did.
    std::int64_t BadLine() const { return badLine_; }
    TDateTime LastMoment(ActionKind kind) const;
    std::uint64_t CurrentDayOffset() const { return currentOffset_; }
    // Start of the record before the current one, once a day was opened.
    std::uint64_t PreviousDayOffset() const { return previousOffset_; }

private:
    // The latest action of one kind: the moment carried over, or the day and
    // time of one met in this pass.
    struct LastAction {
        TDateTime moment = 0;
        TDateTime date = 0;
        ClockKey time = 0;  // 0: none in this pass yet
    };

    // Lines before the resume line are only counted, when no byte offset of
    // the resume line was known.
    bool Skipped(std::int64_t lineIndex, std::uint64_t offset) {
        if (lineIndex > skipUntilLine_) return false;
        if (lineIndex < skipUntilLine_) return true;
        currentOffset_ = offset;
        reachedStart_ = true;
        return false;
    }

    // A clock going back past midnight opens the next day.
    void TakeTime(std::int64_t lineIndex, std::uint64_t offset, ClockKey time) {
        if (time < time_) OpenDay(lineIndex, offset, date_ + 1);
        time_ = time;
    }

    // The lines past the resume line, nearly all of a log: the latest time
    // stays in a register from line to line.
    void CountTimedLines(std::int64_t firstLineIndex, std::span<const TimedLine> lines,
                         std::uint64_t offsetOfAddressZero) {
        ClockKey time = time_;
        // The row of the current hour, found again only when the hour's
        // digits change.
        ClockKey hourDigits = time >> kHourShift;
        auto* hour = &hourCounts_[static_cast<std::size_t>(HourOfClockKey(time))];
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const TimedLine& line = lines[i];
            if (line.time < time) {
                time_ = time;
                OpenDay(firstLineIndex + static_cast<std::int64_t>(i), OffsetOf(line, offsetOfAddressZero), date_ + 1);
            }
            time = line.time;
            if ((time >> kHourShift) != hourDigits) {
                hourDigits = time >> kHourShift;
                hour = &hourCounts_[static_cast<std::size_t>(HourOfClockKey(time))];
            }
            const std::size_t column = ColumnOf(line.words);
            ++(*hour)[column];
            lastTimeToday_[column] = time;
        }
        time_ = time;
    }
    // A key shifted by this keeps the hour's two digits.
    static constexpr int kHourShift = 48;
    // The column of a line's word, the spare one for none: no branch on
    // whether it has one, which the processor would often guess wrong.
    static std::size_t ColumnOf(unsigned words) {
        return static_cast<std::size_t>(std::countr_zero(words | WordBit(kNoKind))) - 1;
    }
    // Most lines hold one word, counted here without a walk over the kinds.
    void CountWords(unsigned words) {
        if ((words & (words - 1)) != 0) return CountEachWord(words);
        CountWord(ColumnOf(words));
    }
    void CountWord(std::size_t column) {
        ++hourCounts_[static_cast<std::size_t>(HourOfClockKey(time_))][column];
        lastTimeToday_[column] = time_;
    }
    // The current day's latest actions become the kinds' latest moments,
    // before the day's date changes.
    void KeepLastTimes();
    void CountEachWord(unsigned words);
    std::optional<TDateTime> HeaderDate(const ShortText& text);
    void OpenDay(std::int64_t lineIndex, std::uint64_t offset, TDateTime date);
    bool Stop(std::int64_t lineIndex);

    const DateFormat& format_;
    const unsigned char timeSeparator_;
    std::vector<TDayEvents> days_;
    // A column past the kinds' own counts the lines that name none.
    static constexpr std::size_t kColumns = kActionKindCount + 1;
    static constexpr auto kNoKind = static_cast<ActionKind>(kActionKindCount);
    std::array<LastAction, kActionKindCount> last_;   // by ActionKind, as of the days before the current one
    std::array<ClockKey, kColumns> lastTimeToday_{};  // the current day's latest time by column; 0: none
    const std::int64_t skipUntilLine_;
    bool reachedStart_;
    bool droppedOlderDays_ = false;
    bool unfinishedLine_ = false;
    std::int64_t badLine_ = -1;
    std::uint64_t currentOffset_;
    std::uint64_t previousOffset_ = 0;
    // The current day: its date, its latest bracketed time (the resume record
    // starts at midnight; every key the scanner or OpenDay gives names a time
    // of day, so its hour is 0 to 23) and its counts by hour and ActionKind.
    // The day's counts, their sums, go into its record when the day closes:
    // an action costs one count, not two.
    TDateTime date_;
    ClockKey time_;
    // 64 bits, so no count of a log that fits on a disk reaches the largest.
    std::array<std::array<std::int64_t, kColumns>, kHoursPerDay> hourCounts_{};
    // The last header date text parsed, and what it gave: a task starts
    // often on the same day.
    ShortText headerDateText_;
    std::optional<TDateTime> headerDate_;
    bool headerDateParsed_ = false;
};

}  // namespace marlox
