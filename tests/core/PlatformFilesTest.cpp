/*
 * Exercises the platform file layer on real files in a fresh temporary folder for each test.
 * Listing and existence checks are tried on folders, files and links. OpenSharedRead gives a
 * handle whose Size and ReadAt follow a log while AppendSharedWrite still adds to it. OpenLogHold
 * returns a handle that, while it lives, makes appends fail without blocking readers; resetting
 * every hold lets appends go through again. Failures are reported through a std::error_code
 * argument, whose ErrorText must be one line of UTF-8.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "accounts/Utf8.h"
#include "platform/platform.h"

namespace marlox::platform {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class PlatformFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::ostringstream name;
        // The test name plus a random hex suffix keeps the folders of separate runs apart; any
        // leftover with the same name is removed first.
        name << "marlox-platform-" << info->name() << '-' << std::hex << std::random_device{}();
        root_ = fs::temp_directory_path() / name.str();
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        // The error_code form keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    static void WriteFile(const fs::path& path, std::string_view text) {
        // Binary mode keeps the bytes as written, so the sizes and offsets in the tests are exact.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Listing order is not fixed, so names are converted to UTF-8 and sorted before they are
    // compared.
    static std::vector<std::string> SortedNames(const std::vector<fs::path>& names) {
        std::vector<std::string> out;
        for (const auto& name : names) out.push_back(PathToUtf8(name));
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path root_;
};

// ---------------------------------------------------------------- folders

TEST_F(PlatformFilesTest, ListsHiddenFoldersAndSkipsFiles) {
    fs::create_directory(root_ / "alice");
    fs::create_directory(root_ / "bob");
    fs::create_directory(root_ / ".hidden");
    WriteFile(root_ / "notes.txt", "not an account");
    fs::create_directory(root_ / "alice" / "nested");  // only direct sub-folders count

    // Folders whose names start with a dot are listed; the file and the nested folder are not.
    EXPECT_EQ(SortedNames(ListSubdirectoryNames(root_)), (std::vector<std::string>{".hidden", "alice", "bob"}));
}

TEST_F(PlatformFilesTest, FollowsLinksToFoldersOnly) {
    fs::create_directory(root_ / "target");
    WriteFile(root_ / "file.txt", "x");
    // Where links cannot be made, the test is skipped instead of failing.
    try {
        fs::create_directory_symlink(root_ / "target", root_ / "linked");
        fs::create_symlink(root_ / "file.txt", root_ / "file-link");
        fs::create_directory_symlink(root_ / "missing", root_ / "dangling");
    } catch (const fs::filesystem_error& error) {
        GTEST_SKIP() << "links cannot be made here: " << error.what();
    }

    // Only the link to an existing folder is listed; the file link and the dangling link are left
    // out.
    EXPECT_EQ(SortedNames(ListSubdirectoryNames(root_)), (std::vector<std::string>{"linked", "target"}));
}

TEST_F(PlatformFilesTest, ListsNothingForWhatIsNoFolder) {
    WriteFile(root_ / "file.txt", "x");
    EXPECT_TRUE(ListSubdirectoryNames(root_ / "file.txt").empty());
    EXPECT_TRUE(ListSubdirectoryNames(root_ / "missing").empty());
    // The root now holds only a file, so it lists nothing as well.
    EXPECT_TRUE(ListSubdirectoryNames(root_).empty());
}

TEST_F(PlatformFilesTest, NonAsciiFolderNameComesBackAsTheSameText) {
    const std::string name = "Аккаунт 1";
    // Skipped where the name does not survive a round trip to a path and back.
    if (PathToUtf8(PathFromUtf8(name)) != name) GTEST_SKIP() << "file names here cannot hold Cyrillic";
    fs::create_directory(root_ / PathFromUtf8(name));

    const auto names = ListSubdirectoryNames(root_);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(PathToUtf8(names[0]), name);
    EXPECT_TRUE(DirectoryExists(root_ / names[0]));
}

TEST_F(PlatformFilesTest, TellsFilesFromFolders) {
    fs::create_directory(root_ / "dir");
    WriteFile(root_ / "file.txt", "x");
    EXPECT_TRUE(DirectoryExists(root_ / "dir"));
    EXPECT_FALSE(FileExists(root_ / "dir"));
    EXPECT_TRUE(FileExists(root_ / "file.txt"));
    EXPECT_FALSE(DirectoryExists(root_ / "file.txt"));
    EXPECT_FALSE(FileExists(root_ / "missing"));
    EXPECT_FALSE(DirectoryExists(root_ / "missing"));
}

// ---------------------------------------------------------------- shared read

TEST_F(PlatformFilesTest, ReadsAtOffsetsUpToTheEnd) {
    const fs::path log = root_ / "Log.txt";
    WriteFile(log, "0123456789");
    std::error_code error;
    const auto file = OpenSharedRead(log, error);
    ASSERT_NE(file, nullptr) << error.message();
    // Success leaves the error unset.
    EXPECT_FALSE(error);
    EXPECT_EQ(file->Size(), 10u);

    char buffer[16] = {};
    // ReadAt returns how many bytes it read: 2 from offset 8 of a 10-byte file, and 0, not an
    // error, at or past the end.
    EXPECT_EQ(file->ReadAt(3, buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    EXPECT_EQ(file->ReadAt(8, buffer, sizeof buffer), 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(file->ReadAt(10, buffer, sizeof buffer), 0u);
    EXPECT_EQ(file->ReadAt(1000, buffer, sizeof buffer), 0u);
}

TEST_F(PlatformFilesTest, SharedReadLetsTheWriterAppend) {
    const fs::path log = root_ / "Log.txt";
    WriteFile(log, "first\n");
    std::error_code error;
    const auto file = OpenSharedRead(log, error);
    ASSERT_NE(file, nullptr) << error.message();

    EXPECT_TRUE(AppendSharedWrite(log, "second\n", error)) << error.message();
    // Size must report the current length, 6 + 7 = 13 bytes, not the length at open time.
    EXPECT_EQ(file->Size(), 13u);
    char buffer[16] = {};
    EXPECT_EQ(file->ReadAt(6, buffer, sizeof buffer), 7u);
    EXPECT_EQ(std::string(buffer, 7), "second\n");
}

TEST_F(PlatformFilesTest, SharedReadFailsForMissingFileOrFolder) {
    std::error_code error;
    EXPECT_EQ(OpenSharedRead(root_ / "missing.txt", error), nullptr);
    EXPECT_TRUE(error);
    error.clear();
    // A folder cannot be opened for reading either.
    EXPECT_EQ(OpenSharedRead(root_, error), nullptr);
    EXPECT_TRUE(error);
}

// The words shown for an error are whole UTF-8 lines, for the codes the
// file functions really give and for the portable ones.
TEST_F(PlatformFilesTest, ErrorTextIsOneLineOfUtf8) {
    std::error_code missing;
    ASSERT_EQ(OpenSharedRead(root_ / "missing.txt", missing), nullptr);
    std::error_code folder;
    ASSERT_EQ(OpenSharedRead(root_, folder), nullptr);
    // Codes from two real failures plus two portable ones; each text must be non-empty, contain no
    // line breaks and come back unchanged from SanitizeUtf8.
    for (const std::error_code& error : {missing, folder, std::make_error_code(std::errc::permission_denied),
                                         std::make_error_code(std::errc::no_space_on_device)}) {
        const std::string text = ErrorText(error);
        SCOPED_TRACE(text);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(marlox::SanitizeUtf8(text), text);
    }
}

// ---------------------------------------------------------------- hold and append

TEST_F(PlatformFilesTest, HoldRefusesAppendsUntilReleased) {
    const fs::path log = root_ / "Log.txt";
    std::error_code error;
    ASSERT_TRUE(AppendSharedWrite(log, "[09:15:02] one\n", error)) << error.message();

    auto hold = OpenLogHold(log, error);
    ASSERT_NE(hold, nullptr) << error.message();
    EXPECT_FALSE(error);

    // While the log is held, the append fails, sets the error and leaves the file as it was.
    EXPECT_FALSE(AppendSharedWrite(log, "[09:15:03] refused\n", error));
    EXPECT_TRUE(error);
    EXPECT_EQ(ReadFile(log), "[09:15:02] one\n");

    // Destroying the handle releases the hold.
    hold.reset();
    // This success clears the error left by the refused append.
    EXPECT_TRUE(AppendSharedWrite(log, "[09:15:04] two\n", error)) << error.message();
    EXPECT_FALSE(error);
    EXPECT_EQ(ReadFile(log), "[09:15:02] one\n[09:15:04] two\n");
}

TEST_F(PlatformFilesTest, ReaderReadsWhileHeld) {
    const fs::path log = root_ / "Log.txt";
    WriteFile(log, "held text");
    std::error_code error;
    const auto hold = OpenLogHold(log, error);
    ASSERT_NE(hold, nullptr) << error.message();

    // A hold does not stop a shared reader from opening the file and reading all of it.
    const auto file = OpenSharedRead(log, error);
    ASSERT_NE(file, nullptr) << error.message();
    EXPECT_EQ(file->Size(), 9u);
    char buffer[9] = {};
    EXPECT_EQ(file->ReadAt(0, buffer, sizeof buffer), 9u);
    EXPECT_EQ(std::string(buffer, 9), "held text");
}

TEST_F(PlatformFilesTest, HoldCanBeTakenWhileReading) {
    const fs::path log = root_ / "Log.txt";
    WriteFile(log, "x");
    std::error_code error;
    const auto file = OpenSharedRead(log, error);
    ASSERT_NE(file, nullptr) << error.message();
    // The reverse order: an open reader does not stop a hold from being taken.
    EXPECT_NE(OpenLogHold(log, error), nullptr) << error.message();
}

TEST_F(PlatformFilesTest, TwoHoldsOnOneLogBothStandAndBothMustGo) {
    const fs::path log = root_ / "Log.txt";
    WriteFile(log, "x");
    std::error_code error;
    auto first = OpenLogHold(log, error);
    auto second = OpenLogHold(log, error);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr) << error.message();

    // With one hold still alive, appends stay refused; only once both are gone does the y get
    // added.
    first.reset();
    EXPECT_FALSE(AppendSharedWrite(log, "y", error));
    second.reset();
    EXPECT_TRUE(AppendSharedWrite(log, "y", error)) << error.message();
    EXPECT_EQ(ReadFile(log), "xy");
}

TEST_F(PlatformFilesTest, HoldNeverCreatesTheLog) {
    const fs::path log = root_ / "Log.txt";
    std::error_code error;
    // A hold on a missing log fails and must not create the file.
    EXPECT_EQ(OpenLogHold(log, error), nullptr);
    EXPECT_TRUE(error);
    EXPECT_FALSE(fs::exists(log));
}

TEST_F(PlatformFilesTest, AppendCreatesAMissingLog) {
    const fs::path log = root_ / "Log.txt";
    std::error_code error;
    EXPECT_TRUE(AppendSharedWrite(log, "start\n", error)) << error.message();
    // The second call appends after the first instead of replacing it.
    EXPECT_TRUE(AppendSharedWrite(log, "more\n", error)) << error.message();
    EXPECT_EQ(ReadFile(log), "start\nmore\n");
}

// ---------------------------------------------------------------- version

TEST_F(PlatformFilesTest, MissingFileHasNoVersion) { EXPECT_EQ(GetFileVersionString(root_ / "missing.exe"), ""); }

}  // namespace
}  // namespace marlox::platform
