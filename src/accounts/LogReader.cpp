#include "accounts/LogReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>
#include <vector>

#include "accounts/ActionKinds.h"
#include "accounts/ClockText.h"
#include "accounts/LineScanner.h"
#include "accounts/ReadThrottle.h"

namespace marlox {

namespace {

constexpr std::size_t kHeadBytes = 64;
// Passes over the log in one read; a log that keeps shrinking under the
// reader for longer fails the read and leaves the account as it was.
constexpr int kMaxPasses = 3;

// A bracketed time as seconds of the day: the usual "hh:mm:ss" directly,
// anything else through the regional parser. -1 when it does not parse.
int TimeSeconds(const ShortText& text, const DateFormat& format) {
    if (text.length == 8) {
        const auto separator = static_cast<char16_t>(static_cast<unsigned char>(format.TimeSeparator()));
        const int seconds = ClockTextSeconds(text.units, separator);
        if (seconds != kNotClockText) return seconds;
    }
    const auto parsed = format.ParseTime(text.View());
    if (!parsed) return -1;
    return static_cast<int>(std::llround(*parsed * kSecondsPerDay));
}

// Seconds of the day as a fraction of a day; the same double as EncodeTime.
TDateTime FromSeconds(int seconds) { return seconds / kSecondsPerDay; }

// The latest moment of one kind of action, kept as day and second while the
// read runs.
struct LastAction {
    TDateTime moment = 0;
    TDateTime date = 0;
    int seconds = -1;  // -1: no such action in this read yet

    void Set(TDateTime dayDate, int daySeconds) {
        date = dayDate;
        seconds = daySeconds;
    }
    TDateTime Result() const { return seconds < 0 ? moment : date + FromSeconds(seconds); }
};

// The day counting of one read, on its own copy of the records from the
// resume record on. The current day's time is kept in whole seconds.
class DayCounter final : public LineSink {
public:
    DayCounter(const DateFormat& format, const TDayEvents& resumeRecord, std::int64_t skipUntilLine,
               std::uint64_t resumeOffset)
        : format_(format), skipUntilLine_(skipUntilLine), currentOffset_(resumeOffset) {
        days.push_back(resumeRecord);
    }

    bool OnLine(std::int64_t lineIndex, std::uint64_t offset, const LineFacts& facts) override {
        if (Skipped(lineIndex, offset)) return true;
        if (facts.header) {
            const auto date = format_.ParseDate(facts.dateText.View());
            if (!date) return unfinishedLine || Stop(lineIndex);
            TDayEvents& day = days.back();
            if (day.date == 0) {
                day.date = *date;
                seconds_ = 0;
                day.startLine = lineIndex;
                currentOffset_ = offset;
            } else if (*date != day.date) {
                OpenDay(lineIndex, offset, *date);
            }
        }
        if (facts.bracketed) {
            const int time =
                facts.timeSeconds == LineFacts::kTimeNotRead ? TimeSeconds(facts.timeText, format_) : facts.timeSeconds;
            if (time < 0) return unfinishedLine || Stop(lineIndex);
            TakeTime(lineIndex, offset, time);
        }
        CountWords(facts.words);
        return true;
    }

    bool OnTimedLine(std::int64_t lineIndex, std::uint64_t offset, int seconds, unsigned words) override {
        if (Skipped(lineIndex, offset)) return true;
        TakeTime(lineIndex, offset, seconds);
        CountWords(words);
        return true;
    }

    // Puts the current day's time into its record; call once the scan is done.
    void Close() { days.back().time = FromSeconds(seconds_); }

    std::uint64_t CurrentDayOffset() const { return currentOffset_; }
    // Start of the record before the current one, once a day was opened.
    std::uint64_t PreviousDayOffset() const { return previousOffset_; }

    std::vector<TDayEvents> days;
    bool droppedOlderDays = false;
    bool reachedStart = false;
    std::int64_t badLine = -1;
    // Set for the last line when it has no line end yet. Korvex PRO may be
    // in the middle of writing it ("[", "[12:", a header cut in its date):
    // what does not parse yet is passed over, not a reason to stop, and the
    // next read, which starts at the current day, finds the line whole.
    bool unfinishedLine = false;
    std::array<LastAction, kActionKindCount> last;  // by ActionKind

private:
    // Lines before the resume line are only counted, when no byte offset of
    // the resume line was known.
    bool Skipped(std::int64_t lineIndex, std::uint64_t offset) {
        if (lineIndex < skipUntilLine_) return true;
        if (lineIndex == skipUntilLine_) {
            currentOffset_ = offset;
            reachedStart = true;
        }
        return false;
    }

