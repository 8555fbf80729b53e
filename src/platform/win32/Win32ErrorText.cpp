#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/Win32Text.h"

namespace marlox::platform {

namespace {

// The system's own wording of a Win32 error code, in UTF-16.
std::wstring SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD length = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer) LocalFree(buffer);
    return text;
}

}  // namespace

std::string ErrorText(const std::error_code& error) {
    std::string text;
    if (error.category() == std::system_category()) {
        text = win32::WideToUtf8(SystemMessage(static_cast<DWORD>(error.value())));
    }
    // The C runtime's strerror, for generic codes and codes the system has no words for.
    if (text.empty()) text = SystemCodePage().ToUtf8(error.message());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace marlox::platform
