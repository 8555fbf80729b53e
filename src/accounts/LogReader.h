#pragma once
// The incremental reader of an account's Log.txt: per-day counts of follows,
// unfollows and likes, and the moment of the latest action of each kind.
//
// A read is all or nothing: it works on its own copy of the records from the
// resume record on, and the account changes only when the read completes.
// It resumes at the byte offset of the last known day's first line, so a
// re-read costs the appended bytes, not the whole log, and reads in reused
// chunks, so memory does not grow with the log.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "accounts/AccountTable.h"
#include "accounts/DateText.h"
#include "accounts/TDateTime.h"
#include "platform/platform.h"

namespace marlox {

enum class ReadOutcome {
    Completed,          // the account now holds the log's days
    SkippedNegativeId,  // no account
    SkippedThrottled,   // the last complete read ended 10 seconds ago or less
    SkippedNoFile,      // no Log.txt: silently nothing
    AccessFailed,       // the log exists but could not be opened or read
    BadDateOrTime,      // stopped at a header date or bracketed time that does not parse
};

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::Completed;
    std::int64_t badLine = -1;  // 0-based line of a BadDateOrTime stop
    bool readAfresh = false;    // the log was truncated or replaced and read from line 0
};

// "Не удалось получить доступ к логу аккаунта "<name>". Действие отменено."
std::string AccessFailureMessage(std::string_view nameUtf8);

struct LogReaderOptions {
    DateFormat format = DateFormat(platform::RegionalFormat{});
    Clock clock = SystemClock();
    bool throttle = true;
    std::size_t chunkSize = 256 * 1024;
    // A pass over at least this many bytes reads, marks and sorts its chunks
    // on a second thread and on the caller's while the caller scans them in
    // order (see LogChunks.h); shorter ones read on the caller's only.
    std::uint64_t readAheadFrom = 4 * 1024 * 1024;
    // Shown to the user (on the UI thread, by the caller) when the log cannot
    // be opened or read; the read waits for it to return.
    std::function<void(const std::string& message)> onAccessFailure;
    const platform::CodePage* codePage = nullptr;  // for the name in the message; system when null
    // How the log is opened; tests put faults in here.
    std::function<std::unique_ptr<platform::SharedReadFile>(const std::filesystem::path&, std::error_code&)> openFile =
        platform::OpenSharedRead;
};

class LogReader {
public:
    explicit LogReader(LogReaderOptions options);

    // One read of `account` (index `accountId`; negative reads nothing).
    ReadResult Read(int accountId, TAccounts& account) const;

    const LogReaderOptions& Options() const { return options_; }

private:
    LogReaderOptions options_;
};

}  // namespace marlox
