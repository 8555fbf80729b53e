// Discovery: every sub-folder of Korvex PRO's accounts folder is an account.

#include <gtest/gtest.h>

#include <algorithm>

#include "accounts/Discovery.h"
#include "accounts/LogReader.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

using testing::TempDir;

std::vector<std::string> Names(const AccountTable& table, const platform::CodePage& codePage) {
    std::vector<std::string> names;
    for (int i = 0; i < table.AccountCount; ++i) names.push_back(codePage.ToUtf8(table[i].Name));
    return names;
}

class DiscoveryTest : public ::testing::Test {
protected:
    std::filesystem::path Accounts() const { return AccountsDirFrom(dir.Path()); }
    void Folder(const std::string& name) const {
        std::filesystem::create_directories(Accounts() / platform::PathFromUtf8(name));
    }

    TempDir dir;
    AccountTable table;
    std::unique_ptr<platform::CodePage> utf8Holder = platform::OpenCodePage("UTF-8");
    const platform::CodePage& utf8 = *utf8Holder;
};

TEST_F(DiscoveryTest, FoldersBecomeAccountsFilesDoNot) {
    Folder("alice");
    Folder(".hidden");
    Folder("bob");
    dir.Write(Accounts() / "notes.txt", "x");
    const DiscoveryResult result = RefreshAccounts(table, Accounts(), utf8);
    EXPECT_TRUE(result.folderFound);
    auto names = Names(table, utf8);
    // Enumeration order is the file system's; compare as a set.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "alice", "bob"}));
    for (int i = 0; i < table.AccountCount; ++i) {
        EXPECT_EQ(table[i].FilePath, Accounts() / platform::PathFromUtf8(utf8.ToUtf8(table[i].Name)) / "Log.txt");
        EXPECT_EQ(table.getAccIdByName(utf8.ToUtf8(table[i].Name), utf8), i);
    }
}

TEST_F(DiscoveryTest, MissingFolderTouchesNothingEmptyFolderGivesNone) {
    EXPECT_FALSE(RefreshAccounts(table, Accounts(), utf8).folderFound);
    std::filesystem::create_directories(Accounts());
    const DiscoveryResult result = RefreshAccounts(table, Accounts(), utf8);
    EXPECT_TRUE(result.folderFound);
    EXPECT_EQ(table.AccountCount, 0);
}

TEST_F(DiscoveryTest, CaseDifferentFoldersAreTwoAccountsAndLookupYieldsTheFirst) {
    Folder("Alice");
    // Windows' file systems (and Wine's view of any other) fold letter case.
    if (std::filesystem::exists(Accounts() / "alice"))
        GTEST_SKIP() << "this file system does not tell letter case apart";
    Folder("alice");
    RefreshAccounts(table, Accounts(), utf8);
    ASSERT_EQ(table.AccountCount, 2);
    EXPECT_EQ(table.getAccIdByName("Alice", utf8), 0);
    EXPECT_EQ(table.getAccIdByName("alice", utf8), 0);
}

TEST_F(DiscoveryTest, NamesOutsideTheCodePageShowTheDefaultCharacterButKeepTheirPath) {
    const auto cp1251 = platform::OpenCodePage("CP1251");
    ASSERT_NE(cp1251, nullptr);
    Folder("shop-\xE4\xB8\xAD");  // U+4E2D, not in CP1251
    Folder("shop-\xE6\x96\x87");  // U+6587, not in CP1251 either
    RefreshAccounts(table, Accounts(), *cp1251);
    ASSERT_EQ(table.AccountCount, 2);
    EXPECT_EQ(cp1251->ToUtf8(table[0].Name), "shop-?");
    EXPECT_EQ(table[0].Name, table[1].Name);
    EXPECT_NE(table[0].FilePath, table[1].FilePath);
    EXPECT_TRUE(std::filesystem::exists(table[0].FilePath.parent_path()));
    EXPECT_EQ(table.getAccIdByName("shop-?", *cp1251), 0);
}

TEST_F(DiscoveryTest, TakesTheFirstThousandAndCountsTheRest) {
    // Thousands of entries, files among them: files never count.
    for (int i = 0; i < 3 * kMaxAccounts; ++i) Folder("acc" + std::to_string(i));
    for (int i = 0; i < 2000; ++i) dir.Write(Accounts() / ("file" + std::to_string(i) + ".txt"), "x");
    const DiscoveryResult result = RefreshAccounts(table, Accounts(), utf8);
    EXPECT_EQ(table.AccountCount, kMaxAccounts);
    EXPECT_EQ(result.added, kMaxAccounts);
    EXPECT_EQ(result.ignoredOverCapacity, 2 * kMaxAccounts);
    for (int i = 0; i < table.AccountCount; ++i) EXPECT_EQ(utf8.ToUtf8(table[i].Name).rfind("acc", 0), 0u);
}

// Links: one to a folder elsewhere is an account whose log is read through
// the link; one back to the accounts folder itself is one account, not an
// endless descent; a loop or a dangling link is no folder and is left out.
TEST_F(DiscoveryTest, LinksToFoldersCountLoopsAndDanglingLinksDoNot) {
    Folder("alice");
    const auto outside = dir.Write("elsewhere/Log.txt", "------- Запуск от 09:15 16.06.2016\n[10:00:00] Подписались\n");
    try {
        std::filesystem::create_directory_symlink(outside.parent_path(), Accounts() / "linked");
        std::filesystem::create_directory_symlink(Accounts(), Accounts() / "self");
        std::filesystem::create_directory_symlink(Accounts() / "loop", Accounts() / "loop");
        std::filesystem::create_directory_symlink(Accounts() / "gone", Accounts() / "dangling");
    } catch (const std::filesystem::filesystem_error& error) {
        GTEST_SKIP() << "links cannot be made here: " << error.what();
    }
    RefreshAccounts(table, Accounts(), utf8);
    auto names = Names(table, utf8);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alice", "linked", "self"}));

    const int linked = table.getAccIdByName("linked", utf8);
    ASSERT_GE(linked, 0);
    LogReaderOptions options;
    options.format = DateFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'});
    EXPECT_EQ(LogReader(options).Read(linked, table[linked]).outcome, ReadOutcome::Completed);
    EXPECT_EQ(table[linked].Day(0).countAdd, 1);
    // "self" leads to a folder without a log: nothing to read, nothing shown.
    const int self = table.getAccIdByName("self", utf8);
    EXPECT_EQ(LogReader(options).Read(self, table[self]).outcome, ReadOutcome::SkippedNoFile);
}

}  // namespace
}  // namespace marlox
