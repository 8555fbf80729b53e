/*
 * Dresses the period preset buttons and reports which preset was chosen. ShowPresetLook sets a
 * button's padded caption and icon by its tag. PresetChoice emits chosen once per click: on
 * becoming checked, or on a click of the button that was already checked, which produces no
 * toggle.
 */
#include "PresetButtons.h"

#include <QButtonGroup>
#include <QPushButton>
#include <array>
#include <cstddef>

#include "ImageList.h"
#include "view/PeriodPresets.h"

namespace marlox {

namespace {

struct PresetLook {
    const char* caption;
    int trailingBlanks;
    int imageIndex;
};

// Captions are padded so the buttons' icons line up in the "Период" box.
constexpr std::array<PresetLook, kPresetCount> kLooks{{
    {"Сегодня", 20, ImageList::kToday},
    {"Вчера", 24, ImageList::kYesterday},
    {"Эта неделя", 15, ImageList::kWeek},
    {"Прошлая неделя", 6, ImageList::kWeek},
    {"Этот месяц", 15, ImageList::kMonth},
    {"Прошлый месяц", 8, ImageList::kMonth},
    {"Выбраный диапазон", 0, ImageList::kDateRange},
}};

}  // namespace

void ShowPresetLook(QPushButton* button, int tag) {
    // Tags outside the table leave the button unchanged.
    if (tag < 0 || tag >= kPresetCount) return;
    const PresetLook& look = kLooks[static_cast<std::size_t>(tag)];
    // The caption is padded with trailingBlanks spaces; for tag 0 that is 20 spaces.
    button->setText(QString::fromUtf8(look.caption) + QString(look.trailingBlanks, QLatin1Char(' ')));
    button->setIcon(ImageList::Icon(look.imageIndex));
}

PresetChoice::PresetChoice(QButtonGroup* group) : QObject(group) {
    // Qt emits pressed before the click changes the checked state, so this records whether the
    // button was already checked.
    connect(group, &QButtonGroup::idPressed, this,
            [this, group](int tag) { pressedWhileChecked_ = group->button(tag)->isChecked(); });
    connect(group, &QButtonGroup::idToggled, this, [this](int tag, bool checked) {
        if (checked) emit chosen(tag);
    });
    connect(group, &QButtonGroup::idClicked, this, [this](int tag) {
        // A click on an unchecked button was already reported by idToggled, so only a repeated
        // click is reported here.
        if (pressedWhileChecked_) emit chosen(tag);
        pressedWhileChecked_ = false;
    });
}

}  // namespace marlox
