#pragma once
// The account list: one checkable item per account, caption = account name,
// ticked = favourite. Each item carries its account's index: captions can
// repeat (folders that differ only in letter case, or in characters the code
// page lacks), so an item is never mapped back to its account by caption. It
// tells apart choosing an account (a click, or moving with the keyboard) from
// ticking one, and counts positions among the items the quick search leaves
// visible. Items stay in account-index order; accounts whose folder appears
// or goes away while the program runs get or lose their item in place.

#include <QListWidget>
#include <QStringList>

namespace marlox {

class AccountListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit AccountListWidget(QWidget* parent = nullptr);

    // Replaces all items, one per caption in account-index order; each gets
    // the image at `imageIndex` and a clear tick box.
    void setAccounts(const QStringList& captions, int imageIndex);
    // An item for account `accountId` at its place in index order, hidden when
    // the quick search's text leaves it out. Nothing when it has one already.
    void insertAccount(int accountId, const QString& caption, int imageIndex, bool ticked);
    // Drops the item of account `accountId`, if any.
    void removeAccount(int accountId);

    // The account index an item stands for; -1 for no item.
    static int accountIdOf(const QListWidgetItem* item);
    // The item of account `accountId`, or nullptr.
    QListWidgetItem* itemOfAccount(int accountId) const;

    // The image of an item, by its position in the shared image list.
    static void setItemImage(QListWidgetItem* item, int imageIndex);
    static int itemImage(const QListWidgetItem* item);

    // Items whose caption contains `text` (letter case ignored) stay visible;
    // an empty text shows all.
    void setFilter(const QString& text);

    QListWidgetItem* visibleItem(int visibleIndex) const;
    int visibleIndexOf(const QListWidgetItem* item) const;
    // The selected item, or nullptr.
    QListWidgetItem* selectedAccount() const;
    // Chooses `item` as a click on it does: it becomes the current and only
    // selected item, is scrolled into view, and accountChosen is emitted.
    void chooseItem(QListWidgetItem* item);

signals:
    void accountChosen();
    // The tick box of the item at `visibleIndex` among the visible items changed.
    void checkBoxClicked(int visibleIndex);
    void searchRequested();
    // setFilter changed which items are visible (or may have).
    void filterChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onItemChanged(QListWidgetItem* item);
    QListWidgetItem* newItem(int accountId, const QString& caption, int imageIndex) const;
    bool isFilteredOut(const QListWidgetItem* item) const;
    // The row of the first item whose account index is not below `accountId`.
    int lowerRow(int accountId) const;

    bool filling_ = false;
    QString filter_;
};

}  // namespace marlox
