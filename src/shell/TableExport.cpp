/*
 * Builds the export text row by row and writes it in one atomic step. Each row's cells, taken from
 * CellText, are decoded from UTF-8 and re-encoded character by character in the given code page,
 * then joined by semicolons and ended with CR LF. The header comes first, then each day, then the
 * totals. ExportTable refuses a table without days before building anything, and turns a failed
 * write into TableExportError.
 */
#include "shell/TableExport.h"

#include "accounts/Utf8.h"

namespace marlox {

namespace {

void AppendInCodePage(std::string& out, std::string_view utf8, const platform::CodePage& codePage) {
    for (char32_t ch : DecodeUtf8(utf8)) {
        const std::string bytes = codePage.EncodeChar(ch);
        // An empty encoding means the code page has no form for the character, so its default
        // character is written in its place.
        out += bytes.empty() ? codePage.DefaultChar() : bytes;
    }
}

void AppendRow(std::string& out, const EventRow& row, const platform::CodePage& codePage) {
    for (int column = 0; column < kEventColumnCount; ++column) {
        // The separator goes before every cell but the first, so a row of N cells has N-1
        // semicolons and none at the end.
        if (column > 0) out += ';';
        AppendInCodePage(out, CellText(row, column), codePage);
    }
    out += "\r\n";
}

}  // namespace

TableExportError::TableExportError(const std::filesystem::path& file, const std::error_code& error)
    : std::runtime_error("Unable to write to " + platform::PathToUtf8(file) + ": " + platform::ErrorText(error)) {}

bool HasDaysToExport(const EventTable& table) { return !table.days.empty(); }

std::string TableExportBytes(const EventTable& table, const platform::CodePage& codePage) {
    std::string out;
    AppendRow(out, table.header, codePage);
    for (const EventRow& row : table.days) AppendRow(out, row, codePage);
    AppendRow(out, table.totals, codePage);
    return out;
}

bool ExportTable(const EventTable& table, const std::filesystem::path& file, const platform::CodePage& codePage) {
    if (!HasDaysToExport(table)) return false;
    std::error_code error;
    if (!platform::WriteFileAtomically(file, TableExportBytes(table, codePage), error)) {
        throw TableExportError(file, error);
    }
    return true;
}

}  // namespace marlox
