#pragma once
// UTF-8 decoding the way the Unicode Standard recommends and WHATWG decoders
// do: each maximal subpart of an ill-formed sequence becomes one U+FFFD.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace marlox {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes one character at `p` (with `n` > 0 bytes available) and returns the
// number of bytes it took; `out` is U+FFFD for an ill-formed subpart.
std::size_t DecodeUtf8Char(const unsigned char* p, std::size_t n, char32_t& out);

std::u32string DecodeUtf8(std::string_view bytes);
std::u16string DecodeUtf8ToUtf16(std::string_view bytes);
void AppendUtf8(std::string& out, char32_t ch);
std::string EncodeUtf8(std::u32string_view text);
// Bytes as valid UTF-8, with U+FFFD for what is ill-formed.
std::string SanitizeUtf8(std::string_view bytes);

}  // namespace marlox
