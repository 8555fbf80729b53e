// The settings file as the main window loads it at start and saves it at the
// end: keys, defaults, value rules and favourites.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/IniFile.h"
#include "shell/Settings.h"
#include "shell/SettingsTable.h"
#include "support/FileContents.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

using marlox::testing::FileBytes;

using marlox::testing::TempDir;

// Reads one key straight from the file through the platform profile reader, bypassing
// LoadSettings; "<missing>" comes back for an absent key, so tests can tell an absent key from an
// empty value.
std::string RawKey(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    return platform::ReadPrivateProfileText(file, section, key, "<missing>", 2047);
}

// Every older key differs from Settings::Defaults() here, and favourites and folder carry
// non-ASCII text, so a save and load must keep UTF-8 intact. Fields not set keep their default
// construction: LiveUpdate is then written as 0 and the hourly limits and Chart as their zero
// defaults.
Settings Sample() {
    Settings settings;
    settings.follows = 250;
    settings.unfollows = 300;
    settings.likes = 1200;
    settings.limitShowMsg = true;
    settings.limitStop = false;
    settings.hideEmptyDays = false;
    settings.autoRefresh = true;
    settings.autoRefreshMinutes = 15;
    settings.favorites = {"Анна_Петрова", "ivan.ivanov", "ёжик"};
    settings.accountsFolder = "/home/анна/.wine/drive_c/users/анна/AppData/Roaming/Korvex/Accounts";
    return settings;
}

// A missing file gives Settings::Defaults(), and ShownInControls leaves them unchanged, so no
// default lies outside what the controls accept.
TEST(SettingsTest, FirstRunWithoutAFileGivesTheDefaults) {
    TempDir dir;
    const Settings loaded = LoadSettings(dir.Path() / "settings.ini");
    EXPECT_EQ(loaded.follows, 1000);
    EXPECT_EQ(loaded.unfollows, 1000);
    EXPECT_EQ(loaded.likes, 1000);
    EXPECT_FALSE(loaded.limitShowMsg);
    EXPECT_FALSE(loaded.limitStop);
    EXPECT_TRUE(loaded.hideEmptyDays);
    EXPECT_TRUE(loaded.autoRefresh);
    EXPECT_EQ(loaded.autoRefreshMinutes, 5);
    EXPECT_TRUE(loaded.liveUpdate);
    EXPECT_TRUE(loaded.favorites.empty());
    // The hourly limits are a base of Settings, compared as a whole against a value-initialized
    // HourlyLimits.
    EXPECT_EQ(static_cast<const HourlyLimits&>(loaded), HourlyLimits{});
    EXPECT_FALSE(loaded.showChart);
    EXPECT_EQ(loaded, Settings::Defaults());
    EXPECT_EQ(ShownInControls(loaded), loaded);
    // A missing folder reads the same.
    EXPECT_EQ(LoadSettings(dir.Path() / "Marlox" / "settings.ini"), Settings::Defaults());
}

// SettingsTable must list each key once, in the order keys are saved; HourAdd to HourDel and Chart
// come after the older keys even though they belong to the Limits and View sections.
TEST(SettingsTest, TableNamesEveryKeyOnceInFileOrder) {
    std::vector<std::string> keys;
    for (const SettingEntry& entry : SettingsTable())
        keys.push_back(std::string(entry.section) + "/" + std::string(entry.key));
    EXPECT_EQ(keys, (std::vector<std::string>{"Limits/Add", "Limits/Del", "Limits/Like", "Limits/ShowMsg",
                                              "Limits/Stop", "View/NotEmptyDay", "View/AutoRefresh",
                                              "View/AutoRefreshMin", "View/LiveUpdate", "Limits/HourAdd",
                                              "Limits/HourDel", "Limits/HourLike", "View/Chart"}));
}

