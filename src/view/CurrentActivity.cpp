#include "view/CurrentActivity.h"

#include <cmath>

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
    const auto add = [&text](const char* piece) {
        if (!text.empty()) text += ", ";
        text += piece;
    };
    if (WithinWindow(account.lastAdd, now)) add("Подписка");
    if (WithinWindow(account.lastDel, now)) add("Отписка");
    if (WithinWindow(account.lastLike, now)) add("Лайки");

    if (text.empty()) return {"Нет активности", kIdleGrey, {}};
    return {text, kActiveGreen, "За последние 3 минуты была активность: " + text};
}

}  // namespace marlox
