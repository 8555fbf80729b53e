#pragma once
// Paints the event table's cells with horizontal grid lines only; the totals
// row is drawn bold like the header.

#include <QStyledItemDelegate>

namespace marlox {

class EventGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    EventGridDelegate(bool boldText, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool boldText_;
};

}  // namespace marlox
