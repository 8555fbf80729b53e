#pragma once
// Program versions: four non-negative whole numbers separated by ".".

#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace marlox {

class VersionNumber {
public:
    // The version `text` names, pieces as SplitByDelimiter(".") gives them;
    // nullopt unless there are exactly four and each is digits only. Numbers
    // of any length compare correctly.
    static std::optional<VersionNumber> Parse(std::string_view text);

    // Component by component, each as a whole number: 1.10.0.0 > 1.2.0.0.
    std::strong_ordering operator<=>(const VersionNumber& other) const;
    bool operator==(const VersionNumber& other) const { return (*this <=> other) == 0; }

private:
    std::array<std::string, 4> parts_;  // digits without leading zeros ("0" for zero)
};

// Whether `offered` is a later version than `own`; false unless both are
// four-number versions.
bool IsNewerVersion(std::string_view own, std::string_view offered);

}  // namespace marlox
