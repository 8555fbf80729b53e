#pragma once
// Helpers for the simulator tests: a clock that moves only when waited on,
// and a count of the written logs made without the simulator's own
// bookkeeping.

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "GroundTruth.h"
#include "SimClock.h"
#include "accounts/AccountTable.h"
#include "accounts/DateText.h"
#include "accounts/LogReader.h"

namespace marlox::sim::testing {

class FakeClock final : public SimClock {
public:
    explicit FakeClock(TDateTime start) : start_(start) {}
    TDateTime LocalNow() override { return start_ + elapsed_ / kSecondsPerDay; }
    double Elapsed() override { return elapsed_; }
    void Wait(double seconds) override { elapsed_ += seconds; }

private:
    TDateTime start_;
    double elapsed_ = 0;
};

std::string ReadBytes(const std::filesystem::path& file);

// The lines of `text` without their ends; `wellFormed` is false when a line
// does not end in CR LF or a lone CR or LF stands in it.
std::vector<std::string> SplitCrLfLines(const std::string& text, bool& wellFormed);

// Per calendar day (day number): the lines and the follow, unfollow and like
// lines of a log, days told apart by the task headers and by bracketed
// times that go back.
std::map<std::int64_t, DayCounts> CountLogByDay(const std::string& text, const DateFormat& format);

// One read of `account` by Marlox's own log reader, incremental when the
// account was read before.
ReadResult ReadWithMarlox(TAccounts& account, const DateFormat& format);
// The reader's day records as day number -> counts.
std::map<std::int64_t, DayCounts> ReaderDays(const TAccounts& account);

using sim::TruthTable;
// The truth file as account name -> day number -> counts.
TruthTable ParseTruthFile(const std::filesystem::path& file);

}  // namespace marlox::sim::testing

namespace marlox::sim {
// For readable failure messages.
void PrintTo(const DayCounts& counts, std::ostream* out);
}  // namespace marlox::sim
