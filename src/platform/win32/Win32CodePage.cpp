// Code pages through the system's own conversions.

#include <windows.h>

#include <array>
#include <charconv>

#include "platform/platform.h"
#include "platform/win32/Win32Text.h"

namespace marlox::platform {

namespace {

constexpr wchar_t kReplacementChar = 0xFFFD;

bool IsScalarValue(char32_t ch) { return ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF); }

std::wstring Utf16Of(char32_t ch) {
    if (ch < 0x10000) return std::wstring(1, static_cast<wchar_t>(ch));
    const char32_t offset = ch - 0x10000;
    return {static_cast<wchar_t>(0xD800 + (offset >> 10)), static_cast<wchar_t>(0xDC00 + (offset & 0x3FF))};
}

// Bytes to UTF-16; false when the system finds bytes it cannot decode and
// `strict` asked it to say so.
bool Decode(UINT codePage, std::string_view bytes, bool strict, std::wstring& out) {
    out.clear();
    if (bytes.empty()) return true;
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
    if (size <= 0) return false;
    out.resize(static_cast<std::size_t>(size));
    return MultiByteToWideChar(codePage, flags, bytes.data(), length, out.data(), size) == size;
}

class WindowsCodePage final : public CodePage {
public:
    explicit WindowsCodePage(UINT codePage) : codePage_(codePage) {}

    std::string EncodeChar(char32_t ch) const override {
        if (!IsScalarValue(ch)) return {};
        const std::wstring wide = Utf16Of(ch);
        char buffer[16];
        const int size = WideCharToMultiByte(codePage_, 0, wide.data(), static_cast<int>(wide.size()), buffer,
                                             static_cast<int>(sizeof buffer), nullptr, nullptr);
        if (size <= 0) return {};
        std::string bytes(buffer, static_cast<std::size_t>(size));
        // The default character or a look-alike ("best fit") in its place
        // means the code page lacks it: only an exact round trip counts.
        std::wstring back;
        if (!Decode(codePage_, bytes, true, back) || back != wide) return {};
        return bytes;
    }

    std::string DefaultChar() const override {
        CPINFO info{};
        if (GetCPInfo(codePage_, &info) == 0 || info.DefaultChar[0] == 0) return "?";
        std::string bytes;
        for (BYTE b : info.DefaultChar) {
            if (b == 0) break;
            bytes += static_cast<char>(b);
        }
        return bytes;
    }

    std::string ToUtf8(std::string_view bytes) const override {
        std::wstring wide;
        if (Decode(codePage_, bytes, true, wide)) return win32::WideToUtf8(wide);
        return win32::WideToUtf8(DecodeReplacing(bytes));
    }

    std::string Name() const override { return codePage_ == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(codePage_); }

private:
    // Character by character, so that only what cannot be decoded becomes
    // U+FFFD. Code pages whose characters the system cannot delimit (UTF-8,
    // GB18030, stateful ones) get the system's own replacement.
    std::wstring DecodeReplacing(std::string_view bytes) const {
        std::wstring out;
        CPINFO info{};
        if (codePage_ == CP_UTF8 || GetCPInfo(codePage_, &info) == 0 || info.MaxCharSize > 2) {
            Decode(codePage_, bytes, false, out);
            return out;
        }
        std::size_t i = 0;
        while (i < bytes.size()) {
            std::size_t width = 1;
            if (info.MaxCharSize == 2 && i + 1 < bytes.size() &&
                IsDBCSLeadByteEx(codePage_, static_cast<BYTE>(bytes[i])) != 0) {
                width = 2;
            }
            std::wstring piece;
            if (Decode(codePage_, bytes.substr(i, width), true, piece)) {
                out += piece;
            } else {
                out += kReplacementChar;
            }
            i += width;
        }
        return out;
    }

    UINT codePage_;
};

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string CanonicalName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c != '-' && c != '_') out += AsciiUpper(c);
    }
    return out;
}

bool ParseNumber(std::string_view digits, UINT& value) {
    if (digits.empty()) return false;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size();
}

// "CP1251", "WINDOWS-1251", "1251", "UTF-8" and the usual names of a few
// code pages that have no number in their name.
UINT CodePageNumber(std::string_view name) {
    const std::string canonical = CanonicalName(name);
    struct Alias {
        const char* name;
        UINT codePage;
    };
    static constexpr std::array<Alias, 9> kAliases{{{"UTF8", CP_UTF8},
                                                    {"KOI8R", 20866},
                                                    {"KOI8U", 21866},
                                                    {"ASCII", 20127},
                                                    {"USASCII", 20127},
                                                    {"ISO88591", 28591},
                                                    {"ISO88595", 28595},
                                                    {"SHIFTJIS", 932},
                                                    {"GB18030", 54936}}};
    for (const Alias& alias : kAliases) {
        if (canonical == alias.name) return alias.codePage;
    }
    UINT number = 0;
    for (std::string_view prefix : {"CP", "WINDOWS", "IBM", ""}) {
        if (std::string_view(canonical).substr(0, prefix.size()) == prefix &&
            ParseNumber(std::string_view(canonical).substr(prefix.size()), number)) {
            return number;
        }
    }
    return 0;
}

}  // namespace

std::unique_ptr<CodePage> OpenCodePage(std::string_view name) {
    const UINT number = CodePageNumber(name);
    // 0 to 3 stand for "whatever the system uses", not for a code page.
    if (number <= CP_THREAD_ACP || IsValidCodePage(number) == 0) return nullptr;
    auto page = std::make_unique<WindowsCodePage>(number);
    // Only 8-bit code pages that keep ASCII as it is (not UTF-16 and the like).
    if (page->EncodeChar(U'?') != "?" || page->EncodeChar(U'A') != "A") return nullptr;
    return page;
}

const CodePage& SystemCodePage() {
    static const WindowsCodePage page(GetACP());
    return page;
}

}  // namespace marlox::platform
