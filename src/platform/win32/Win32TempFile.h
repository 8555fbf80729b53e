#pragma once
// A new file beside another one, for replacing that one as a whole; not part
// of the platform interface.

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

namespace marlox::platform::win32 {

inline std::error_code LastErrorCode() {
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

// The target's full path, so that a relative name never means the Windows
// folder to the profile functions.
inline std::filesystem::path FullPath(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::path full = std::filesystem::absolute(path, ignored);
    return ignored ? path : full;
}

// Creates an empty file of a name unique to this process and call next to
// `target`; its handle open for writing, or INVALID_HANDLE_VALUE.
inline HANDLE CreateFileBeside(const std::filesystem::path& target, std::wstring& name) {
    static std::atomic<unsigned> counter{0};
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        name = target.wstring() + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(counter.fetch_add(1)) + L".tmp";
        handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return handle;
}

inline bool WriteAllTo(HANDLE handle, const char* bytes, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(size < 0x40000000u ? size : 0x40000000u);
        DWORD done = 0;
        if (WriteFile(handle, bytes, chunk, &done, nullptr) == 0) return false;
        bytes += done;
        size -= done;
    }
    return true;
}

// Moves the finished file over the target, in one step.
inline bool ReplaceWith(const std::wstring& finished, const std::filesystem::path& target) {
    return MoveFileExW(finished.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Removes a file in the making after a failure; the failure's own error stays.
inline void Discard(const std::wstring& name) {
    const DWORD error = GetLastError();
    SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(name.c_str());
    SetLastError(error);
}

// A read-only target, or a folder, refuses its replacement.
inline bool IsReplaceable(const std::filesystem::path& target, std::error_code& error) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        error = std::error_code(ERROR_ACCESS_DENIED, std::system_category());
        return false;
    }
    return true;
}

}  // namespace marlox::platform::win32
