// What the POSIX settings file looks like byte for byte, how a hand-written
// one is read, and what a full disk leaves behind.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "support/FileContents.h"
#include "support/TempDir.h"

namespace marlox::platform {
namespace {

using marlox::testing::FileBytes;

using marlox::testing::TempDir;

// Reads with "#default" as the fallback and room for 2047 units, so a missing key is told apart
// from an empty one.
std::string Read(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    return ReadPrivateProfileText(file, section, key, "#default", 2047);
}

bool Write(const std::filesystem::path& file, std::string_view section, std::string_view key, std::string_view value) {
    std::error_code error;
    return WritePrivateProfileText(file, section, key, value, error);
}

// A later key joins its section's existing block even after another section was written. Sections
// appear in the order they were first written, with a blank line between them, lines end in a lone
// line feed, and a value with outer blanks is written in double quotes.
TEST(PosixProfileFileTest, NewFileIsPlainUtf8WithSectionsInWriteOrder) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    ASSERT_TRUE(Write(file, "Limits", "Add", "1000"));
    ASSERT_TRUE(Write(file, "View", "AutoRefresh", "1"));
    ASSERT_TRUE(Write(file, "Limits", "Del", "5"));
    ASSERT_TRUE(Write(file, "Favorites", "favorite1", "Анна"));
    ASSERT_TRUE(Write(file, "Favorites", "favorite2", " blank "));
    EXPECT_EQ(FileBytes(file),
              "[Limits]\nAdd=1000\nDel=5\n\n[View]\nAutoRefresh=1\n\n[Favorites]\nfavorite1=Анна\n"
              "favorite2=\" blank \"\n");
}

TEST(PosixProfileFileTest, HandWrittenFileIsReadByTheProfileRules) {
    TempDir dir;
    // The file opens with a UTF-8 byte order mark and a comment line, mixes CR LF and LF endings,
    // repeats a key in a different case and has a second [Limits] section.
    const auto file = dir.Write("settings.ini",
                                "\xEF\xBB\xBF; written by hand\r\n"
                                "[limits]\r\n"
                                "  ADD =  0x10  \r\n"
                                "add=second\r\n"
                                "Quoted = \"  kept blanks  \"\r\n"
                                "Single='x'\r\n"
                                "Empty=\r\n"
                                "[ View ]\n"
                                "AutoRefresh=0\n"
                                "Broken=\xC0\xAF\n"
                                "[Limits]\n"
                                "Del=from the second section\n");
    EXPECT_EQ(Read(file, "Limits", "Add"), "0x10");  // names ignore letter case; the first key counts
    // Section and key match regardless of case; double quotes keep the blanks inside them, while
    // blanks around names and unquoted values are trimmed.
    EXPECT_EQ(Read(file, "LIMITS", "quoted"), "  kept blanks  ");
    // Single quotes are stripped as well.
    EXPECT_EQ(Read(file, "Limits", "Single"), "x");
    EXPECT_EQ(Read(file, "Limits", "Empty"), "");
    // Blanks inside the brackets are trimmed, so "[ View ]" is found as View.
    EXPECT_EQ(Read(file, "View", "AutoRefresh"), "0");
    EXPECT_EQ(Read(file, "View", "Broken"), "\uFFFD\uFFFD");  // no valid UTF-8: shown, not passed on
    EXPECT_EQ(Read(file, "Limits", "Del"), "#default");       // only the first section of a name counts
}

TEST(PosixProfileFileTest, WriteKeepsEverythingElseOfAHandWrittenFile) {
    TempDir dir;
    const auto file = dir.Write("settings.ini",
                                "\xEF\xBB\xBF; mine\r\n"
                                "[Limits]\r\n"
                                "add = 7\r\n"
                                "Other=x\r\n"
                                "\r\n"
                                "[View]\r\n"
                                "AutoRefresh=1\r\n");
    // The rewritten key takes the name as written now, "Add" without the spaces. A new key goes
    // after the section's last key and before its blank line, a new section goes at the end, and
    // the mark, the comment and the CR LF endings are kept.
    ASSERT_TRUE(Write(file, "Limits", "Add", "8"));
    ASSERT_TRUE(Write(file, "Limits", "Like", "9"));
    ASSERT_TRUE(Write(file, "Favorites", "Count", "0"));
    EXPECT_EQ(FileBytes(file),
              "\xEF\xBB\xBF; mine\r\n"
              "[Limits]\r\n"
              "Add=8\r\n"
              "Other=x\r\n"
              "Like=9\r\n"
              "\r\n"
              "[View]\r\n"
              "AutoRefresh=1\r\n"
              "\r\n"
              "[Favorites]\r\n"
              "Count=0\r\n");
}

TEST(PosixProfileFileTest, WriteThroughALinkReplacesTheFileItNames) {
    TempDir dir;
    const auto real = dir.Write("real.ini", "[Limits]\nAdd=1\n");
    const auto link = dir.Path() / "settings.ini";
    std::filesystem::create_symlink(real, link);
    ASSERT_TRUE(Write(link, "Limits", "Add", "2"));
    // The link stays a link, and the file it points to gets the new value.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(FileBytes(real), "[Limits]\nAdd=2\n");
}

TEST(PosixProfileFileTest, ReplacedFileKeepsItsPermissions) {
    TempDir dir;
    const auto file = dir.Write("settings.ini", "[Limits]\nAdd=1\n");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(Write(file, "Limits", "Add", "2"));
    // The owner-only mode set on the old file carries over to its replacement.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(PosixProfileFileTest, UnchangedValueLeavesTheFileInPlace) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    ASSERT_TRUE(Write(file, "Limits", "Add", "1000"));
    // The inode tells whether the name still leads to the same file or to a new one put in its
    // place.
    const auto inode = [&] {
        struct stat info {};
        stat(file.c_str(), &info);
        return info.st_ino;
    };
    const auto before = inode();
    // Writing the value already stored leaves the file untouched; a changed value puts a new file
    // under the name, so the inode differs.
    ASSERT_TRUE(Write(file, "Limits", "Add", "1000"));
    EXPECT_EQ(inode(), before);
    ASSERT_TRUE(Write(file, "Limits", "Add", "999"));
    EXPECT_NE(inode(), before);
}

TEST(PosixProfileFileTest, ReadOnlyFolderRefusesTheWrite) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; the read-only file case covers root";
    TempDir dir;
    const auto folder = dir.Path() / "Marlox";
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(Write(folder / "settings.ini", "Limits", "Add", "1"));
    // The file itself stays writable and only the folder loses write permission, yet that is
    // enough to refuse the write and keep the old value.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(Write(folder / "settings.ini", "Limits", "Add", "2"));
    EXPECT_EQ(Read(folder / "settings.ini", "Limits", "Add"), "1");
    // Gives the folder back its write permission, since entries in a read-only folder cannot be
    // removed when the temporary folder is cleaned up.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace marlox::platform
