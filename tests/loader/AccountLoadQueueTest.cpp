#include <gtest/gtest.h>

#include "loader/AccountLoadQueue.h"

namespace marlox {
namespace {

constexpr LoadRequest Interactive(int accountId) { return {accountId, false, 0}; }
constexpr LoadRequest Auto(int accountId, int slot) { return {accountId, true, slot}; }

TEST(AccountLoadQueueTest, LoadsOfAQueuedAccountJoinTheReadAboutToStart) {
    AccountLoadQueue queue;
    EXPECT_TRUE(queue.Add(Auto(4, 1)));
    EXPECT_FALSE(queue.Add(Interactive(4)));
    EXPECT_FALSE(queue.Add(Auto(4, 2)));

    const auto batch = queue.TakeNext();
    ASSERT_TRUE(batch.has_value());
    EXPECT_EQ(batch->accountId, 4);
    EXPECT_EQ(batch->requests, (std::vector<LoadRequest>{Auto(4, 1), Interactive(4), Auto(4, 2)}));
    EXPECT_FALSE(queue.TakeNext().has_value());
}

TEST(AccountLoadQueueTest, LoadsOfABusyAccountGetOneReadAfterTheDelivery) {
    AccountLoadQueue queue;
    ASSERT_TRUE(queue.Add(Interactive(7)));
    ASSERT_TRUE(queue.TakeNext().has_value());

    EXPECT_FALSE(queue.Add(Auto(7, 1)));
    EXPECT_FALSE(queue.Add(Interactive(7)));
    EXPECT_FALSE(queue.TakeNext().has_value()) << "no second read while the first is under way";

    EXPECT_TRUE(queue.FinishDelivery(7));
    const auto next = queue.TakeNext();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->requests, (std::vector<LoadRequest>{Auto(7, 1), Interactive(7)}));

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
    queue.Add(Interactive(2));  // moves the queued auto load of 2 forward

    std::vector<int> order;
    while (auto batch = queue.TakeNext()) order.push_back(batch->accountId);
    EXPECT_EQ(order, (std::vector<int>{5, 2, 1, 3}));
}

TEST(AccountLoadQueueTest, AReadAgainForAnInteractiveLoadIsReadFirst) {
    AccountLoadQueue queue;
    queue.Add(Auto(1, 1));
    ASSERT_EQ(queue.TakeNext()->accountId, 1);
    queue.Add(Auto(2, 2));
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
    queue.ShutDown();

    EXPECT_FALSE(queue.TakeNext().has_value());
    EXPECT_FALSE(queue.Add(Auto(3, 1)));
    EXPECT_FALSE(queue.FinishDelivery(1));
}

}  // namespace
}  // namespace marlox
