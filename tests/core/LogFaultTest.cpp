// Faults around an account's log while it is read: Korvex PRO or the user
// removes it, truncates it, replaces it (by another file or a folder), grows
// it, or it stops being readable, between two reads or in the middle of one.
// Whatever happens a read either completes or leaves the account exactly as
// it was, and once the log is readable again the next read gives what a
// fresh read of it gives: nothing counted twice, nothing lost.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "accounts/LogReader.h"
#include "support/DayRows.h"
#include "support/FileContents.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::vector<std::string> Rows(const TAccounts& account) { return testing::DayRows(account); }

std::string Day(int day, int hour, int lines) {
    std::string text = "------- Запуск от 09:15 " + std::to_string(day) + ".06.2016\r\n";
    const char* words[] = {"Подписались на @a", "Отписались от @b", "Добавлен лайк @c", "Пауза 30 сек."};
    for (int i = 0; i < lines; ++i) {
        char time[32];
        std::snprintf(time, sizeof time, "[%02d:%02d:00] ", hour, 10 + i);
        text += time + std::string(words[(day + i) % 4]) + "\r\n";
    }
    return text;
}

// What the log holds at first, what is appended before the faulty read, what
// Korvex PRO goes on writing, and a different log that takes its place.
const std::string kFirst = Day(10, 9, 6) + Day(11, 9, 6);
const std::string kMore = Day(12, 10, 5) + Day(13, 10, 5);
const std::string kLater = Day(14, 11, 9) + Day(15, 11, 9) + Day(16, 11, 9);
const std::string kOther = Day(20, 8, 4) + Day(21, 8, 4);

// The log as the platform layer opens it, with a fault put in at the read
// that would reach the end of the file: by then the reader has seen every
// day header before the last few bytes.
class FaultyFile : public platform::SharedReadFile {
public:
    FaultyFile(std::unique_ptr<platform::SharedReadFile> file, std::function<void()>& fault, bool& everyPass)
        : file_(std::move(file)), fault_(fault), everyPass_(everyPass) {}
    std::uint64_t Size() const override { return file_->Size(); }
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
        {
            // A read ahead reads on two threads.
            const std::lock_guard lock(mutex_);
            if (fault_ && offset + length >= file_->Size()) {
                const std::function<void()> fault = fault_;
                fault();
                if (!everyPass_) fault_ = nullptr;
            }
        }
        return file_->ReadAt(offset, buffer, length);
    }

private:
    std::unique_ptr<platform::SharedReadFile> file_;
    std::function<void()>& fault_;
    bool& everyPass_;
    std::mutex mutex_;
};

class LogUnderFault {
public:
    LogUnderFault() { account.FilePath = dir.Write("alice/Log.txt", kFirst); }

    ReadResult Read() {
        now += 11.0 / kSecondsPerDay;
        LogReaderOptions options;
        options.format = DateFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'});
        options.clock = [this] { return now; };
        options.chunkSize = 32;
        options.readAheadFrom = readAheadFrom;
        options.onAccessFailure = [this](const std::string& message) { messages.push_back(message); };
        options.openFile = [this](const fs::path& path,
                                  std::error_code& error) -> std::unique_ptr<platform::SharedReadFile> {
            if (unreadable) {
                error = std::make_error_code(std::errc::permission_denied);
                return nullptr;
            }
            auto file = platform::OpenSharedRead(path, error);
            if (!file) return nullptr;
            return std::make_unique<FaultyFile>(std::move(file), duringRead, faultEveryPass);
        };
        return LogReader(options).Read(0, account);
    }

    // What a first read of the log as it now stands gives.
    TAccounts FreshRead() const {
        TAccounts fresh;
        fresh.FilePath = dir.Write("fresh/Log.txt", testing::FileBytes(account.FilePath));
        LogReaderOptions options;
        options.format = DateFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'});
        EXPECT_EQ(LogReader(options).Read(0, fresh).outcome, ReadOutcome::Completed);
        return fresh;
    }

