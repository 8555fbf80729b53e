#pragma once
// The user's optional hourly limits: how many actions of each kind an account
// may perform within one clock hour before Marlox warns. 0 leaves a kind
// without one, which is how every kind starts.

#include <array>
#include <string_view>

#include "accounts/ActionKind.h"

namespace marlox {

inline constexpr int kHourlyLimitOff = 0;

struct HourlyLimits {
    int hourFollows = kHourlyLimitOff;
    int hourUnfollows = kHourlyLimitOff;
    int hourLikes = kHourlyLimitOff;

    bool operator==(const HourlyLimits&) const = default;
};

// The field and the settings key ([Limits]) of each kind's hourly limit, in
// the kinds' order.
inline constexpr std::array<int HourlyLimits::*, kActionKindCount> kHourlyLimitFields{
    &HourlyLimits::hourFollows, &HourlyLimits::hourUnfollows, &HourlyLimits::hourLikes};
inline constexpr std::array<std::string_view, kActionKindCount> kHourlyLimitKeys{"HourAdd", "HourDel", "HourLike"};

inline int HourlyLimitOf(const HourlyLimits& limits, ActionKind kind) {
    return limits.*kHourlyLimitFields[IndexOf(kind)];
}

// Whether `kind` has an hourly limit; a value below 1 is none.
inline bool HasHourlyLimit(const HourlyLimits& limits, ActionKind kind) { return HourlyLimitOf(limits, kind) > 0; }

}  // namespace marlox
