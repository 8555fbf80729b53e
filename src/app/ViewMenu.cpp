/*
 * Finds or creates the "Вид" menu by object name, so repeated calls give the same menu, and places
 * items relative to a separator found by its object name.
 */
#include "ViewMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace marlox {

QMenu* ViewMenu(QMenuBar* bar, QMenu* helpMenu) {
    const QString name = QStringLiteral("mView");
    if (auto* existing = bar->findChild<QMenu*>(name)) return existing;
    auto* menu = new QMenu(QStringLiteral("Вид"), bar);
    menu->setObjectName(name);
    bar->insertMenu(helpMenu->menuAction(), menu);
    return menu;
}

void InsertAboveSeparator(QMenu* menu, const char* separatorName, QAction* item) {
    const QString name = QString::fromLatin1(separatorName);
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() && action->objectName() == name) {
            // insertAction puts the item before the separator, which shows it above; the first
            // separator with that name is used.
            menu->insertAction(action, item);
            return;
        }
    }
    menu->addAction(item);
}

}  // namespace marlox
