// Which hold a log takes: inside the Wine prefix it lies in, under its
// Windows name there, or the native one. Prefixes are laid out in a
// temporary folder; a prefix is a folder with Wine's system.reg.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "limits/LogHoldPlace.h"
#include "platform/platform.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

using testing::TempDir;

struct PlaceCase {
    const char* name;
    const char* log;          // relative to the temporary folder, UTF-8
    const char* prefix;       // expected, relative; nullptr: the native hold
    const char* windowsPath;  // expected
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class LogHoldPlaceTest : public ::testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override {
        for (const char* prefix : {"home/.wine", "home/.wine/drive_c/games/inner"}) {
            dir_.Write(std::filesystem::path(prefix) / "system.reg", "WINE REGISTRY Version 2\n");
        }
        // drive_c without Wine's registry beside it: no prefix.
        std::filesystem::create_directories(dir_.Path() / "backup" / "drive_c");
    }
    std::filesystem::path At(const char* relative) const { return dir_.Path() / platform::PathFromUtf8(relative); }

    TempDir dir_;
};

TEST_P(LogHoldPlaceTest, NamesThePrefixAndTheWindowsPath) {
    const PlaceCase& c = GetParam();
    const std::optional<WinePlace> place = WinePlaceOf(At(c.log));
    if (c.prefix == nullptr) {
        EXPECT_FALSE(place.has_value()) << place->windowsPath;
        return;
    }
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->prefix, At(c.prefix));
    EXPECT_EQ(place->windowsPath, c.windowsPath);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, LogHoldPlaceTest,
    ::testing::Values(PlaceCase{"AccountInRoaming",
                                "home/.wine/drive_c/users/anna/AppData/Roaming/Korvex/Accounts/bob/Log.txt",
                                "home/.wine", R"(C:\users\anna\AppData\Roaming\Korvex\Accounts\bob\Log.txt)"},
                      PlaceCase{"CyrillicAndBlanks",
                                "home/.wine/drive_c/users/anna/Application Data/Korvex/Accounts/Вася Пупкин/Log.txt",
                                "home/.wine", R"(C:\users\anna\Application Data\Korvex\Accounts\Вася Пупкин\Log.txt)"},
                      PlaceCase{"ThroughADosDevicesDrive", "home/.wine/dosdevices/d:/logs/Log.txt", "home/.wine",
                                R"(D:\logs\Log.txt)"},
                      PlaceCase{"DotDotInsideThePath", "home/.wine/drive_c/users/../users/anna/Log.txt", "home/.wine",
                                R"(C:\users\anna\Log.txt)"},
                      PlaceCase{"ThePrefixInsideAnotherCounts", "home/.wine/drive_c/games/inner/drive_c/Log.txt",
                                "home/.wine/drive_c/games/inner", R"(C:\Log.txt)"},
                      PlaceCase{"DriveCWithoutRegistryIsNative", "backup/drive_c/users/anna/Log.txt", nullptr, ""},
                      PlaceCase{"OutsideAnyPrefixIsNative", "home/.config/Korvex/Accounts/bob/Log.txt", nullptr, ""},
                      PlaceCase{"ThePrefixFolderItselfIsNative", "home/.wine/Log.txt", nullptr, ""}),
    testing::CaseName<PlaceCase>);

}  // namespace
}  // namespace marlox
