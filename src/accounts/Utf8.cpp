/*
 * Converts between UTF-8 bytes and UTF-32 or UTF-16 strings; both decoders step through the bytes
 * one character at a time with platform::DecodeUtf8Char, advancing by the length it reports.
 */
#include "accounts/Utf8.h"

namespace marlox {

std::u32string DecodeUtf8(std::string_view bytes) {
    std::u32string out;
    // One unit per input byte, which is exactly the count for all-ASCII text.
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const platform::Utf8Char ch = platform::DecodeUtf8Char(p + i, bytes.size() - i);
        out.push_back(ch.value);
        i += ch.length;
    }
    return out;
}

std::u16string DecodeUtf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const platform::Utf8Char decoded = platform::DecodeUtf8Char(p + i, bytes.size() - i);
        i += decoded.length;
        char32_t ch = decoded.value;
        // Above the BMP a surrogate pair is written: U+1F600 less 0x10000 is 0xF600, whose top ten
        // bits give 0xD83D and low ten bits 0xDE00.
        if (ch > 0xFFFF) {
            ch -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (ch >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (ch & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(ch));
        }
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t ch : text) AppendUtf8(out, ch);
    return out;
}

}  // namespace marlox
