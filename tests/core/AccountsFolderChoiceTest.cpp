// Which accounts folder Marlox shows without being told: the user's pick,
// the application-data folder's, or Korvex PRO's inside a Wine prefix, laid
// out here in a temporary home.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "accounts/AccountsFolderChoice.h"
#include "accounts/Discovery.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

using testing::TempDir;

// The Wine user whose folders are searched first, the same anna as in kRoaming.
constexpr const char* kUser = "anna";
constexpr const char* kRoaming = "drive_c/users/anna/AppData/Roaming";
// Relative to the temporary folder, which holds home/, config/ and other/.
constexpr const char* kConfig = "config";
constexpr const char* kDotWine = "home/.wine";
// Each subfolder here is one prefix, taken in name order, as WinePrefixesTest shows.
constexpr const char* kShared = "home/.local/share/wineprefixes";

// An accounts folder to lay out, with a log changed `minutesAgo` (none
// when negative).
struct Folder {
    std::string appData;  // relative; Korvex/Accounts goes below it
    // Negative: only the folder is laid out, with no log in it.
    int minutesAgo = -1;
};

struct ChoiceCase {
    const char* name;
    std::vector<Folder> folders;
    const char* picked;          // relative; nullptr: none
    const char* prefixVariable;  // relative; nullptr: $WINEPREFIX unset
    // Relative. For Picked this is the folder itself, and otherwise it is the application data
    // folder that Korvex/Accounts sits below.
    const char* expectedAppData;
    AccountsFolderSource expectedSource;
    const char* expectedPrefix;  // for WinePrefix
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

std::string InPrefix(const std::string& prefix, const std::string& below) { return prefix + "/" + below; }

class AccountsFolderChoiceTest : public ::testing::TestWithParam<ChoiceCase> {
protected:
    std::filesystem::path At(const std::string& relative) const { return dir_.Path() / relative; }

    void LayOut(const Folder& folder) const {
        const std::filesystem::path accounts = AccountsDirFrom(At(folder.appData));
        std::filesystem::create_directories(accounts / "someone");
        if (folder.minutesAgo < 0) return;
        const std::filesystem::path log = dir_.Write(accounts / "someone" / "Log.txt", "x");
        std::filesystem::last_write_time(
            log, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(folder.minutesAgo));
    }

