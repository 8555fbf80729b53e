#pragma once
// Colours of the event table's count cells and of the activity line.

#include <cstdint>
#include <optional>

#include "accounts/ActionKinds.h"
#include "accounts/DailyLimits.h"
#include "view/EventTable.h"

namespace marlox {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kOverLimitRed{255, 0, 0};
inline constexpr Rgb kZeroGrey{230, 230, 230};
inline constexpr Rgb kActiveGreen{0, 128, 0};
inline constexpr Rgb kIdleGrey{128, 128, 128};

// The font colour of the `count` of `kind` in a row of kind `row`; nullopt
// keeps the grid's own. Only day rows are painted: grey for no action, red
// above the kind's limit.
std::optional<Rgb> CountCellColour(EventRowKind row, ActionKind kind, std::int64_t count, const DailyLimits& limits);

}  // namespace marlox
