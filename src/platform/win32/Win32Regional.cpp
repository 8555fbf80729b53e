// The user's date and time formats and the local clock on Windows.

#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/Win32Text.h"

namespace marlox::platform {

namespace {

std::wstring UserLocaleText(LCTYPE item) {
    wchar_t buffer[128] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, buffer, static_cast<int>(std::size(buffer)));
    if (length <= 1) return {};  // the count includes the terminating zero
    return std::wstring(buffer, static_cast<std::size_t>(length - 1));
}

}  // namespace

RegionalFormat UserRegionalFormat() {
    RegionalFormat format;
    const std::wstring pattern = UserLocaleText(LOCALE_SSHORTDATE);
    if (!pattern.empty()) format.shortDatePattern = win32::WideToUtf8(pattern);
    const std::wstring separator = UserLocaleText(LOCALE_STIME);
    // One ASCII character is all the time parser can use.
    if (separator.size() == 1 && separator[0] > L' ' && separator[0] < 0x7F) {
        format.timeSeparator = static_cast<char>(separator[0]);
    }
    return format;
}

LocalDateTime LocalNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    LocalDateTime result;
    result.year = now.wYear;
    result.month = now.wMonth;
    result.day = now.wDay;
    result.hour = now.wHour;
    result.minute = now.wMinute;
    result.second = now.wSecond;
    result.millisecond = now.wMilliseconds;
    return result;
}

}  // namespace marlox::platform
