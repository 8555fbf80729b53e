// The arguments from the UTF-16 command line rather than the C runtime's
// ANSI `argv`.

// windows.h first: the shell's headers build on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "platform/platform.h"
#include "platform/win32/Win32Text.h"

namespace marlox::platform {

namespace {

class ArgumentList {
public:
    ArgumentList() : list_(CommandLineToArgvW(GetCommandLineW(), &count_)) {}
    ~ArgumentList() {
        if (list_ != nullptr) LocalFree(list_);
    }
    ArgumentList(const ArgumentList&) = delete;
    ArgumentList& operator=(const ArgumentList&) = delete;

    int Count() const { return list_ != nullptr ? count_ : -1; }
    const wchar_t* operator[](int i) const { return list_[i]; }

private:
    int count_ = 0;
    LPWSTR* list_;
};

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    std::vector<std::string> args;
    const ArgumentList wide;
    // The shell splits the command line by nearly the rules the C runtime
    // used for `argv`; should the two disagree on the count, `argv` is taken.
    if (wide.Count() == argc) {
        for (int i = 0; i < argc; ++i) args.push_back(win32::WideToUtf8(wide[i]));
        return args;
    }
    const CodePage& ansi = SystemCodePage();
    for (int i = 0; i < argc; ++i) args.push_back(argv[i] != nullptr ? ansi.ToUtf8(argv[i]) : std::string());
    return args;
}

}  // namespace marlox::platform
