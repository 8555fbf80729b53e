#pragma once
// UTF-8 read the way the Unicode Standard recommends and WHATWG decoders do:
// each maximal subpart of an ill-formed sequence becomes one U+FFFD. Plain
// standard C++, so every operating system's layer and the rest of the
// program share the one decoder.

#include <cstddef>
#include <string>
#include <string_view>

namespace marlox::platform {

inline constexpr char32_t kReplacementChar = 0xFFFD;

struct Utf8Char {
    char32_t value = 0;      // kReplacementChar for an ill-formed subpart
    std::size_t length = 1;  // the bytes it took
    bool wellFormed = true;
};

// The character at `p`, where `n` > 0 bytes are available. An ill-formed
// subpart takes only the bytes that could still have begun a valid sequence.
Utf8Char DecodeUtf8Char(const unsigned char* p, std::size_t n);

// Neither a surrogate nor above U+10FFFF.
constexpr bool IsScalarValue(char32_t ch) { return ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF); }

void AppendUtf8(std::string& out, char32_t ch);

// Bytes as valid UTF-8, with one U+FFFD for each maximal ill-formed subpart.
std::string SanitizeUtf8(std::string_view bytes);

}  // namespace marlox::platform
