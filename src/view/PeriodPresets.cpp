#include "view/PeriodPresets.h"

#include <array>
#include <cstddef>

namespace marlox {

namespace {

struct PresetLook {
    const char* caption;
    int trailingBlanks;
    int imageIndex;
};

// Captions are padded so the buttons' icons line up in the "Период" box.
constexpr std::array<PresetLook, kPresetCount> kPresets{{
    {"Сегодня", 20, 5},
    {"Вчера", 24, 6},
    {"Эта неделя", 15, 7},
    {"Прошлая неделя", 6, 7},
    {"Этот месяц", 15, 8},
    {"Прошлый месяц", 8, 8},
    {"Выбраный диапазон", 0, 9},
}};

bool IsPresetTag(int tag) { return tag >= 0 && tag < kPresetCount; }

Period Days(std::int64_t first, std::int64_t last) {
    return {static_cast<TDateTime>(first), static_cast<TDateTime>(last)};
}

// Monday to Sunday of the week holding `day`.
Period WeekOf(std::int64_t day) {
    // Day 0, 30 December 1899, was a Saturday: five days after a Monday.
    const std::int64_t sinceMonday = ((day + 5) % 7 + 7) % 7;
    const std::int64_t monday = day - sinceMonday;
    return Days(monday, monday + 6);
}

Period MonthOf(int year, int month) {
    return Days(DaysFromCivil(year, month, 1), DaysFromCivil(year, month, DaysInMonth(year, month)));
}

}  // namespace

std::optional<Period> PresetPeriod(int tag, TDateTime today) {
    const std::int64_t day = DayNumber(today);
    const CivilDate civil = CivilFromDays(day);
    switch (tag) {
        case 0:
            return Days(day, day);
        case 1:
            return Days(day - 1, day - 1);
        case 2:
            return WeekOf(day);
        case 3:
            return WeekOf(day - 7);
        case 4:
            return MonthOf(civil.year, civil.month);
        case 5:
            // Today minus one month may need its day clamped, but only the
            // month it lands in counts here.
            return civil.month == 1 ? MonthOf(civil.year - 1, 12) : MonthOf(civil.year, civil.month - 1);
        default:
            // The custom range, and any tag no button carries, leave the dates alone.
            return std::nullopt;
    }
}

std::string PresetCaption(int tag) {
    if (!IsPresetTag(tag)) return {};
    const PresetLook& look = kPresets[static_cast<std::size_t>(tag)];
    return std::string(look.caption) + std::string(static_cast<std::size_t>(look.trailingBlanks), ' ');
}

int PresetImageIndex(int tag) {
    if (!IsPresetTag(tag)) return -1;
    return kPresets[static_cast<std::size_t>(tag)].imageIndex;
}

}  // namespace marlox
