// The event table saved as text: exact bytes, the code page, and what a
// failed save leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/TableExport.h"
#include "support/FileContents.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

using marlox::testing::FileBytes;
using marlox::testing::FolderNames;

using marlox::testing::TempDir;

// Checks the export of an event table to text: the exact bytes for each code page, the number of
// lines, that a table with no days writes no file, that an existing file is replaced whole, and
// that a failed save leaves the old file and the folder as they were. TwoDays builds the shared
// input and Open gets a code page, reporting a missing one. Each test passes both to
// TableExportBytes, HasDaysToExport or ExportTable. Each row is expected as semicolon-joined
// fields ended by CR LF: the header first, then the days in the order given, then the totals.
EventTable TwoDays() {
    EventTable table;
    table.header = {"Дата", "Подписки", "Отписки", "Лайки"};
    table.days = {{"02.03.2024", "120", "0", "45"}, {"01.03.2024", "7", "80", "0"}};
    table.totals = {"Итого", "127", "80", "45"};
    return table;
}

// Returns the code page or null. EXPECT_NE records a missing name without stopping the test, so
// every caller still asserts non-null before dereferencing.
std::unique_ptr<platform::CodePage> Open(std::string_view name) {
    auto page = platform::OpenCodePage(name);
    EXPECT_NE(page, nullptr) << name;
    return page;
}

struct BytesCase {
    const char* codePage;
    std::string bytes;
};

class ExportBytesTest : public ::testing::TestWithParam<BytesCase> {};

// The same two-day table is encoded through each code page and compared byte for byte. Any change
// to the separator, the line end or the order of rows fails here.
TEST_P(ExportBytesTest, OneLinePerRowInTheCodePage) {
    const auto page = Open(GetParam().codePage);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TableExportBytes(TwoDays(), *page), GetParam().bytes);
}

// Each case has four lines: the header, both days in the order given (02.03 before 01.03, not
// sorted), and the totals. In CP1252 each Cyrillic letter becomes one '?', so the four-letter
// first header gives four.
INSTANTIATE_TEST_SUITE_P(
    CodePages, ExportBytesTest,
    ::testing::Values(
        BytesCase{
            "CP1251",
            "\xC4\xE0\xF2\xE0;\xCF\xEE\xE4\xEF\xE8\xF1\xEA\xE8;\xCE\xF2\xEF\xE8\xF1\xEA\xE8;\xCB\xE0\xE9\xEA\xE8\r\n"
            "02.03.2024;120;0;45\r\n"
            "01.03.2024;7;80;0\r\n"
            "\xC8\xF2\xEE\xE3\xEE;127;80;45\r\n"},
        // No byte-order mark, even in UTF-8.
        BytesCase{"UTF-8",
                  "Дата;Подписки;Отписки;Лайки\r\n02.03.2024;120;0;45\r\n01.03.2024;7;80;0\r\nИтого;127;80;45\r\n"},
        // A code page without Cyrillic: its default character; dates and numbers as they are.
        BytesCase{"CP1252",
                  "????;????????;???????;?????\r\n02.03.2024;120;0;45\r\n01.03.2024;7;80;0\r\n?????;127;80;45\r\n"}),
    [](const auto& testCase) {
        // Test names may hold only letters, digits and underscores, so the hyphen is dropped:
        // "UTF-8" becomes "UTF8".
        std::string name = testCase.param.codePage;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

TEST(TableExportTest, OneDayGivesThreeLines) {
    EventTable table = TwoDays();
    // resize(1) keeps only the first day, so the header, one day and the totals give three lines.
    // Counting CR and LF separately checks that each break is CR LF and none is a bare one.
    table.days.resize(1);
    const auto page = Open("UTF-8");
    ASSERT_NE(page, nullptr);
    const std::string bytes = TableExportBytes(table, *page);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 3);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 3);
    EXPECT_TRUE(bytes.ends_with("\r\n"));
}

TEST(TableExportTest, TableWithoutDaysWritesNothing) {
    TempDir dir;
    EventTable table = TwoDays();
    table.days.clear();
    table.totals = {"Итого", "0", "0", "0"};
    // HasDaysToExport turns on the days alone: the totals are still filled in here.
    EXPECT_FALSE(HasDaysToExport(table));
    EXPECT_TRUE(HasDaysToExport(TwoDays()));
    const auto page = Open("CP1251");
    ASSERT_NE(page, nullptr);
    // A table without days gives false rather than an exception. The empty folder shows that no
    // file was created, not even a temporary one.
    EXPECT_FALSE(ExportTable(table, dir.Path() / "table.txt", *page));
    EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

TEST(TableExportTest, WritesTheFileAndReplacesAnOldOneWhole) {
    TempDir dir;
    // The old file has 10000 bytes, more than the new export. A write that only overwrote from the
    // start would leave trailing 'o' bytes and fail the byte comparison.
    const auto file = dir.Write("table.csv", std::string(10000, 'o'));
    const auto page = Open("CP1251");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(ExportTable(TwoDays(), file, *page));
    EXPECT_EQ(FileBytes(file), TableExportBytes(TwoDays(), *page));
    // Only the target name remains, so no extra file is left beside it after the write.
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"table.csv"});
}

TEST(TableExportTest, UnwritableTargetKeepsTheExistingFile) {
    TempDir dir;
    const auto file = dir.Write("table.txt", "old export\r\n");
    // Removing every write bit makes the existing target read-only.
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    const auto page = Open("CP1251");
    ASSERT_NE(page, nullptr);
    // A failed save must throw TableExportError. Reaching FAIL means the call returned, whatever
    // it returned. The message must contain the target path in UTF-8.
    try {
        ExportTable(TwoDays(), file, *page);
        FAIL() << "a read-only file was replaced";
    } catch (const TableExportError& error) {
        EXPECT_NE(std::string(error.what()).find(platform::PathToUtf8(file)), std::string::npos) << error.what();
    }
    // The old content and the folder listing are unchanged, so a failed save leaves neither a
    // partial file nor an extra one.
    EXPECT_EQ(FileBytes(file), "old export\r\n");
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"table.txt"});
    // Owner write is given back after the checks, so the file is not left read-only in the folder.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);

    // A target inside a folder that does not exist also throws. The false return is kept for a
    // table without days.
    EXPECT_THROW(ExportTable(TwoDays(), dir.Path() / "missing" / "table.txt", *page), TableExportError);
}

}  // namespace
}  // namespace marlox
