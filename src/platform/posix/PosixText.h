#pragma once
// Text helpers the POSIX layer shares between its files; not part of the
// platform interface.

#include <string>
#include <string_view>

#include "platform/Utf8Codec.h"
#include "platform/platform.h"

namespace marlox::platform::posix {

// Bytes as valid UTF-8; each maximal ill-formed subpart becomes one U+FFFD.
using platform::SanitizeUtf8;

// UTF-8 text in `codePage`; what the code page lacks, and what is no valid
// UTF-8, becomes its default character.
std::string FromUtf8(std::string_view utf8, const CodePage& codePage);

// The codeset of the user's LC_CTYPE locale as nl_langinfo names it, read
// without touching the process's global locale.
std::string LocaleCodeset();

// The code page file names are written in: the locale's codeset, except that
// the plain C locale (ASCII) says nothing about file names, so UTF-8 is taken.
const CodePage& FileNameCodePage();

}  // namespace marlox::platform::posix
