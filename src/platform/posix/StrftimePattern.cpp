/*
 * Turns C library strftime formats into the program's own date pattern letters and time separator.
 * PatternFromStrftime walks the format one character at a time, copies punctuation, turns each
 * conversion into d, M or y letters and counts the day, month and year fields.
 * TimeSeparatorFromStrftime looks for the first punctuation that follows a field. Both rely on
 * ReadConversion to step over the flags and the O modifier after each '%'.
 */
#include "platform/posix/StrftimePattern.h"

namespace marlox::platform::posix {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsAsciiPunctuation(char c) {
    // These are the four ASCII ranges between digits and letters, so a space, digit or letter is
    // never taken as a separator.
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// One conversion after its '%': GNU flags and the O modifier (other digits,
// same value) are stepped over; the E modifier (eras) is not. Returns the
// conversion letter and moves `i` past it, or '\0' at the end of the text.
char ReadConversion(std::string_view format, std::size_t& i, bool& unpadded) {
    unpadded = false;
    while (i < format.size() &&
           (format[i] == '-' || format[i] == '_' || format[i] == '0' || format[i] == '^' || format[i] == '#')) {
        // Only '-' drops the padding; '_', '0', '^' and '#' are stepped over without effect, so
        // "%-d" gives "d" while "%_d" still gives "dd".
        if (format[i] == '-') unpadded = true;
        ++i;
    }
    if (i < format.size() && format[i] == 'O') ++i;
    if (i >= format.size()) return '\0';
    return format[i++];
}

}  // namespace

std::string PatternFromStrftime(std::string_view format) {
    std::string pattern;
    int days = 0, months = 0, years = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i++];
        if (c != '%') {
            // A literal letter would read as part of the pattern.
            if (IsAsciiLetter(c)) return {};
            pattern += c;
            continue;
        }
        bool unpadded = false;
        switch (ReadConversion(format, i, unpadded)) {
            case 'd':
                pattern += unpadded ? "d" : "dd";
                ++days;
                break;
            case 'e':
                pattern += "d";
                ++days;
                break;
            case 'm':
                pattern += unpadded ? "M" : "MM";
                ++months;
                break;
            case 'Y':
                pattern += "yyyy";
                ++years;
                break;
            case 'y':
                pattern += "yy";
                ++years;
                break;
            case 'D':
                pattern += "MM/dd/yy";
                ++days;
                ++months;
                ++years;
                break;
            case 'F':
                pattern += "yyyy-MM-dd";
                ++days;
                ++months;
                ++years;
                break;
            case '%':
                pattern += '%';
                break;
            default:
                return {};
        }
    }
    // Each field must appear exactly once: "%d.%m.%Y" passes, while "%d/%m" (no year) or "%D %y"
    // (two years) gives an empty pattern.
    if (days != 1 || months != 1 || years != 1) return {};
    return pattern;
}

char TimeSeparatorFromStrftime(std::string_view format) {
    bool afterField = false;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i++];
        if (c == '%') {
            bool unpadded = false;
            const char conversion = ReadConversion(format, i, unpadded);
            if (conversion == 'T' || conversion == 'R' || conversion == 'r') return ':';
            // Only a real field starts the search, so punctuation before the first field is
            // skipped: "(%H:%M)" gives ':' and not '('.
            if (conversion != '%' && conversion != '\0') afterField = true;
            continue;
        }
        if (afterField && IsAsciiPunctuation(c)) return c;
    }
    return ':';
}

}  // namespace marlox::platform::posix
