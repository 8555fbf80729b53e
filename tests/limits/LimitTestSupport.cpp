/*
 * Provides the test doubles behind the limit tests. FakeOpener's callback logs every path tried,
 * then throws or reports the error set for that path, or else returns a FakeHold. A FakeHold
 * raises a per-path open count when built and lowers it and counts a close when destroyed.
 * FakeWineHolders' callback starts a FakeHolderProcess for every open; each process answers with
 * the reply currently set and records the longest timeout it was asked to wait. The counters sit
 * behind shared_ptr, so holds and processes that outlive their creator still update them.
 */
#include "limits/LimitTestSupport.h"

#include <algorithm>
#include <stdexcept>

#include "limits/LogHold.h"

namespace marlox::testing {

namespace {

class FakeHold final : public platform::LogHold {
public:
    FakeHold(std::filesystem::path path, std::shared_ptr<std::map<std::filesystem::path, int>> open,
             std::shared_ptr<int> closes)
        : path_(std::move(path)), open_(std::move(open)), closes_(std::move(closes)) {
        // operator[] adds the path at zero on its first open, so the count is never read from a
        // missing entry.
        ++(*open_)[path_];
    }
    ~FakeHold() override {
        // The entry is lowered to zero rather than erased; OpenHolds reads 0 either way.
        --(*open_)[path_];
        ++*closes_;
    }
    FakeHold(const FakeHold&) = delete;
    FakeHold& operator=(const FakeHold&) = delete;

private:
    std::filesystem::path path_;
    std::shared_ptr<std::map<std::filesystem::path, int>> open_;
    std::shared_ptr<int> closes_;
};

class FakeHolderProcess final : public platform::ChildProcess {
public:
    explicit FakeHolderProcess(std::shared_ptr<FakeWineHolders::State> state) : state_(std::move(state)) {
        ++state_->started;
        ++state_->running;
    }
    ~FakeHolderProcess() override { --state_->running; }
    FakeHolderProcess(const FakeHolderProcess&) = delete;
    FakeHolderProcess& operator=(const FakeHolderProcess&) = delete;

    OutputLine FirstOutputLine(std::chrono::milliseconds timeout) override {
        // Keeps the largest timeout ever passed, so a test can prove that no caller waited. If
        // every call passed zero, or none was made, it stays zero.
        state_->longestWait = std::max(state_->longestWait, timeout);
        // Silent and Refuses both return no line and differ only in the flag: true for Silent,
        // false for Refuses.
        switch (state_->reply) {
            case FakeWineHolders::Reply::Silent:
                return {std::nullopt, true};
            case FakeWineHolders::Reply::Held:
                return {"held: C:\\users\\anna\\Log.txt for 70 s", false};
            case FakeWineHolders::Reply::Refuses:
                return {std::nullopt, false};
        }
        // Reached only for a Reply value outside the three enumerators; it returns a default
        // OutputLine.
        return {};
    }

private:
    std::shared_ptr<FakeWineHolders::State> state_;
};

}  // namespace

LogHoldOpener FakeWineHolders::Opener() {
    return
        [state = state_](const std::filesystem::path&, std::error_code& error) -> std::unique_ptr<platform::LogHold> {
            error.clear();
            // Each call starts one more process, raising both started and running.
            return WineLogHoldOf(std::make_unique<FakeHolderProcess>(state));
        };
}

const platform::CodePage* Utf8() {
    // A function-local static, opened on the first call and then shared by every test.
    static const auto page = platform::OpenCodePage("UTF-8");
    return page.get();
}

TAccounts AccountWithDays(const std::string& name, const std::vector<TDayEvents>& days, TDateTime lastAdd,
                          TDateTime lastDel, TDateTime lastLike) {
    TAccounts account;
    account.Name = name;
    account.FilePath = std::filesystem::path("/accounts") / name / "Log.txt";
    account.Events = days;
    // DateCount is the index of the last record: three days give 2. No days also gives 0.
    account.DateCount = days.empty() ? 0 : static_cast<std::int32_t>(days.size()) - 1;
    account.lastAdd = lastAdd;
    account.lastDel = lastDel;
    account.lastLike = lastLike;
    return account;
}

LogHoldOpener FakeOpener::Opener() {
    // Captures this, so the FakeOpener must outlive every callback it hands out.
    return [this](const std::filesystem::path& path, std::error_code& error) -> std::unique_ptr<platform::LogHold> {
        // The path is recorded before the failure checks, so refused and throwing tries also
        // appear in Tries().
        tries_.push_back(path);
        error.clear();
        // A throwing path wins over an error code set for the same path.
        if (throwing_.count(path)) throw std::runtime_error("the file layer gave up");
        if (const auto failure = failures_.find(path); failure != failures_.end()) {
            error = failure->second;
            return nullptr;
        }
        // The hold shares open_ and closes_, so its destructor still updates the counts this
        // object reports.
        return std::make_unique<FakeHold>(path, open_, closes_);
    };
}

int FakeOpener::OpenHolds(const std::filesystem::path& path) const {
    const auto found = open_->find(path);
    // find rather than operator[] keeps this const and adds no entry for a path never opened.
    return found == open_->end() ? 0 : found->second;
}

}  // namespace marlox::testing
