#pragma once
// The look of the seven period preset buttons of the "Период" box: their
// captions and icons.

class QPushButton;

namespace marlox {

// Gives `button` the caption and icon of the preset `tag`, 0 to
// kPresetCount - 1; another tag changes nothing.
void ShowPresetLook(QPushButton* button, int tag);

}  // namespace marlox
