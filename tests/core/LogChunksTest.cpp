// The chunks a pass of the reader scans: read on the caller's thread, or
// read, marked and sorted ahead by two threads, they hold the stretch's bytes
// in order, end where the file ends, and pass on what the file's reads throw.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "accounts/LogChunks.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

using testing::TempDir;

// A file in memory that can be told to fail the read at a given offset, and
// counts the reads.
class MemoryFile : public platform::SharedReadFile {
public:
    explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
        ++reads;
        if (offset == failAt) throw std::system_error(std::make_error_code(std::errc::io_error));
        if (offset >= bytes_.size()) return 0;
        const std::size_t n = std::min<std::size_t>({length, longestRead, bytes_.size() - offset});
        bytes_.copy(static_cast<char*>(buffer), n, offset);
        return n;
    }

    std::atomic<int> reads = 0;
    std::uint64_t failAt = ~std::uint64_t{0};   // none
    std::size_t longestRead = ~std::size_t{0};  // a read may bring fewer bytes than asked for

private:
    std::string bytes_;
};

std::string SampleLog(std::size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i)
        text += "[10:00:" + std::to_string(10 + i % 50) + "] Подписались\r\n" + (i % 7 == 0 ? "-\r" : "");
    text.resize(size);
    return text;
}

enum class Mode { InPlace, Ahead };

std::unique_ptr<LogChunks> Open(Mode mode, platform::SharedReadFile& file, const LogStretch& stretch) {
    return mode == Mode::Ahead ? ReadAhead(file, stretch, ChosenMarkFunction(), ':') : ReadInPlace(file, stretch);
}

struct Taken {
    std::string bytes;
    bool marksAgree = true;
    bool paddedWithZeros = true;
};

// Takes every chunk, checking what comes with each.
Taken TakeAll(LogChunks& chunks) {
    Taken taken;
    const MarkFunction mark = ChosenMarkFunction();
    for (LogChunk chunk = chunks.Next(); chunk.size != 0; chunk = chunks.Next()) {
        taken.bytes.append(reinterpret_cast<const char*>(chunk.data), chunk.size);
        for (std::size_t i = 0; i < kMarkReadAhead; ++i)
            taken.paddedWithZeros = taken.paddedWithZeros && chunk.data[chunk.size + i] == 0;
        if (!chunk.marks) continue;
        std::vector<BlockMarks> expected((chunk.size + kBlockBytes - 1) / kBlockBytes);
        mark(chunk.data, chunk.size, expected.data());
        for (std::size_t b = 0; b < expected.size(); ++b) {
            taken.marksAgree = taken.marksAgree && chunk.marks[b].lineFeeds == expected[b].lineFeeds &&
                               chunk.marks[b].notable == expected[b].notable;
        }
    }
    return taken;
}

class LogChunksTest : public ::testing::TestWithParam<Mode> {};

TEST_P(LogChunksTest, HoldTheStretchInOrderWhateverTheChunkSize) {
    const std::string log = SampleLog(5000);
    for (const std::size_t chunkSize :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1000}, std::size_t{1} << 20}) {
        for (const std::uint64_t begin : {std::uint64_t{0}, std::uint64_t{333}}) {
            SCOPED_TRACE("chunk " + std::to_string(chunkSize) + " from " + std::to_string(begin));
            MemoryFile file(log);
            const auto chunks = Open(GetParam(), file, {begin, log.size(), chunkSize});
            const Taken taken = TakeAll(*chunks);
            EXPECT_EQ(taken.bytes, log.substr(begin));
            EXPECT_TRUE(taken.paddedWithZeros);
            EXPECT_TRUE(taken.marksAgree);
            EXPECT_FALSE(chunks->Shrank());
        }
    }
}

TEST_P(LogChunksTest, FileShorterThanTheStretchEndsItAsShrunk) {
    const std::string log = SampleLog(2500);
    MemoryFile file(log.substr(0, 1700));
    const auto chunks = Open(GetParam(), file, {100, log.size(), 256});
    EXPECT_EQ(TakeAll(*chunks).bytes, log.substr(100, 1600));
    EXPECT_TRUE(chunks->Shrank());
}

