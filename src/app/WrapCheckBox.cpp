/*
 * A check box whose caption wraps. It declares height-for-width, measures the wrapped caption in
 * the width left beside the indicator, and paints the indicator and the text itself instead of
 * using the style's whole check-box control. The width the layout gives it decides how many lines
 * the caption takes, and the whole widget counts as the clickable button.
 */
#include "WrapCheckBox.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace marlox {

namespace {
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
}

WrapCheckBox::WrapCheckBox(QWidget* parent) : QCheckBox(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrapCheckBox::textIndent() const {
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
}

QRect WrapCheckBox::textRectFor(int width) const {
    // At least one pixel of width, so a very narrow widget still measures; the 10000-pixel height
    // only leaves room for every wrapped line.
    const int textWidth = std::max(1, width - textIndent());
    return fontMetrics().boundingRect(QRect(0, 0, textWidth, 10000), kTextFlags, text());
}

int WrapCheckBox::heightForWidth(int width) const {
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    // The taller of the indicator and the text, plus 2 for the one-pixel top offset used in
    // painting; for example, an indicator of 13 and two 16-pixel lines give 34.
    return std::max(indicator, textRectFor(width).height()) + 2;
}

QSize WrapCheckBox::sizeHint() const {
    // Prefer the width of the longest word so the layout decides the wrap.
    const int width = std::max(textIndent() + fontMetrics().horizontalAdvance(text()) / 2, 60);
    return {width, heightForWidth(width)};
}

QSize WrapCheckBox::minimumSizeHint() const {
    // The layout asks heightForWidth() for the real height at its width.
    const int width = textIndent() + fontMetrics().horizontalAdvance(QStringLiteral("W")) * 4;
    // At an unbounded width the caption takes one line, so this is the single-line height.
    return {width, heightForWidth(QWIDGETSIZE_MAX)};
}

void WrapCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // With the text cleared, the style draws only the indicator from this option.
    option.text.clear();
    // The indicator at the first line of the caption.
    const int indicatorWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    const int indicatorHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    const int lineHeight = fontMetrics().height();
    option.rect = QRect(0, std::max(0, (lineHeight - indicatorHeight) / 2) + 1, indicatorWidth, indicatorHeight);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, option);

    const QRect textRect(textIndent(), 1, width() - textIndent(), height() - 1);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect, kTextFlags, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect =
            textRect.intersected(fontMetrics().boundingRect(textRect, kTextFlags, text()).adjusted(-1, 0, 1, 0));
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// Any point inside the widget toggles it, the wrapped lines of the caption included.
bool WrapCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

}  // namespace marlox
