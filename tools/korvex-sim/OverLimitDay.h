#pragma once
// Today's lines of an account that is past its daily limits right now: a
// task begun shortly before `now` whose last action of each kind it holds is
// written at the very end, so every such kind counts as current.

#include <string>
#include <vector>

#include "GroundTruth.h"
#include "LogLines.h"
#include "SimMoment.h"
#include "accounts/DateText.h"

namespace marlox::sim {

// How far back the task begins, at most: never before today's midnight.
inline constexpr SimMoment kOverLimitSpreadSeconds = 60;

// A task header and `counts` action lines, times rising to `now`, the last
// lines one of each kind with a count.
std::vector<LogLine> PlanOverLimitDay(const DayCounts& counts, SimMoment now, const DateFormat& format);

}  // namespace marlox::sim