    // A clock going back past midnight opens the next day.
    void TakeTime(std::int64_t lineIndex, std::uint64_t offset, int seconds) {
        if (seconds < seconds_) OpenDay(lineIndex, offset, days.back().date + 1);
        seconds_ = seconds;
    }

    void CountWords(unsigned words) {
        if (words == 0) return;
        TDayEvents& day = days.back();
        for (const ActionKindInfo& kind : kActionKinds) {
            if (!(words & WordBit(kind.kind))) continue;
            CountUp(day, kind.kind);
            last[IndexOf(kind.kind)].Set(day.date, seconds_);
        }
    }

    void OpenDay(std::int64_t lineIndex, std::uint64_t offset, TDateTime date) {
        days.back().time = FromSeconds(seconds_);
        // Only the newest kMaxDays records are kept; trimming in batches keeps
        // a log of millions of days linear.
        if (days.size() >= 2 * static_cast<std::size_t>(kMaxDays)) {
            days.erase(days.begin(), days.end() - kMaxDays);
            droppedOlderDays = true;
        }
        TDayEvents day;
        day.startLine = lineIndex;
        day.date = date;
        days.push_back(day);
        seconds_ = 0;
        previousOffset_ = currentOffset_;
        currentOffset_ = offset;
    }

    bool Stop(std::int64_t lineIndex) {
        badLine = lineIndex;
        return false;
    }

    const DateFormat& format_;
    std::int64_t skipUntilLine_;
    std::uint64_t currentOffset_;
    std::uint64_t previousOffset_ = 0;
    int seconds_ = 0;  // the current day's latest bracketed time; the resume record starts at midnight
};

std::string ReadHead(platform::SharedReadFile& file, std::uint64_t size) {
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeadBytes)), '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const std::size_t n = file.ReadAt(got, head.data() + got, head.size() - got);
        if (n == 0) break;
        got += n;
    }
    head.resize(got);
    return head;
}

}  // namespace

std::string AccessFailureMessage(std::string_view nameUtf8) {
    std::string message = "Не удалось получить доступ к логу аккаунта \"";
    message += nameUtf8;
    message += "\". Действие отменено.";
    return message;
}

LogReader::LogReader(LogReaderOptions options) : options_(std::move(options)) {
    if (options_.chunkSize < 16) options_.chunkSize = 16;
}

