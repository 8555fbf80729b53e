/*
 * Runs the table export. It builds a suggested file name from the account and the period, offers
 * it in a save dialog filtered by the export file types, and remembers the folder chosen. It then
 * writes the table in the system code page, and any exception thrown is shown in an error box.
 * ExportSuggestion holds the name from the last shown table and the last folder saved to. It
 * suggests nothing until tableShown has run.
 */
#include "TableExportFlow.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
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

// `text` with each character that no file name may hold, on any system, made `replacement`.
QString FitForFileName(QString text, QChar replacement) {
    // For example, with '_' as the replacement, "a/b:c" becomes "a_b_c"; hyphens, dots and spaces
    // are kept.
    for (const QChar forbidden : QStringLiteral("/\\:*?\"<>|")) text.replace(forbidden, replacement);
    return text;
}

// A date as the user writes it; the date separator "/" of many regions becomes a dot.
QString DateForFileName(TDateTime date, const DateFormat& format) {
    return FitForFileName(QString::fromStdString(format.FormatDate(date)), QLatin1Char('.'));
}

QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when Qt reports no documents location or the folder does not
    // exist on disk.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

FileDialogSeam::SaveRequest ExportSaveRequest(const QString& suggestedFile) {
    FileDialogSeam::SaveRequest request;
    for (const ExportFileType& type : kExportFileTypes) {
        request.nameFilters.append(FromUtf8(type.name) + QStringLiteral(" (") + FromUtf8(type.pattern) +
                                   QStringLiteral(")"));
    }
    request.defaultSuffix = FromUtf8(kExportDefaultExtension);
    // Replacing a file picked by mistake would lose it: the dialog asks first.
    request.confirmOverwrite = true;
    request.suggestedFile = suggestedFile;
    return request;
}

}  // namespace

void ExportSuggestion::tableShown(const QString& account, const Period& period, const DateFormat& format) {
    // The name is fixed when the table is shown, but the folder is chosen only in suggestedFile,
    // so a later save moves the suggestion to its folder.
    name_ = FitForFileName(account, QLatin1Char('_')) + QLatin1Char(' ') + DateForFileName(period.begin, format) +
            QLatin1Char('-') + DateForFileName(period.end, format) + QLatin1Char('.') +
            FromUtf8(kExportDefaultExtension);
}

QString ExportSuggestion::suggestedFile() const {
    const QString folder = lastFolder_.isEmpty() ? DocumentsFolder() : lastFolder_;
    return name_.isEmpty() ? QString() : QDir(folder).filePath(name_);
}

void ExportSuggestion::saved(const QString& file) { lastFolder_ = QFileInfo(file).absolutePath(); }

void SaveTableToFile(QWidget* parent, const EventTable& table, ExportSuggestion& suggestion) {
    // When there are no days to export, not even the dialog opens.
    if (!HasDaysToExport(table)) return;
    const QString file = FileDialogSeam::GetSaveFileName(parent, ExportSaveRequest(suggestion.suggestedFile()));
    if (file.isEmpty()) return;
    // The folder is remembered before the write, so it is kept even if the export throws.
    suggestion.saved(file);
    try {
        ExportTable(table, platform::PathFromUtf8(file.toStdString()), platform::SystemCodePage());
    } catch (const std::exception& error) {
        MessageBoxSeam::ShowError(parent, QString::fromUtf8(error.what()));
    }
}

}  // namespace marlox
