#pragma once
// Moments of the simulated logs as whole seconds since 30 December 1899,
// local time. Whole seconds keep the written stamps, the calendar day of a
// line and the counts in the ground truth in exact agreement.

#include <cstdint>

#include "accounts/TDateTime.h"

namespace marlox::sim {

using SimMoment = std::int64_t;

inline constexpr SimMoment kSecondsPerDay = 86400;

// The moment cut to the whole second it lies in.
SimMoment MomentFrom(TDateTime moment);
TDateTime ToDateTime(SimMoment moment);

// Day number (as TDateTime's whole part) and second of the day.
std::int64_t DayOf(SimMoment moment);
int SecondOfDay(SimMoment moment);
SimMoment StartOfDay(std::int64_t day);

}  // namespace marlox::sim
