/*
 * Parses four-part dotted versions into digit strings without leading zeros and orders them part
 * by part, first by length and then digit by digit, so numbers longer than any integer type still
 * compare. IsNewerVersion joins Parse and this ordering.
 */
#include "shell/VersionNumber.h"

#include <algorithm>

#include "shell/SplitByDelimiter.h"

namespace marlox {

namespace {

bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string WithoutLeadingZeros(std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    // Stripping makes equal numbers equal strings: "007" and "7" both become "7", and "000"
    // becomes "0". The size-first comparison in operator<=> depends on this.
    return first == std::string_view::npos ? "0" : std::string(digits.substr(first));
}

}  // namespace

std::optional<VersionNumber> VersionNumber::Parse(std::string_view text) {
    const std::vector<std::string> pieces = SplitByDelimiter(".", text);
    // Any other piece count rejects the text; "1.2.3" and "1.2.3.4.5" both give nullopt.
    if (pieces.size() != 4) return std::nullopt;
    VersionNumber version;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // An empty piece does not count as digits, so a piece left empty by the split also rejects
        // the text.
        if (!IsDigits(pieces[i])) return std::nullopt;
        version.parts_[i] = WithoutLeadingZeros(pieces[i]);
    }
    return version;
}

std::strong_ordering VersionNumber::operator<=>(const VersionNumber& other) const {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        // Same-length digit strings compare as their numbers do.
        if (const auto bySize = parts_[i].size() <=> other.parts_[i].size(); bySize != 0) return bySize;
        if (const int byDigits = parts_[i].compare(other.parts_[i]); byDigits != 0) {
            return byDigits < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
        }
    }
    return std::strong_ordering::equal;
}

bool IsNewerVersion(std::string_view own, std::string_view offered) {
    const auto ownVersion = VersionNumber::Parse(own);
    const auto offeredVersion = VersionNumber::Parse(offered);
    // If either text does not parse, the result is false, so a malformed own or offered version
    // never offers an update.
    return ownVersion && offeredVersion && *offeredVersion > *ownVersion;
}

}  // namespace marlox
