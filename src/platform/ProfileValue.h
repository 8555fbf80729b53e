#pragma once
// How a value stands on its "key=value" line of an INI file. Readers drop the
// blanks around a value and one pair of enclosing quotes, so a value that
// would lose something that way is written inside double quotes.

#include <string>
#include <string_view>
#include <system_error>

namespace marlox::platform::profile {

inline bool IsProfileBlank(char c) { return c == ' ' || c == '\t'; }

inline std::string_view TrimProfileBlanks(std::string_view text) {
    while (!text.empty() && IsProfileBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsProfileBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The value as a reader takes it from the text after "=".
inline std::string_view UnquoteProfileValue(std::string_view raw) {
    std::string_view value = TrimProfileBlanks(raw);
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'')) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// The text to put after "=" so that UnquoteProfileValue gives `value` back.
inline std::string QuoteProfileValue(std::string_view value) {
    if (UnquoteProfileValue(value) == value) return std::string(value);
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += '"';
    quoted += value;
    quoted += '"';
    return quoted;
}

// A line break or a NUL would end the line early.
inline bool FitsOnOneLine(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Names a reader finds again: not empty, no blanks around them, and nothing
// that would end them early or make a key line look like a section.
inline bool IsValidSectionName(std::string_view name) {
    return !name.empty() && FitsOnOneLine(name) && name.find(']') == std::string_view::npos &&
           TrimProfileBlanks(name) == name;
}

inline bool IsValidKeyName(std::string_view name) {
    return !name.empty() && FitsOnOneLine(name) && name.find('=') == std::string_view::npos && name.front() != '[' &&
           TrimProfileBlanks(name) == name;
}

// Whether a write of `value` under `section`/`key` can be stored so it reads
// back the same; sets `error` when it cannot.
inline bool CheckWritable(std::string_view section, std::string_view key, std::string_view value,
                          std::error_code& error) {
    error.clear();
    if (!IsValidSectionName(section) || !IsValidKeyName(key) || !FitsOnOneLine(value)) {
        error = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    return true;
}

}  // namespace marlox::platform::profile
