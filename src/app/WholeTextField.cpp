#include "WholeTextField.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace marlox {

namespace {

// The width a line edit needs to show all of its text.
int WidthForWholeText(const QLineEdit* field) {
    constexpr int kInnerMargin = 2;  // QLineEdit's own, each side
    const QMargins text = field->textMargins();
    const int contents = field->fontMetrics().horizontalAdvance(field->text()) + 2 * kInnerMargin + text.left() +
                         text.right() + 1;  // the cursor past the last character
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    return field->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(contents, field->height()), field)
        .width();
}

}  // namespace

void WidenToWholeText(QLineEdit* field, int right) {
    QRect area = field->geometry();
    const int wanted = std::min(right, area.left() + WidthForWholeText(field) - 1);
    if (wanted > area.right()) {
        area.setRight(wanted);
        field->setGeometry(area);
    }
    field->setCursorPosition(0);
}

}  // namespace marlox
