// The accounts folder followed while the program runs: new folders become new
// entries, removed ones are marked gone and return, and no index moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "accounts/Discovery.h"
#include "accounts/FolderChanges.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

using testing::TempDir;

// The trailing empty element leaves a trailing separator; entry paths are built by appending
// folder names to this directory.
const std::filesystem::path kAccountsDir = std::filesystem::path("appdata") / "Korvex" / "Accounts" / "";

// The code page passed to ApplyFolderChanges to turn folder names into entry names.
std::unique_ptr<platform::CodePage> Utf8() { return platform::OpenCodePage("UTF-8"); }

struct Entry {
    const char* folder;
    bool gone;
};

// Each entry gets the log path <dir>/<folder>/Log.txt; the gone flag is then set on the entry just
// appended, at AccountCount - 1.
AccountTable TableOf(const std::vector<Entry>& entries) {
    AccountTable table;
    for (const Entry& entry : entries) {
        table.Append(entry.folder, kAccountsDir / entry.folder / "Log.txt");
        table[table.AccountCount - 1].isGone = entry.gone;
    }
    return table;
}

// Bare folder names, not full paths, as the comparison expects a listing to hold.
std::vector<std::filesystem::path> Listing(const std::vector<const char*>& names) {
    return {names.begin(), names.end()};
}

std::vector<std::string> FolderNames(const std::vector<std::filesystem::path>& folders) {
    std::vector<std::string> names;
    for (const auto& folder : folders) names.push_back(folder.string());
    return names;
}

// gone and back hold table indices in ascending order, while newFolders holds names in listing
// order.
struct CompareCase {
    const char* name;
    std::vector<Entry> table;
    std::vector<const char*> listing;
    std::vector<std::string> newFolders;
    std::vector<int> gone;
    std::vector<int> back;
};

class CompareAccountFoldersTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareAccountFoldersTest, FindsWhatChanged) {
    const CompareCase& c = GetParam();
    const AccountTable table = TableOf(c.table);
    const FolderChanges changes = CompareAccountFolders(table, kAccountsDir, Listing(c.listing));
    EXPECT_EQ(FolderNames(changes.newFolders), c.newFolders);
    EXPECT_EQ(changes.gone, c.gone);
    EXPECT_EQ(changes.back, c.back);
    // Empty() is true exactly when all three lists are empty.
    EXPECT_EQ(changes.Empty(), c.newFolders.empty() && c.gone.empty() && c.back.empty());
}

// An entry already marked gone and still absent is not reported again. A gone entry whose folder
// reappears is reported in back, not as a new folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareAccountFoldersTest,
    ::testing::Values(
        CompareCase{"NothingChanged", {{"alice", false}, {"bob", false}}, {"bob", "alice"}, {}, {}, {}},
        CompareCase{"EmptyFolderAndTable", {}, {}, {}, {}, {}},
        CompareCase{
            "NewFoldersInListingOrder", {{"alice", false}}, {"zed", "alice", "carol"}, {"zed", "carol"}, {}, {}},
        CompareCase{
            "RemovedFolderIsGone", {{"alice", false}, {"bob", false}, {"carol", false}}, {"carol"}, {}, {0, 1}, {}},
        CompareCase{"GoneStaysGoneWithoutChange", {{"alice", true}, {"bob", false}}, {"bob"}, {}, {}, {}},
        CompareCase{"ReturningFolderComesBack", {{"alice", true}, {"bob", false}}, {"bob", "alice"}, {}, {}, {0}},
        CompareCase{
            "AllAtOnce", {{"alice", false}, {"bob", true}, {"carol", false}}, {"dave", "bob"}, {"dave"}, {0, 2}, {1}},
        // Matched by folder, exactly: letter case and a longer name are other folders.
        CompareCase{"OtherCaseIsAnotherFolder", {{"alice", false}}, {"Alice"}, {"Alice"}, {0}, {}},
        CompareCase{"PrefixIsAnotherFolder", {{"alice", false}}, {"alice2"}, {"alice2"}, {0}, {}}),
    testing::CaseName<CompareCase>);

TEST(ApplyFolderChangesTest, AppendsMarksAndUnmarksWithoutMovingAnEntry) {
    AccountTable table = TableOf({{"alice", false}, {"bob", true}, {"carol", false}});
    table[0].isFavorite = true;
    table[2].isError = true;
    // A favourite flag, an error flag and a day record are set so the test can check they survive
    // marking and unmarking; DateCount 0 means one record in use.
    table[2].Events.push_back(TDayEvents{0, 45000, 0.5, 3, 2, 1});
    table[2].DateCount = 0;
    // Keeping this address lets the test prove the apply neither moves nor reallocates entries.
    const TAccounts* firstBefore = &table[0];

    const auto utf8 = Utf8();
    const FolderChanges changes = CompareAccountFolders(table, kAccountsDir, Listing({"dave", "bob", "eve", "alice"}));
    // In the listing dave, bob, eve, alice, the new folders dave and eve are appended at 3 and 4
    // in listing order. Carol is missing, so index 2 is marked gone, and bob, previously gone,
    // comes back at 1.
    const AppliedFolderChanges applied = ApplyFolderChanges(table, kAccountsDir, changes, *utf8);

    EXPECT_EQ(applied.added, (std::vector<int>{3, 4}));
    EXPECT_EQ(applied.gone, (std::vector<int>{2}));
    EXPECT_EQ(applied.back, (std::vector<int>{1}));
    EXPECT_EQ(applied.ignoredOverCapacity, 0);
    EXPECT_FALSE(applied.Empty());

    ASSERT_EQ(table.AccountCount, 5);
    EXPECT_EQ(&table[0], firstBefore) << "no entry moved";
    const std::vector<std::pair<std::string, bool>> expected{
        {"alice", false}, {"bob", false}, {"carol", true}, {"dave", false}, {"eve", false}};
    for (int i = 0; i < table.AccountCount; ++i) {
        EXPECT_EQ(table[i].Name, expected[static_cast<std::size_t>(i)].first) << i;
        EXPECT_EQ(table[i].isGone, expected[static_cast<std::size_t>(i)].second) << i;
        EXPECT_EQ(table[i].FilePath, kAccountsDir / table[i].Name / "Log.txt") << i;
    }
    // What other state holds about an account stays with it.
    EXPECT_TRUE(table[0].isFavorite);
    EXPECT_TRUE(table[2].isError);
    EXPECT_EQ(table[2].Day(0).countAdd, 3);
    // Five entries minus the one gone (carol) leave four present.
    EXPECT_EQ(PresentAccountCount(table), 4);

    // Applied once, the folder and the table agree.
    EXPECT_TRUE(CompareAccountFolders(table, kAccountsDir, Listing({"dave", "bob", "eve", "alice"})).Empty());
}

