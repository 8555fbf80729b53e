#include "view/CurrentActivity.h"

#include <cmath>

#include "accounts/ActionKinds.h"

namespace marlox {

namespace {

constexpr double kMillisecondsPerDay = kSecondsPerDay * 1000.0;
constexpr long long kWindowMilliseconds = 180 * 1000;

// Ages are compared in whole milliseconds, the clock's resolution, so that an
// action exactly 180 seconds old is out of the window despite rounding in the
// day fractions.
bool WithinWindow(TDateTime moment, TDateTime now) {
    const long long ageMs = std::llround((now - moment) * kMillisecondsPerDay);
    return ageMs < kWindowMilliseconds;
}

}  // namespace

ActivityLine CurrentActivity(const TAccounts& account, TDateTime now) {
    std::string text;
    for (const ActionKindInfo& kind : kActionKinds) {
        if (!WithinWindow(account.*kind.lastMoment, now)) continue;
        if (!text.empty()) text += ", ";
        text += kind.activityWord;
    }

    if (text.empty()) return {"Нет активности", kIdleGrey, {}};
    return {text, kActiveGreen, "За последние 3 минуты была активность: " + text};
}

}  // namespace marlox
