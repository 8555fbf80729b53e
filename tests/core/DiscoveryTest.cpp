// Discovery: every sub-folder of Korvex PRO's accounts folder is an account.

#include <gtest/gtest.h>

#include <algorithm>

#include "accounts/Discovery.h"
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
    void Folder(const std::string& name) const { std::filesystem::create_directories(Accounts() / platform::PathFromUtf8(name)); }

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
    if (std::filesystem::exists(Accounts() / "alice")) GTEST_SKIP() << "this file system does not tell letter case apart";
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
    for (int i = 0; i < kMaxAccounts + 25; ++i) Folder("acc" + std::to_string(i));
    const DiscoveryResult result = RefreshAccounts(table, Accounts(), utf8);
    EXPECT_EQ(table.AccountCount, kMaxAccounts);
    EXPECT_EQ(result.added, kMaxAccounts);
    EXPECT_EQ(result.ignoredOverCapacity, 25);
}

}  // namespace
}  // namespace marlox
