/*
 * Loads a library to find one exported symbol, and finds the running program's own file; failures
 * come back as a null address with error text or as an empty path, never as an exception.
 */
#include <windows.h>

#include <system_error>

#include "platform/platform.h"

namespace marlox::platform {

void* ModuleSymbol(const std::filesystem::path& path, const char* symbol, std::string& error) noexcept {
    try {
        // Never freed: what the library hands out may be used until the end.
        const HMODULE module = LoadLibraryW(path.c_str());
        if (!module) {
            error = ErrorText(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
            return nullptr;
        }
        const FARPROC address = GetProcAddress(module, symbol);
        if (!address) {
            error = std::string("no ") + symbol;
            return nullptr;
        }
        return reinterpret_cast<void*>(address);
    } catch (...) {
        // Any exception while building the text becomes this message, keeping the noexcept
        // promise.
        error = "out of memory";
        return nullptr;
    }
}

std::filesystem::path ProgramFile() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        // A truncated name returns the full buffer size, so only a shorter length is complete; 260
        // units grow to 520, then 1040.
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name);
        }
        name.resize(name.size() * 2);
    }
}

}  // namespace marlox::platform
