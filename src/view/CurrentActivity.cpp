#include "view/CurrentActivity.h"

#include "accounts/ActionKinds.h"

namespace marlox {

namespace {

// An action exactly this old is out of the line.
constexpr int kWindowSeconds = 180;

}  // namespace

ActivityLine CurrentActivity(const TAccounts& account, TDateTime now) {
    std::string text;
    for (const ActionKindInfo& kind : kActionKinds) {
        if (!IsWithinLastSeconds(account.*kind.lastMoment, now, kWindowSeconds)) continue;
        if (!text.empty()) text += ", ";
        text += kind.activityWord;
    }

    if (text.empty()) return {"Нет активности", kIdleGrey, {}};
    return {text, kActiveGreen, "За последние 3 минуты была активность: " + text};
}

}  // namespace marlox
