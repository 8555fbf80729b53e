#pragma once
// Handlers for the common kinds of option value: where it goes and how it is
// checked on the way. The standard library only.

#include <charconv>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/OptionParser.h"

namespace marlox::cli {

// The whole of `text` as a number; none when anything is left over.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Stores a number that `fits` in `target` (a Number or an optional one);
// anything else fails with "`message`: VALUE".
template <typename Number, typename Target>
ValueHandler StoreNumber(Target& target, std::function<bool(Number)> fits, std::string message) {
    return [&target, fits = std::move(fits), message = std::move(message)](const std::string& value) {
        const std::optional<Number> number = ParseNumber<Number>(value);
        if (!number || !fits(*number)) throw OptionError(message + ": " + value);
        target = *number;
    };
}

// Stores the value as given; an empty one fails with `emptyMessage` when
// that is set.
template <typename Target>
ValueHandler StoreText(Target& target, std::string emptyMessage = {}) {
    return [&target, emptyMessage = std::move(emptyMessage)](const std::string& value) {
        if (value.empty() && !emptyMessage.empty()) throw OptionError(emptyMessage);
        target = value;
    };
}

}  // namespace marlox::cli
