// INI files through the system's private-profile functions. A write edits a
// copy beside the file and moves it over the original, so the file is never
// left half-written.

#include <windows.h>

#include <vector>

#include "platform/ProfileValue.h"
#include "platform/platform.h"
#include "platform/win32/Win32TempFile.h"
#include "platform/win32/Win32Text.h"

namespace marlox::platform {

namespace {

// A new file starts with the UTF-16 byte-order mark: the profile functions then
// keep it in UTF-16, and names outside the ANSI code page survive.
bool StartUnicodeFile(HANDLE handle) {
    static constexpr char kUtf16LeBom[] = {'\xFF', '\xFE'};
    return win32::WriteAllTo(handle, kUtf16LeBom, sizeof kUtf16LeBom);
}

bool HoldsValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                std::string_view value) {
    const std::wstring wideValue = win32::Utf8ToWide(value);
    // A default that differs from the value, and room for one unit more than
    // the value, so that neither a missing key nor a longer value matches.
    const std::wstring absent = L"\x01" + wideValue;
    std::vector<wchar_t> buffer(wideValue.size() + 2, L'\0');
    const DWORD length =
        GetPrivateProfileStringW(win32::Utf8ToWide(section).c_str(), win32::Utf8ToWide(key).c_str(), absent.c_str(),
                                 buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    return std::wstring_view(buffer.data(), length) == wideValue;
}

}  // namespace

std::string ReadPrivateProfileText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                                   std::string_view defaultValue, std::size_t maxChars) {
    const std::filesystem::path full = win32::FullPath(file);
    const std::wstring wideSection = win32::Utf8ToWide(section);
    const std::wstring wideKey = win32::Utf8ToWide(key);
    const std::wstring wideDefault = win32::Utf8ToWide(defaultValue);
    const std::size_t capacity = maxChars < 0x7FFFFFFEu ? maxChars + 1 : 0x7FFFFFFFu;
    std::vector<wchar_t> buffer(capacity, L'\0');
    DWORD length = GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), wideDefault.c_str(), buffer.data(),
                                            static_cast<DWORD>(buffer.size()), full.c_str());
    // A cut through a surrogate pair leaves half a character: drop it.
    if (length > 0 && buffer[length - 1] >= 0xD800 && buffer[length - 1] <= 0xDBFF) --length;
    return win32::WideToUtf8(std::wstring_view(buffer.data(), length));
}

bool WritePrivateProfileText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                             std::string_view value, std::error_code& error) {
    if (!profile::CheckWritable(section, key, value, error)) return false;
    const std::filesystem::path target = win32::FullPath(file);
    if (!win32::IsReplaceable(target, error)) return false;
    // A file that already holds the value is left alone: the same outcome
    // without a copy and a replacement per unchanged key.
    if (HoldsValue(target, section, key, value)) return true;

    std::wstring copy;
    const HANDLE handle = win32::CreateFileBeside(target, copy);
    if (handle == INVALID_HANDLE_VALUE) {
        error = win32::LastErrorCode();
        return false;
    }
    const bool exists = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool started = exists || StartUnicodeFile(handle);
    CloseHandle(handle);
    const bool copied = started && (!exists || CopyFileW(target.c_str(), copy.c_str(), FALSE) != 0);
    if (!copied) {
        error = win32::LastErrorCode();
        win32::Discard(copy);
        return false;
    }
    // The copy carries the original's attributes; it must stay writable.
    SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);

    const std::wstring wideValue = win32::Utf8ToWide(profile::QuoteProfileValue(value));
    if (WritePrivateProfileStringW(win32::Utf8ToWide(section).c_str(), win32::Utf8ToWide(key).c_str(),
                                   wideValue.c_str(), copy.c_str()) == 0 ||
        !win32::ReplaceWith(copy, target)) {
        error = win32::LastErrorCode();
        win32::Discard(copy);
        return false;
    }
    return true;
}

}  // namespace marlox::platform
