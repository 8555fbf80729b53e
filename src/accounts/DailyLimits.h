#pragma once
// The user's daily limits: how many actions of each kind an account may
// perform in one day before Marlox warns.

namespace marlox {

inline constexpr int kDefaultDailyLimit = 1000;

// Daily limits as the limit fields hold them; ClampLimit gives the value that
// counts.
struct DailyLimits {
    int follows = kDefaultDailyLimit;
    int unfollows = kDefaultDailyLimit;
    int likes = kDefaultDailyLimit;

    bool operator==(const DailyLimits&) const = default;
};

// A limit field's value as it must stand: below 1 (an empty field reads as 0)
// becomes 1.
constexpr int ClampLimit(int value) { return value < 1 ? 1 : value; }

}  // namespace marlox
