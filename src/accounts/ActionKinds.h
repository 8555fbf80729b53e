#pragma once
// The kinds of action Korvex PRO logs, and everything that belongs to each:
// the word its log lines carry, the day counter and the latest moment it
// feeds, its daily limit and the words the window shows for it. Every list of
// kinds in the program is a walk over this table, in its order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "accounts/AccountTable.h"
#include "accounts/ActionKind.h"
#include "accounts/DailyLimits.h"
#include "accounts/TDateTime.h"

namespace marlox {

struct ActionKindInfo {
    ActionKind kind;
    std::string_view logWord;  // a log line holding it counts one action
    std::int32_t TDayEvents::*dayCount;
    TDateTime TAccounts::*lastMoment;
    int DailyLimits::*limit;
    std::string_view limitKey;      // the limit's key in the settings file's [Limits]
    std::string_view caption;       // the event table's column
    std::string_view activityWord;  // the "Текущая активность" line
    std::string_view warningWord;   // "превышен лимит по ..."
};

inline constexpr std::array<ActionKindInfo, kActionKindCount> kActionKinds{{
    {ActionKind::Follow, "Подписались", &TDayEvents::countAdd, &TAccounts::lastAdd, &DailyLimits::follows, "Add",
     "Подписки", "Подписка", "подпискам"},
    {ActionKind::Unfollow, "Отписались", &TDayEvents::countDel, &TAccounts::lastDel, &DailyLimits::unfollows, "Del",
     "Отписки", "Отписка", "отпискам"},
    {ActionKind::Like, "Добавлен лайк", &TDayEvents::countLike, &TAccounts::lastLike, &DailyLimits::likes, "Like",
     "Лайки", "Лайки", "лайкам"},
}};

constexpr bool RowsFollowTheKinds() {
    for (std::size_t i = 0; i < kActionKinds.size(); ++i) {
        if (IndexOf(kActionKinds[i].kind) != i) return false;
    }
    return true;
}
static_assert(RowsFollowTheKinds(), "row i of kActionKinds describes ActionKind i");

constexpr const ActionKindInfo& Describe(ActionKind kind) { return kActionKinds[IndexOf(kind)]; }

inline std::int32_t CountOf(const TDayEvents& day, ActionKind kind) { return day.*Describe(kind).dayCount; }

// One more action; a counter at its largest stays there.
inline void CountUp(std::int32_t& count) {
    if (count < std::numeric_limits<std::int32_t>::max()) ++count;
}

// One more action of `kind` on `day`.
inline void CountUp(TDayEvents& day, ActionKind kind) { CountUp(day.*Describe(kind).dayCount); }

inline TDateTime LastMomentOf(const TAccounts& account, ActionKind kind) { return account.*Describe(kind).lastMoment; }

inline int LimitOf(const DailyLimits& limits, ActionKind kind) { return limits.*Describe(kind).limit; }

}  // namespace marlox
