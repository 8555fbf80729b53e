#pragma once
// How a settings integer is read from its text, the way the settings file has
// always been read: "0x1F", "$1F" and "x1F" are hexadecimal, blanks may lead,
// a sign may come first.

#include <cstdint>
#include <optional>
#include <string_view>

namespace marlox {

// The 32-bit integer `text` holds; nullopt for any other text (empty, words,
// trailing characters, out of range).
std::optional<std::int32_t> ParseProfileInteger(std::string_view text);

}  // namespace marlox
