#include "AccountListWidget.h"

#include <QKeyEvent>

#include "ImageList.h"

namespace marlox {

namespace {
// The tick state last seen, so an icon or text change is not taken for a tick.
constexpr int kKnownCheckRole = Qt::UserRole + 1;
// The item's position in the shared image list, next to the icon it stands for.
constexpr int kImageIndexRole = Qt::UserRole + 2;
// The index of the account in the account table.
constexpr int kAccountIdRole = Qt::UserRole + 3;
}  // namespace

AccountListWidget::AccountListWidget(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setIconSize(QSize(16, 16));
    connect(this, &QListWidget::itemClicked, this, [this] { emit accountChosen(); });
    connect(this, &QListWidget::itemChanged, this, &AccountListWidget::onItemChanged);
}

void AccountListWidget::setItemImage(QListWidgetItem* item, int imageIndex) {
    if (item->data(kImageIndexRole).toInt() == imageIndex) return;
    item->setData(kImageIndexRole, imageIndex);
    item->setIcon(ImageList::Icon(imageIndex));
}

int AccountListWidget::itemImage(const QListWidgetItem* item) { return item->data(kImageIndexRole).toInt(); }

void AccountListWidget::setAccounts(const QStringList& captions, int imageIndex) {
    filling_ = true;
    setUpdatesEnabled(false);
    clear();
    for (int accountId = 0; accountId < captions.size(); ++accountId) {
        auto* item = new QListWidgetItem(captions[accountId]);
        item->setData(kAccountIdRole, accountId);
        setItemImage(item, imageIndex);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(kKnownCheckRole, false);
        addItem(item);
    }
    setUpdatesEnabled(true);
    filling_ = false;
}

int AccountListWidget::accountIdOf(const QListWidgetItem* item) {
    if (!item) return -1;
    bool ok = false;
    const int id = item->data(kAccountIdRole).toInt(&ok);
    return ok ? id : -1;
}

QListWidgetItem* AccountListWidget::itemOfAccount(int accountId) const {
    // Items stay in account order for the whole run.
    QListWidgetItem* entry = item(accountId);
    return accountIdOf(entry) == accountId ? entry : nullptr;
}

void AccountListWidget::setFilter(const QString& text) {
    setUpdatesEnabled(false);
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        entry->setHidden(!text.isEmpty() && !entry->text().contains(text, Qt::CaseInsensitive));
    }
    setUpdatesEnabled(true);
    emit filterChanged();
}

QListWidgetItem* AccountListWidget::visibleItem(int visibleIndex) const {
    if (visibleIndex < 0) return nullptr;
    int seen = 0;
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        if (entry->isHidden()) continue;
        if (seen == visibleIndex) return entry;
        ++seen;
    }
    return nullptr;
}

int AccountListWidget::visibleIndexOf(const QListWidgetItem* wanted) const {
    int seen = 0;
    for (int row = 0; row < count(); ++row) {
        const QListWidgetItem* entry = item(row);
        if (entry->isHidden()) continue;
        if (entry == wanted) return seen;
        ++seen;
    }
    return -1;
}

QListWidgetItem* AccountListWidget::selectedAccount() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

void AccountListWidget::chooseItem(QListWidgetItem* item) {
    if (!item) return;
    setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    scrollToItem(item);
    emit accountChosen();
}

void AccountListWidget::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Find)) {
        emit searchRequested();
        event->accept();
        return;
    }
    const QListWidgetItem* before = currentItem();
    QListWidget::keyPressEvent(event);
    if (currentItem() != before && currentItem() && currentItem()->isSelected()) emit accountChosen();
}

void AccountListWidget::onItemChanged(QListWidgetItem* item) {
    if (filling_) return;
    const bool ticked = item->checkState() == Qt::Checked;
    if (item->data(kKnownCheckRole).toBool() == ticked) return;
    item->setData(kKnownCheckRole, ticked);
    const int index = visibleIndexOf(item);
    if (index >= 0) emit checkBoxClicked(index);
}

}  // namespace marlox
