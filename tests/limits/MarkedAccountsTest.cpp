/*
 * Checks that CountMarkedAccounts counts exactly the accounts whose isError flag is set, over
 * empty, none, some and all marked, and that TrayToolTip adds a second line with the count only
 * when the count is above zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "limits/MarkedAccounts.h"

namespace marlox {
namespace {

TEST(MarkedAccountsTest, CountsTheAccountsWhoseMarkIsSet) {
    struct {
        const char* name;
        std::vector<bool> marks;
        int count;
    } const cases[] = {
        {"no_accounts", {}, 0},
        {"none_marked", {false, false, false}, 0},
        {"first_and_last", {true, false, false, true}, 2},
        {"all", {true, true, true}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccountTable accounts;
        for (std::size_t i = 0; i < c.marks.size(); ++i) {
            const std::string name = "acc" + std::to_string(i);
            accounts.Append(name, "/accounts/" + name + "/Log.txt");
            // Each account gets its own name and log path; only the isError flag differs between
            // cases, so it alone decides the count.
            accounts[static_cast<int>(i)].isError = c.marks[i];
        }
        EXPECT_EQ(CountMarkedAccounts(accounts), c.count);
    }
}

TEST(MarkedAccountsTest, TheTrayTipAddsALineOnlyWhileAccountsAreMarked) {
    EXPECT_EQ(TrayToolTip(0), "Marlox");
    EXPECT_EQ(TrayToolTip(1), "Marlox\nПревышен лимит: 1");
    EXPECT_EQ(TrayToolTip(12), "Marlox\nПревышен лимит: 12");
}

}  // namespace
}  // namespace marlox
