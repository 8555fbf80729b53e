#pragma once
// Logs, a clock and a watch over a folder of the test's own.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "accounts/TDateTime.h"
#include "limits/LimitTestSupport.h"
#include "support/TempDir.h"
#include "watch/AccountWatch.h"

namespace marlox::testing {

// A task header for 16 June 2016 at 09:00 in the dd.MM.yyyy format.
std::string Header();
// `count` action lines of `word` at hh:mm:ss, one second apart from `second`.
std::string Actions(std::string_view word, int count, int hour, int minute, int second);

inline constexpr std::string_view kFollow = "Подписались на @user";
inline constexpr std::string_view kUnfollow = "Отписались от @user";
inline constexpr std::string_view kLike = "Добавлен лайк @user";

// The event lines without their time, for comparing.
std::vector<std::string> Lines(const std::vector<watch::WatchEvent>& events);

// A folder of accounts, a moving clock and log reads that fail on demand.
class WatchBench {
public:
    WatchBench();

    std::filesystem::path AccountsDir() const { return dir_.Path() / "Korvex" / "Accounts"; }
    std::filesystem::path LogOf(const std::string& account) const { return AccountsDir() / account / "Log.txt"; }
    void WriteLog(const std::string& account, const std::string& text) const;
    void AppendLog(const std::string& account, const std::string& text) const;

    // The watch over the folder; limits of 2 each and no hourly ones unless
    // said otherwise.
    std::unique_ptr<watch::AccountWatch> MakeWatch(bool stopOnLimit, DailyLimits limits = {2, 2, 2},
                                                   HourlyLimits hourLimits = {});

    void SetTime(int hour, int minute, int second) { now_ = At(hour, minute, second); }
    void Advance(double seconds) { now_ = SecondsAfter(now_, seconds); }
    TDateTime Now() const { return now_; }

    void FailReads(const std::string& account, std::error_code error) { readFailures_[LogOf(account)] = error; }
    void HealReads(const std::string& account) { readFailures_.erase(LogOf(account)); }
    FakeOpener& Holds() { return holds_; }

private:
    TempDir dir_;
    TDateTime now_ = At(12, 0, 0);
    std::map<std::filesystem::path, std::error_code> readFailures_;
    FakeOpener holds_;
};

}  // namespace marlox::testing
