#include <dlfcn.h>

#include <system_error>

#include "platform/platform.h"

namespace marlox::platform {

void* ModuleSymbol(const std::filesystem::path& path, const char* symbol, std::string& error) noexcept {
    // Never closed: what the library hands out may be used until the end.
    void* const module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = dlerror();
        error = reason ? reason : "cannot load " + path.string();
        return nullptr;
    }
    void* const address = dlsym(module, symbol);
    if (!address) error = path.string() + ": no " + symbol;
    return address;
}

std::filesystem::path ProgramFile() {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored);
}

}  // namespace marlox::platform
