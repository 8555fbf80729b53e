#pragma once
// The C library's date and time formats (strftime conversions) read as the
// program's regional format. Pure text work, so it can be tested without
// touching the machine's locale.

#include <string>
#include <string_view>

namespace marlox::platform::posix {

// A short date pattern with the letters d, M and y ("%d.%m.%Y" gives
// "dd.MM.yyyy"); empty when the format holds something such a pattern cannot
// say (month names, week days, eras, literal letters) or lacks day, month or
// year.
std::string PatternFromStrftime(std::string_view format);

// The separator between the fields of a time format: the first ASCII
// punctuation after a field ("%H.%M.%S" gives '.'); ':' for %T, %R and %r,
// and when the format shows none.
char TimeSeparatorFromStrftime(std::string_view format);

}  // namespace marlox::platform::posix
