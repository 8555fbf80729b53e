#include "cli/AccountsCommand.h"

#include <iostream>
#include <string>

#include "accounts/Discovery.h"
#include "cli/CliOptions.h"
#include "platform/platform.h"

namespace marlox::cli {

int RunAccountsCommand(int argc, char** argv) {
    std::filesystem::path appData;
    bool appDataGiven = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--appdata" && i + 1 < argc) {
            appData = platform::PathFromUtf8(argv[++i]);
            appDataGiven = true;
        } else {
            std::cerr << "usage: marlox-cli accounts [--appdata DIR]\n";
            return kExitUsage;
        }
    }
    if (!appDataGiven) appData = platform::GetSpecialFolderPath(platform::CSIDL_APPDATA);
    const std::filesystem::path accountsDir = AccountsDirFrom(appData);

    const platform::CodePage& codePage = platform::SystemCodePage();
    AccountTable table;
    const DiscoveryResult found = RefreshAccounts(table, accountsDir, codePage);
    if (!found.folderFound) {
        std::cerr << "marlox-cli accounts: no accounts folder at " << platform::PathToUtf8(accountsDir) << "\n";
        return kExitFailure;
    }
    std::string out;
    for (int i = 0; i < table.AccountCount; ++i) {
        out += std::to_string(i) + ';' + codePage.ToUtf8(table[i].Name) + ';' + platform::PathToUtf8(table[i].FilePath) +
               '\n';
    }
    std::cout << out;
    if (found.ignoredOverCapacity > 0) {
        std::cerr << "marlox-cli accounts: " << found.ignoredOverCapacity << " more folders ignored (at most "
                  << kMaxAccounts << " accounts)\n";
    }
    return kExitOk;
}

}  // namespace marlox::cli
