/*
 * Loads and saves Settings by walking SettingsTable. Each entry's field points to an int32 or bool
 * member, and std::visit sends it to EntryReader or EntryWriter, which call IniFile's typed reads
 * and writes with the entry's section, key and default. Favourites follow as numbered keys plus a
 * count, then the accounts folder. Defaults fills the same fields from the table without touching
 * any file. The remaining functions clamp values the way the controls show them and tick the list
 * items that favourites name.
 */
#include "shell/Settings.h"

#include <algorithm>
#include <type_traits>

#include "accounts/AccountTable.h"
#include "accounts/ActionKinds.h"
#include "platform/platform.h"
#include "shell/IniFile.h"
#include "shell/SettingsTable.h"

namespace marlox {

namespace {

// For example, 3 gives "favorite3"; load and save both number from 1.
std::string FavoriteKey(std::int32_t number) { return std::string(kFavoriteKeyPrefix) + std::to_string(number); }

// Reading or writing one table entry in the Settings field it names.
struct EntryReader {
    const IniFile& file;
    const SettingEntry& entry;
    Settings& settings;
    void operator()(std::int32_t Settings::*field) const {
        settings.*field = file.ReadInteger(entry.section, entry.key, entry.defaultValue);
    }
    void operator()(bool Settings::*field) const {
        // The integer default becomes a bool default: 0 reads as false and any other value as true
        // when the key is missing.
        settings.*field = file.ReadBool(entry.section, entry.key, entry.defaultValue != 0);
    }
};

struct EntryWriter {
    const IniFile& file;
    const SettingEntry& entry;
    const Settings& settings;
    void operator()(std::int32_t Settings::*field) const {
        if (LeftOut(settings.*field)) return;
        file.WriteInteger(entry.section, entry.key, settings.*field);
    }
    void operator()(bool Settings::*field) const {
        if (LeftOut(settings.*field ? 1 : 0)) return;
        file.WriteBool(entry.section, entry.key, settings.*field);
    }
    bool LeftOut(std::int32_t value) const {
        // A key is left out only when all three hold: it is onlyOnceSet, its value equals the
        // default, and the file lacks it. So Chart false (default 0) writes nothing to a file
        // without the key, but once the file holds Chart=1, a false is written back as 0.
        return entry.onlyOnceSet && value == entry.defaultValue && !file.HasKey(entry.section, entry.key);
    }
};

}  // namespace

Settings Settings::Defaults() {
    Settings settings;
    for (const SettingEntry& entry : SettingsTable()) {
        std::visit(
            [&](auto field) {
                using Value = std::remove_reference_t<decltype(settings.*field)>;
                // The cast turns the integer default into the field's own type, so a boolean
                // default of 1 becomes true.
                settings.*field = static_cast<Value>(entry.defaultValue);
            },
            entry.field);
    }
    return settings;
}

Settings LoadSettings(const std::filesystem::path& file) {
    const IniFile ini(file);
    Settings settings;
    for (const SettingEntry& entry : SettingsTable()) std::visit(EntryReader{ini, entry, settings}, entry.field);

    // No list holds more than kMaxAccounts items, so no more favourites can
    // be saved; a larger hand-written count must not keep start-up reading.
    const std::int32_t count =
        std::min(ini.ReadInteger(kFavoritesSection, kFavoriteCountKey, kFavoriteCountDefault), kMaxAccounts);
    // A negative count never enters the loop, so no favourites are read.
    for (std::int32_t k = 1; k <= count; ++k) {
        // A missing key below the count reads as kFavoriteDefault instead of being skipped, so the
        // list keeps the count's length.
        settings.favorites.push_back(ini.ReadString(kFavoritesSection, FavoriteKey(k), kFavoriteDefault));
    }
    settings.accountsFolder = ini.ReadString(kAccountsFolderSection, kAccountsFolderKey, "");
    return settings;
}

void SaveSettings(const Settings& settings, const std::filesystem::path& file) {
    const IniFile ini(file);
    for (const SettingEntry& entry : SettingsTable()) std::visit(EntryWriter{ini, entry, settings}, entry.field);

    std::int32_t k = 0;
    for (const std::string& name : settings.favorites) {
        ++k;
        ini.WriteString(kFavoritesSection, FavoriteKey(k), name);
    }
    // The count always equals the number of names just written, and load reads exactly that many
    // keys, so higher-numbered keys left over are never read back.
    ini.WriteInteger(kFavoritesSection, kFavoriteCountKey, k);
    // Like the other later keys: a file that never held a pick stays as it was.
    if (!settings.accountsFolder.empty() || ini.HasKey(kAccountsFolderSection, kAccountsFolderKey))
        ini.WriteString(kAccountsFolderSection, kAccountsFolderKey, settings.accountsFolder);
}

std::filesystem::path UserSettingsFile() {
    return platform::GetSpecialFolderPath(platform::CSIDL_APPDATA) / "Marlox" / std::string(kSettingsFileName);
}

std::filesystem::path PickedAccountsFolder(const Settings& settings) {
    // An empty text is not converted, so the automatic choice yields an empty path.
    if (settings.accountsFolder.empty()) return {};
    return platform::PathFromUtf8(settings.accountsFolder);
}

int ShownLimit(int limit) { return ClampLimit(limit); }

int ShownMinutes(int minutes) { return std::max(minutes, 1); }

Settings ShownInControls(const Settings& settings) {
    Settings shown = settings;
    for (const ActionKindInfo& kind : kActionKinds) shown.*kind.limit = ShownLimit(shown.*kind.limit);
    for (int HourlyLimits::*field : kHourlyLimitFields) shown.*field = std::max(shown.*field, kHourlyLimitOff);
    shown.autoRefreshMinutes = ShownMinutes(shown.autoRefreshMinutes);
    return shown;
}

std::vector<bool> MatchFavorites(const std::vector<std::string>& favorites, const std::vector<std::string>& captions) {
    std::vector<bool> ticked(captions.size(), false);
    for (const std::string& name : favorites) {
        const auto first = std::find(captions.begin(), captions.end(), name);
        // Two favourites with the same name tick the same item, and a favourite that matches no
        // caption changes nothing.
        if (first != captions.end()) ticked[static_cast<std::size_t>(first - captions.begin())] = true;
    }
    return ticked;
}

}  // namespace marlox
