/*
 * Copies a Settings into the main window's spin boxes, check boxes, account list, hourly-limit
 * control and chart action, and reads the same controls back into a fresh Settings, so the two
 * functions mirror each other field by field.
 */
#include "SettingsControls.h"

#include <QAction>
#include <QCheckBox>
#include <QSpinBox>
#include <string>
#include <vector>

#include "AccountListWidget.h"
#include "uHourLimits.h"

namespace marlox {

void ApplySettings(const Settings& settings, const SettingsControls& controls) {
    // Each value set here can fire its control's handler, which then sees the values set above it
    // and not those set below.
    controls.se1->setValue(settings.follows);
    controls.se2->setValue(settings.unfollows);
    controls.se3->setValue(settings.likes);
    controls.cbLimitShowMsg->setChecked(settings.limitShowMsg);
    controls.cbLimitStop->setChecked(settings.limitStop);
    controls.cbEmpty->setChecked(settings.hideEmptyDays);
    controls.cbAutoRefresh->setChecked(settings.autoRefresh);
    controls.seMinute->setValue(settings.autoRefreshMinutes);
    controls.cbLiveUpdate->setChecked(settings.liveUpdate);

    AccountListWidget* list = controls.lbAccounts;
    std::vector<std::string> captions;
    captions.reserve(static_cast<std::size_t>(list->count()));
    // Captions are gathered in row order, so MatchFavorites' result lines up with the rows by
    // index.
    for (int row = 0; row < list->count(); ++row) captions.push_back(list->item(row)->text().toStdString());
    const std::vector<bool> ticked = MatchFavorites(settings.favorites, captions);
    for (int row = 0; row < list->count(); ++row) {
        // Only ticks are set: a row already ticked whose caption is not among the favourites stays
        // ticked.
        if (ticked[static_cast<std::size_t>(row)]) list->item(row)->setCheckState(Qt::Checked);
    }
    controls.hourLimits->setLimits(settings);
    controls.mChart->setChecked(settings.showChart);
}

Settings CollectSettings(const SettingsControls& controls) {
    Settings settings;
    settings.follows = controls.se1->value();
    settings.unfollows = controls.se2->value();
    settings.likes = controls.se3->value();
    settings.limitShowMsg = controls.cbLimitShowMsg->isChecked();
    settings.limitStop = controls.cbLimitStop->isChecked();
    settings.hideEmptyDays = controls.cbEmpty->isChecked();
    settings.autoRefresh = controls.cbAutoRefresh->isChecked();
    settings.autoRefreshMinutes = controls.seMinute->value();
    settings.liveUpdate = controls.cbLiveUpdate->isChecked();
    const AccountListWidget* list = controls.lbAccounts;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        // Items are tested by check state alone, so rows hidden from view count as well.
        if (item->checkState() == Qt::Checked) settings.favorites.push_back(item->text().toStdString());
    }
    // Assigning through the HourlyLimits base replaces only those fields with the control's values
    // and leaves the fields set above untouched.
    static_cast<HourlyLimits&>(settings) = controls.hourLimits->limits();
    settings.showChart = controls.mChart->isChecked();
    return settings;
}

}  // namespace marlox
