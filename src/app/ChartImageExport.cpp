/*
 * Saves the chart view as a PNG file. The save dialog, reached through FileDialogSeam, picks the
 * file, and the view is grabbed into an in-memory PNG that is written in one atomic write. A write
 * failure becomes a TableExportError, whose text is shown through MessageBoxSeam; a cancelled
 * dialog does nothing.
 */
#include "ChartImageExport.h"

#include <QBuffer>
#include <QByteArray>
#include <QChartView>
#include <QImage>
#include <exception>
#include <string_view>
#include <system_error>

#include "FileDialogSeam.h"
#include "MessageBoxSeam.h"
#include "platform/platform.h"
#include "shell/TableExport.h"

namespace marlox {

namespace {

FileDialogSeam::SaveRequest ImageSaveRequest() {
    FileDialogSeam::SaveRequest request;
    request.nameFilters.append(QStringLiteral("PNG-файл (*.png)"));
    request.defaultSuffix = QStringLiteral("png");
    // Replacing a file picked by mistake would lose it: the dialog asks first.
    request.confirmOverwrite = true;
    return request;
}

// Captures the view as it is on screen now and encodes it in memory, so the file is touched only
// once the whole image exists.
QByteArray PngBytes(QChartView* view) {
    const QImage image = view->grab().toImage();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

void SaveChartImage(QWidget* parent, QChartView* view) {
    const QString file = FileDialogSeam::GetSaveFileName(parent, ImageSaveRequest());
    // An empty name means the dialog was cancelled.
    if (file.isEmpty()) return;
    const QByteArray png = PngBytes(view);
    const std::filesystem::path path = platform::PathFromUtf8(file.toStdString());
    try {
        std::error_code error;
        // The same write, and the same failure text, as the table's export.
        if (!platform::WriteFileAtomically(
                path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())), error)) {
            throw TableExportError(path, error);
        }
    } catch (const std::exception& failure) {
        MessageBoxSeam::ShowError(parent, QString::fromUtf8(failure.what()));
    }
}

}  // namespace marlox
