// Whole-file replacement: a new file beside the old one, moved over it.

#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/Win32TempFile.h"

namespace marlox::platform {

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::error_code& error) {
    error.clear();
    const std::filesystem::path target = win32::FullPath(path);
    // A folder or read-only target stops here, before any temporary file exists.
    if (!win32::IsReplaceable(target, error)) return false;

    std::wstring temporary;
    const HANDLE handle = win32::CreateFileBeside(target, temporary);
    if (handle == INVALID_HANDLE_VALUE) {
        error = win32::LastErrorCode();
        return false;
    }
    // The flush comes before the move, so the target is only replaced by bytes already written
    // out.
    const bool written = win32::WriteAllTo(handle, bytes.data(), bytes.size()) && FlushFileBuffers(handle) != 0;
    if (!written) {
        // The error is taken right after the failing call, before CloseHandle or Discard can
        // change the last error.
        error = win32::LastErrorCode();
        CloseHandle(handle);
        win32::Discard(temporary);
        return false;
    }
    // On a failed close or move the temporary file is discarded, so nothing is left beside the
    // target.
    if (CloseHandle(handle) == 0 || !win32::ReplaceWith(temporary, target)) {
        error = win32::LastErrorCode();
        win32::Discard(temporary);
        return false;
    }
    return true;
}

}  // namespace marlox::platform