// The sample as the program wrote it before the hourly limits and the chart:
// its keys one by one, in their order, in the platform's own file layout.
std::string FileOfTheSampleBefore(const std::filesystem::path& file) {
    // Builds the reference file key by key through IniFile::WriteString, so its layout is whatever
    // the platform writer produces rather than hand-typed text.
    const IniFile ini(file);
    const std::pair<const char*, const char*> keys[] = {
        {"Limits", "Add"},      {"Limits", "Del"},          {"Limits", "Like"},         {"Limits", "ShowMsg"},
        {"Limits", "Stop"},     {"View", "NotEmptyDay"},    {"View", "AutoRefresh"},    {"View", "AutoRefreshMin"},
        {"View", "LiveUpdate"}, {"Favorites", "favorite1"}, {"Favorites", "favorite2"}, {"Favorites", "favorite3"},
        {"Favorites", "Count"}, {"Accounts", "Folder"},
    };
    const char* values[] = {"250",         "300",
                            "1200",        "1",
                            "0",           "0",
                            "1",           "15",
                            "0",           "Анна_Петрова",
                            "ivan.ivanov", "ёжик",
                            "3",           "/home/анна/.wine/drive_c/users/анна/AppData/Roaming/Korvex/Accounts"};
    // Keys are written in table order, so each section appears where its first key does.
    for (std::size_t i = 0; i < std::size(keys); ++i) ini.WriteString(keys[i].first, keys[i].second, values[i]);
    return FileBytes(file);
}

// With the later keys at their defaults and absent from the file, a save writes exactly the bytes
// the older key set gives, and saving a second time changes nothing.
TEST(SettingsTest, LaterKeysLeftAtTheirDefaultsLeaveTheFileAsItWas) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    const std::string before = FileOfTheSampleBefore(dir.Path() / "before.ini");
    SaveSettings(Sample(), file);
    EXPECT_EQ(FileBytes(file), before);
    SaveSettings(Sample(), file);
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_EQ(LoadSettings(file), Sample());
}

// Later keys, once set, are appended to the end of their existing sections rather than in a new
// section at the end of the file.
TEST(SettingsTest, LaterKeysOnceSetFollowTheirSectionsAndStayWhenSetBack) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    Settings set = Sample();
    set.hourFollows = 30;
    set.hourLikes = 120;
    set.showChart = true;
    SaveSettings(set, file);
    EXPECT_EQ(LoadSettings(file), set);
    // Each at the end of its section, in the table's order.
    const std::string text = FileBytes(file);
    // Byte offsets within the file text; npos means the key is absent.
    const auto at = [&text](const char* what) { return text.find(what); };
    // HourAdd and HourLike must sit after Stop and before the [View] header.
    EXPECT_LT(at("Stop=0"), at("HourAdd=30")) << text;
    EXPECT_LT(at("HourAdd=30"), at("HourLike=120")) << text;
    EXPECT_LT(at("HourLike=120"), at("[View]")) << text;
    // Chart must sit after AutoRefreshMin and before the [Favorites] header.
    EXPECT_LT(at("AutoRefreshMin=15"), at("Chart=1")) << text;
    EXPECT_LT(at("Chart=1"), at("[Favorites]")) << text;
    // HourDel stayed at its default, so it is never written.
    EXPECT_EQ(at("HourDel"), std::string::npos) << text;

    // Back at the defaults: the keys the file holds say so, the other stays out.
    SaveSettings(Sample(), file);
    EXPECT_EQ(LoadSettings(file), Sample());
    // A key the file already holds is rewritten with its default value, while a key never set
    // stays out of the file.
    EXPECT_EQ(RawKey(file, "Limits", "HourAdd"), "0");
    EXPECT_EQ(RawKey(file, "Limits", "HourLike"), "0");
    EXPECT_EQ(RawKey(file, "View", "Chart"), "0");
    EXPECT_EQ(RawKey(file, "Limits", "HourDel"), "<missing>");
}

// A second save with other values and a shorter favourites list must load back exactly, not mixed
// with the first save.
TEST(SettingsTest, SaveThenLoadGivesTheSameSettings) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    SaveSettings(Sample(), file);
    EXPECT_EQ(LoadSettings(file), Sample());

    Settings changed = Sample();
    changed.limitStop = true;
    changed.autoRefresh = false;
    changed.liveUpdate = true;
    changed.favorites = {"ёжик"};
    SaveSettings(changed, file);
    EXPECT_EQ(LoadSettings(file), changed);
}

