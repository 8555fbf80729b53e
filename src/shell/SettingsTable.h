#pragma once
// The keys of the settings file, their types, defaults and the Settings
// fields they fill: one table, read by both the load and the save.

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "shell/Settings.h"

namespace marlox {

enum class SettingType { Integer, Boolean };

struct SettingEntry {
    std::string_view section;
    std::string_view key;
    SettingType type;
    std::int32_t defaultValue;  // booleans: 1 for true, 0 for false
    std::variant<std::int32_t Settings::*, bool Settings::*> field;
    // A key added after the first settings files were written: at its
    // default it is written only over a value the file already holds, so
    // the file of a user who never changes it stays as it was.
    bool onlyOnceSet = false;
};

// The single-valued keys, in the order both load and save go through them.
std::span<const SettingEntry> SettingsTable();

// The favourites: keys favorite1 … favoriteN of `Favorites`, N in `Count`.
inline constexpr std::string_view kFavoritesSection = "Favorites";
inline constexpr std::string_view kFavoriteKeyPrefix = "favorite";
inline constexpr std::string_view kFavoriteCountKey = "Count";
inline constexpr std::int32_t kFavoriteCountDefault = 0;
inline constexpr std::string_view kFavoriteDefault = "#none";

// The accounts folder the user picked, UTF-8; empty for the automatic choice.
// Written after the favourites' count.
inline constexpr std::string_view kAccountsFolderSection = "Accounts";
inline constexpr std::string_view kAccountsFolderKey = "Folder";

}  // namespace marlox
