/*
 * Counts actions per hour and kind in a fixed 24 by kActionKindCount array; each accessor ignores
 * an hour outside 0-23, so a read gives 0 and a write does nothing.
 */
#include "accounts/HourCounts.h"

#include <limits>

namespace marlox {

std::int32_t HourCounts::Of(int hour, ActionKind kind) const {
    return IsHour(hour) ? counts_[static_cast<std::size_t>(hour)][IndexOf(kind)] : 0;
}

void HourCounts::CountUp(int hour, ActionKind kind) {
    if (!IsHour(hour)) return;
    std::int32_t& count = counts_[static_cast<std::size_t>(hour)][IndexOf(kind)];
    // Saturates instead of overflowing.
    if (count < std::numeric_limits<std::int32_t>::max()) ++count;
}

void HourCounts::Set(int hour, ActionKind kind, std::int32_t count) {
    if (IsHour(hour)) counts_[static_cast<std::size_t>(hour)][IndexOf(kind)] = count;
}

int HourOf(TDateTime moment) {
    int hour = 0, minute = 0, second = 0;
    DecodeTime(moment, hour, minute, second);
    return hour;
}

}  // namespace marlox
