/*
 * Blank text is accepted instead of refused and reads as 0, even below the box's minimum; any
 * other text is handled by QSpinBox.
 */
#include "ClampedSpinBox.h"

namespace marlox {

QValidator::State ClampedSpinBox::validate(QString& input, int& pos) const {
    if (input.trimmed().isEmpty()) return QValidator::Acceptable;
    return QSpinBox::validate(input, pos);
}

int ClampedSpinBox::valueFromText(const QString& text) const {
    if (text.trimmed().isEmpty()) return 0;
    return QSpinBox::valueFromText(text);
}

}  // namespace marlox
