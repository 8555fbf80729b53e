/*
 * Routes each save or folder request either to a handler installed with SetSaveHandler or
 * SetFolderHandler or, when none is set, to a modal QFileDialog built from the request. The
 * handlers live in function-local statics, one per dialog kind. They are shared by the whole
 * program and stay until an empty function replaces them.
 */
#include "FileDialogSeam.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

namespace marlox {

namespace {

FileDialogSeam::SaveHandler& CurrentSaveHandler() {
    static FileDialogSeam::SaveHandler handler;
    return handler;
}

QString ShowRealSaveDialog(QWidget* parent, const FileDialogSeam::SaveRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.nameFilters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    // With a suggestion, the dialog opens in that file's absolute folder with its name filled in;
    // QFileInfo resolves a relative name against the current directory.
    if (!request.suggestedFile.isEmpty()) {
        const QFileInfo suggested(request.suggestedFile);
        dialog.setDirectory(suggested.absolutePath());
        dialog.selectFile(suggested.fileName());
    }
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    // A cancel, or an accept with no selected file, returns an empty string, which callers read as
    // cancelled.
    return chosen.isEmpty() ? QString() : chosen.front();
}

FileDialogSeam::FolderHandler& CurrentFolderHandler() {
    static FileDialogSeam::FolderHandler handler;
    return handler;
}

// Qt's own folder dialog, since the system's has no room for a button of ours.
FileDialogSeam::FolderAnswer ShowRealFolderDialog(QWidget* parent, const FileDialogSeam::FolderRequest& request) {
    // A result code distinct from Accepted (1) and Rejected (0), so exec can report the extra
    // button.
    constexpr int kDefaultChosen = QDialog::Accepted + 1;
    QFileDialog dialog(parent, request.title, request.startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // The extra button goes into the dialog's own button box, found among its children. If no box
    // is found, the dialog shows without the button and can only give a folder or a cancel.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        QPushButton* byDefault = buttons->addButton(request.defaultButton, QDialogButtonBox::ResetRole);
        QObject::connect(byDefault, &QPushButton::clicked, &dialog,
                         [&dialog] { static_cast<QDialog&>(dialog).done(kDefaultChosen); });
    }
    const int result = dialog.exec();
    if (result == kDefaultChosen) return {FileDialogSeam::FolderAnswer::Default, {}};
    const QStringList chosen = dialog.selectedFiles();
    // A rejection or an empty selection returns the default-constructed answer, Cancelled.
    if (result != QDialog::Accepted || chosen.isEmpty()) return {};
    return {FileDialogSeam::FolderAnswer::Folder, chosen.front()};
}

}  // namespace

FileDialogSeam::FolderAnswer FileDialogSeam::GetFolder(QWidget* parent, const FolderRequest& request) {
    if (CurrentFolderHandler()) return CurrentFolderHandler()(parent, request);
    return ShowRealFolderDialog(parent, request);
}

void FileDialogSeam::SetFolderHandler(FolderHandler handler) { CurrentFolderHandler() = std::move(handler); }

QString FileDialogSeam::GetSaveFileName(QWidget* parent, const SaveRequest& request) {
    if (CurrentSaveHandler()) return CurrentSaveHandler()(parent, request);
    return ShowRealSaveDialog(parent, request);
}

void FileDialogSeam::SetSaveHandler(SaveHandler handler) { CurrentSaveHandler() = std::move(handler); }

}  // namespace marlox
