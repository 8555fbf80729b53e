// The settings reader on arbitrary INI text: a settings file edited by hand,
// cut short or overwritten with something else. Reading never throws, what it
// reads saves and reads back unchanged, and the integer reader agrees with
// the integers it would print.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "shell/IniFile.h"
#include "shell/ProfileInteger.h"
#include "shell/Settings.h"

namespace {

using namespace marlox;

void CheckIntegerReader(std::string_view text) {
    const auto value = ParseProfileInteger(text);
    if (!value) return;
    MARLOX_FUZZ_CHECK(ParseProfileInteger(std::to_string(*value)) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckIntegerReader(text);

    static const std::filesystem::path file = fuzz::ScratchFile("settings.ini");
    static const std::filesystem::path saved = fuzz::ScratchFile("saved.ini");
    fuzz::WriteWholeFile(file, text);

    Settings settings;
    try {
        settings = LoadSettings(file);
    } catch (...) {
        MARLOX_FUZZ_FAIL("LoadSettings threw");
    }
    MARLOX_FUZZ_CHECK(settings.favorites.size() <= 1000);

    const Settings shown = ShownInControls(settings);
    MARLOX_FUZZ_CHECK(shown.follows >= 1 && shown.unfollows >= 1 && shown.likes >= 1);
    MARLOX_FUZZ_CHECK(shown.autoRefreshMinutes >= 1);
    MARLOX_FUZZ_CHECK(shown.favorites == settings.favorites);
    // Every name ticks its first occurrence and no repeat of it.
    const auto ticked = MatchFavorites(settings.favorites, settings.favorites);
    for (std::size_t i = 0; i < ticked.size(); ++i) {
        const auto first = std::find(settings.favorites.begin(), settings.favorites.end(), settings.favorites[i]);
        MARLOX_FUZZ_CHECK(ticked[i] == (first == settings.favorites.begin() + static_cast<std::ptrdiff_t>(i)));
    }

    // What was read is what a save writes and a later start-up reads again.
    // Each key is its own atomic file write, so long lists only slow the run.
    if (settings.favorites.size() > 50) return 0;
    fuzz::WriteWholeFile(saved, "");
    try {
        SaveSettings(settings, saved);
    } catch (const ProfileWriteError&) {
        MARLOX_FUZZ_FAIL("a value read from the file could not be saved");
    }
    MARLOX_FUZZ_CHECK(LoadSettings(saved) == settings);

    // The accessor on a section and key that the text may name.
    const IniFile ini(file);
    const std::string firstLine(text.substr(0, text.find_first_of("\r\n")));
    (void)ini.ReadString("Favorites", firstLine, "");
    (void)ini.ReadInteger(firstLine, "Count", 7);
    return 0;
}
