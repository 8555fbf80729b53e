/*
 * Keeps a single-selection list of checkable items, each holding its account id, image index and
 * last-seen tick in item data roles, in account-id order so lowerRow can find items by binary
 * search. The filling_ flag makes onItemChanged ignore item changes made while items are built or
 * inserted, so only user ticks emit checkBoxClicked, which reports a position among visible items.
 * Clicks, and keyboard moves that change the selected current item, emit accountChosen; the Find
 * shortcut emits searchRequested instead.
 */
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
    // Returns early when the stored index already equals the new one, so the icon is not rebuilt.
    if (item->data(kImageIndexRole).toInt() == imageIndex) return;
    item->setData(kImageIndexRole, imageIndex);
    item->setIcon(ImageList::Icon(imageIndex));
}

int AccountListWidget::itemImage(const QListWidgetItem* item) { return item->data(kImageIndexRole).toInt(); }

QListWidgetItem* AccountListWidget::newItem(int accountId, const QString& caption, int imageIndex) const {
    auto* item = new QListWidgetItem(caption);
    item->setData(kAccountIdRole, accountId);
    setItemImage(item, imageIndex);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // The known tick starts equal to the real one, so the item's first itemChanged is not taken
    // for a user tick.
    item->setData(kKnownCheckRole, false);
    return item;
}

void AccountListWidget::setAccounts(const QStringList& captions, int imageIndex) {
    // Held true while the list is rebuilt, so onItemChanged ignores what clearing and adding
    // raise.
    filling_ = true;
    setUpdatesEnabled(false);
    clear();
    for (int accountId = 0; accountId < captions.size(); ++accountId) {
        addItem(newItem(accountId, captions[accountId], imageIndex));
    }
    setUpdatesEnabled(true);
    filling_ = false;
}

void AccountListWidget::insertAccount(int accountId, const QString& caption, int imageIndex, bool ticked) {
    if (itemOfAccount(accountId)) return;
    QListWidgetItem* item = newItem(accountId, caption, imageIndex);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    // The known tick is set with the real one, so a ticked favourite being inserted is not
    // reported as a tick.
    item->setData(kKnownCheckRole, ticked);
    filling_ = true;
    // For ids 2, 5 and 9 and a new account 7, lowerRow gives row 2, which keeps the rows in id
    // order.
    insertItem(lowerRow(accountId), item);
    item->setHidden(isFilteredOut(item));
    filling_ = false;
}

// Deleting a QListWidgetItem takes it out of its list; with no item, deleting nullptr does
// nothing.
void AccountListWidget::removeAccount(int accountId) { delete itemOfAccount(accountId); }

int AccountListWidget::lowerRow(int accountId) const {
    int low = 0;
    int high = count();
    // Binary search that relies on the rows staying in id order: for ids 0, 3, 4 and accountId 3,
    // middle 1 holds 3, so high becomes 1, then middle 0 holds 0, so low becomes 1.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (accountIdOf(item(middle)) < accountId) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

int AccountListWidget::accountIdOf(const QListWidgetItem* item) {
    if (!item) return -1;
    bool ok = false;
    // An item without a stored id fails the conversion and counts as no account.
    const int id = item->data(kAccountIdRole).toInt(&ok);
    return ok ? id : -1;
}

QListWidgetItem* AccountListWidget::itemOfAccount(int accountId) const {
    // Items stay in account order for the whole run.
    QListWidgetItem* entry = item(lowerRow(accountId));
    return accountIdOf(entry) == accountId ? entry : nullptr;
}

bool AccountListWidget::isFilteredOut(const QListWidgetItem* entry) const {
    // An empty filter hides nothing.
    return !filter_.isEmpty() && !entry->text().contains(filter_, Qt::CaseInsensitive);
}

void AccountListWidget::setFilter(const QString& text) {
    filter_ = text;
    setUpdatesEnabled(false);
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        entry->setHidden(isFilteredOut(entry));
    }
    setUpdatesEnabled(true);
    emit filterChanged();
}

QListWidgetItem* AccountListWidget::visibleItem(int visibleIndex) const {
    if (visibleIndex < 0) return nullptr;
    int seen = 0;
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        // Hidden items are skipped, so positions count only what the quick search leaves visible.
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
    // Only a move that changed the current item and also selected it counts as choosing an
    // account.
    if (currentItem() != before && currentItem() && currentItem()->isSelected()) emit accountChosen();
}

void AccountListWidget::onItemChanged(QListWidgetItem* item) {
    if (filling_) return;
    const bool ticked = item->checkState() == Qt::Checked;
    if (item->data(kKnownCheckRole).toBool() == ticked) return;
    item->setData(kKnownCheckRole, ticked);
    // A hidden item has no visible position, and then no signal is emitted.
    const int index = visibleIndexOf(item);
    if (index >= 0) emit checkBoxClicked(index);
}

}  // namespace marlox
