#pragma once
// Puts the current-activity line on its label: text, colour and hint.

#include "view/CurrentActivity.h"

class QLabel;

namespace marlox {

void ShowActivity(QLabel* label, const ActivityLine& line);

}  // namespace marlox
