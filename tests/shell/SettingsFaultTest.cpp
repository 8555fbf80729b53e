// Saving at the end of a run into a settings folder that cannot take the file:
// gone, a file standing in its place, or read-only. The save is reported with
// the file's name and the system's reason, and leaves the folder as it was, so
// the next start reads what an earlier run left, or the defaults.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "platform/platform.h"
#include "shell/IniFile.h"
#include "shell/Settings.h"
#include "support/FileContents.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

using marlox::testing::FileBytes;
using marlox::testing::TempDir;

// Every entry below `root`: a file with its bytes, a folder as such.
std::map<std::string, std::string> Tree(const std::filesystem::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        tree[entry.path().lexically_relative(root).string()] =
            entry.is_directory() ? "<folder>" : FileBytes(entry.path());
    return tree;
}

Settings Earlier() {
    Settings settings = Settings::Defaults();
    settings.follows = 250;
    settings.autoRefresh = false;
    settings.favorites = {"alpha", "ёжик"};
    return settings;
}

Settings Changed() {
    Settings settings = Earlier();
    settings.follows = 300;
    settings.limitStop = true;
    settings.favorites = {"beta"};
    return settings;
}

enum class Folder { Missing, IsAFile, ReadOnly };

struct UnwritableCase {
    const char* name;
    Folder folder;
    bool earlierFile;  // a settings file an earlier run saved
    std::errc reason;  // what the system says
};

void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << c.name; }

class UnwritableSettingsFolderTest : public ::testing::TestWithParam<UnwritableCase> {
protected:
    void SetUp() override {
        const UnwritableCase& c = GetParam();
        if (c.folder == Folder::ReadOnly && geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
        if (c.folder == Folder::IsAFile) dir_.Write("Marlox", "not a folder\n");
        if (c.folder != Folder::ReadOnly) return;
        std::filesystem::create_directory(SettingsFolder());
        if (c.earlierFile) SaveSettings(Earlier(), File());
        std::filesystem::permissions(SettingsFolder(),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    void TearDown() override {
        // So that the test folder can be removed.
        std::error_code ignored;
        if (std::filesystem::is_directory(SettingsFolder(), ignored))
            std::filesystem::permissions(SettingsFolder(), std::filesystem::perms::owner_all, ignored);
    }

    std::filesystem::path SettingsFolder() const { return dir_.Path() / "Marlox"; }
    std::filesystem::path File() const { return SettingsFolder() / kSettingsFileName; }
    Settings Expected() const { return GetParam().earlierFile ? Earlier() : Settings::Defaults(); }

    TempDir dir_;
};

TEST_P(UnwritableSettingsFolderTest, SaveIsReportedWithTheFileAndTheReasonAndChangesNothing) {
    const auto before = Tree(dir_.Path());
    const std::errc reason = GetParam().reason;
    try {
        SaveSettings(Changed(), File());
        FAIL() << "the save succeeded";
    } catch (const ProfileWriteError& error) {
        EXPECT_EQ(error.code(), reason) << error.code().message();
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + platform::PathToUtf8(File()));
    }
    // No folder made, no temporary file left, an earlier file whole.
    EXPECT_EQ(Tree(dir_.Path()), before);
    EXPECT_EQ(LoadSettings(File()), Expected());
}

TEST_P(UnwritableSettingsFolderTest, LoadGivesWhatAnEarlierRunLeftOrTheDefaults) {
    EXPECT_EQ(LoadSettings(File()), Expected());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableSettingsFolderTest,
    ::testing::Values(UnwritableCase{"Missing", Folder::Missing, false, std::errc::no_such_file_or_directory},
                      UnwritableCase{"IsAFile", Folder::IsAFile, false, std::errc::not_a_directory},
                      UnwritableCase{"ReadOnlyEmpty", Folder::ReadOnly, false, std::errc::permission_denied},
                      UnwritableCase{"ReadOnlyWithAnEarlierFile", Folder::ReadOnly, true,
                                     std::errc::permission_denied}),
    [](const auto& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace marlox
