#pragma once
// UTF-8 text as the program reads and writes it, over the one decoder in
// platform/Utf8Codec.h: each maximal subpart of an ill-formed sequence
// becomes one U+FFFD.

#include <string>
#include <string_view>

#include "platform/Utf8Codec.h"

namespace marlox {

using platform::AppendUtf8;
using platform::kReplacementChar;
using platform::SanitizeUtf8;

std::u32string DecodeUtf8(std::string_view bytes);
std::u16string DecodeUtf8ToUtf16(std::string_view bytes);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace marlox
