#include "cli/CliOptions.h"

#include <iostream>

namespace marlox::cli {

std::optional<DateFormat> ResolveDateFormat(const RegionalOverrides& overrides) {
    platform::RegionalFormat format = platform::UserRegionalFormat();
    if (overrides.datePattern) {
        const std::string& pattern = *overrides.datePattern;
        if (pattern.find('d') == std::string::npos || pattern.find('M') == std::string::npos ||
            pattern.find('y') == std::string::npos) {
            std::cerr << "marlox-cli: --date-format needs d, M and y, as in dd.MM.yyyy\n";
            return std::nullopt;
        }
        format.shortDatePattern = pattern;
    }
    if (overrides.timeSeparator) {
        if (overrides.timeSeparator->size() != 1) {
            std::cerr << "marlox-cli: --time-separator takes one character\n";
            return std::nullopt;
        }
        format.timeSeparator = (*overrides.timeSeparator)[0];
    }
    return DateFormat(format);
}

}  // namespace marlox::cli
