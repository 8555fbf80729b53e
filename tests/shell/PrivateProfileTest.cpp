// The settings-file layer of the platform: what a write leaves and what a read
// finds, on every system.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/FileContents.h"
#include "support/TempDir.h"

namespace marlox::platform {
namespace {

using marlox::testing::FileBytes;
using marlox::testing::FolderNames;

using marlox::testing::TempDir;

// Default room for the read helper, the same 2047 that the longest-value case expects.
constexpr std::size_t kRoom = 2047;

std::string Read(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::string_view fallback = "#default", std::size_t room = kRoom) {
    return ReadPrivateProfileText(file, section, key, fallback, room);
}

// An ASSERT inside a helper returns only from the helper; the test goes on but is marked failed,
// with the error's message shown.
void Write(const std::filesystem::path& file, std::string_view section, std::string_view key, std::string_view value) {
    std::error_code error;
    ASSERT_TRUE(WritePrivateProfileText(file, section, key, value, error)) << error.message();
}

TEST(PrivateProfileTest, MissingFileSectionOrKeyGivesTheDefault) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    EXPECT_EQ(Read(file, "Limits", "Add"), "#default");
    Write(file, "Limits", "Add", "7");
    EXPECT_EQ(Read(file, "View", "Add"), "#default");
    EXPECT_EQ(Read(file, "Limits", "Del"), "#default");
    EXPECT_EQ(Read(file, "Limits", "Add"), "7");
    // A file in a missing folder also reads as the fallback, here an empty one.
    EXPECT_EQ(Read(dir.Path() / "missing" / "settings.ini", "Limits", "Add", ""), "");
}

TEST(PrivateProfileTest, EveryValueReadsBackAsWritten) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    // The values clash with the file's own syntax: blanks at the ends, quote marks alone or in
    // pairs, '=', ';', brackets, a tab, a '#' value that looks like the fallback, and characters
    // beyond the basic plane.
    const std::string values[] = {
        "1000",
        "",
        "Анна_Петрова",
        "ёжик и Ёлка",
        "name with spaces",
        "  leading and trailing  ",
        "'quoted'",
        "\"double\"",
        "a=b=c",
        "semi;colon",
        "[bracket]",
        "tab\there",
        "#none",
        "中文 😀",
        "\"",
        "'",
        "x'",
        " ",
    };
    int k = 0;
    for (const std::string& value : values) Write(file, "Favorites", "favorite" + std::to_string(++k), value);
    k = 0;
    for (const std::string& value : values) {
        // Keys favorite1 to favorite18 are read back in the order they were written, and the key
        // name is printed on a mismatch.
        EXPECT_EQ(Read(file, "Favorites", "favorite" + std::to_string(++k)), value) << "favorite" << k;
    }
}

TEST(PrivateProfileTest, RewritingAKeyKeepsTheOthers) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    Write(file, "Limits", "Add", "1");
    Write(file, "Limits", "Del", "2");
    Write(file, "View", "AutoRefresh", "1");
    Write(file, "Limits", "Add", "300");
    Write(file, "Limits", "Like", "4");
    EXPECT_EQ(Read(file, "Limits", "Add"), "300");
    EXPECT_EQ(Read(file, "Limits", "Del"), "2");
    EXPECT_EQ(Read(file, "Limits", "Like"), "4");
    EXPECT_EQ(Read(file, "View", "AutoRefresh"), "1");
    // Rewriting keys leaves no other file in the folder.
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"settings.ini"});
}

TEST(PrivateProfileTest, ValueIsCutToTheRoomGiven) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    const std::string longName(3000, 'a');
    Write(file, "Favorites", "favorite1", longName);
    // With the default room, the 3000-character value comes back cut to 2047.
    EXPECT_EQ(Read(file, "Favorites", "favorite1"), std::string(2047, 'a'));
    Write(file, "Favorites", "favorite2", "ЖЖЖЖ");
    // Room counts characters, not UTF-8 bytes: a room of 3 keeps three Ж, which take six bytes.
    EXPECT_EQ(Read(file, "Favorites", "favorite2", "", 3), "ЖЖЖ");
    // A character outside the basic plane takes two units and is not split.
    Write(file, "Favorites", "favorite3", "a😀b");
    // Room 2 would fit "a" and only half of the emoji, so the emoji is dropped; room 3 fits both
    // of its units.
    EXPECT_EQ(Read(file, "Favorites", "favorite3", "", 2), "a");
    EXPECT_EQ(Read(file, "Favorites", "favorite3", "", 3), "a😀");
}

