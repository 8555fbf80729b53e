#include "EventGridDelegate.h"

#include <QPainter>

namespace marlox {

EventGridDelegate::EventGridDelegate(bool boldText, QObject* parent)
    : QStyledItemDelegate(parent), boldText_(boldText) {}

void EventGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (boldText_) option->font.setBold(true);
    // A little air between the grid line and the text, as in the header.
    option->rect.adjust(3, 0, 0, 0);
}

void EventGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The selection fills the whole cell; only the text is indented.
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    }
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid).lighter(140));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

}  // namespace marlox
