#pragma once
// The seven period preset buttons of the "Период" box: their captions and
// icons, and when one counts as chosen.

#include <QObject>

class QButtonGroup;
class QPushButton;

namespace marlox {

// Gives `button` the caption and icon of the preset `tag`, 0 to
// kPresetCount - 1; another tag changes nothing.
void ShowPresetLook(QPushButton* button, int tag);

// Tells when the user chooses a preset of an exclusive group, by whatever
// means: a click (also on the preset already chosen, to read it again), the
// keyboard, or an accessibility action that only toggles the button. A
// click that checks a button counts once.
class PresetChoice : public QObject {
    Q_OBJECT
public:
    explicit PresetChoice(QButtonGroup* group);

signals:
    void chosen(int tag);

private:
    // Whether the button last pressed was already checked: its click then
    // checks nothing, and only the click tells of the choice.
    bool pressedWhileChecked_ = false;
};

}  // namespace marlox
