#include "platform/platform.h"

namespace marlox::platform {

std::string ErrorText(const std::error_code& error) {
    // strerror speaks the locale's charset.
    std::string text = SystemCodePage().ToUtf8(error.message());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace marlox::platform
