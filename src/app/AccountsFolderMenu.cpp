/*
 * Adds the accounts-folder item to the file menu and turns the folder dialog's three outcomes into
 * one optional string. A cancel gives no value, the default choice gives an empty string, and a
 * pick gives the chosen folder. The dialog goes through FileDialogSeam, so a handler set there can
 * answer in its place.
 */
#include "AccountsFolderMenu.h"

#include <QAction>
#include <QMenu>

#include "FileDialogSeam.h"
#include "platform/platform.h"

namespace marlox {

AccountsFolderMenu::AccountsFolderMenu(QMenu* fileMenu, QAction* before, QWidget* dialogParent)
    : action_(new QAction(QStringLiteral("Папка аккаунтов..."), fileMenu)), dialogParent_(dialogParent) {
    action_->setObjectName(QStringLiteral("mAccountsDir"));
    fileMenu->insertAction(before, action_);
}

std::optional<std::string> AccountsFolderMenu::ask(const std::filesystem::path& shown) const {
    const FileDialogSeam::FolderRequest request{QStringLiteral("Папка аккаунтов"),
                                                QString::fromStdString(platform::PathToUtf8(shown)),
                                                QStringLiteral("По умолчанию")};
    const FileDialogSeam::FolderAnswer answer = FileDialogSeam::GetFolder(dialogParent_, request);
    switch (answer.kind) {
        case FileDialogSeam::FolderAnswer::Cancelled:
            return std::nullopt;
        case FileDialogSeam::FolderAnswer::Default:
            return std::string();
        case FileDialogSeam::FolderAnswer::Folder:
            break;
    }
    return answer.folder.toStdString();
}

}  // namespace marlox
