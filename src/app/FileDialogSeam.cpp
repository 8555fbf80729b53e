#include "FileDialogSeam.h"

#include <QFileDialog>
#include <QFileInfo>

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
    if (!request.suggestedFile.isEmpty()) {
        const QFileInfo suggested(request.suggestedFile);
        dialog.setDirectory(suggested.absolutePath());
        dialog.selectFile(suggested.fileName());
    }
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

}  // namespace

QString FileDialogSeam::GetSaveFileName(QWidget* parent, const SaveRequest& request) {
    if (CurrentSaveHandler()) return CurrentSaveHandler()(parent, request);
    return ShowRealSaveDialog(parent, request);
}

void FileDialogSeam::SetSaveHandler(SaveHandler handler) { CurrentSaveHandler() = std::move(handler); }

}  // namespace marlox
