/*
 * Judges, with no side effects, whether an account's current day is over a daily or hourly limit.
 * OverLimit classifies one action kind. ExceededKindWords walks the kinds in kActionKinds and
 * joins the words of those that are over a limit and have a recent action. DecideLimit first
 * requires the last day record to be today's, then turns the words into a verdict, a warning text
 * and the flags that LimitWatch applies.
 */
#include "limits/LimitCheck.h"

#include "accounts/ActionKinds.h"

namespace marlox {

namespace {

enum class Over { None, Daily, Hourly };

Over OverLimit(const ActionKindInfo& kind, const TDayEvents& day, const HourCounts& hours, const DailyLimits& limits,
               const HourlyLimits& hourly, TDateTime now) {
    // A limit field never stands below 1, an empty one included.
    if (day.*kind.dayCount > ClampLimit(limits.*kind.limit)) return Over::Daily;
    // Reached only when the kind is within its daily limit, so a kind over both limits counts as
    // Daily and its word gets no per-hour suffix.
    if (!HasHourlyLimit(hourly, kind.kind)) return Over::None;
    return hours.Of(HourOf(now), kind.kind) > HourlyLimitOf(hourly, kind.kind) ? Over::Hourly : Over::None;
}

}  // namespace

// Delegates with empty hour counts and default-constructed hourly limits.
std::string ExceededKindWords(const TDayEvents& day, const TAccounts& account, const DailyLimits& limits,
                              TDateTime now) {
    return ExceededKindWords(day, HourCounts{}, account, limits, HourlyLimits{}, now);
}

std::string ExceededKindWords(const TDayEvents& day, const HourCounts& hours, const TAccounts& account,
                              const DailyLimits& limits, const HourlyLimits& hourly, TDateTime now) {
    std::string words;
    for (const ActionKindInfo& kind : kActionKinds) {
        const Over over = OverLimit(kind, day, hours, limits, hourly, now);
        // A kind over its limit is skipped unless its latest action is under 180 seconds old, so
        // an old overrun raises nothing.
        if (over == Over::None || !IsWithinLastSeconds(account.*kind.lastMoment, now, kLimitActivitySeconds)) continue;
        if (!words.empty()) words += ", ";
        words += kind.warningWord;
        if (over == Over::Hourly) words += kPerHourWord;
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
                          const LimitCheckOptions& options, const HourlyLimits& hourly) {
    LimitDecision decision;
    const TDayEvents& last = account.Day(account.DateCount);
    // Only today's record is judged; an earlier last date returns the default NotToday decision
    // without an icon refresh.
    if (DayNumber(last.date) != DayNumber(now)) return decision;

    decision.refreshIcons = true;
    decision.words = ExceededKindWords(last, account.lastDayHours, account, limits, hourly, now);
    if (decision.words.empty()) {
        decision.verdict = LimitVerdict::WithinLimits;
        decision.clearMark = true;
        return decision;
    }

    const platform::CodePage& codePage = options.codePage ? *options.codePage : platform::SystemCodePage();
    decision.warning = {std::string(kLimitWarningCaption),
                        LimitWarningText(codePage.ToUtf8(account.Name), decision.words)};
    // The order counts: an existing mark is checked before an open box. Only a fresh alert sets
    // the mark and applies the lock and box options.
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