    const fs::path& Log() const { return account.FilePath; }
    void Write(std::string_view bytes) const { dir.Write("alice/Log.txt", bytes); }
    void Append(std::string_view bytes) const { dir.Append("alice/Log.txt", bytes); }
    // Cuts the log in place, as a writer that clears it does.
    void Truncate(std::uintmax_t size) const {
        std::error_code ignored;
        fs::resize_file(Log(), size, ignored);
    }
    void DropLastLine() const {
        const std::string bytes = testing::FileBytes(Log());
        Truncate(bytes.rfind("\r\n", bytes.size() - 3) + 2);
    }
    // On Windows a log open for reading cannot be removed or renamed over;
    // the fault then does not happen and the read goes on undisturbed.
    void Remove() const {
        std::error_code ignored;
        fs::remove(Log(), ignored);
    }
    void ReplaceByFolder() const {
        Remove();
        std::error_code ignored;
        fs::create_directory(Log(), ignored);
    }
    void ReplaceWhole(std::string_view bytes) const {
        const fs::path side = dir.Write("alice/Log.new", bytes);
        std::error_code ignored;
        fs::rename(side, Log(), ignored);
    }

    TempDir dir;
    TAccounts account;
    TDateTime now = EncodeDate(2016, 6, 20) + EncodeTime(12, 0, 0);
    std::vector<std::string> messages;
    bool unreadable = false;
    std::function<void()> duringRead;
    bool faultEveryPass = false;
    // Read ahead, a fault during a read strikes on the reading thread.
    std::uint64_t readAheadFrom = LogReaderOptions{}.readAheadFrom;
};

enum class When { BetweenReads, DuringRead };

