/*
 * Parses a settings integer in this order: optional leading blanks, an optional sign, an optional
 * hex prefix ($, x, or 0x after the sign), then digits of the chosen base with nothing after them.
 * A "0x" at the very start of the whole text is first rewritten to "$", so the later prefix check
 * handles it; that leaves no room for blanks or a sign after it. The magnitude is built up in 64
 * bits and refused as soon as it passes 2^31.
 */
#include "shell/ProfileInteger.h"

#include <limits>
#include <string>

namespace marlox {

namespace {

int DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    // Gives -1 for any non-digit and for a digit not valid in the base; for example, 'a' in base
    // 10 maps to 10, which is not below 10, so it gives -1.
    return value < base ? value : -1;
}

bool IsX(char c) { return c == 'x' || c == 'X'; }

}  // namespace

std::optional<std::int32_t> ParseProfileInteger(std::string_view text) {
    // A text that begins with "0x" is hexadecimal as a whole: no blank or
    // sign may follow the prefix.
    std::string rewritten;
    // Requiring more than two characters leaves "0x" alone as it is; the later 0x branch then
    // takes it, finds no digits and fails.
    if (text.size() > 2 && text[0] == '0' && IsX(text[1])) {
        rewritten.assign(1, '$').append(text.substr(2));
        text = rewritten;
    }

    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && (text[i] == '$' || IsX(text[i]))) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && IsX(text[i + 1])) {
        base = 16;
        i += 2;
    }
    // A text that is only blanks, a sign or a prefix has no digits and is rejected.
    if (i == text.size()) return std::nullopt;

    // One past the largest magnitude: 2^31 is allowed only with a minus.
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0) return std::nullopt;
        magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checking after every digit keeps the magnitude at most 2^31 before the next multiply by
        // 16, far from 64-bit overflow.
        if (magnitude > kLimit) return std::nullopt;
    }
    // For "-2147483648" the magnitude is 2^31, and its negation fits int32 exactly.
    if (negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    // "2147483648" arrives here with magnitude 2^31, which is out of range without a minus.
    if (magnitude == kLimit) return std::nullopt;
    return static_cast<std::int32_t>(magnitude);
}

}  // namespace marlox