struct RefusedCase {
    const char* name;
    std::string folderName;  // below the test folder; "" = the folder itself
    // When true, a plain file is made where the folder should be.
    bool folderIsAFile;
    std::string value;
};

class RefusedWriteTest : public ::testing::TestWithParam<RefusedCase> {};

// Each case must fail, set the error code and leave the key unreadable, which shows that nothing
// was written.
TEST_P(RefusedWriteTest, IsReportedAndChangesNothing) {
    const RefusedCase& c = GetParam();
    TempDir dir;
    if (c.folderIsAFile) dir.Write(c.folderName, "not a folder");
    const auto file = dir.Path() / c.folderName / "settings.ini";
    std::error_code error;
    EXPECT_FALSE(WritePrivateProfileText(file, "Limits", "Add", c.value, error));
    EXPECT_TRUE(error);
    EXPECT_EQ(Read(file, "Limits", "Add"), "#default");
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedWriteTest,
                         ::testing::Values(RefusedCase{"MissingFolder", "gone", false, "1"},
                                           RefusedCase{"FolderIsAFile", "plain", true, "1"},
                                           RefusedCase{"LineFeedInValue", "", false, "1\n[View]"},
                                           RefusedCase{"CarriageReturnInValue", "", false, "1\rAdd=2"}),
                         [](const auto& testCase) { return testCase.param.name; });

TEST(PrivateProfileTest, BadNamesAreRefused) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    std::error_code error;
    // Refused names are an empty section, ']' in a section, an empty key, '=' in a key, and a key
    // that starts with '[' or a blank; none of them creates the file.
    EXPECT_FALSE(WritePrivateProfileText(file, "", "Add", "1", error));
    EXPECT_FALSE(WritePrivateProfileText(file, "Li]mits", "Add", "1", error));
    EXPECT_FALSE(WritePrivateProfileText(file, "Limits", "", "1", error));
    EXPECT_FALSE(WritePrivateProfileText(file, "Limits", "A=dd", "1", error));
    EXPECT_FALSE(WritePrivateProfileText(file, "Limits", "[Add", "1", error));
    EXPECT_FALSE(WritePrivateProfileText(file, "Limits", " Add", "1", error));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(PrivateProfileTest, ReadOnlyFileIsRefusedAndKept) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    Write(file, "Limits", "Add", "5");
    const std::string before = FileBytes(file);
    // Removes every write bit from the file; the last line gives the owner's bit back.
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    std::error_code error;
    EXPECT_FALSE(WritePrivateProfileText(file, "Limits", "Add", "6", error));
    EXPECT_FALSE(WritePrivateProfileText(file, "Limits", "Add", "5", error));  // even unchanged
    // Even a key that would go into a new section is refused.
    EXPECT_FALSE(WritePrivateProfileText(file, "View", "AutoRefresh", "0", error));
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"settings.ini"});
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

// ---------------------------------------------------------------- whole-file replacement

TEST(WriteFileAtomicallyTest, CreatesAndReplacesWholeFiles) {
    TempDir dir;
    const auto file = dir.Path() / "table.txt";
    std::error_code error;
    // Writing 5000 bytes and then 7 leaves exactly the 7, so a replacement never keeps the tail of
    // a longer file.
    ASSERT_TRUE(WriteFileAtomically(file, std::string(5000, 'x'), error)) << error.message();
    ASSERT_TRUE(WriteFileAtomically(file, "short\r\n", error)) << error.message();
    EXPECT_EQ(FileBytes(file), "short\r\n");
    // Empty content gives an empty file rather than a failure.
    ASSERT_TRUE(WriteFileAtomically(file, "", error)) << error.message();
    EXPECT_EQ(FileBytes(file), "");
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"table.txt"});
}

TEST(WriteFileAtomicallyTest, RefusalLeavesTheOldFileAndNothingElse) {
    TempDir dir;
    const auto file = dir.Write("table.txt", "old contents");
    // With no write bit, the replacement is refused even though the folder is writable.
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    std::error_code error;
    EXPECT_FALSE(WriteFileAtomically(file, "new contents", error));
    EXPECT_TRUE(error);
    EXPECT_EQ(FileBytes(file), "old contents");
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"table.txt"});
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);

    // A missing folder and a target that is itself a folder are both refused with an error, and
    // the folder is left standing.
    EXPECT_FALSE(WriteFileAtomically(dir.Path() / "no such folder" / "table.txt", "x", error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(WriteFileAtomically(dir.Path(), "x", error));  // a folder is no file
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path()));
}

}  // namespace
}  // namespace marlox::platform
