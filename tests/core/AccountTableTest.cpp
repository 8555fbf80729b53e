// The account table: lookup by caption and the stored form of names.

#include <gtest/gtest.h>

#include "accounts/AccountTable.h"

namespace marlox {
namespace {

TEST(AccountTableTest, LookupIgnoresOnlyTheCaseOfAsciiLetters) {
    // Lookups compare names through a code page, here UTF-8.
    const auto codePage = platform::OpenCodePage("UTF-8");
    const platform::CodePage& utf8 = *codePage;
    AccountTable table;
    // A miss gives 0, here on an empty table.
    EXPECT_EQ(table.getAccIdByName("anyone", utf8), 0);
    ASSERT_TRUE(table.Append("bob", "/x/bob/Log.txt"));
    ASSERT_TRUE(table.Append("ALICE", "/x/ALICE/Log.txt"));
    ASSERT_TRUE(table.Append("Иван", "/x/Иван/Log.txt"));
    ASSERT_TRUE(table.Append("alice", "/x/alice/Log.txt"));
    // ASCII case is ignored: "alice" and "Alice" both find ALICE at index 1, the earlier of the
    // two, so the later "alice" at index 3 is not returned. The Cyrillic "иван" does not match
    // "Иван".
    EXPECT_EQ(table.getAccIdByName("alice", utf8), 1);
    EXPECT_EQ(table.getAccIdByName("Alice", utf8), 1);
    EXPECT_EQ(table.getAccIdByName("Иван", utf8), 2);
    EXPECT_EQ(table.getAccIdByName("иван", utf8), 0);
    EXPECT_EQ(table.getAccIdByName("nobody", utf8), 0);
}

TEST(AccountTableTest, NeverHoldsMoreThanAThousandAccounts) {
    AccountTable table;
    // All kMaxAccounts appends succeed. The next one fails and leaves both the count and the
    // vector at the cap.
    for (int i = 0; i < kMaxAccounts; ++i) ASSERT_TRUE(table.Append(std::to_string(i) + "a", "p"));
    EXPECT_FALSE(table.Append("one-too-many", "p"));
    EXPECT_EQ(table.AccountCount, kMaxAccounts);
    EXPECT_EQ(table.Accounts.size(), static_cast<std::size_t>(kMaxAccounts));
}

TEST(AccountTableTest, UnreadEntryIsAllZero) {
    AccountTable table;
    table.Append("a", "p");
    const TAccounts& entry = table[0];
    EXPECT_EQ(entry.DateCount, 0);
    EXPECT_EQ(entry.LastUpdateLog, 0);
    // Even a day far from any stored one reads as empty TDayEvents.
    EXPECT_EQ(entry.Day(0), TDayEvents{});
    EXPECT_EQ(entry.Day(1999), TDayEvents{});
    EXPECT_FALSE(entry.isFavorite);
    EXPECT_FALSE(entry.isError);
    // An idle table costs far less than a megabyte: no day storage up front.
    EXPECT_EQ(entry.Events.capacity(), 0u);
}

}  // namespace
}  // namespace marlox
