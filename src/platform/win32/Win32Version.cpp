// The FileVersion string of an executable's version resource.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/Win32Text.h"

namespace marlox::platform {

std::string GetFileVersionString(const std::filesystem::path& fileName) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(fileName.c_str(), &ignored);
    // Zero means no version resource or an unreadable file; the result is then an empty string.
    if (size == 0) return {};
    std::vector<BYTE> info(size);
    if (GetFileVersionInfoW(fileName.c_str(), 0, size, info.data()) == 0) return {};

    void* translation = nullptr;
    UINT translationBytes = 0;
    if (VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &translation, &translationBytes) == 0 ||
        translation == nullptr || translationBytes < 2 * sizeof(WORD)) {
        return {};
    }
    // Only the first language and code-page pair is used to name the string block; further pairs
    // are not tried.
    const auto* pair = static_cast<const WORD*>(translation);  // language, then code page
    wchar_t key[64];
    // Each half becomes four hex digits, so language 0x0409 with code page 0x04B0 names the block
    // 040904B0.
    std::swprintf(key, std::size(key), L"\\StringFileInfo\\%04X%04X\\FileVersion", static_cast<unsigned>(pair[0]),
                  static_cast<unsigned>(pair[1]));

    void* value = nullptr;
    UINT valueChars = 0;
    if (VerQueryValueW(info.data(), key, &value, &valueChars) == 0 || value == nullptr) return {};
    // The string ends at its terminating zero, within the length reported.
    std::wstring_view text(static_cast<const wchar_t*>(value), valueChars);
    // find returns npos when no zero is present, and substr then keeps the whole reported length.
    text = text.substr(0, text.find(L'\0'));
    return win32::WideToUtf8(text);
}

}  // namespace marlox::platform