ReadResult LogReader::Read(int accountId, TAccounts& account) const {
    ReadResult result;
    if (accountId < 0) {
        result.outcome = ReadOutcome::SkippedNegativeId;
        return result;
    }
    if (options_.throttle && IsReadThrottled(account.LastUpdateLog, options_.clock())) {
        result.outcome = ReadOutcome::SkippedThrottled;
        return result;
    }
    if (!platform::FileExists(account.FilePath)) {
        result.outcome = ReadOutcome::SkippedNoFile;
        return result;
    }

    auto failAccess = [&] {
        if (options_.onAccessFailure) {
            const platform::CodePage& codePage = options_.codePage ? *options_.codePage : platform::SystemCodePage();
            options_.onAccessFailure(AccessFailureMessage(codePage.ToUtf8(account.Name)));
        }
        result.outcome = ReadOutcome::AccessFailed;
        return result;
    };

    std::error_code error;
    auto file = options_.openFile ? options_.openFile(account.FilePath, error) : nullptr;
    if (!file) return failAccess();

    try {
        std::uint64_t size = file->Size();
        std::string head = ReadHead(*file, size);

        // A last day opened by a line still being written is re-examined
        // from the day before it (see below).
        const int lastIndex = account.DateCount >= 1 ? account.DateCount : 0;
        const int resumeIndex = account.resume.reopenLastDay && lastIndex >= 1 ? lastIndex - 1 : lastIndex;
        const TDayEvents& stored = account.Day(resumeIndex);
        bool fresh = false;
        if (account.LastUpdateLog != 0 || !account.resume.head.empty()) {
            // A log shorter than where we stopped, or with another beginning,
            // was truncated or replaced: what we counted no longer stands.
            fresh = size < account.resume.byteOffset ||
                    head.compare(0, account.resume.head.size(), account.resume.head) != 0 ||
                    head.size() < account.resume.head.size();
        }

        // A pass may end in a fresh pass: when the log no longer reaches the
        // line we stopped at, or when it shrank under the reader.
        for (int attempt = 0; attempt < kMaxPasses; ++attempt) {
            TDayEvents resumeRecord;
            std::int64_t startLine = 0, skipUntil = 0;
            std::uint64_t startOffset = 0;
            // Record 0 is re-read from line 0 as a fresh read reads it: it
            // must not carry the date of its first header back to the lines
            // above that header.
            if (!fresh && resumeIndex >= 1) {
                resumeRecord = stored;
                resumeRecord.time = 0;
                for (const ActionKindInfo& kind : kActionKinds) resumeRecord.*kind.dayCount = 0;
                if (account.resume.lineIndex == stored.startLine) {
                    startLine = account.resume.lineIndex;
                    startOffset = account.resume.byteOffset;
                } else {
                    // No byte offset known for this line: count lines from the top.
                    skipUntil = stored.startLine;
                }
            }

            DayCounter counter(options_.format, resumeRecord, skipUntil, startOffset);
            counter.reachedStart = skipUntil == 0;
            if (!fresh) {
                for (const ActionKindInfo& kind : kActionKinds) {
                    counter.last[IndexOf(kind.kind)].moment = account.*kind.lastMoment;
                }
            }

            LineScanner<DayCounter> scanner(startLine, startOffset, counter, options_.format.TimeSeparator());
            const std::size_t bufferSize = static_cast<std::size_t>(std::min<std::uint64_t>(
                options_.chunkSize, std::max<std::uint64_t>(size - std::min(size, startOffset), 1)));
            std::vector<unsigned char> buffer(bufferSize + LineScanner<DayCounter>::kScanPadding);
            std::uint64_t offset = startOffset;
            bool complete = true;
            bool shrank = false;
            while (offset < size) {
                const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(bufferSize, size - offset));
                const std::size_t got = file->ReadAt(offset, buffer.data(), want);
                if (got == 0) {
                    shrank = true;
                    break;
                }
                offset += got;
                if (!scanner.Scan(buffer.data(), got)) {
                    complete = false;
                    break;
                }
            }
            if (shrank) {
                // Truncated while we read: what was read may lie past the
                // new end, so nothing of this pass stands. Read the file as
                // it is now from line 0.
                fresh = true;
                size = file->Size();
                head = ReadHead(*file, size);
                continue;
            }
            const std::int64_t tailLine = scanner.NextLineIndex();
            counter.unfinishedLine = true;
            if (complete) complete = scanner.Finish();
            const bool hadTail = scanner.NextLineIndex() > tailLine;
            if (!complete) {
                result.outcome = ReadOutcome::BadDateOrTime;
                result.badLine = counter.badLine;
                return result;
            }
            if (!counter.reachedStart && !fresh) {
                // The log no longer reaches the line we stopped at.
                fresh = true;
                continue;
            }

            counter.Close();
            std::vector<TDayEvents> merged;
            if (!fresh && !counter.droppedOlderDays) {
                merged.reserve(static_cast<std::size_t>(resumeIndex) + counter.days.size());
                for (int i = 0; i < resumeIndex; ++i) merged.push_back(account.Day(i));
            }
            merged.insert(merged.end(), counter.days.begin(), counter.days.end());
            if (merged.size() > static_cast<std::size_t>(kMaxDays)) {
                merged.erase(merged.begin(), merged.end() - kMaxDays);
            }
            account.Events = std::move(merged);
            account.DateCount = static_cast<std::int32_t>(account.Events.size()) - 1;
            for (const ActionKindInfo& kind : kActionKinds) {
                account.*kind.lastMoment = counter.last[IndexOf(kind.kind)].Result();
            }
            account.resume.head = head;
            // A line without its line end may still be growing: a time cut
            // after its hour ("[1") or a cut header date can open a day the
            // complete line would not. The table shows this read as it came
            // out, but the next read goes back to the day before, so such a
            // day never outlives the line that made it.
            account.resume.reopenLastDay =
                hadTail && counter.days.size() >= 2 && account.Events.back().startLine == tailLine;
            if (account.DateCount >= 1 && account.resume.reopenLastDay) {
                account.resume.byteOffset = account.DateCount >= 2 ? counter.PreviousDayOffset() : 0;
                account.resume.lineIndex =
                    account.DateCount >= 2 ? account.Events[account.Events.size() - 2].startLine : 0;
            } else if (account.DateCount >= 1) {
                account.resume.byteOffset = counter.CurrentDayOffset();
                account.resume.lineIndex = account.Events.back().startLine;
            } else {
                account.resume.byteOffset = 0;
                account.resume.lineIndex = 0;
            }
            account.LastUpdateLog = options_.clock();
            result.readAfresh = fresh;
            result.outcome = ReadOutcome::Completed;
            return result;
        }
    } catch (const std::system_error&) {
        return failAccess();
    }
    return failAccess();
}

}  // namespace marlox