// The fresh file holds each key with its exact text: booleans as 1 or 0, favourites numbered from
// 1, then Count, then the folder.
TEST(SettingsTest, FreshFileHoldsEveryKeyWithCountAfterTheFavourites) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    SaveSettings(Sample(), file);
    const std::pair<const char*, const char*> expected[] = {
        {"Limits", "Add"},      {"Limits", "Del"},          {"Limits", "Like"},         {"Limits", "ShowMsg"},
        {"Limits", "Stop"},     {"View", "NotEmptyDay"},    {"View", "AutoRefresh"},    {"View", "AutoRefreshMin"},
        {"View", "LiveUpdate"}, {"Favorites", "favorite1"}, {"Favorites", "favorite2"}, {"Favorites", "favorite3"},
        {"Favorites", "Count"}, {"Accounts", "Folder"},
    };
    const char* values[] = {"250",         "300",
                            "1200",        "1",
                            "0",           "0",
                            "1",           "15",
                            "0",           "Анна_Петрова",
                            "ivan.ivanov", "ёжик",
                            "3",           "/home/анна/.wine/drive_c/users/анна/AppData/Roaming/Korvex/Accounts"};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(RawKey(file, expected[i].first, expected[i].second), values[i]) << expected[i].second;
    }
}

// A hand-written value of one key, what the load reads, and what the control
// then shows.
struct HandWrittenCase {
    const char* name;
    const char* section;
    const char* key;
    const char* text;
    // Exactly one of intField and boolField is set; the test reads whichever is not null.
    std::int32_t Settings::*intField;
    bool Settings::*boolField;
    // read is the value LoadSettings gives and shown the value after ShownInControls; for a bool
    // field any nonzero number means true.
    std::int32_t read;
    std::int32_t shown;
};

class HandWrittenValueTest : public ::testing::TestWithParam<HandWrittenCase> {};

TEST_P(HandWrittenValueTest, ReadsAsTheRulesSay) {
    const HandWrittenCase& c = GetParam();
    TempDir dir;
    // The file holds only one section header and one key, so every other setting stays at its
    // default.
    const auto file = dir.Write("settings.ini", std::string("[") + c.section + "]\n" + c.key + "=" + c.text + "\n");
    const Settings loaded = LoadSettings(file);
    const Settings shown = ShownInControls(loaded);
    if (c.intField != nullptr) {
        EXPECT_EQ(loaded.*c.intField, c.read);
        EXPECT_EQ(shown.*c.intField, c.shown);
    } else {
        EXPECT_EQ(loaded.*c.boolField, c.read != 0);
        EXPECT_EQ(shown.*c.boolField, c.shown != 0);
    }
}

constexpr auto kAdd = &Settings::follows;
constexpr auto kMin = &Settings::autoRefreshMinutes;
constexpr auto kShowMsg = &Settings::limitShowMsg;
constexpr auto kAuto = &Settings::autoRefresh;
constexpr auto kLive = &Settings::liveUpdate;
constexpr std::int32_t Settings::*kHourAdd = &Settings::hourFollows;
constexpr auto kChart = &Settings::showChart;

