#pragma once
// The user's settings as the main window's controls hold them, and the
// settings file they are kept in between runs.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/DailyLimits.h"
#include "accounts/HourlyLimits.h"

namespace marlox {

inline constexpr std::string_view kSettingsFileName = "settings.ini";

// The limits (se1, se2, se3), the hourly limits ("Лимиты в час"), then the
// rest.
struct Settings : DailyLimits, HourlyLimits {
    bool limitShowMsg = false;            // cbLimitShowMsg
    bool limitStop = false;               // cbLimitStop
    bool hideEmptyDays = false;           // cbEmpty
    bool autoRefresh = false;             // cbAutoRefresh
    std::int32_t autoRefreshMinutes = 0;  // seMinute
    bool liveUpdate = false;              // cbLiveUpdate
    bool showChart = false;               // mChart
    // Captions of the ticked account-list items, in list order (UTF-8).
    std::vector<std::string> favorites;
    // The accounts folder picked with "Папка аккаунтов..." (UTF-8); empty:
    // chosen automatically (ChooseAccountsDir).
    std::string accountsFolder;

    // What a first run without a settings file shows.
    static Settings Defaults();

    bool operator==(const Settings&) const = default;
};

// The settings file of the running user, in Marlox's folder below the
// application-data folder.
std::filesystem::path UserSettingsFile();

// The accounts folder `settings` name as picked; empty for automatic.
std::filesystem::path PickedAccountsFolder(const Settings& settings);

// Every key of `file` as read, defaults for what is missing or unreadable;
// never throws. Values come as written in the file: the controls correct them
// as a user's edit would (ShownInControls).
Settings LoadSettings(const std::filesystem::path& file);

// Writes every key, changed or not, in the file's order, favourites then their
// count, then the accounts folder; favourite keys beyond the count stay as they are. Throws
// count; favourite keys beyond the count stay as they are. A later key at its
// default is left out while the file does not hold it (onlyOnceSet). Throws
// ProfileWriteError ("Unable to write to <file>: <reason>") at the first key
// the system refuses; the keys before it stay written.
void SaveSettings(const Settings& settings, const std::filesystem::path& file);

// The values as the controls show them once their change handlers ran: a limit
// below 1 becomes 1, an hourly limit below 0 becomes 0 (off), minutes below 1
// become 1.
Settings ShownInControls(const Settings& settings);
// The same rules for one limit box and for the minutes box, for the handlers.
int ShownLimit(int limit);
int ShownMinutes(int minutes);

// For each caption of the account list, in list order, whether a favourite
// names it exactly, letter case included. Captions can repeat (names that
// differ only in characters the code page lacks); a name then ticks only the
// first account that carries it, the one a lookup by name finds.
std::vector<bool> MatchFavorites(const std::vector<std::string>& favorites, const std::vector<std::string>& captions);

}  // namespace marlox
