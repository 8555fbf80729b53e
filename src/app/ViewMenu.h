#pragma once
// Menu places that the window's own layout does not hold: the menu "Вид" and
// an item above a named separator.

class QAction;
class QMenu;
class QMenuBar;

namespace marlox {

// The menu "Вид" (mView) of `bar`, made before `helpMenu` ("?") the first time
// it is asked for.
QMenu* ViewMenu(QMenuBar* bar, QMenu* helpMenu);

// Puts `item` into `menu` just above its separator named `separatorName`; at
// the end when there is none.
void InsertAboveSeparator(QMenu* menu, const char* separatorName, QAction* item);

}  // namespace marlox