struct FaultCase {
    const char* name;
    When when;
    std::function<void(LogUnderFault&)> fault;
    std::vector<ReadOutcome> outcomes;  // what the read under the fault may end in
    // How the log stands once the fault is over; nothing when it needs no mending.
    std::function<void(LogUnderFault&)> afterwards;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class LogFaultTest : public ::testing::TestWithParam<FaultCase> {};

void ReadUnderFault(const FaultCase& c, std::uint64_t readAheadFrom) {
    LogUnderFault log;
    log.readAheadFrom = readAheadFrom;
    ASSERT_EQ(log.Read().outcome, ReadOutcome::Completed);
    log.Append(kMore);
    const TAccounts before = log.account;

    if (c.when == When::BetweenReads) {
        c.fault(log);
    } else {
        log.duringRead = [&log, &c] { c.fault(log); };
    }
    const ReadOutcome outcome = log.Read().outcome;
    log.duringRead = nullptr;
    EXPECT_NE(std::find(c.outcomes.begin(), c.outcomes.end(), outcome), c.outcomes.end())
        << "ended in " << static_cast<int>(outcome);
    EXPECT_EQ(log.messages.size(), outcome == ReadOutcome::AccessFailed ? 1u : 0u);
    if (outcome != ReadOutcome::Completed) {
        EXPECT_EQ(Rows(log.account), Rows(before));
        EXPECT_EQ(log.account.LastUpdateLog, before.LastUpdateLog);
        EXPECT_EQ(log.account.lastAdd, before.lastAdd);
        EXPECT_EQ(log.account.resume, before.resume);
    }

    if (c.afterwards) c.afterwards(log);
    log.unreadable = false;
    ASSERT_EQ(log.Read().outcome, ReadOutcome::Completed);
    const TAccounts fresh = log.FreshRead();
    EXPECT_EQ(Rows(log.account), Rows(fresh));
    EXPECT_EQ(log.account.lastAdd, fresh.lastAdd);
    EXPECT_EQ(log.account.lastDel, fresh.lastDel);
    EXPECT_EQ(log.account.lastLike, fresh.lastLike);
}

TEST_P(LogFaultTest, ReadCompletesOrChangesNothingAndTheNextReadEqualsAFreshOne) {
    ReadUnderFault(GetParam(), LogReaderOptions{}.readAheadFrom);
}

TEST_P(LogFaultTest, ReadAheadCompletesOrChangesNothingAndTheNextReadEqualsAFreshOne) { ReadUnderFault(GetParam(), 0); }

using enum ReadOutcome;

INSTANTIATE_TEST_SUITE_P(Faults, LogFaultTest,
                         ::testing::Values(FaultCase{"RemovedBetweenReads",
                                                     When::BetweenReads,
                                                     [](LogUnderFault& log) { log.Remove(); },
                                                     {SkippedNoFile},
                                                     [](LogUnderFault& log) { log.Write(kOther); }},
                                           FaultCase{"RemovedDuringARead",
                                                     When::DuringRead,
                                                     [](LogUnderFault& log) { log.Remove(); },
                                                     {Completed},
                                                     [](LogUnderFault& log) { log.Write(kOther); }},
                                           FaultCase{"ShrunkBetweenReads",
                                                     When::BetweenReads,
                                                     [](LogUnderFault& log) { log.Truncate(kFirst.size()); },
                                                     {Completed},
                                                     [](LogUnderFault& log) { log.Append(kLater); }},
                                           // The reader has already seen the appended days when they vanish; what
                                           // Korvex PRO writes next lands where they stood.
                                           FaultCase{"ShrunkDuringARead",
                                                     When::DuringRead,
                                                     [](LogUnderFault& log) { log.Truncate(kFirst.size()); },
                                                     {Completed},
                                                     [](LogUnderFault& log) { log.Append(kLater); }},
                                           FaultCase{"ShrinksOnEveryPass",
                                                     When::DuringRead,
                                                     [](LogUnderFault& log) {
                                                         log.faultEveryPass = true;
                                                         log.DropLastLine();
                                                     },
                                                     {AccessFailed},
                                                     [](LogUnderFault& log) {
                                                         log.faultEveryPass = false;
                                                         log.Append(kLater);
                                                     }},
                                           FaultCase{"GrewDuringARead",
                                                     When::DuringRead,
                                                     [](LogUnderFault& log) { log.Append(kLater.substr(0, 100)); },
                                                     {Completed},
                                                     [](LogUnderFault& log) { log.Append(kLater.substr(100)); }},
                                           FaultCase{"ReplacedByAFolderBetweenReads",
                                                     When::BetweenReads,
                                                     [](LogUnderFault& log) { log.ReplaceByFolder(); },
                                                     {SkippedNoFile, AccessFailed},
                                                     [](LogUnderFault& log) {
                                                         fs::remove(log.Log());
                                                         log.Write(kOther);
                                                     }},
                                           FaultCase{"ReplacedByAFolderDuringARead",
                                                     When::DuringRead,
                                                     [](LogUnderFault& log) { log.ReplaceByFolder(); },
                                                     {Completed},
                                                     [](LogUnderFault& log) {
                                                         fs::remove(log.Log());
                                                         log.Write(kOther);
                                                     }},
                                           FaultCase{"ReplacedByAnotherLogDuringARead",
                                                     When::DuringRead,
                                                     [](LogUnderFault& log) { log.ReplaceWhole(kOther + kLater); },
                                                     {Completed},
                                                     nullptr},
                                           FaultCase{"UnreadableBetweenReads",
                                                     When::BetweenReads,
                                                     [](LogUnderFault& log) { log.unreadable = true; },
                                                     {AccessFailed},
                                                     nullptr},
                                           FaultCase{"ReadFailsDuringARead",
                                                     When::DuringRead,
                                                     [](LogUnderFault&) {
                                                         throw std::system_error(
                                                             std::make_error_code(std::errc::io_error));
                                                     },
                                                     {AccessFailed},
                                                     nullptr}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace marlox
