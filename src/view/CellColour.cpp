#include "view/CellColour.h"

#include <charconv>
#include <cstdint>

#include "accounts/ActionKinds.h"

namespace marlox {

namespace {

constexpr int kFirstCountColumn = 1;
constexpr int kLastCountColumn = static_cast<int>(kActionKindCount);

// The whole text as a decimal integer, optionally negative; nothing else.
std::optional<std::int64_t> ParseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value, 10);
    if (error != std::errc{} || end != last) return std::nullopt;
    return value;
}

int LimitOfColumn(int column, const DailyLimits& limits) {
    return limits.*kActionKinds[static_cast<std::size_t>(column - kFirstCountColumn)].limit;
}

}  // namespace

std::optional<Rgb> CountCellColour(int row, int column, int rowCount, std::string_view text,
                                   const DailyLimits& limits) {
    // Header row, date column and totals row keep the grid's colours.
    const bool dayRow = row >= 1 && row <= rowCount - 2;
    const bool countColumn = column >= kFirstCountColumn && column <= kLastCountColumn;
    if (!dayRow || !countColumn) return std::nullopt;

    const std::optional<std::int64_t> value = ParseDecimal(text);
    if (!value) return std::nullopt;

    std::optional<Rgb> colour;
    if (*value > ClampLimit(LimitOfColumn(column, limits))) colour = kOverLimitRed;
    if (*value == 0) colour = kZeroGrey;
    return colour;
}

}  // namespace marlox
