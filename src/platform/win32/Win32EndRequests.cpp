#include <windows.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "platform/platform.h"

namespace marlox::platform {

namespace {

// The handler runs on a thread of its own that the system starts.
std::atomic<bool> requested{false};
std::atomic<bool> catching{false};

BOOL WINAPI NoteEndRequest(DWORD event) {
    requested.store(true);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The process ends as soon as this returns. Waiting gives the window
        // its close and the settings their write; the program's own end, or
        // the system's time limit at worst, ends the wait.
        Sleep(INFINITE);
    }
    return TRUE;
}

class Win32EndRequests final : public EndRequests {
public:
    Win32EndRequests() {
        requested.store(false);
        if (!SetConsoleCtrlHandler(NoteEndRequest, TRUE)) {
            throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "SetConsoleCtrlHandler");
        }
    }
    ~Win32EndRequests() override {
        SetConsoleCtrlHandler(NoteEndRequest, FALSE);
        catching.store(false);
    }
    Win32EndRequests(const Win32EndRequests&) = delete;
    Win32EndRequests& operator=(const Win32EndRequests&) = delete;

    bool Take() override { return requested.exchange(false); }
};

}  // namespace

std::unique_ptr<EndRequests> CatchEndRequests() {
    if (catching.exchange(true)) throw std::logic_error("CatchEndRequests: requests are caught already");
    try {
        return std::make_unique<Win32EndRequests>();
    } catch (...) {
        catching.store(false);
        throw;
    }
}

}  // namespace marlox::platform
