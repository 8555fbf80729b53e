// A disk that fills up in the middle of a write: the settings save stops at
// that key with the keys before it written, and no file is left half-written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "platform/platform.h"
#include "shell/IniFile.h"
#include "shell/Settings.h"
#include "shell/TableExport.h"
#include "support/FileContents.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

using marlox::testing::FileBytes;
using marlox::testing::FolderNames;

using marlox::testing::FileSizeLimit;
using marlox::testing::TempDir;

// Keeps only success or failure and drops the error code, so the code checked below comes from the
// whole-file write alone.
bool Write(const std::filesystem::path& file, std::string_view section, std::string_view key, std::string_view value) {
    std::error_code error;
    return platform::WritePrivateProfileText(file, section, key, value, error);
}

TEST(FullDiskTest, ProfileWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string before = "[Limits]\nAdd=1\n";
    const auto file = dir.Write("settings.ini", before);
    bool profileWritten = true, fileWritten = true;
    std::error_code error;
    {
        // Nothing is checked (and so printed) while writes are limited.
        const FileSizeLimit limit(before.size() + 4);
        profileWritten = Write(file, "Favorites", "favorite1", "a name too long for the disk");
        // Both writes replace the file as a whole, so a refused write has to leave the 15 old
        // bytes untouched.
        fileWritten = platform::WriteFileAtomically(file, std::string(100, 'x'), error);
    }
    EXPECT_FALSE(profileWritten);
    EXPECT_FALSE(fileWritten);
    EXPECT_EQ(error, std::error_code(EFBIG, std::system_category()));
    // The old bytes and a folder holding only the settings file show that no partial or temporary
    // file was left behind.
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"settings.ini"});
}

TEST(FullDiskTest, SettingsSaveStopsAtTheRefusedKeyAndKeepsTheOnesBefore) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    Settings settings = Settings::Defaults();
    settings.follows = 250;
    settings.unfollows = 300;
    settings.likes = 1200;
    settings.limitShowMsg = true;
    settings.autoRefreshMinutes = 9;
    settings.favorites = {"alpha"};

    // "[Limits]\nAdd=250\nDel=300\nLike=1200\n" is 35 bytes; ShowMsg no longer fits.
    std::string message;
    std::error_code code;
    {
        // Keys are written one at a time, so the keys that fit under the limit land, the save
        // throws at the first refused one, and nothing after it reaches the file.
        const FileSizeLimit limit(40);
        try {
            SaveSettings(settings, file);
        } catch (const ProfileWriteError& error) {
            message = error.what();
            code = error.code();
        }
    }
    const std::error_code fileTooLarge(EFBIG, std::system_category());
    EXPECT_EQ(code, fileTooLarge);
    // The message names the file by its UTF-8 path.
    EXPECT_EQ(message, "Unable to write to " + platform::PathToUtf8(file));
    EXPECT_EQ(FileBytes(file), "[Limits]\nAdd=250\nDel=300\nLike=1200\n");

    // Only the three limits survive; the message flag, the refresh interval and the favorite load
    // back as their defaults.
    Settings expected = Settings::Defaults();
    expected.follows = 250;
    expected.unfollows = 300;
    expected.likes = 1200;
    EXPECT_EQ(LoadSettings(file), expected);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"settings.ini"});
}

TEST(FullDiskTest, ExportLeavesTheOldFileWhole) {
    TempDir dir;
    const auto file = dir.Write("table.txt", "old export\r\n");
    EventTable table;
    // Twenty-eight day rows make the export far longer than the 64-byte limit, so the write fails
    // partway through.
    for (int day = 1; day <= 28; ++day) {
        table.days.push_back({EventRowKind::Day, std::to_string(day) + ".02.2024", {10, 20, 30}});
    }
    table.totals.counts = {280, 560, 840};
    const auto codePage = platform::OpenCodePage("UTF-8");
    // ASSERT ends the test here because the code page is dereferenced below.
    ASSERT_NE(codePage, nullptr);

    bool thrown = false;
    {
        const FileSizeLimit limit(64);
        try {
            ExportTable(table, file, *codePage);
        } catch (const TableExportError&) {
            thrown = true;
        }
    }
    EXPECT_TRUE(thrown);
    // The earlier export stays byte for byte, and no temporary file remains beside it.
    EXPECT_EQ(FileBytes(file), "old export\r\n");
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"table.txt"});
}

}  // namespace
}  // namespace marlox
