#pragma once
// The logs of the days before the simulator started: one or more tasks a day,
// some running on past midnight so that the bracketed times go back the way
// the reader opens a new day.

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "AccountLog.h"
#include "GroundTruth.h"
#include "LogLines.h"
#include "SimRandom.h"
#include "accounts/DateText.h"

namespace marlox::sim {

// The lines of one task, header first, in the order they are written.
using TaskBlock = std::vector<LogLine>;

// Tasks of the days firstDay..lastDay (day numbers), oldest first. When more
// than one day is planned, at least one task runs on past midnight; none runs
// past the end of lastDay.
std::vector<TaskBlock> PlanHistory(std::int64_t firstDay, std::int64_t lastDay, const DateFormat& format,
                                   SimRandom& random);

// Appends the planned tasks to the account's log, one append per task, and
// stops at the first refused append.
void WriteHistory(AccountLog& log, const std::vector<TaskBlock>& tasks, GroundTruth& truth, std::ostream& report);

}  // namespace marlox::sim
