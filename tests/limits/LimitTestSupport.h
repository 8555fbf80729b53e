#pragma once
// Accounts, moments and a lock opener for the limit watch tests.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "accounts/AccountTable.h"
#include "accounts/TDateTime.h"
#include "limits/BlockFileTable.h"
#include "platform/platform.h"

namespace marlox::testing {

// 16 June 2016, 12:00:00.
inline const TDateTime kNoon = EncodeDate(2016, 6, 16) + EncodeTime(12, 0, 0);

inline TDateTime Today() { return EncodeDate(2016, 6, 16); }
inline TDateTime Yesterday() { return EncodeDate(2016, 6, 15); }
inline TDateTime At(int hour, int minute, int second) { return Today() + EncodeTime(hour, minute, second); }
inline TDateTime SecondsBefore(double seconds) { return kNoon - seconds / kSecondsPerDay; }
inline TDateTime SecondsAfter(TDateTime moment, double seconds) { return moment + seconds / kSecondsPerDay; }

const platform::CodePage* Utf8();

// An account as the reader leaves it: `days` as records 0.. and the
// latest action of each kind.
TAccounts AccountWithDays(const std::string& name, const std::vector<TDayEvents>& days, TDateTime lastAdd,
                          TDateTime lastDel, TDateTime lastLike);

// Opens nothing: it records every open and close and fails the paths it is
// told to, so the lock table's schedule can be followed tick by tick.
class FakeOpener {
public:
    LogHoldOpener Opener();

    void FailWith(const std::filesystem::path& path, std::error_code error) { failures_[path] = error; }
    void ThrowFor(const std::filesystem::path& path) { throwing_.insert(path); }
    void Heal(const std::filesystem::path& path) {
        failures_.erase(path);
        throwing_.erase(path);
    }

    // Every open tried, in order, and how many holds are open per path.
    const std::vector<std::filesystem::path>& Tries() const { return tries_; }
    int OpenHolds(const std::filesystem::path& path) const;
    int Closes() const { return *closes_; }

private:
    std::map<std::filesystem::path, std::error_code> failures_;
    std::set<std::filesystem::path> throwing_;
    std::vector<std::filesystem::path> tries_;
    std::shared_ptr<std::map<std::filesystem::path, int>> open_ =
        std::make_shared<std::map<std::filesystem::path, int>>();
    std::shared_ptr<int> closes_ = std::make_shared<int>(0);
};

// Holds inside a Wine prefix whose Windows program is a stand-in: every
// holder answers as told, and the starts, the ends and the longest wait for
// an answer are counted.
class FakeWineHolders {
public:
    enum class Reply {
        Silent,   // no answer yet
        Held,     // "held: ..."
        Refuses,  // ends without a line, as the Windows program does when it cannot hold the log
    };

    LogHoldOpener Opener();
    // From now on, for the running holders and those started later.
    void ReplyWith(Reply reply) { state_->reply = reply; }

    int Started() const { return state_->started; }
    int Running() const { return state_->running; }
    std::chrono::milliseconds LongestWait() const { return state_->longestWait; }

    struct State {
        Reply reply = Reply::Silent;
        int started = 0;
        int running = 0;
        std::chrono::milliseconds longestWait{0};
    };

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace marlox::testing
