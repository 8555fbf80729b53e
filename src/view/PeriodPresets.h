#pragma once
// The seven period presets of the "Период" box.

#include <optional>

#include "accounts/TDateTime.h"
#include "view/EventTable.h"

namespace marlox {

inline constexpr int kPresetCount = 7;
inline constexpr int kPresetCustomRange = 6;  // "Выбраный диапазон": dates unchanged

// The period a preset gives on the calendar day `today`; nullopt for the
// custom range, which changes no date.
std::optional<Period> PresetPeriod(int tag, TDateTime today);

}  // namespace marlox
