#pragma once
// "Папка аккаунтов..." in the "Файл" menu: the user picks the folder Korvex
// PRO keeps its accounts in, or goes back to the automatic choice.

#include <filesystem>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace marlox {

class AccountsFolderMenu {
public:
    // Puts the item (mAccountsDir) into `fileMenu` above `before`; the
    // dialog opens over `dialogParent`.
    AccountsFolderMenu(QMenu* fileMenu, QAction* before, QWidget* dialogParent);

    QAction* action() const { return action_; }

    // Asks for the folder, starting in `shown`: the new pick as UTF-8, empty
    // for "По умолчанию"; nothing when the user cancelled.
    std::optional<std::string> ask(const std::filesystem::path& shown) const;

private:
    QAction* action_;
    QWidget* dialogParent_;
};

}  // namespace marlox
