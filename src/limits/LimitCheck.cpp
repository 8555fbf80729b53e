#include "limits/LimitCheck.h"

#include "accounts/ActionKinds.h"

namespace marlox {

std::string ExceededKindWords(const TDayEvents& day, const TAccounts& account, const DailyLimits& limits,
                              TDateTime now) {
    std::string words;
    for (const ActionKindInfo& kind : kActionKinds) {
        // A limit field never stands below 1, an empty one included.
        const bool over = day.*kind.dayCount > ClampLimit(limits.*kind.limit);
        if (!over || !IsWithinLastSeconds(account.*kind.lastMoment, now, kLimitActivitySeconds)) continue;
        if (!words.empty()) words += ", ";
        words += kind.warningWord;
    }
    return words;
}

std::string LimitWarningText(std::string_view nameUtf8, std::string_view words) {
    std::string text = "Аккаунт ";
    text += nameUtf8;
    text += " - превышен лимит по ";
    text += words;
    text += '.';
    return text;
}

LimitDecision DecideLimit(const TAccounts& account, const DailyLimits& limits, TDateTime now,
                          const LimitCheckOptions& options) {
    LimitDecision decision;
    const TDayEvents& last = account.Day(account.DateCount);
    if (DayNumber(last.date) != DayNumber(now)) return decision;

    decision.refreshIcons = true;
    decision.words = ExceededKindWords(last, account, limits, now);
    if (decision.words.empty()) {
        decision.verdict = LimitVerdict::WithinLimits;
        decision.clearMark = true;
        return decision;
    }

    const platform::CodePage& codePage = options.codePage ? *options.codePage : platform::SystemCodePage();
    decision.warning = {std::string(kLimitWarningCaption),
                        LimitWarningText(codePage.ToUtf8(account.Name), decision.words)};
    if (account.isError) {
        decision.verdict = LimitVerdict::AlreadyMarked;
    } else if (options.warningOpen) {
        decision.verdict = LimitVerdict::WarningPending;
    } else {
        decision.verdict = LimitVerdict::Alert;
        decision.showWarning = options.showMessage;
        decision.addLock = options.stopTask;
        decision.setMark = true;
    }
    return decision;
}

}  // namespace marlox