// Integers parse as ParseProfileInteger does, and blanks around the value in the file still give
// 250; text that does not parse falls back to the key's default, 1000 for Add and 0 for HourAdd.
// Values below range load as written, but ShownInControls raises Add and minutes to 1 and HourAdd
// to 0. A bool key is true for any nonzero number and false for 0; a word falls back to its
// default, false for ShowMsg and Chart, true for AutoRefresh and LiveUpdate.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandWrittenValueTest,
    ::testing::Values(HandWrittenCase{"Hex0x", "Limits", "Add", "0x10", kAdd, nullptr, 16, 16},
                      HandWrittenCase{"Hex0X", "Limits", "Add", "0X1f", kAdd, nullptr, 31, 31},
                      HandWrittenCase{"HexDollar", "Limits", "Add", "$10", kAdd, nullptr, 16, 16},
                      HandWrittenCase{"HexX", "Limits", "Add", "x10", kAdd, nullptr, 16, 16},
                      HandWrittenCase{"NegativeHex", "Limits", "Add", "-$10", kAdd, nullptr, -16, 1},
                      HandWrittenCase{"Zero", "Limits", "Add", "0", kAdd, nullptr, 0, 1},
                      HandWrittenCase{"Negative", "Limits", "Add", "-250", kAdd, nullptr, -250, 1},
                      HandWrittenCase{"Plus", "Limits", "Add", "+250", kAdd, nullptr, 250, 250},
                      HandWrittenCase{"Blanks", "Limits", "Add", "   250   ", kAdd, nullptr, 250, 250},
                      HandWrittenCase{"BlankInside", "Limits", "Add", "2 50", kAdd, nullptr, 1000, 1000},
                      HandWrittenCase{"Word", "Limits", "Add", "none", kAdd, nullptr, 1000, 1000},
                      HandWrittenCase{"Empty", "Limits", "Add", "", kAdd, nullptr, 1000, 1000},
                      HandWrittenCase{"TrailingJunk", "Limits", "Add", "12abc", kAdd, nullptr, 1000, 1000},
                      HandWrittenCase{"Decimal", "Limits", "Add", "12.5", kAdd, nullptr, 1000, 1000},
                      HandWrittenCase{"TooLarge", "Limits", "Add", "2147483648", kAdd, nullptr, 1000, 1000},
                      HandWrittenCase{"Largest", "Limits", "Add", "2147483647", kAdd, nullptr, 2147483647, 2147483647},
                      HandWrittenCase{"MinutesZero", "View", "AutoRefreshMin", "0", kMin, nullptr, 0, 1},
                      HandWrittenCase{"MinutesHex", "View", "AutoRefreshMin", "0xA", kMin, nullptr, 10, 10},
                      HandWrittenCase{"BoolYes", "Limits", "ShowMsg", "yes", nullptr, kShowMsg, 0, 0},
                      HandWrittenCase{"BoolTrue", "Limits", "ShowMsg", "true", nullptr, kShowMsg, 0, 0},
                      HandWrittenCase{"BoolTwo", "Limits", "ShowMsg", "2", nullptr, kShowMsg, 1, 1},
                      HandWrittenCase{"BoolMinusOne", "Limits", "ShowMsg", "-1", nullptr, kShowMsg, 1, 1},
                      HandWrittenCase{"BoolHex", "Limits", "ShowMsg", "0x1", nullptr, kShowMsg, 1, 1},
                      HandWrittenCase{"AutoZero", "View", "AutoRefresh", "0", nullptr, kAuto, 0, 0},
                      HandWrittenCase{"AutoWord", "View", "AutoRefresh", "no", nullptr, kAuto, 1, 1},
                      HandWrittenCase{"LiveZero", "View", "LiveUpdate", "0", nullptr, kLive, 0, 0},
                      HandWrittenCase{"LiveWord", "View", "LiveUpdate", "off", nullptr, kLive, 1, 1},
                      HandWrittenCase{"HourHex", "Limits", "HourAdd", "0x1E", kHourAdd, nullptr, 30, 30},
                      HandWrittenCase{"HourNegative", "Limits", "HourAdd", "-5", kHourAdd, nullptr, -5, 0},
                      HandWrittenCase{"HourWord", "Limits", "HourAdd", "none", kHourAdd, nullptr, 0, 0},
                      HandWrittenCase{"ChartOn", "View", "Chart", "1", nullptr, kChart, 1, 1},
                      HandWrittenCase{"ChartWord", "View", "Chart", "yes", nullptr, kChart, 0, 0}),
    [](const auto& testCase) { return testCase.param.name; });

// Count=3 reads favorite1 to favorite3; the missing favorite2 becomes the text "#none", and
// favorite4, beyond Count, is never read.
TEST(SettingsTest, CountWithAMissingFavoriteReadsItAsNone) {
    TempDir dir;
    const auto file =
        dir.Write("settings.ini", "[Favorites]\nfavorite1=alpha\nfavorite3=gamma\nCount=3\nfavorite4=beyond count\n");
    const Settings loaded = LoadSettings(file);
    EXPECT_EQ(loaded.favorites, (std::vector<std::string>{"alpha", "#none", "gamma"}));
    // MatchFavorites gives one flag per caption in its second list, in the same order.
    EXPECT_EQ(MatchFavorites(loaded.favorites, {"alpha", "beta", "gamma", "beyond count"}),
              (std::vector<bool>{true, false, true, false}));
    // Only an account literally named "#none" is ticked by the missing key.
    EXPECT_EQ(MatchFavorites(loaded.favorites, {"#none"}), std::vector<bool>{true});
}

