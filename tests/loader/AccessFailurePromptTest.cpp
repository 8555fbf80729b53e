/*
 * Tests AccessFailurePrompt, which lets loader threads show a message through a presenter callback
 * and blocks each one in showAndWait until its message has been handled. The presenter runs on the
 * thread that processes events, here inside QTest::qWaitFor, so the test thread plays the window.
 * Loader joins its thread on destruction, and ShutDownOnExit calls shutDown first so that a
 * failing test cannot leave a loader blocked. The cases cover one message at a time in arrival
 * order, no second box for an account whose box is up, shutdown, deleting the prompt during a box,
 * and a call from the prompt's own thread.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "loader/AccessFailurePrompt.h"

namespace marlox {
namespace {

// The upper bound for each qWaitFor; a passing run returns well before it.
constexpr int kWaitMs = 10000;

// A loader thread that waits for its message, and is joined however the test ends.
class Loader {
public:
    // The thread starts in the constructor; returned_ is set only after showAndWait has come back.
    Loader(AccessFailurePrompt& prompt, int accountId, QString message)
        : thread_([this, &prompt, accountId, message] {
              prompt.showAndWait(accountId, message);
              returned_ = true;
          }) {}
    // The destructor joins, so the loader must have been released first, by its message being
    // handled or by shutDown.
    ~Loader() { thread_.join(); }
    bool Returned() const { return returned_; }

private:
    // Declared before thread_ so that it is initialised before the thread can write to it.
    std::atomic<bool> returned_{false};
    std::thread thread_;
};

// Declared after the loaders, so that a failing test releases them before
// they are joined.
struct ShutDownOnExit {
    AccessFailurePrompt& prompt;
    ~ShutDownOnExit() { prompt.shutDown(); }
};

struct Shown {
    int accountId;
    QString message;
};

TEST(AccessFailurePromptTest, MessagesAreShownOneAtATimeWhileTheirLoadersWait) {
    AccessFailurePrompt prompt;
    std::vector<Shown> shown;
    int depth = 0, maxDepth = 0;
    std::unique_ptr<Loader> second;
    std::unique_ptr<Loader> first;
    // Locals are destroyed in reverse order: release shuts the prompt down first, then first and
    // second are joined.
    const ShutDownOnExit release{prompt};
    // depth counts presenter calls nested inside one another; maxDepth of 1 shows that the second
    // message was not shown from inside the first box, even though events ran there.
    prompt.setPresenter([&](int accountId, const QString& message) {
        maxDepth = std::max(maxDepth, ++depth);
        shown.push_back({accountId, message});
        if (shown.size() == 1) {
            // The second loader starts while the first box is up, so its message has to queue up
            // rather than be shown at once.
            second = std::make_unique<Loader>(prompt, 2, "two");
            // The box is modal: events run, and the second message queues up.
            EXPECT_TRUE(QTest::qWaitFor([&] { return prompt.waitingCount() == 1; }, kWaitMs));
            EXPECT_FALSE(first->Returned());
            EXPECT_FALSE(second->Returned());
        } else {
            // The second box appears only after the first loader has returned, so messages are
            // shown in arrival order.
            EXPECT_TRUE(QTest::qWaitFor([&] { return first->Returned(); }, kWaitMs));
            EXPECT_FALSE(second->Returned());
        }
        --depth;
    });

    first = std::make_unique<Loader>(prompt, 1, "one");
    ASSERT_TRUE(QTest::qWaitFor([&] { return second && second->Returned() && first->Returned(); }, kWaitMs));

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].accountId, 1);
    EXPECT_EQ(shown[0].message, "one");
    EXPECT_EQ(shown[1].accountId, 2);
    EXPECT_EQ(shown[1].message, "two");
    EXPECT_EQ(maxDepth, 1);
}

TEST(AccessFailurePromptTest, AnAccountWhoseMessageIsUpGetsNoSecondOne) {
    AccessFailurePrompt prompt;
    int calls = 0;
    std::unique_ptr<Loader> first, second;
    const ShutDownOnExit release{prompt};
    prompt.setPresenter([&](int, const QString&) {
        ++calls;
        if (calls == 1) {
            // Same account 7: the second loader waits on the box already up instead of getting its
            // own.
            second = std::make_unique<Loader>(prompt, 7, "seven");
            EXPECT_TRUE(QTest::qWaitFor([&] { return prompt.waitingCount() == 1; }, kWaitMs));
            EXPECT_FALSE(second->Returned()) << "waits for the box already up";
        }
    });

    first = std::make_unique<Loader>(prompt, 7, "seven");
    ASSERT_TRUE(QTest::qWaitFor([&] { return second && second->Returned() && first->Returned(); }, kWaitMs));
    // Runs any presentation still queued, so calls == 1 proves that no second box was pending.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

TEST(AccessFailurePromptTest, ShutDownReleasesWaitingLoadersAndShowsNothingMore) {
    AccessFailurePrompt prompt;
    int calls = 0;
    std::unique_ptr<Loader> first;
    const ShutDownOnExit release{prompt};
    prompt.setPresenter([&](int, const QString&) {
        ++calls;
        prompt.shutDown();
        // shutDown from inside the presenter must release the waiting loader before the presenter
        // returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return first->Returned(); }, kWaitMs))
            << "released while its box is still up";
    });

    first = std::make_unique<Loader>(prompt, 3, "three");
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->Returned(); }, kWaitMs));
    { Loader late(prompt, 4, "four"); }  // joined: it did not wait
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

TEST(AccessFailurePromptTest, DestroyedWhileItsMessageIsUp) {
    auto* prompt = new AccessFailurePrompt;
    int calls = 0;
    prompt->setPresenter([&](int, const QString&) {
        ++calls;
        delete prompt;  // the window went away during the modal box
        prompt = nullptr;
    });

    std::atomic<bool> returned{false};
    // The loader captures the pointer by value because the presenter sets prompt to null; shutDown
    // is called only if the prompt still exists, so the join cannot hang on a failed wait.
    std::thread loader([&returned, target = prompt] {
        target->showAndWait(5, "five");
        returned = true;
    });
    const bool done = QTest::qWaitFor([&] { return returned.load(); }, kWaitMs);
    if (!done && prompt != nullptr) prompt->shutDown();
    loader.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(prompt, nullptr);
}

TEST(AccessFailurePromptTest, OnItsOwnThreadTheMessageIsShownAtOnce) {
    AccessFailurePrompt prompt;
    std::vector<Shown> shown;
    prompt.setPresenter([&](int accountId, const QString& message) { shown.push_back({accountId, message}); });
    // Called on the prompt's own thread, the presenter runs at once and showAndWait returns
    // without any event processing.
    prompt.showAndWait(9, "nine");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].accountId, 9);
}

}  // namespace
}  // namespace marlox
