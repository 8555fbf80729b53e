#pragma once
// The actions of one day record per hour of the bracketed times of its lines.
// Only an account's last day record carries them, so they take the same room
// however long the history is.

#include <array>
#include <cstdint>

#include "accounts/ActionKind.h"
#include "accounts/TDateTime.h"

namespace marlox {

inline constexpr int kHoursPerDay = 24;

class HourCounts {
public:
    // The count of `kind` in `hour` (0-23); 0 for an hour outside the day.
    std::int32_t Of(int hour, ActionKind kind) const;
    // One more action of `kind` in `hour`; a count at its largest stays
    // there, an hour outside the day counts nothing.
    void CountUp(int hour, ActionKind kind);
    // Sets the count outright, as a resumed read or a test does.
    void Set(int hour, ActionKind kind, std::int32_t count);
    void Clear() { counts_ = {}; }

    bool operator==(const HourCounts&) const = default;

private:
    static bool IsHour(int hour) { return hour >= 0 && hour < kHoursPerDay; }

    std::array<std::array<std::int32_t, kActionKindCount>, kHoursPerDay> counts_{};
};

// The hour (0-23) of a moment's time of day, rounded to the second first as
// DecodeTime does, so 10:00:00 is hour 10 whatever the fraction's rounding
// and 23:59:59.9 stays in hour 23.
int HourOf(TDateTime moment);

}  // namespace marlox
