#pragma once
// Colours of the event table's count cells and of the activity line.

#include <optional>
#include <string_view>

namespace marlox {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kOverLimitRed{255, 0, 0};
inline constexpr Rgb kZeroGrey{230, 230, 230};
inline constexpr Rgb kActiveGreen{0, 128, 0};
inline constexpr Rgb kIdleGrey{128, 128, 128};

// Daily limits, never below 1.
struct DailyLimits {
    int follows = 1000;
    int unfollows = 1000;
    int likes = 1000;
};

// A limit field's value as it must stand: below 1 (an empty field reads as 0)
// becomes 1.
int ClampLimit(int value);

// The font colour of grid cell (`row`, `column`) in a grid of `rowCount` rows
// (header and totals included) holding `text`; nullopt keeps the grid's own.
std::optional<Rgb> CountCellColour(int row, int column, int rowCount, std::string_view text, const DailyLimits& limits);

}  // namespace marlox
