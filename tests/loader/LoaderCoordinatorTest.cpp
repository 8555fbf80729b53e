/*
 * Tests LoaderCoordinator, which reads account logs on a pool of loader threads and ends each load
 * back on the test thread. The fixture builds one coordinator lazily and installs ReadWatcher's
 * read step, which lets a test hold and release reads of chosen accounts and count them. It
 * records loadBegan, loadFinished and backgroundLoadFinished into vectors, plus a letter sequence.
 * Tests hold reads to fill both loader threads, then queue further loads, release the reads, and
 * check slots, order, shared reads and outcomes. Failure tests swap in a presenter for the
 * access-failure message, and some destroy the coordinator mid-flight.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "ReadWatcher.h"
#include "accounts/TDateTime.h"
#include "loader/LoaderCoordinator.h"

namespace marlox {
namespace {

// This is the upper bound for every qWaitFor here. A wait that runs out fails the test instead of
// hanging it.
constexpr int kWaitMs = 30000;

// One day and a bit, with the day change past midnight:
// 16.06.2016 one follow, one like, one unfollow; 17.06.2016 one follow.
const std::string kTwoDayLog =
    "------- Запуск от 09:15 16.06.2016\r\n"
    "[09:15:02] Подписались\r\n"
    "[09:15:40] Добавлен лайк\r\n"
    "[23:59:50] Отписались\r\n"
    "[00:00:12] Подписались\r\n";

// The 23:59:50 unfollow stays on the 16th, while the follow at 00:00:12 lands on the 17th. So this
// checks that the day rolls over past midnight and that each counter lands on its own day.
void ExpectTwoDays(const TAccounts& account) {
    EXPECT_EQ(account.DateCount, 1);
    EXPECT_EQ(account.Day(0).date, EncodeDate(2016, 6, 16));
    EXPECT_EQ(account.Day(0).countAdd, 1);
    EXPECT_EQ(account.Day(0).countDel, 1);
    EXPECT_EQ(account.Day(0).countLike, 1);
    EXPECT_EQ(account.Day(1).date, EncodeDate(2016, 6, 17));
    EXPECT_EQ(account.Day(1).countAdd, 1);
    EXPECT_EQ(account.Day(1).countDel, 0);
    EXPECT_EQ(account.Day(1).countLike, 0);
}

// One loadBegan emission. The defaulted == lets whole vectors of them be compared in EXPECT_EQ.
struct Began {
    int slot;
    int accId;
    bool isAuto;
    bool operator==(const Began&) const = default;
};

// One loadFinished or backgroundLoadFinished emission, recorded on the test thread.
struct Finished {
    int accId;
    bool isAuto;
    ReadOutcome outcome;
    int readsOfTheAccountUnderWay;  // when the end steps ran
};

class LoaderCoordinatorTest : public ::testing::Test {
protected:
    // Every account folder is made under dir_, so nothing can run without it.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Held reads are released before the coordinator goes. The destruction test shows that reads
    // already begun are let finish, so a read still held would keep the reset waiting.
    void TearDown() override {
        watcher_.ReleaseAll();
        coordinator_.reset();
    }

    // The new account's id is its index, AccountCount - 1 after the append. The folder exists but
    // Log.txt is never written, which gives the SkippedNoFile case.
    int AddAccountWithoutLog(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(dir_.path().toStdString()) / name;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(table_.Append(name, folder / "Log.txt"));
        return table_.AccountCount - 1;
    }

    // The log is written in binary so its \r\n line ends reach the reader as written.
    int AddAccount(const std::string& name, const std::string& log) {
        const int id = AddAccountWithoutLog(name);
        std::ofstream(table_[id].FilePath, std::ios::binary) << log;
        return id;
    }

    // A Log.txt that exists but that no one can open, not even root: a
    // local socket in its place.
    int AddUnopenableAccount(const std::string& name) {
        const int id = AddAccountWithoutLog(name);
        // The server is kept in servers_ so the socket stays in place for the whole test.
        auto server = std::make_unique<QLocalServer>();
        const QString path = QString::fromStdString(table_[id].FilePath.string());
        EXPECT_TRUE(server->listen(path)) << server->errorString().toStdString();
        servers_.push_back(std::move(server));
        // Without a file at that path, the account would read as a missing log instead of an
        // unopenable one.
        if (!QFileInfo::exists(path)) ADD_FAILURE() << "local sockets are no files here";
        return id;
    }

    // The dd.MM.yyyy format with ':' matches the dates and times in kTwoDayLog. The clock always
    // returns now_, so LastUpdateLog after a read equals now_ and the throttle checks do not
    // depend on real time.
    LogReaderOptions Options() const {
        LogReaderOptions options;
        options.format = DateFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'});
        options.clock = [now = now_] { return now; };
        return options;
    }

    LoaderCoordinator& Coordinator() {
        // The coordinator is built on first use and then reused, so all calls in one test reach
        // the same instance until a test resets coordinator_.
        if (!coordinator_) {
            coordinator_ = std::make_unique<LoaderCoordinator>(table_, Options());
            coordinator_->setReadStep(watcher_.Step());
            // With receiver_ as the context object, Qt runs these lambdas on receiver_'s thread,
            // the test thread. There the vectors are read and written with no lock.
            QObject::connect(coordinator_.get(), &LoaderCoordinator::loadBegan, &receiver_,
                             [this](int slot, int accId, bool isAuto) {
                                 began_.push_back({slot, accId, isAuto});
                                 sequence_.push_back('B');
                             });
            QObject::connect(coordinator_.get(), &LoaderCoordinator::loadFinished, &receiver_,
                             [this](int accId, bool isAuto, ReadOutcome outcome) {
                                 // InProgress is sampled while the end step runs. It lets tests
                                 // check that no read of the same account was running at that
                                 // moment.
                                 finished_.push_back({accId, isAuto, outcome, watcher_.InProgress(accId)});
                                 sequence_.push_back('F');
                             });
            QObject::connect(coordinator_.get(), &LoaderCoordinator::backgroundLoadFinished, &receiver_,
                             [this](int accId, ReadOutcome outcome) {
                                 background_.push_back({accId, false, outcome, watcher_.InProgress(accId)});
                                 sequence_.push_back('G');
                             });
        }
        return *coordinator_;
    }

    // Runs the event loop until at least count ends arrive. It returns false after kWaitMs. Using
    // >= keeps an extra early delivery from making it wait the full timeout.
    bool WaitFinished(std::size_t count) {
        return QTest::qWaitFor([&] { return finished_.size() >= count; }, kWaitMs);
    }

    // The copy keeps delivery order, so tests can index the ends of one account in the order they
    // came.
    std::vector<Finished> FinishedOf(int accId) const {
        std::vector<Finished> out;
        std::copy_if(finished_.begin(), finished_.end(), std::back_inserter(out),
                     [accId](const Finished& f) { return f.accId == accId; });
        return out;
    }

    void ExpectEndStepsNeverMetARead() const {
        for (const Finished& f : finished_) EXPECT_EQ(f.readsOfTheAccountUnderWay, 0) << "account " << f.accId;
    }

    QTemporaryDir dir_;
    AccountTable table_;
    // A fixed instant that the reader clock returns. Tests set LastUpdateLog relative to it.
    const TDateTime now_ = EncodeDate(2024, 1, 10) + EncodeTime(12, 0, 0);
    test::ReadWatcher watcher_{QThread::currentThread()};
    QObject receiver_;  // stands for the window
    std::vector<Began> began_;
    std::vector<Finished> finished_;
    std::vector<Finished> background_;  // isAuto unused
    std::string sequence_;
    std::vector<std::unique_ptr<QLocalServer>> servers_;
    // Declared last, so even without TearDown it would be destroyed before table_, watcher_ and
    // the servers it uses.
    std::unique_ptr<LoaderCoordinator> coordinator_;
};

TEST_F(LoaderCoordinatorTest, InteractiveLoadReadsTheLogOnALoaderThread) {
    // This account takes index 0, so alice gets id 1 and the check of slot 0 cannot be confused
    // with her id.
    AddAccount("first", "");
    const int alice = AddAccount("alice", kTwoDayLog);

    Coordinator().startInteractive(alice);
    // startInteractive emits loadBegan before it returns, while the read itself waits for a loader
    // thread.
    EXPECT_EQ(began_, (std::vector<Began>{{0, alice, false}})) << "the begin step comes at once";
    EXPECT_TRUE(finished_.empty()) << "the UI thread does not wait for the read";

    ASSERT_TRUE(WaitFinished(1));
    EXPECT_EQ(sequence_, "BF");
    EXPECT_EQ(finished_[0].accId, alice);
    EXPECT_FALSE(finished_[0].isAuto);
    EXPECT_EQ(finished_[0].outcome, ReadOutcome::Completed);
    ExpectTwoDays(table_[alice]);
    EXPECT_EQ(table_[alice].LastUpdateLog, now_);
    // Slot 0 keeps alice after her load ends. An interactive load always uses slot 0.
    EXPECT_EQ(Coordinator().loaderSlots().At(0), (LoaderSlot{true, alice, false}));
    EXPECT_EQ(Coordinator().pendingLoads(), 0);
    EXPECT_TRUE(watcher_.AllOnLoaderThreadsBelowNormal());
    ExpectEndStepsNeverMetARead();
}

TEST_F(LoaderCoordinatorTest, ATickGivesTheFavouritesSlotsInOrder) {
    for (int i = 0; i < 10; ++i) AddAccount("acc" + std::to_string(i), kTwoDayLog);

    // The favourites take slots 1, 2 and 3 in the order given, and slot 0 stays free for a click.
    Coordinator().startAuto({2, 5, 9});
    EXPECT_EQ(began_, (std::vector<Began>{{1, 2, true}, {2, 5, true}, {3, 9, true}}));
    EXPECT_EQ(Coordinator().loaderSlots().At(1), (LoaderSlot{true, 2, true}));
    EXPECT_EQ(Coordinator().loaderSlots().At(2), (LoaderSlot{true, 5, true}));
    EXPECT_EQ(Coordinator().loaderSlots().At(3), (LoaderSlot{true, 9, true}));
    EXPECT_FALSE(Coordinator().loaderSlots().At(4).used);
    EXPECT_FALSE(Coordinator().loaderSlots().At(0).used);

    ASSERT_TRUE(WaitFinished(3));
    std::vector<int> loaded;
    for (const Finished& f : finished_) {
        EXPECT_TRUE(f.isAuto);
        EXPECT_EQ(f.outcome, ReadOutcome::Completed);
        loaded.push_back(f.accId);
    }
    // Loader threads may finish in any order, so the ids are sorted before comparing.
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(loaded, (std::vector<int>{2, 5, 9}));
    for (int id : {2, 5, 9}) ExpectTwoDays(table_[id]);
    EXPECT_EQ(table_[3].LastUpdateLog, 0) << "not a favourite";
}

TEST_F(LoaderCoordinatorTest, ALiveLoadTakesNoSlotAndCarriesWhetherTheLimitCheckFollows) {
    const int a = AddAccount("a", kTwoDayLog);
    const int b = AddAccount("b", kTwoDayLog);
    const TDateTime later = now_ + EncodeTime(0, 0, 30);
    // The reader clock is set to 30 seconds past now_. The check below shows the read uses this
    // clock and not the one from Options().
    Coordinator().setReaderClock([later] { return later; });
    Coordinator().startInteractive(a);
    Coordinator().startAuto({b});
    ASSERT_TRUE(WaitFinished(2));
    EXPECT_EQ(table_[a].LastUpdateLog, later) << "the rule's clock is the one set";

    // The live reads run 11 seconds after the first reads of a and b, which is late enough for the
    // rule to let them read. The throttle test shows that 5 seconds is too soon.
    Coordinator().setReaderClock([later] { return later + EncodeTime(0, 0, 11); });
    Coordinator().startLive(a, false);
    Coordinator().startLive(b, true);
    // Live loads report kNoSlot and leave the earlier slot owners in place. Their second argument
    // comes back as isAuto.
    EXPECT_EQ(began_, (std::vector<Began>{{0, a, false}, {1, b, true}, {kNoSlot, a, false}, {kNoSlot, b, true}}));
    ASSERT_TRUE(WaitFinished(4));
    EXPECT_EQ(Coordinator().loaderSlots().At(0), (LoaderSlot{true, a, false})) << "the click's slot stays";
    EXPECT_EQ(Coordinator().loaderSlots().At(1), (LoaderSlot{true, b, true})) << "the tick's slot stays";
    for (const int id : {a, b}) {
        const std::vector<Finished> ends = FinishedOf(id);
        ASSERT_EQ(ends.size(), 2u);
        EXPECT_EQ(ends[1].isAuto, id == b);
        EXPECT_EQ(ends[1].outcome, ReadOutcome::Completed) << "eleven seconds on, the rule lets it read";
    }
    ExpectEndStepsNeverMetARead();
}

TEST_F(LoaderCoordinatorTest, ASecondInteractiveLoadTakesSlotZeroAndEachEndsWithItsOwnAccount) {
    const int a = AddAccount("a", kTwoDayLog);
    const int b = AddAccount("b", kTwoDayLog);
    // Holding a keeps its read under way, so b's click arrives while a's load has not ended.
    watcher_.Hold(a);
    Coordinator().startInteractive(a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_.IsHeld(a); }, kWaitMs));

    Coordinator().startInteractive(b);
    // Slot 0 passes to b at once, yet a's later end still reports a. An end carries its own
    // account, not the slot's current one.
    EXPECT_EQ(Coordinator().loaderSlots().At(0), (LoaderSlot{true, b, false}));
    ASSERT_TRUE(WaitFinished(1));
    EXPECT_EQ(finished_[0].accId, b);

    watcher_.Release(a);
    ASSERT_TRUE(WaitFinished(2));
    EXPECT_EQ(finished_[1].accId, a);
    EXPECT_FALSE(finished_[1].isAuto);
    ExpectTwoDays(table_[a]);
}

TEST_F(LoaderCoordinatorTest, LoadsOfAQueuedAccountShareOneRead) {
    const int busy1 = AddAccount("busy1", kTwoDayLog);
    const int busy2 = AddAccount("busy2", kTwoDayLog);
    const int target = AddAccount("target", kTwoDayLog);
    // With two threads, busy1 and busy2 take both, so the three loads of target can only queue.
    Coordinator().setMaxThreadCount(2);
    watcher_.Hold(busy1);
    watcher_.Hold(busy2);
    Coordinator().startInteractive(busy1);
    Coordinator().startAuto({busy2});
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_.Held() == 2; }, kWaitMs)) << "both loader threads taken";

    Coordinator().startInteractive(target);
    Coordinator().startAuto({target});
    Coordinator().startInteractive(target);
    watcher_.ReleaseAll();

    // Five ends come in: one each for busy1 and busy2, plus three for target.
    ASSERT_TRUE(WaitFinished(5));
    EXPECT_EQ(watcher_.Reads(target), 1);
    const auto ends = FinishedOf(target);
    ASSERT_EQ(ends.size(), 3u) << "every load gets its own end steps";
    // The ends of target arrive in the order the loads were started, even though one read served
    // all three.
    EXPECT_FALSE(ends[0].isAuto);
    EXPECT_TRUE(ends[1].isAuto);
    EXPECT_FALSE(ends[2].isAuto);
    for (const Finished& f : ends) EXPECT_EQ(f.outcome, ReadOutcome::Completed);
    ExpectTwoDays(table_[target]);
    EXPECT_EQ(Coordinator().pendingLoads(), 0);
}

TEST_F(LoaderCoordinatorTest, LoadsDuringAReadGetOneMoreReadAfterItsEndSteps) {
    const int alice = AddAccount("alice", kTwoDayLog);
    watcher_.Hold(alice);
    Coordinator().startInteractive(alice);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_.IsHeld(alice); }, kWaitMs));

    // These three loads come while alice's first read is held. The check just below shows that
    // none of them starts a read yet.
    Coordinator().startInteractive(alice);
    Coordinator().startAuto({alice});
    Coordinator().startInteractive(alice);
    EXPECT_EQ(watcher_.Reads(alice), 1) << "no worker piles up behind the read";
    watcher_.Release(alice);

    ASSERT_TRUE(WaitFinished(4));
    // Runs any late deliveries, so a surplus end would show in the size check that follows.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished_.size(), 4u);
    // The second read runs after the first load's end steps. Since the clock still reads now_,
    // that read is 0 seconds after the first one and comes back SkippedThrottled for all three
    // waiting loads.
    EXPECT_EQ(watcher_.Reads(alice), 2) << "the three loads that came meanwhile share one read";
    EXPECT_EQ(watcher_.PeakOverlapOfOneAccount(), 1);
    ExpectEndStepsNeverMetARead();

    EXPECT_EQ(finished_[0].outcome, ReadOutcome::Completed);
    const bool autoFlags[] = {false, false, true, false};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(finished_[i].isAuto, autoFlags[i]) << i;
        if (i > 0) {
            EXPECT_EQ(finished_[i].outcome, ReadOutcome::SkippedThrottled) << i;
        }
    }
    ExpectTwoDays(table_[alice]);
}

TEST_F(LoaderCoordinatorTest, AnInteractiveLoadIsReadBeforeTheQueuedAutoLoads) {
    std::vector<int> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(AddAccount("acc" + std::to_string(i), kTwoDayLog));
    Coordinator().setMaxThreadCount(2);
    // Accounts 0 and 1 fill both threads, and accounts 2 to 5 queue behind them. Holding 4 stops
    // its read where the test can see it started.
    watcher_.Hold(0);
    watcher_.Hold(1);
    watcher_.Hold(4);
    Coordinator().startAuto(ids);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_.Held() == 2; }, kWaitMs));

    // Releasing 0 frees one thread. The next read it starts is 4's, ahead of 2 and 3, because the
    // click moves account 4 forward.
    Coordinator().startInteractive(4);  // also a favourite of the tick
    watcher_.Release(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_.IsHeld(4); }, kWaitMs));
    const std::vector<int> order = watcher_.Order();
    ASSERT_EQ(order.size(), 3u) << "accounts 2 and 3, queued before it, wait";
    EXPECT_EQ(order[2], 4);

    watcher_.ReleaseAll();
    // Seven ends come in: six auto loads plus the one click. Account 4's auto end and click end
    // share its single read.
    ASSERT_TRUE(WaitFinished(7));
    const auto ends = FinishedOf(4);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_TRUE(ends[0].isAuto);
    EXPECT_FALSE(ends[1].isAuto);
    EXPECT_EQ(watcher_.Reads(4), 1);
}

TEST_F(LoaderCoordinatorTest, EveryLoadEndsWhateverTheRead) {
    const int complete = AddAccount("complete", kTwoDayLog);
    const int throttled = AddAccount("throttled", kTwoDayLog);
    // TDateTime counts days, so 5.0 / kSecondsPerDay puts the last read five seconds before the
    // clock's now_.
    table_[throttled].LastUpdateLog = now_ - 5.0 / kSecondsPerDay;
    const int noFile = AddAccountWithoutLog("nofile");
    // The hour 9 has one digit where the format wants two, so the time does not parse.
    const int badTime = AddAccount("badtime", "------- Запуск от 09:15 16.06.2016\r\n[9:05:03] Подписались\r\n");

    struct Case {
        const char* name;
        int accId;
        ReadOutcome expected;
    };
    const Case cases[] = {
        {"complete", complete, ReadOutcome::Completed},
        {"read 5 seconds ago", throttled, ReadOutcome::SkippedThrottled},
        {"no Log.txt", noFile, ReadOutcome::SkippedNoFile},
        {"time that does not parse", badTime, ReadOutcome::BadDateOrTime},
        {"negative index", -1, ReadOutcome::SkippedNegativeId},
        {"index past the table", table_.AccountCount, ReadOutcome::SkippedNegativeId},
    };
    // Each case runs once as a click and once as a tick. The throttled account keeps its recent
    // LastUpdateLog, so it is throttled in both rounds.
    for (const bool isAuto : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (isAuto ? " (auto)" : " (interactive)"));
            // Clearing LastUpdateLog keeps the read from the first round from throttling the same
            // account in the second round.
            if (c.accId >= 0 && c.accId < table_.AccountCount && c.expected != ReadOutcome::SkippedThrottled) {
                table_[c.accId].LastUpdateLog = 0;
            }
            finished_.clear();
            if (isAuto) {
                Coordinator().startAuto({c.accId});
            } else {
                Coordinator().startInteractive(c.accId);
            }
            ASSERT_TRUE(WaitFinished(1));
            EXPECT_EQ(finished_[0].accId, c.accId);
            EXPECT_EQ(finished_[0].isAuto, isAuto);
            EXPECT_EQ(finished_[0].outcome, c.expected);
        }
    }
    // After both rounds, nothing has been added for the throttled account.
    EXPECT_EQ(table_[throttled].DateCount, 0) << "a throttled read reads nothing";
}

// A log whose every use throws what a case says.
class ThrowingLog final : public platform::SharedReadFile {
public:
    explicit ThrowingLog(std::function<void()> fault) : fault_(std::move(fault)) {}
    // Both members call the fault first. The return 0 is reached only by a fault that returns
    // instead of throwing.
    std::uint64_t Size() const override {
        fault_();
        return 0;
    }
    std::size_t ReadAt(std::uint64_t, void*, std::size_t) override {
        fault_();
        return 0;
    }

private:
    std::function<void()> fault_;
};

// Only a system_error raised while reading ends with the user message. A system_error on open ends
// silently. Any other exception, std:: or not, gets one stderr line naming the account id and
// name. Every case ends AccessFailed, with nothing added and LastUpdateLog left at 0.
TEST_F(LoaderCoordinatorTest, AReadThatThrowsFailsAndOnlyAFaultOfTheProgramIsToldOnStderr) {
    const int bob = AddAccount("bob", kTwoDayLog);
    const std::string told =
        "marlox: reading the log of account " + std::to_string(bob) + " \"bob\" failed unexpectedly: ";
    struct Case {
        const char* name;
        bool inOpener;  // the opener throws, not the log it opened
        std::function<void()> fault;
        bool messageShown;  // the user is told the log could not be read
        std::string stderrText;
    };
    const Case cases[] = {
        {"the system refuses a read", false,
         [] { throw std::system_error(std::make_error_code(std::errc::io_error), "pread"); }, true, ""},
        {"the system refuses the open", true,
         [] { throw std::system_error(std::make_error_code(std::errc::permission_denied), "open"); }, false, ""},
        {"a fault while reading", false, [] { throw std::logic_error("index out of range"); }, false,
         told + "index out of range\n"},
        {"a fault while opening", true, [] { throw std::runtime_error("opener broke"); }, false,
         told + "opener broke\n"},
        {"no std::exception at all", false, [] { throw 42; }, false, told + "unknown exception\n"},
    };

    // The mutex guards current, which the test thread writes and a loader thread reads in the read
    // step below.
    std::mutex mutex;
    const Case* current = nullptr;  // read on the loader thread; none for the platform's own opener
    Coordinator().setReadStep([&](int accountId, TAccounts& account, const LogReaderOptions& options) {
        // The options are copied, so only this read uses the faulty opener.
        LogReaderOptions faulty = options;
        const Case* c = nullptr;
        {
            std::lock_guard lock(mutex);
            c = current;
        }
        if (c != nullptr) {
            faulty.openFile = [c](const std::filesystem::path&, std::error_code&) {
                if (c->inOpener) c->fault();
                // The explicit conversion makes the lambda return the base pointer type that
                // openFile expects.
                return std::unique_ptr<platform::SharedReadFile>(std::make_unique<ThrowingLog>(c->fault));
            };
        }
        return LogReader(faulty).Read(accountId, account);
    });
    std::vector<QString> messages;
    Coordinator().setAccessFailurePresenter([&](int, const QString& message) { messages.push_back(message); });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(mutex);
            current = &c;
        }
        finished_.clear();
        messages.clear();
        ::testing::internal::CaptureStderr();
        Coordinator().startInteractive(bob);
        const bool ended = WaitFinished(1);
        // The capture is ended before the ASSERT. A failed wait would otherwise leave stderr
        // captured for the rest of the run.
        const std::string stderrText = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ended);
        EXPECT_EQ(finished_[0].outcome, ReadOutcome::AccessFailed);
        EXPECT_EQ(messages.size(), c.messageShown ? 1u : 0u);
        EXPECT_EQ(stderrText, c.stderrText);
        EXPECT_EQ(table_[bob].DateCount, 0);
        EXPECT_EQ(table_[bob].LastUpdateLog, 0) << "the next load tries again at once";
    }

    // The loaders go on as before.
    {
        std::lock_guard lock(mutex);
        current = nullptr;
    }
    finished_.clear();
    Coordinator().startInteractive(bob);
    ASSERT_TRUE(WaitFinished(1));
    EXPECT_EQ(finished_[0].outcome, ReadOutcome::Completed);
    ExpectTwoDays(table_[bob]);
}

TEST_F(LoaderCoordinatorTest, TheFailureMessageIsShownOnceOnTheUiThreadWhileTheLoaderWaits) {
    const int bob = AddUnopenableAccount("bob");
    const int other = AddAccount("other", kTwoDayLog);
    QThread* uiThread = QThread::currentThread();
    std::vector<QString> messages;
    // The presenter must run on the UI thread. While it runs, bob's loader still counts as a read
    // in progress and has not ended.
    Coordinator().setAccessFailurePresenter([&](int accId, const QString& message) {
        EXPECT_EQ(QThread::currentThread(), uiThread);
        EXPECT_EQ(accId, bob);
        messages.push_back(message);
        EXPECT_EQ(watcher_.InProgress(bob), 1) << "the loader waits inside its read";
        // The box is modal: events go on, and so do other loads.
        Coordinator().startInteractive(other);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !FinishedOf(other).empty(); }, kWaitMs));
        EXPECT_TRUE(FinishedOf(bob).empty());
        EXPECT_EQ(watcher_.InProgress(bob), 1);
    });

    Coordinator().startInteractive(bob);
    // The two ends are other's, from inside the presenter, and then bob's after the presenter
    // returns.
    ASSERT_TRUE(WaitFinished(2));
    QCoreApplication::processEvents();

    ASSERT_EQ(messages.size(), 1u);
    // This is the exact message text, with the account name in quotes.
    EXPECT_EQ(messages[0], QStringLiteral("Не удалось получить доступ к логу аккаунта \"bob\". Действие отменено."));
    const auto ends = FinishedOf(bob);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].outcome, ReadOutcome::AccessFailed);
    EXPECT_EQ(table_[bob].DateCount, 0);
    EXPECT_EQ(table_[bob].LastUpdateLog, 0) << "the next load tries again at once";
}

TEST_F(LoaderCoordinatorTest, LoadsOfAnAccountWhoseMessageIsUpWaitAndAskOnceMore) {
    const int bob = AddUnopenableAccount("bob");
    int calls = 0, depth = 0, maxDepth = 0;
    // depth counts presenter calls under way at once, so maxDepth 1 means a second message never
    // opened inside the first.
    Coordinator().setAccessFailurePresenter([&](int, const QString&) {
        ++calls;
        maxDepth = std::max(maxDepth, ++depth);
        if (calls == 1) {
            // Both loads of bob come while his message is up. Neither ends during the call, and
            // both wait for the read that follows it.
            Coordinator().startAuto({bob});
            Coordinator().startInteractive(bob);
            QCoreApplication::processEvents();
            EXPECT_TRUE(FinishedOf(bob).empty());
        }
        --depth;
    });

    Coordinator().startInteractive(bob);
    ASSERT_TRUE(WaitFinished(3));
    QCoreApplication::processEvents();

    // Three ends come in: the first load, then the two waiting loads, which share the second read
    // and its message.
    EXPECT_EQ(calls, 2) << "one more read for the two loads that waited, and one message for it";
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(watcher_.Reads(bob), 2);
    EXPECT_EQ(finished_.size(), 3u);
    for (const Finished& f : finished_) EXPECT_EQ(f.outcome, ReadOutcome::AccessFailed);
}

TEST_F(LoaderCoordinatorTest, DestroyedWithReadsUnderWayItDeliversNothingMore) {
    std::vector<int> ids;
    // There are enough accounts that many reads are still queued or running when the coordinator
    // goes.
    for (int i = 0; i < 300; ++i) ids.push_back(AddAccount("acc" + std::to_string(i), kTwoDayLog));
    Coordinator().startAuto(ids);
    ASSERT_TRUE(WaitFinished(1));

    coordinator_.reset();
    const std::size_t delivered = finished_.size();
    // Posts still queued from loader threads are delivered here. None of them may reach the
    // recorders once the coordinator is gone.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished_.size(), delivered);

    // The reads that had begun were let finish: no account is left half read.
    for (int id : ids) {
        if (table_[id].LastUpdateLog == 0) {
            EXPECT_EQ(table_[id].DateCount, 0) << id;
        } else {
            ExpectTwoDays(table_[id]);
        }
    }
}

TEST_F(LoaderCoordinatorTest, DestroyedWhileALoaderWaitsForItsMessageItDoesNotHang) {
    const int bob = AddUnopenableAccount("bob");
    int calls = 0;
    Coordinator().setAccessFailurePresenter([&](int, const QString&) { ++calls; });
    Coordinator().startInteractive(bob);
    // Without running the event loop, so the message is not shown yet.
    ASSERT_TRUE(watcher_.WaitUntilWaitingForMessage(bob, std::chrono::milliseconds(kWaitMs)));

    // The event loop has not run, so the loader is still waiting for its message. The test passes
    // only if this reset returns without showing the message and without an end.
    coordinator_.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(finished_.empty());
}

TEST_F(LoaderCoordinatorTest, DestroyedWhileItsFailureMessageIsUp) {
    const int bob = AddUnopenableAccount("bob");
    int calls = 0;
    Coordinator().setAccessFailurePresenter([&](int, const QString&) {
        ++calls;
        // The coordinator is destroyed from inside its own presenter call.
        coordinator_.reset();  // the window closed during the modal box
    });
    Coordinator().startInteractive(bob);
    // This waits until the presenter has run and reset the coordinator. No end may be delivered
    // after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator_ == nullptr; }, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(finished_.empty());
}

TEST_F(LoaderCoordinatorTest, BackgroundLoadsEndWithTheirOwnSignalAfterTheOtherLoads) {
    std::vector<int> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(AddAccount("acc" + std::to_string(i), kTwoDayLog));
    Coordinator().setMaxThreadCount(2);
    watcher_.Hold(0);
    watcher_.Hold(1);
    // Background loads take no slot and emit no loadBegan. They count in pendingBackgroundLoads,
    // not pendingLoads.
    Coordinator().startBackground({0, 1, 2, 3});
    EXPECT_TRUE(began_.empty()) << "no slot, no begin step";
    EXPECT_EQ(Coordinator().pendingBackgroundLoads(), 4);
    EXPECT_EQ(Coordinator().pendingLoads(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_.Held() == 2; }, kWaitMs));
    // An account with a queued or running background load is not idle. Account 4 has none yet.
    for (int id : {0, 1, 2, 3}) EXPECT_FALSE(Coordinator().isIdle(id)) << id;
    EXPECT_TRUE(Coordinator().isIdle(4));

    Coordinator().startAuto({4});
    Coordinator().startInteractive(5);
    watcher_.ReleaseAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return background_.size() == 4 && finished_.size() == 2; }, kWaitMs));

    const std::vector<int> order = watcher_.Order();
    ASSERT_EQ(order.size(), 6u);
    // Reads 0 and 1 were held first. The next two reads are 4 and 5, ahead of the queued
    // background loads of 2 and 3.
    std::vector<int> next(order.begin() + 2, order.begin() + 4);
    std::sort(next.begin(), next.end());
    EXPECT_EQ(next, (std::vector<int>{4, 5}))
        << "the auto and the interactive load overtake the queued background loads";
    std::vector<int> ended;
    for (const Finished& f : background_) {
        EXPECT_EQ(f.outcome, ReadOutcome::Completed);
        EXPECT_EQ(f.readsOfTheAccountUnderWay, 0);
        ended.push_back(f.accId);
    }
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, (std::vector<int>{0, 1, 2, 3}));
    // Only the auto and interactive loads reach loadFinished. The four background loads end
    // through backgroundLoadFinished.
    for (const Finished& f : finished_) EXPECT_TRUE(f.accId == 4 || f.accId == 5);
    for (int id : ids) ExpectTwoDays(table_[id]);
    QCoreApplication::processEvents();
    EXPECT_EQ(Coordinator().pendingBackgroundLoads(), 0);
    for (int id : ids) EXPECT_TRUE(Coordinator().isIdle(id)) << id;
    // Background loads leave the slots alone: slot 0 has the click of 5 and slot 1 the tick of 4.
    EXPECT_EQ(Coordinator().loaderSlots().At(0), (LoaderSlot{true, 5, false}));
    EXPECT_EQ(Coordinator().loaderSlots().At(1), (LoaderSlot{true, 4, true}));
    EXPECT_TRUE(watcher_.AllOnLoaderThreadsBelowNormal());
}

TEST_F(LoaderCoordinatorTest, ABackgroundLoadSharingAReadEndsEachWayOnce) {
    const int busy1 = AddAccount("busy1", kTwoDayLog);
    const int busy2 = AddAccount("busy2", kTwoDayLog);
    const int target = AddAccount("target", kTwoDayLog);
    Coordinator().setMaxThreadCount(2);
    watcher_.Hold(busy1);
    watcher_.Hold(busy2);
    // Background loads of the busy accounts fill both threads, so target's two loads join in one
    // queued read.
    Coordinator().startBackground({busy1, busy2});
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_.Held() == 2; }, kWaitMs));

    Coordinator().startBackground({target});
    Coordinator().startInteractive(target);
    watcher_.ReleaseAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return background_.size() == 3 && finished_.size() == 1; }, kWaitMs));
    EXPECT_EQ(watcher_.Reads(target), 1);
    EXPECT_EQ(finished_[0].accId, target);
    EXPECT_EQ(finished_[0].outcome, ReadOutcome::Completed);
    // The shared read gives target one backgroundLoadFinished and one loadFinished, each exactly
    // once.
    EXPECT_EQ(
        std::count_if(background_.begin(), background_.end(), [&](const Finished& f) { return f.accId == target; }), 1);
}

TEST_F(LoaderCoordinatorTest, AnUnreadableLogShowsItsMessageOnlyWhenALoadOtherThanBackgroundWaits) {
    struct Case {
        const char* name;
        bool withInteractive;
        std::size_t messages;
    };
    const Case cases[] = {
        {"background only", false, 0},
        {"an interactive load shares the read", true, 1},
    };
    const int bob = AddUnopenableAccount("bob");
    const int busy1 = AddAccount("busy1", kTwoDayLog);
    const int busy2 = AddAccount("busy2", kTwoDayLog);
    std::vector<QString> messages;
    Coordinator().setAccessFailurePresenter([&](int, const QString& message) { messages.push_back(message); });
    Coordinator().setMaxThreadCount(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        finished_.clear();
        background_.clear();
        // Both loader threads taken, so the loads of bob join in one read.
        watcher_.Hold(busy1);
        watcher_.Hold(busy2);
        // The busy accounts are loaded again in each case, to take both threads before bob's loads
        // are queued.
        Coordinator().startBackground({busy1, busy2});
        ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_.Held() == 2; }, kWaitMs));
        Coordinator().startBackground({bob});
        if (c.withInteractive) Coordinator().startInteractive(bob);
        watcher_.ReleaseAll();
        const std::size_t finishes = c.withInteractive ? 1u : 0u;
        ASSERT_TRUE(QTest::qWaitFor([&] { return background_.size() == 3 && finished_.size() == finishes; }, kWaitMs));
        // &c - cases is the case's index, so the read count of bob grows by one per case: 1, then
        // 2.
        EXPECT_EQ(watcher_.Reads(bob), static_cast<int>(&c - cases + 1)) << "one read per case";
        EXPECT_EQ(messages.size(), c.messages);
        const auto bobsEnd =
            std::find_if(background_.begin(), background_.end(), [&](const Finished& f) { return f.accId == bob; });
        ASSERT_NE(bobsEnd, background_.end());
        EXPECT_EQ(bobsEnd->outcome, ReadOutcome::AccessFailed);
        // Runs any late deliveries before the next case clears the recorders.
        QCoreApplication::processEvents();
    }
}

TEST_F(LoaderCoordinatorTest, AThousandFavouritesAllEndOnABoundedPool) {
    std::vector<int> ids;
    // Every id in 0 to kMaxAccounts - 1 gets a valid log, so every load should complete.
    for (int i = 0; i < kMaxAccounts; ++i) ids.push_back(AddAccount("acc" + std::to_string(i), kTwoDayLog));
    const int threads = Coordinator().maxThreadCount();
    EXPECT_GE(threads, 2);
    EXPECT_LE(threads, LoaderCoordinator::kMaxThreads);

    Coordinator().startAuto(ids);
    // Each favourite gets its own slot at once, before any read has finished.
    EXPECT_EQ(static_cast<int>(began_.size()), kMaxAccounts);
    ASSERT_TRUE(WaitFinished(ids.size()));

    // Reads never outnumber the pool's threads, even with every account queued at once.
    EXPECT_LE(watcher_.PeakConcurrentReads(), threads);
    EXPECT_EQ(watcher_.Total(), kMaxAccounts);
    EXPECT_TRUE(watcher_.AllOnLoaderThreadsBelowNormal());
    EXPECT_EQ(Coordinator().pendingLoads(), 0);
    for (const Finished& f : finished_) {
        EXPECT_TRUE(f.isAuto);
        EXPECT_EQ(f.outcome, ReadOutcome::Completed);
    }
    for (int id : ids) ExpectTwoDays(table_[id]);
    // Favourites fill slots from 1, so the last of kMaxAccounts accounts lands in slot
    // kMaxAccounts.
    EXPECT_EQ(Coordinator().loaderSlots().At(kMaxAccounts), (LoaderSlot{true, kMaxAccounts - 1, true}));
}

}  // namespace
}  // namespace marlox