// The table starts one below capacity, while the listing holds three folders beyond it. Only
// acc(kMaxAccounts-1) fits, and the other two are counted in ignoredOverCapacity.
TEST(ApplyFolderChangesTest, NewFoldersBeyondCapacityAreCountedNotAdded) {
    AccountTable table;
    for (int i = 0; i < kMaxAccounts - 1; ++i) {
        const std::string name = "acc" + std::to_string(i);
        table.Append(name, kAccountsDir / name / "Log.txt");
    }
    std::vector<std::filesystem::path> listing;
    for (int i = 0; i < kMaxAccounts + 2; ++i) listing.emplace_back("acc" + std::to_string(i));

    const auto utf8 = Utf8();
    const AppliedFolderChanges applied =
        ApplyFolderChanges(table, kAccountsDir, CompareAccountFolders(table, kAccountsDir, listing), *utf8);
    EXPECT_EQ(applied.added, (std::vector<int>{kMaxAccounts - 1}));
    EXPECT_EQ(applied.ignoredOverCapacity, 2);
    EXPECT_EQ(table.AccountCount, kMaxAccounts);
}

// Real folders, listed as discovery lists them.
class FolderChangesOnDiskTest : public ::testing::Test {
protected:
    std::filesystem::path Accounts() const { return AccountsDirFrom(dir.Path()); }
    // The UTF-8 name is converted to a platform path before the directory is created; the full
    // path is returned.
    std::filesystem::path Folder(const std::string& utf8Name) const {
        const auto path = Accounts() / platform::PathFromUtf8(utf8Name);
        std::filesystem::create_directories(path);
        return path;
    }
    // Lists subdirectories as discovery does, then compares and applies in one step, changing the
    // fixture's table.
    AppliedFolderChanges Rescan(const platform::CodePage& codePage) {
        std::vector<std::filesystem::path> folders;
        ListSubdirectories(Accounts(), folders);
        return ApplyFolderChanges(table, Accounts(), CompareAccountFolders(table, Accounts(), folders), codePage);
    }

    TempDir dir;
    AccountTable table;
};

TEST_F(FolderChangesOnDiskTest, StartUpEntriesAreRecognisedAndChangesFollowTheFolder) {
    Folder("alice");
    Folder("bob");
    const auto utf8 = Utf8();
    RefreshAccounts(table, Accounts(), *utf8);
    ASSERT_EQ(table.AccountCount, 2);
    EXPECT_TRUE(Rescan(*utf8).Empty()) << "what discovery found at start-up is no change";

    // Bob's index is taken before removal so the test can check that the same index is marked gone
    // and later comes back.
    const int bob = table.getAccIdByName("bob", *utf8);
    std::filesystem::remove_all(Accounts() / "bob");
    Folder("carol");
    AppliedFolderChanges applied = Rescan(*utf8);
    EXPECT_EQ(applied.gone, (std::vector<int>{bob}));
    // Carol is appended after the two existing entries because no index is reused or moved.
    EXPECT_EQ(applied.added, (std::vector<int>{2}));
    EXPECT_EQ(utf8->ToUtf8(table[2].Name), "carol");

    Folder("bob");
    applied = Rescan(*utf8);
    EXPECT_EQ(applied.back, (std::vector<int>{bob}));
    EXPECT_TRUE(applied.added.empty());
    EXPECT_EQ(table.AccountCount, 3);
}

TEST_F(FolderChangesOnDiskTest, NamesAlikeInTheCodePageAreToldApartByTheirFolder) {
    const auto cp1251 = platform::OpenCodePage("CP1251");
    ASSERT_NE(cp1251, nullptr);
    Folder("shop-\xE4\xB8\xAD");  // U+4E2D and U+6587: both "shop-?" in CP1251
    const auto second = Folder("shop-\xE6\x96\x87");
    RefreshAccounts(table, Accounts(), *cp1251);
    ASSERT_EQ(table.AccountCount, 2);
    // The two entries share a Name, so only their folder paths can tell them apart.
    ASSERT_EQ(table[0].Name, table[1].Name);
    EXPECT_TRUE(Rescan(*cp1251).Empty());

    // Which entry belongs to the removed folder depends on listing order, so it is found through
    // the parent folder of its log path.
    const int removed = table[0].FilePath.parent_path() == second ? 0 : 1;
    std::filesystem::remove_all(second);
    const AppliedFolderChanges applied = Rescan(*cp1251);
    EXPECT_EQ(applied.gone, (std::vector<int>{removed}));
    EXPECT_TRUE(applied.added.empty());
}

}  // namespace
}  // namespace marlox