// Matching compares whole captions, so a change in letter case, a leading blank or an extra
// character does not match.
TEST(SettingsTest, FavouritesMatchCaptionsExactlyLetterCaseIncluded) {
    const std::vector<std::string> favorites = {"Alice", "Борис"};
    EXPECT_EQ(MatchFavorites(favorites, {"alice", "Alice", "ALICE", "Alice2", "борис", "Борис", " Борис"}),
              (std::vector<bool>{false, true, false, false, false, true, false}));
    // With no favourites, nothing is ticked.
    EXPECT_EQ(MatchFavorites({}, {"Alice"}), std::vector<bool>{false});
}

// When captions repeat, only the first account with that caption is ticked; a repeated favourite
// does not tick the second.
TEST(SettingsTest, ARepeatedCaptionIsTickedOnlyAtItsFirstAccount) {
    // Two folders whose names the code page turns into the same caption.
    EXPECT_EQ(MatchFavorites({"X?"}, {"bob", "X?", "X?"}), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(MatchFavorites({"X?", "X?"}, {"X?", "X?"}), (std::vector<bool>{true, false}));
    EXPECT_EQ(MatchFavorites({"carol"}, {"X?", "X?"}), (std::vector<bool>{false, false}));
}

// Count 0, a negative Count, or one that does not parse all read as no favourites, even though
// favorite1 is present.
TEST(SettingsTest, CountBelowOneReadsNoFavourite) {
    for (const char* count : {"0", "-3", "junk"}) {
        TempDir dir;
        const auto file = dir.Write("settings.ini", std::string("[Favorites]\nfavorite1=alpha\nCount=") + count + "\n");
        EXPECT_TRUE(LoadSettings(file).favorites.empty()) << count;
    }
}

// The favourites read stop at 1000 entries whatever Count says; every key past favorite1 is
// missing and reads as "#none".
TEST(SettingsTest, HugeCountReadsNoMoreFavouritesThanAListHolds) {
    TempDir dir;
    const auto file = dir.Write("settings.ini", "[Favorites]\nfavorite1=alpha\nCount=2147483647\n");
    const Settings loaded = LoadSettings(file);
    ASSERT_EQ(loaded.favorites.size(), 1000u);
    EXPECT_EQ(loaded.favorites.front(), "alpha");
    EXPECT_EQ(loaded.favorites.back(), "#none");
}

// Saving fewer favourites rewrites Count but leaves the higher-numbered keys in the file; the load
// reads only up to Count, so they stay unread.
TEST(SettingsTest, FewerFavouritesLeaveTheOldKeysInPlaceUnread) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    SaveSettings(Sample(), file);
    Settings none = Sample();
    none.favorites.clear();
    SaveSettings(none, file);
    EXPECT_EQ(RawKey(file, "Favorites", "Count"), "0");
    EXPECT_EQ(RawKey(file, "Favorites", "favorite1"), "Анна_Петрова");
    EXPECT_EQ(RawKey(file, "Favorites", "favorite3"), "ёжик");
    EXPECT_TRUE(LoadSettings(file).favorites.empty());
}

// The parent folder is missing, so the save throws with a nonzero system code and a message naming
// the file, and no file appears.
TEST(SettingsTest, RefusedSaveNamesTheFile) {
    TempDir dir;
    const auto file = dir.Path() / "Marlox" / "settings.ini";
    try {
        SaveSettings(Sample(), file);
        FAIL() << "the save into a missing folder succeeded";
    } catch (const ProfileWriteError& error) {
        // The system's own code: Windows' differs from POSIX's errno.
        EXPECT_TRUE(error.code());
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + platform::PathToUtf8(file));
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Write permission is removed for everyone; the save must throw, and both the bytes and the loaded
// values must stay as they were.
TEST(SettingsTest, ReadOnlyFileRefusesTheSaveAndKeepsItsKeys) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    SaveSettings(Sample(), file);
    const std::string before = FileBytes(file);
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    Settings changed = Sample();
    changed.follows = 1;
    EXPECT_THROW(SaveSettings(changed, file), ProfileWriteError);
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_EQ(LoadSettings(file), Sample());
    // Gives the owner write permission back, so the temporary folder can be removed.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

}  // namespace
}  // namespace marlox