    TempDir dir_;
};

TEST_P(AccountsFolderChoiceTest, TakesTheFolderTheRulesName) {
    const ChoiceCase& c = GetParam();
    // The home folder always exists, even in cases that lay nothing out under it.
    std::filesystem::create_directories(At("home"));
    for (const Folder& folder : c.folders) LayOut(folder);
    // An unset $WINEPREFIX becomes an empty path.
    const platform::WineLocations wine{c.prefixVariable ? At(c.prefixVariable) : std::filesystem::path(), At("home"),
                                       kUser};
    const std::filesystem::path picked = c.picked ? At(c.picked) : std::filesystem::path();

    // The config folder serves as the application-data folder.
    const AccountsFolderChoice choice = ChooseAccountsDir(picked, At(kConfig), wine);

    // A picked folder comes back as given with a trailing separator, added by the empty element.
    // The other sources come back as the accounts folder below the application data folder.
    const std::filesystem::path expected = c.expectedSource == AccountsFolderSource::Picked
                                               ? At(c.expectedAppData) / ""
                                               : AccountsDirFrom(At(c.expectedAppData));
    EXPECT_EQ(choice.dir, expected);
    EXPECT_EQ(choice.source, c.expectedSource);
    if (c.expectedSource == AccountsFolderSource::WinePrefix) {
        EXPECT_EQ(choice.prefix, At(c.expectedPrefix));
    }
}

// The older "Application Data" layout, found in a prefix just like AppData/Roaming.
const std::string kDotWineRoaming = InPrefix(kDotWine, kRoaming);
const std::string kDotWineOld = InPrefix(kDotWine, "drive_c/users/anna/Application Data");
const std::string kSteamRoaming = InPrefix(std::string(kShared) + "/steam", kRoaming);
const std::string kOfficeRoaming = InPrefix(std::string(kShared) + "/office", kRoaming);
// Used as $WINEPREFIX in the cases that set it.
const std::string kOwnPrefixRoaming = InPrefix("other/prefix", kRoaming);

using enum AccountsFolderSource;

// Taken together, the cases show this order. An existing picked folder comes first, and a vanished
// one falls through. The application-data accounts folder comes next, even against a newer Wine
// log, and it is also the answer when nothing exists anywhere. Among Wine folders, the newest log
// wins (steam at 1 minute beats office at 10 and the rest), and any folder with a log beats one
// without. With no logs at all, the first in prefix order wins, so the variable's prefix beats
// .wine. Another user's folder counts, and Public's does not.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AccountsFolderChoiceTest,
    ::testing::Values(
        ChoiceCase{"NothingAnywhereGivesTheApplicationDataOne", {}, nullptr, nullptr, kConfig, ApplicationData, ""},
        ChoiceCase{"ApplicationDataBeforeWine",
                   {{kConfig}, {kDotWineRoaming, 1}},
                   nullptr,
                   nullptr,
                   kConfig,
                   ApplicationData,
                   ""},
        ChoiceCase{"DotWine", {{kDotWineRoaming}}, nullptr, nullptr, kDotWineRoaming.c_str(), WinePrefix, kDotWine},
        ChoiceCase{
            "OlderApplicationDataFolder", {{kDotWineOld}}, nullptr, nullptr, kDotWineOld.c_str(), WinePrefix, kDotWine},
        ChoiceCase{"AnotherUsersFolder",
                   {{InPrefix(kDotWine, "drive_c/users/steamuser/AppData/Roaming")}},
                   nullptr,
                   nullptr,
                   "home/.wine/drive_c/users/steamuser/AppData/Roaming",
                   WinePrefix,
                   kDotWine},
        ChoiceCase{"PublicIsNoUser",
                   {{InPrefix(kDotWine, "drive_c/users/Public/AppData/Roaming")}},
                   nullptr,
                   nullptr,
                   kConfig,
                   ApplicationData,
                   ""},
        ChoiceCase{"WinePrefixVariable",
                   {{kOwnPrefixRoaming}},
                   nullptr,
                   "other/prefix",
                   kOwnPrefixRoaming.c_str(),
                   WinePrefix,
                   "other/prefix"},
        ChoiceCase{"PrefixUnderWineprefixes",
                   {{kSteamRoaming}},
                   nullptr,
                   nullptr,
                   kSteamRoaming.c_str(),
                   WinePrefix,
                   "home/.local/share/wineprefixes/steam"},
        ChoiceCase{"SeveralTheLatestLogWins",
                   {{kOwnPrefixRoaming, 30}, {kDotWineRoaming, 20}, {kSteamRoaming, 1}, {kOfficeRoaming, 10}},
                   nullptr,
                   "other/prefix",
                   kSteamRoaming.c_str(),
                   WinePrefix,
                   "home/.local/share/wineprefixes/steam"},
        ChoiceCase{"SeveralWithoutLogsTheFirstWins",
                   {{kDotWineRoaming}, {kOwnPrefixRoaming}},
                   nullptr,
                   "other/prefix",
                   kOwnPrefixRoaming.c_str(),
                   WinePrefix,
                   "other/prefix"},
        ChoiceCase{"AFolderWithLogsBeatsOneWithout",
                   {{kDotWineRoaming}, {kSteamRoaming, 5}},
                   nullptr,
                   nullptr,
                   kSteamRoaming.c_str(),
                   WinePrefix,
                   "home/.local/share/wineprefixes/steam"},
        ChoiceCase{
            "PickedBeforeEverything", {{kConfig}, {"other/mine"}}, "other/mine", nullptr, "other/mine", Picked, ""},
        ChoiceCase{"PickedButGoneFallsBack",
                   {{kDotWineRoaming}},
                   "other/gone",
                   nullptr,
                   kDotWineRoaming.c_str(),
                   WinePrefix,
                   kDotWine}),
    testing::CaseName<ChoiceCase>);

// The order is the variable's prefix, then home/.wine, then each folder under wineprefixes by
// name, so alpha precedes zeta although zeta was made first. Neither own nor home/.wine is created
// here, yet both are listed. Empty locations give no prefixes.
TEST(WinePrefixesTest, VariableThenDotWineThenSharedInNameOrder) {
    TempDir dir;
    for (const char* name : {"zeta", "alpha"}) std::filesystem::create_directories(dir.Path() / kShared / name);
    const platform::WineLocations wine{dir.Path() / "own", dir.Path() / "home", kUser};
    const std::vector<std::filesystem::path> expected{dir.Path() / "own", dir.Path() / kDotWine,
                                                      dir.Path() / kShared / "alpha", dir.Path() / kShared / "zeta"};
    EXPECT_EQ(WinePrefixes(wine), expected);
    EXPECT_TRUE(WinePrefixes(platform::WineLocations{}).empty());
}

// kUser comes first, then the other users by name, with Public left out; zed was created first but
// comes last. Each user gives AppData/Roaming and then Application Data, although neither folder
// is created here.
TEST(WinePrefixesTest, TheUserFirstThenOthersWithoutPublic) {
    TempDir dir;
    for (const char* user : {"zed", "Public", "anna", "bob"})
        std::filesystem::create_directories(dir.Path() / "drive_c" / "users" / user);
    const auto users = dir.Path() / "drive_c" / "users";
    const std::vector<std::filesystem::path> expected{
        AccountsDirFrom(users / "anna" / "AppData" / "Roaming"), AccountsDirFrom(users / "anna" / "Application Data"),
        AccountsDirFrom(users / "bob" / "AppData" / "Roaming"),  AccountsDirFrom(users / "bob" / "Application Data"),
        AccountsDirFrom(users / "zed" / "AppData" / "Roaming"),  AccountsDirFrom(users / "zed" / "Application Data"),
    };
    EXPECT_EQ(AccountsDirsInPrefix(dir.Path(), kUser), expected);
}

}  // namespace
}  // namespace marlox
