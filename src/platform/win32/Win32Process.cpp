// Programs started by Marlox: only needed to reach Wine, so not on Windows.

#include "platform/platform.h"

namespace marlox::platform {

std::unique_ptr<ChildProcess> StartProcess(const ProcessRequest&, std::error_code& error) {
    error = std::make_error_code(std::errc::function_not_supported);
    return nullptr;
}

}  // namespace marlox::platform
