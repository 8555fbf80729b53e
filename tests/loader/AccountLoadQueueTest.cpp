/*
 * Tests AccountLoadQueue, which merges load requests for an account into a single read. Add
 * returns true only when it queues a read for an idle account, and false when the request joins a
 * queued read, waits on a read under way, or comes after ShutDown. TakeNext hands out one batch
 * per account at a time: accounts with an interactive load first, then auto loads, then background
 * loads. FinishDelivery tells whether requests gathered during the read need another read; an
 * account becomes idle only once nothing is left for it.
 */
#include <gtest/gtest.h>

#include "loader/AccountLoadQueue.h"

namespace marlox {
namespace {

// LoadRequest values are positional: the account, the auto flag and a slot, with Background
// setting a fourth flag. Batches are compared request by request, so every field must match.
constexpr LoadRequest Interactive(int accountId) { return {accountId, false, 0}; }
constexpr LoadRequest Auto(int accountId, int slot) { return {accountId, true, slot}; }
constexpr LoadRequest Background(int accountId) { return {accountId, false, -1, true}; }

TEST(AccountLoadQueueTest, LoadsOfAQueuedAccountJoinTheReadAboutToStart) {
    AccountLoadQueue queue;
    EXPECT_TRUE(queue.Add(Auto(4, 1)));
    EXPECT_FALSE(queue.Add(Interactive(4)));
    EXPECT_FALSE(queue.Add(Auto(4, 2)));

    const auto batch = queue.TakeNext();
    ASSERT_TRUE(batch.has_value());
    EXPECT_EQ(batch->accountId, 4);
    // A batch keeps its requests in the order they were added.
    EXPECT_EQ(batch->requests, (std::vector<LoadRequest>{Auto(4, 1), Interactive(4), Auto(4, 2)}));
    EXPECT_FALSE(queue.TakeNext().has_value());
}

TEST(AccountLoadQueueTest, LoadsOfABusyAccountGetOneReadAfterTheDelivery) {
    AccountLoadQueue queue;
    ASSERT_TRUE(queue.Add(Interactive(7)));
    ASSERT_TRUE(queue.TakeNext().has_value());

    // While the read is under way, requests are kept back and no second batch is handed out.
    EXPECT_FALSE(queue.Add(Auto(7, 1)));
    EXPECT_FALSE(queue.Add(Interactive(7)));
    EXPECT_FALSE(queue.TakeNext().has_value()) << "no second read while the first is under way";

    // true: requests were kept back, so TakeNext returns them as one new batch.
    EXPECT_TRUE(queue.FinishDelivery(7));
    const auto next = queue.TakeNext();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->requests, (std::vector<LoadRequest>{Auto(7, 1), Interactive(7)}));

    // false: nothing was kept back, so the account is idle and the next Add queues a fresh read
    // again.
    EXPECT_FALSE(queue.FinishDelivery(7));
    EXPECT_TRUE(queue.IsIdle(7));
    EXPECT_TRUE(queue.Add(Auto(7, 1))) << "an idle account needs a new read";
}

TEST(AccountLoadQueueTest, AccountsWithAnInteractiveLoadAreReadFirst) {
    AccountLoadQueue queue;
    queue.Add(Auto(1, 1));
    queue.Add(Auto(2, 2));
    queue.Add(Auto(3, 3));
    queue.Add(Interactive(5));
    // Order 5, 2, 1, 3: 5 became interactive first, 2's queued auto read moves up behind it, and 1
    // and 3 keep their order among the auto loads.
    queue.Add(Interactive(2));  // moves the queued auto load of 2 forward

    std::vector<int> order;
    while (auto batch = queue.TakeNext()) order.push_back(batch->accountId);
    EXPECT_EQ(order, (std::vector<int>{5, 2, 1, 3}));
}

TEST(AccountLoadQueueTest, BackgroundLoadsComeAfterEveryOtherAndMoveUpWhenJoined) {
    struct Case {
        const char* name;
        std::vector<LoadRequest> adds;
        std::vector<int> order;
    };
    // In the first case, interactive 4 comes first, then auto 3, then the background accounts 1, 2
    // and 5 in the order they were added.
    const Case cases[] = {
        {"after the auto and interactive loads",
         {Background(1), Background(2), Auto(3, 1), Interactive(4), Background(5)},
         {4, 3, 1, 2, 5}},
        {"an auto load moves a queued background account among the auto loads",
         {Background(1), Background(2), Auto(3, 1), Auto(2, 2)},
         {3, 2, 1}},
        {"an interactive load moves it to the front",
         {Auto(3, 1), Background(1), Background(2), Interactive(2)},
         {2, 3, 1}},
        {"a background load leaves an account where it is queued",
         {Interactive(1), Auto(2, 1), Background(3), Background(1), Background(2)},
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AccountLoadQueue queue;
        for (const LoadRequest& request : c.adds) queue.Add(request);
        std::vector<int> order;
        while (auto batch = queue.TakeNext()) order.push_back(batch->accountId);
        EXPECT_EQ(order, c.order);
    }
}

TEST(AccountLoadQueueTest, ABackgroundLoadOfABusyAccountWaitsForOneMoreRead) {
    AccountLoadQueue queue;
    ASSERT_TRUE(queue.Add(Interactive(7)));
    ASSERT_TRUE(queue.TakeNext().has_value());
    // A background load also waits for the read under way; the account is not idle until its extra
    // read has been delivered.
    EXPECT_FALSE(queue.Add(Background(7)));
    EXPECT_FALSE(queue.IsIdle(7));
    EXPECT_TRUE(queue.FinishDelivery(7));
    const auto next = queue.TakeNext();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->requests, (std::vector<LoadRequest>{Background(7)}));
    EXPECT_FALSE(queue.FinishDelivery(7));
    EXPECT_TRUE(queue.IsIdle(7));
}

TEST(AccountLoadQueueTest, AReadAgainForAnInteractiveLoadIsReadFirst) {
    AccountLoadQueue queue;
    queue.Add(Auto(1, 1));
    ASSERT_EQ(queue.TakeNext()->accountId, 1);
    queue.Add(Auto(2, 2));
    // After the delivery, account 1's new read goes before account 2's queued auto read because it
    // carries an interactive load.
    queue.Add(Interactive(1));  // waits for account 1's read to be delivered
    ASSERT_TRUE(queue.FinishDelivery(1));

    EXPECT_EQ(queue.TakeNext()->accountId, 1);
    EXPECT_EQ(queue.TakeNext()->accountId, 2);
}

TEST(AccountLoadQueueTest, AfterShutDownNothingIsHandedOutOrAccepted) {
    AccountLoadQueue queue;
    queue.Add(Auto(1, 1));
    queue.Add(Auto(2, 2));
    ASSERT_EQ(queue.TakeNext()->accountId, 1);
    queue.Add(Auto(1, 3));
    // ShutDown drops both the queued read of account 2 and the request held back for account 1.
    queue.ShutDown();

    EXPECT_FALSE(queue.TakeNext().has_value());
    EXPECT_FALSE(queue.Add(Auto(3, 1)));
    EXPECT_FALSE(queue.FinishDelivery(1));
}

}  // namespace
}  // namespace marlox
