/*
 * Copies an activity line onto a label: its text, its hint as the tooltip, and its colour as the
 * palette's WindowText, the role a QLabel paints its text with.
 */
#include "ActivityLabel.h"

#include <QLabel>

namespace marlox {

void ShowActivity(QLabel* label, const ActivityLine& line) {
    label->setText(QString::fromStdString(line.text));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(line.colour.r, line.colour.g, line.colour.b));
    label->setPalette(palette);
    label->setToolTip(QString::fromStdString(line.hint));
}

}  // namespace marlox
