/*
 * Restarts the tasks of stopped accounts after a pause. Poll first schedules each newly stopped
 * account, then tries it once due, and forgets any account that runs again.
 */
#include "TaskRestarter.h"

namespace marlox::sim {

TaskRestarter::TaskRestarter(double pauseSeconds) : pause_(pauseSeconds) {}

void TaskRestarter::Poll(std::vector<AccountLog>& accounts, double elapsed,
                         const std::function<bool(AccountLog&)>& restart) {
    for (AccountLog& account : accounts) {
        if (!account.Stopped()) {
            due_.erase(account.Index());
            continue;
        }
        // Seeing a stop only schedules a try: an account seen stopped at 10 with a pause of 5 is
        // first tried at 15.
        const auto [at, noticed] = due_.try_emplace(account.Index(), elapsed + pause_);
        if (noticed || elapsed < at->second) continue;
        if (restart(account)) {
            due_.erase(at);
        } else {
            at->second = elapsed + pause_;
        }
    }
}

}  // namespace marlox::sim
