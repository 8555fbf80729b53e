#include "view/CellColour.h"

namespace marlox {

std::optional<Rgb> CountCellColour(EventRowKind row, ActionKind kind, std::int64_t count, const DailyLimits& limits) {
    // The header and totals rows keep the grid's colours.
    if (row != EventRowKind::Day) return std::nullopt;
    if (count == 0) return kZeroGrey;
    if (count > ClampLimit(LimitOf(limits, kind))) return kOverLimitRed;
    return std::nullopt;
}

}  // namespace marlox
