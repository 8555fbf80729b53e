/*
 * Decodes UTF-8 one character at a time, encodes code points back to bytes, and rebuilds byte
 * strings as valid UTF-8. SanitizeUtf8 copies each well-formed sequence as it is and writes one
 * U+FFFD per ill-formed subpart. Its loop advances because DecodeUtf8Char returns a length of at
 * least 1.
 */
#include "platform/Utf8Codec.h"

namespace marlox::platform {

Utf8Char DecodeUtf8Char(const unsigned char* p, std::size_t n) {
    const unsigned char lead = p[0];
    if (lead < 0x80) return {lead, 1, true};
    std::size_t trail = 0;
    char32_t value = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the first trail byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return {kReplacementChar, 1, false};
    }
    for (std::size_t i = 1; i <= trail; ++i) {
        // Returning i takes the lead and only the trail bytes that matched, so the offending byte
        // starts the next decode: E2 82 41 gives U+FFFD of length 2, then 'A'.
        if (i >= n || p[i] < low || p[i] > high) return {kReplacementChar, i, false};
        value = (value << 6) | (p[i] & 0x3F);
        // Only the first trail byte has a narrowed range; later ones take any of 80..BF.
        low = 0x80;
        high = 0xBF;
    }
    return {value, trail + 1, true};
}

void AppendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string SanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Utf8Char ch = DecodeUtf8Char(p + i, bytes.size() - i);
        if (ch.wellFormed) {
            // The source bytes are copied rather than re-encoded, since they already form a valid
            // sequence.
            out.append(bytes.substr(i, ch.length));
        } else {
            AppendUtf8(out, kReplacementChar);
        }
        i += ch.length;
    }
    return out;
}

}  // namespace marlox::platform
