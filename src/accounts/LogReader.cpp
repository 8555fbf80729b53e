#include "accounts/LogReader.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>

#include "accounts/ActionKinds.h"
#include "accounts/DayCounter.h"
#include "accounts/LineScanner.h"
#include "accounts/LogChunks.h"
#include "accounts/ReadThrottle.h"

namespace marlox {

namespace {

constexpr std::size_t kHeadBytes = 64;
// Passes over the log in one read; a log that keeps shrinking under the
// reader for longer fails the read and leaves the account as it was.
constexpr int kMaxPasses = 3;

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

// The log's size and first bytes when a pass begins.
struct LogSnapshot {
    std::uint64_t size = 0;
    std::string head;
};

LogSnapshot TakeSnapshot(platform::SharedReadFile& file) {
    LogSnapshot snapshot;
    snapshot.size = file.Size();
    snapshot.head = ReadHead(file, snapshot.size);
    return snapshot;
}

// A log shorter than where the last read stopped, or with another beginning,
// was truncated or replaced: what was counted no longer stands.
bool WasReplaced(const TAccounts& account, const LogSnapshot& log) {
    if (account.LastUpdateLog == 0 && account.resume.head.empty()) return false;
    return log.size < account.resume.byteOffset || log.head.size() < account.resume.head.size() ||
           log.head.compare(0, account.resume.head.size(), account.resume.head) != 0;
}

// The record a read resumes at. A last day opened by a line still being
// written is re-examined from the day before it (see SetResumePoint).
int ResumeIndex(const TAccounts& account) {
    const int lastIndex = account.DateCount >= 1 ? account.DateCount : 0;
    return account.resume.reopenLastDay && lastIndex >= 1 ? lastIndex - 1 : lastIndex;
}

// Where a pass begins and what its counter starts from.
struct ResumePlan {
    std::int64_t startLine = 0;
    std::uint64_t startOffset = 0;
    DayCounterStart counter;
};

ResumePlan PlanResume(const TAccounts& account, int resumeIndex, bool fresh) {
    ResumePlan plan;
    // Record 0 is re-read from line 0 as a fresh read reads it: it must not
    // carry the date of its first header back to the lines above that header.
    if (!fresh && resumeIndex >= 1) {
        const TDayEvents& stored = account.Day(resumeIndex);
        TDayEvents& record = plan.counter.resumeRecord;
        record = stored;
        record.time = 0;
        for (const ActionKindInfo& kind : kActionKinds) record.*kind.dayCount = 0;
        if (account.resume.lineIndex == stored.startLine) {
            plan.startLine = account.resume.lineIndex;
            plan.startOffset = account.resume.byteOffset;
        } else {
            // No byte offset known for this line: count lines from the top.
            plan.counter.skipUntilLine = stored.startLine;
        }
    }
    plan.counter.resumeOffset = plan.startOffset;
    if (!fresh) {
        for (const ActionKindInfo& kind : kActionKinds)
            plan.counter.lastMoments[IndexOf(kind.kind)] = account.*kind.lastMoment;
    }
    return plan;
}

enum class PassEnd {
    Complete,
    Shrank,     // the log shrank under the reader
    BadLine,    // a date or time that does not parse stopped the pass
    StartLost,  // the log no longer reaches the line the pass was to start at
};

struct PassOutcome {
    PassEnd end = PassEnd::Complete;
    std::int64_t tailLine = -1;  // the line after the last line end
    bool hadTail = false;        // the log ends in a line without its line end
};

// The chunks of a pass: read ahead when the pass is long enough to pay for
// a thread and one can be started.
std::unique_ptr<LogChunks> ChunksOf(platform::SharedReadFile& file, std::uint64_t size, const ResumePlan& plan,
                                    const LogReaderOptions& options) {
    const LogStretch stretch{plan.startOffset, size, options.chunkSize};
    if (size - std::min(size, plan.startOffset) >= options.readAheadFrom) {
        if (auto ahead = ReadAhead(file, stretch, ChosenMarkFunction(), options.format.TimeSeparator())) return ahead;
    }
    return ReadInPlace(file, stretch);
}

// One pass over the log from the plan's start to the size it had.
PassOutcome ScanPass(platform::SharedReadFile& file, std::uint64_t size, const ResumePlan& plan, DayCounter& counter,
                     const LogReaderOptions& options) {
    LineScanner<DayCounter> scanner(plan.startLine, plan.startOffset, counter, options.format.TimeSeparator());
    const std::unique_ptr<LogChunks> chunks = ChunksOf(file, size, plan, options);
    PassOutcome outcome;
    for (LogChunk chunk = chunks->Next(); chunk.size != 0; chunk = chunks->Next()) {
        if (!scanner.Scan(chunk.data, chunk.size, chunk.marks, chunk.sorted)) {
            outcome.end = PassEnd::BadLine;
            return outcome;
        }
    }
    if (chunks->Shrank()) {
        outcome.end = PassEnd::Shrank;
        return outcome;
    }
    outcome.tailLine = scanner.NextLineIndex();
    counter.EnterUnfinishedLine();
    if (!scanner.Finish()) {
        outcome.end = PassEnd::BadLine;
        return outcome;
    }
    outcome.hadTail = scanner.NextLineIndex() > outcome.tailLine;
    if (!counter.ReachedStart()) outcome.end = PassEnd::StartLost;
    return outcome;
}

// The records before the resume record, then the pass's, the newest
// kMaxDays of them.
std::vector<TDayEvents> MergeDays(const TAccounts& account, DayCounter& counter, int resumeIndex, bool fresh) {
    std::vector<TDayEvents> merged;
    std::vector<TDayEvents>& days = counter.Days();
    if (!fresh && !counter.DroppedOlderDays()) {
        merged.reserve(static_cast<std::size_t>(resumeIndex) + days.size());
        for (int i = 0; i < resumeIndex; ++i) merged.push_back(account.Day(i));
    }
    merged.insert(merged.end(), days.begin(), days.end());
    if (merged.size() > static_cast<std::size_t>(kMaxDays)) merged.erase(merged.begin(), merged.end() - kMaxDays);
    return merged;
}

// Where the next read begins: the current day's first line.
void SetResumePoint(TAccounts& account, const DayCounter& counter, const PassOutcome& pass) {
    // A line without its line end may still be growing: a time cut after its
    // hour ("[1") or a cut header date can open a day the complete line would
    // not. The table shows this read as it came out, but the next read goes
    // back to the day before, so such a day never outlives the line that made
    // it.
    account.resume.reopenLastDay =
        pass.hadTail && counter.Days().size() >= 2 && account.Events.back().startLine == pass.tailLine;
    if (account.DateCount >= 1 && account.resume.reopenLastDay) {
        account.resume.byteOffset = account.DateCount >= 2 ? counter.PreviousDayOffset() : 0;
        account.resume.lineIndex = account.DateCount >= 2 ? account.Events[account.Events.size() - 2].startLine : 0;
    } else if (account.DateCount >= 1) {
        account.resume.byteOffset = counter.CurrentDayOffset();
        account.resume.lineIndex = account.Events.back().startLine;
    } else {
        account.resume.byteOffset = 0;
        account.resume.lineIndex = 0;
    }
}

// Puts a complete pass into the account.
void Commit(TAccounts& account, DayCounter& counter, int resumeIndex, bool fresh, const PassOutcome& pass,
            std::string head, TDateTime now) {
    counter.Close();
    account.Events = MergeDays(account, counter, resumeIndex, fresh);
    account.DateCount = static_cast<std::int32_t>(account.Events.size()) - 1;
    for (const ActionKindInfo& kind : kActionKinds) account.*kind.lastMoment = counter.LastMoment(kind.kind);
    // The pass began at the first line of the day it resumed, so the last
    // day's hours are counted whole, however many reads came before.
    account.lastDayHours = counter.CurrentDayHours();
    account.resume.head = std::move(head);
    SetResumePoint(account, counter, pass);
    account.LastUpdateLog = now;
}

ReadResult FailAccess(const LogReaderOptions& options, const TAccounts& account) {
    if (options.onAccessFailure) {
        const platform::CodePage& codePage = options.codePage ? *options.codePage : platform::SystemCodePage();
        options.onAccessFailure(AccessFailureMessage(codePage.ToUtf8(account.Name)));
    }
    ReadResult result;
    result.outcome = ReadOutcome::AccessFailed;
    return result;
}

// The passes over an opened log: a pass may end in a fresh pass, when the log
// no longer reaches the line the read was to resume at, or when it shrank
// under the reader.
ReadResult ReadOpened(platform::SharedReadFile& file, TAccounts& account, const LogReaderOptions& options) {
    LogSnapshot log = TakeSnapshot(file);
    const int resumeIndex = ResumeIndex(account);
    bool fresh = WasReplaced(account, log);
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        const ResumePlan plan = PlanResume(account, resumeIndex, fresh);
        DayCounter counter(options.format, plan.counter);
        const PassOutcome outcome = ScanPass(file, log.size, plan, counter, options);
        ReadResult result;
        switch (outcome.end) {
            case PassEnd::Shrank:
                // What was read may lie past the new end, so nothing of this
                // pass stands: read the file as it is now from line 0.
                fresh = true;
                log = TakeSnapshot(file);
                continue;
            case PassEnd::StartLost:
                fresh = true;
                continue;
            case PassEnd::BadLine:
                result.outcome = ReadOutcome::BadDateOrTime;
                result.badLine = counter.BadLine();
                return result;
            case PassEnd::Complete:
                Commit(account, counter, resumeIndex, fresh, outcome, std::move(log.head), options.clock());
                result.readAfresh = fresh;
                return result;
        }
    }
    return FailAccess(options, account);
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
    ReadResult skipped;
    if (accountId < 0) {
        skipped.outcome = ReadOutcome::SkippedNegativeId;
        return skipped;
    }
    if (options_.throttle && IsReadThrottled(account.LastUpdateLog, options_.clock())) {
        skipped.outcome = ReadOutcome::SkippedThrottled;
        return skipped;
    }
    if (!platform::FileExists(account.FilePath)) {
        skipped.outcome = ReadOutcome::SkippedNoFile;
        return skipped;
    }
    std::error_code error;
    const auto file = options_.openFile ? options_.openFile(account.FilePath, error) : nullptr;
    if (!file) return FailAccess(options_, account);
    try {
        return ReadOpened(*file, account, options_);
    } catch (const std::system_error&) {
        return FailAccess(options_, account);
    }
}

}  // namespace marlox
