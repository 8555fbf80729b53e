#pragma once
// Starts stopped tasks again after a pause, the way a user restarts a task
// Korvex PRO had to give up. A restart refused again waits another pause.

#include <cstddef>
#include <functional>
#include <map>
#include <vector>

#include "AccountLog.h"

namespace marlox::sim {

class TaskRestarter {
public:
    // `pauseSeconds` after a task is seen stopped, it is started again.
    explicit TaskRestarter(double pauseSeconds);

    // Tries the restarts that are due at `elapsed` (seconds on a steady
    // clock) with `restart`, which returns whether the task runs again.
    void Poll(std::vector<AccountLog>& accounts, double elapsed, const std::function<bool(AccountLog&)>& restart);

private:
    double pause_;
    std::map<std::size_t, double> due_;  // account index -> when its next try is due
};

}  // namespace marlox::sim
