#pragma once
// The event table on screen saved as text: one line per row, the cells joined
// by ";", every line ended by CR LF, in an 8-bit code page, no byte-order mark.

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "view/EventTable.h"

namespace marlox {

// The file types the save dialog offers; both get the same content.
struct ExportFileType {
    std::string_view name;
    std::string_view pattern;
};
inline constexpr std::array<ExportFileType, 2> kExportFileTypes{{{"TXT-файл", "*.txt"}, {"CSV-файл", "*.csv"}}};
inline constexpr std::string_view kExportDefaultExtension = "txt";

// Creating or writing the export file failed; the file the user chose is as
// it was before.
class TableExportError : public std::runtime_error {
public:
    TableExportError(const std::filesystem::path& file, const std::error_code& error);
};

// Only a table that shows at least one day is exported.
bool HasDaysToExport(const EventTable& table);

// The file's bytes: header, days as shown, totals. A character the code page
// lacks becomes its default character.
std::string TableExportBytes(const EventTable& table, const platform::CodePage& codePage);

// Writes the file; it replaces `file` only once every line is written, so a
// failure never leaves a half-written file nor destroys the old one. Throws
// TableExportError. A table without days writes nothing and gives false (the
// grid may have been refilled while the save dialog was open).
bool ExportTable(const EventTable& table, const std::filesystem::path& file, const platform::CodePage& codePage);

}  // namespace marlox
