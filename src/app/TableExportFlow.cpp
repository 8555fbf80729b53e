#include "TableExportFlow.h"

#include <QString>
#include <exception>

#include "FileDialogSeam.h"
#include "MessageBoxSeam.h"
#include "platform/platform.h"
#include "shell/TableExport.h"
#include "view/EventTable.h"

namespace marlox {

namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

FileDialogSeam::SaveRequest ExportSaveRequest() {
    FileDialogSeam::SaveRequest request;
    for (const ExportFileType& type : kExportFileTypes) {
        request.nameFilters.append(FromUtf8(type.name) + QStringLiteral(" (") + FromUtf8(type.pattern) +
                                   QStringLiteral(")"));
    }
    request.defaultSuffix = FromUtf8(kExportDefaultExtension);
    // Replacing a file picked by mistake would lose it: the dialog asks first.
    request.confirmOverwrite = true;
    return request;
}

}  // namespace

void SaveTableToFile(QWidget* parent, const EventTable& table) {
    if (!HasDaysToExport(table)) return;
    const QString file = FileDialogSeam::GetSaveFileName(parent, ExportSaveRequest());
    if (file.isEmpty()) return;
    try {
        ExportTable(table, platform::PathFromUtf8(file.toStdString()), platform::SystemCodePage());
    } catch (const std::exception& error) {
        MessageBoxSeam::ShowError(parent, QString::fromUtf8(error.what()));
    }
}

}  // namespace marlox