TEST_P(LogChunksTest, ReadsThatBringFewerBytesThanAskedForStillGiveTheWholeStretch) {
    const std::string log = SampleLog(5000);
    MemoryFile file(log);
    file.longestRead = 77;
    const auto chunks = Open(GetParam(), file, {30, log.size(), 1000});
    const Taken taken = TakeAll(*chunks);
    EXPECT_EQ(taken.bytes, log.substr(30));
    EXPECT_TRUE(taken.marksAgree);
    EXPECT_FALSE(chunks->Shrank());
}

TEST_P(LogChunksTest, AFailedReadReachesTheCallerAfterTheChunksBeforeIt) {
    const std::string log = SampleLog(4000);
    MemoryFile file(log);
    file.failAt = 2000;  // the third chunk's
    const auto chunks = Open(GetParam(), file, {0, log.size(), 1000});
    std::string bytes;
    for (int i = 0; i < 2; ++i) {
        const LogChunk chunk = chunks->Next();
        bytes.append(reinterpret_cast<const char*>(chunk.data), chunk.size);
    }
    EXPECT_EQ(bytes, log.substr(0, 2000));
    EXPECT_THROW(chunks->Next(), std::system_error);
}

TEST_P(LogChunksTest, ReadsFromAnOpenedLogOnDisk) {
    TempDir dir;
    const std::string log = SampleLog(300000);
    std::error_code error;
    const auto file = platform::OpenSharedRead(dir.Write("Log.txt", log), error);
    ASSERT_TRUE(file) << error.message();
    const auto chunks = Open(GetParam(), *file, {10, log.size(), 64 * 1024});
    const Taken taken = TakeAll(*chunks);
    EXPECT_TRUE(taken.bytes == log.substr(10));
    EXPECT_TRUE(taken.marksAgree);
}

INSTANTIATE_TEST_SUITE_P(Modes, LogChunksTest, ::testing::Values(Mode::InPlace, Mode::Ahead),
                         [](const ::testing::TestParamInfo<Mode>& p) {
                             return p.param == Mode::Ahead ? "Ahead" : "InPlace";
                         });

// A reader that stops early (a bad line) leaves the thread reading ahead;
// it reads a few chunks ahead at most and ends with the chunks.
TEST(ReadAheadTest, ReadsOnlyAFewChunksAheadAndStopsWhenDropped) {
    const std::string log = SampleLog(200 * 1000);
    MemoryFile file(log);
    auto chunks = ReadAhead(file, {0, log.size(), 1000}, ChosenMarkFunction(), ':');
    ASSERT_TRUE(chunks);
    EXPECT_EQ(chunks->Next().size, 1000u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(file.reads.load(), 4);
    chunks.reset();
    const int readsAtTheEnd = file.reads.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(file.reads.load(), readsAtTheEnd);
}

// Records the priority each thread reads at, and slows the reads of one
// thread, so that the other surely reads some chunks too.
class PriorityRecordingFile final : public MemoryFile {
public:
    using MemoryFile::MemoryFile;
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
        {
            const std::lock_guard lock(mutex);
            priorities[std::this_thread::get_id()] = platform::ThisThreadPriority();
        }
        if (std::this_thread::get_id() == slowThread) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return MemoryFile::ReadAt(offset, buffer, length);
    }

    std::mutex mutex;
    std::map<std::thread::id, platform::ThreadPriority> priorities;
    std::thread::id slowThread;
};

// The thread reading ahead works for the caller and so runs at its
// priority, which a new thread on Windows does not take by itself: a read the
// window started below normal must not go on at normal priority.
TEST(ReadAheadTest, BothThreadsReadAtThePriorityOfTheCaller) {
    const std::string log = SampleLog(64 * 1000);
    PriorityRecordingFile file(log);
    platform::ThreadPriority lowered;
    std::string taken;
    std::thread caller([&] {
        platform::LowerThisThreadPriority();
        lowered = platform::ThisThreadPriority();
        file.slowThread = std::this_thread::get_id();
        if (auto chunks = ReadAhead(file, {0, log.size(), 1000}, ChosenMarkFunction(), ':'))
            taken = TakeAll(*chunks).bytes;
    });
    caller.join();
    ASSERT_EQ(taken, log);
    ASSERT_NE(lowered, platform::ThreadPriority{}) << "the caller's priority was not lowered";
    EXPECT_EQ(file.priorities.size(), 2u) << "both threads read";
    for (const auto& [thread, priority] : file.priorities) EXPECT_EQ(priority.level, lowered.level);
}

}  // namespace
}  // namespace marlox
