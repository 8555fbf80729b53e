#pragma once
// The "Текущая активность" line: which kinds of action the account performed
// in the last three minutes.

#include <string>

#include "accounts/AccountTable.h"
#include "accounts/TDateTime.h"
#include "view/CellColour.h"

namespace marlox {

struct ActivityLine {
    std::string text;  // "Подписка, Отписка, Лайки" or "Нет активности"
    Rgb colour;        // green when active, grey when not
    std::string hint;  // empty when not active
};

// An action counts when its moment is later than `now` minus 180 seconds.
ActivityLine CurrentActivity(const TAccounts& account, TDateTime now);

}  // namespace marlox
