// Entries in the accounts folder that only a POSIX file system can hold: a
// Log.txt that is a named pipe, and folder names whose bytes are not text in
// the file system's encoding.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "accounts/Discovery.h"
#include "accounts/LogReader.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

// Opening a named pipe for reading waits for a writer. A loader thread that
// did so would never end, and the window could not close; the open must be
// refused at once instead.
TEST(PosixFolderFaultTest, LogThatIsANamedPipeIsRefusedWithoutWaiting) {
    TempDir dir;
    const fs::path log = dir.Path() / "Log.txt";
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);

    auto open = std::async(std::launch::async, [&log] {
        std::error_code sharedError, holdError;
        const bool opened = platform::OpenSharedRead(log, sharedError) != nullptr;
        const bool held = platform::OpenLogHold(log, holdError) != nullptr;
        return std::make_tuple(opened, held, sharedError, holdError);
    });
    if (open.wait_for(10s) != std::future_status::ready) {
        // Release the blocked open with a writer so the test can end.
        const int writer = ::open(log.c_str(), O_WRONLY | O_NONBLOCK);
        open.wait();
        if (writer >= 0) ::close(writer);
        FAIL() << "opening the pipe waited for a writer";
    }
    const auto [opened, held, sharedError, holdError] = open.get();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(held);
    EXPECT_TRUE(sharedError);
    EXPECT_TRUE(holdError);

    // The reader shows its access message and the account stays unread.
    TAccounts account;
    account.Name = "pipe";
    account.FilePath = log;
    std::vector<std::string> messages;
    LogReaderOptions options;
    options.onAccessFailure = [&messages](const std::string& message) { messages.push_back(message); };
    EXPECT_EQ(LogReader(options).Read(0, account).outcome, ReadOutcome::AccessFailed);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(account.LastUpdateLog, 0);
}

// A folder name that is not UTF-8 shows replacement characters, but the
// account keeps the folder's own bytes, so its log is still read.
TEST(PosixFolderFaultTest, FolderNameThatIsNoTextKeepsItsBytesInThePath) {
    TempDir dir;
    const fs::path accounts = AccountsDirFrom(dir.Path());
    const std::string bytes =
        "shop-\xFF\xC0"
        "1";
    fs::create_directories(accounts / bytes);
    dir.Write(accounts / bytes / "Log.txt", "------- Запуск от 09:15 16.06.2016\n[10:00:00] Подписались\n");

    AccountTable table;
    const auto utf8 = platform::OpenCodePage("UTF-8");
    ASSERT_EQ(RefreshAccounts(table, accounts, *utf8).added, 1);
    EXPECT_EQ(utf8->ToUtf8(table[0].Name), "shop-\uFFFD\uFFFD1");
    EXPECT_EQ(table[0].FilePath, accounts / bytes / "Log.txt");

    LogReaderOptions options;
    options.format = DateFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'});
    EXPECT_EQ(LogReader(options).Read(0, table[0]).outcome, ReadOutcome::Completed);
    EXPECT_EQ(table[0].Day(0).countAdd, 1);
}

}  // namespace
}  // namespace marlox
