#pragma once
// The settings put into the main window's controls and read back from them.
// Putting a value in fires the control's change handler, as a user's edit
// would, so the handlers correct what the file held.

#include "shell/Settings.h"

class QAction;
class QCheckBox;
class QSpinBox;

namespace marlox {

class AccountListWidget;
class TfHourLimits;

struct SettingsControls {
    QSpinBox* se1 = nullptr;
    QSpinBox* se2 = nullptr;
    QSpinBox* se3 = nullptr;
    QCheckBox* cbLimitShowMsg = nullptr;
    QCheckBox* cbLimitStop = nullptr;
    QCheckBox* cbEmpty = nullptr;
    QCheckBox* cbAutoRefresh = nullptr;
    QSpinBox* seMinute = nullptr;
    AccountListWidget* lbAccounts = nullptr;
    QCheckBox* cbLiveUpdate = nullptr;
    TfHourLimits* hourLimits = nullptr;  // "Лимиты в час"
    QAction* mChart = nullptr;
};

// Limits, options, minutes, then the favourites ticked by exact caption (the
// list's tick handler marks their accounts), then the hourly limits and the
// chart's item.
void ApplySettings(const Settings& settings, const SettingsControls& controls);

// The controls as they stand; favourites are the ticked items in list order,
// hidden ones included.
Settings CollectSettings(const SettingsControls& controls);

}  // namespace marlox
