/*
 * Builds the overview of all accounts. Each account gets one row with each kind's count summed
 * over the period, its largest single day, its latest action moment and a state, and the table
 * also holds the totals of all rows. OverviewColumnKindOf maps a column to its role: the account,
 * then one count per kind, then the last action, with the state last. The caption, cell text and
 * sort helpers all go through that mapping.
 */
#include "view/OverviewTable.h"

#include <algorithm>

namespace marlox {

std::string_view StateText(AccountState state) {
    switch (state) {
        case AccountState::LimitExceeded:
            return "Лимит превышен";
        case AccountState::LogHeld:
            return "Лог удерживается";
        case AccountState::LogUnreadable:
            return "Нет доступа к логу";
        case AccountState::None:
            break;
    }
    return "";
}

AccountState StateOf(const TAccounts& account, AccountFlags flags) {
    // The checks run in this order, so an account over its limit shows that state even when its
    // log is also held or unreadable.
    if (account.isError) return AccountState::LimitExceeded;
    if (flags.logHeld) return AccountState::LogHeld;
    if (flags.readFailed) return AccountState::LogUnreadable;
    return AccountState::None;
}

std::optional<TDateTime> LastActionOf(const TAccounts& account) {
    TDateTime latest = 0;
    for (const ActionKindInfo& kind : kActionKinds) latest = std::max(latest, account.*kind.lastMoment);
    // When no kind's moment is above 0, latest stays 0 and the row has no last action, which shows
    // as an empty cell.
    if (latest == 0) return std::nullopt;
    return latest;
}

OverviewRow BuildOverviewRow(const TAccounts& account, const Period& period, AccountFlags flags,
                             const platform::CodePage& codePage) {
    OverviewRow row;
    row.name = codePage.ToUtf8(account.Name);
    ForEachDayIn(account, period, [&row](const TDayEvents& day) {
        for (const ActionKindInfo& kind : kActionKinds) {
            const std::size_t index = IndexOf(kind.kind);
            row.counts[index] += day.*kind.dayCount;
            // largestDay keeps each kind's biggest single-day count, which OverviewCountColour
            // compares with the daily limit.
            row.largestDay[index] = std::max<std::int64_t>(row.largestDay[index], day.*kind.dayCount);
        }
    });
    row.lastAction = LastActionOf(account);
    row.state = StateOf(account, flags);
    return row;
}

OverviewTable BuildOverviewTable(const AccountTable& accounts, const Period& period,
                                 std::span<const AccountFlags> flags, const platform::CodePage& codePage) {
    OverviewTable table;
    table.rows.reserve(static_cast<std::size_t>(accounts.AccountCount));
    for (int id = 0; id < accounts.AccountCount; ++id) {
        const std::size_t index = static_cast<std::size_t>(id);
        // Accounts past the end of `flags` get default flags instead of an index beyond the span.
        const AccountFlags accountFlags = index < flags.size() ? flags[index] : AccountFlags{};
        table.rows.push_back(BuildOverviewRow(accounts[id], period, accountFlags, codePage));
        for (std::size_t kind = 0; kind < kActionKindCount; ++kind)
            table.totals[kind] += table.rows.back().counts[kind];
    }
    return table;
}

std::optional<OverviewColumnKind> OverviewColumnKindOf(int column) {
    if (column < 0 || column >= kOverviewColumnCount) return std::nullopt;
    if (column == 0) return OverviewColumnKind::Account;
    if (column <= static_cast<int>(kActionKindCount)) return OverviewColumnKind::Count;
    // Every column after the counts is LastAction except the last one, which is State.
    return column == kOverviewColumnCount - 1 ? OverviewColumnKind::State : OverviewColumnKind::LastAction;
}

std::optional<ActionKind> KindOfOverviewColumn(int column) {
    if (OverviewColumnKindOf(column) != OverviewColumnKind::Count) return std::nullopt;
    return kActionKinds[static_cast<std::size_t>(column - 1)].kind;
}

std::string OverviewColumnCaption(int column) {
    const std::optional<OverviewColumnKind> what = OverviewColumnKindOf(column);
    if (!what) return {};
    switch (*what) {
        case OverviewColumnKind::Account:
            return "Аккаунт";
        case OverviewColumnKind::Count:
            // Dereferencing is sound here because KindOfOverviewColumn gives a kind for every
            // Count column.
            return std::string(Describe(*KindOfOverviewColumn(column)).caption);
        case OverviewColumnKind::LastAction:
            return "Последнее действие";
        case OverviewColumnKind::State:
            return "Состояние";
    }
    return {};
}

std::string LastActionText(std::optional<TDateTime> moment, const DateFormat& format) {
    if (!moment) return {};
    // The moment as the regional date, a space, then FormatIsoTime's time.
    return format.FormatDate(*moment) + ' ' + FormatIsoTime(*moment);
}

std::string OverviewCellText(const OverviewRow& row, int column, const DateFormat& format) {
    const std::optional<OverviewColumnKind> what = OverviewColumnKindOf(column);
    if (!what) return {};
    switch (*what) {
        case OverviewColumnKind::Account:
            return row.name;
        case OverviewColumnKind::Count:
            return std::to_string(row.counts[IndexOf(*KindOfOverviewColumn(column))]);
        case OverviewColumnKind::LastAction:
            return LastActionText(row.lastAction, format);
        case OverviewColumnKind::State:
            return std::string(StateText(row.state));
    }
    return {};
}

std::string OverviewTotalsCellText(const KindCounts& totals, int column) {
    if (column == 0) return "Итого";
    const std::optional<ActionKind> kind = KindOfOverviewColumn(column);
    return kind ? std::to_string(totals[IndexOf(*kind)]) : std::string();
}

std::optional<Rgb> OverviewCountColour(const OverviewRow& row, ActionKind kind, const DailyLimits& limits) {
    // The limits are daily: the largest day decides red, the sum decides grey.
    const std::size_t index = IndexOf(kind);
    // A kind with no actions in the period tests 0 and turns grey; otherwise the largest single
    // day is tested. For example, days of 600 and 700 under a limit of 1000 stay uncoloured, even
    // though their sum of 1300 is above it.
    const std::int64_t tested = row.counts[index] == 0 ? 0 : row.largestDay[index];
    return CountCellColour(EventRowKind::Day, kind, tested, limits);
}

bool OverviewRowLess(const OverviewRow& a, const OverviewRow& b, int column) {
    const std::optional<OverviewColumnKind> what = OverviewColumnKindOf(column);
    // An unknown column gives false in both directions, so sorting by it treats all rows as equal.
    if (!what) return false;
    switch (*what) {
        case OverviewColumnKind::Account:
            // Names compare byte by byte as UTF-8 strings, not by any locale's collation.
            return a.name < b.name;
        case OverviewColumnKind::Count: {
            const std::size_t index = IndexOf(*KindOfOverviewColumn(column));
            return a.counts[index] < b.counts[index];
        }
        case OverviewColumnKind::LastAction:
            // std::optional orders none before any moment.
            return a.lastAction < b.lastAction;
        case OverviewColumnKind::State:
            // States sort by their display text, so None, whose text is empty, comes before every
            // other state.
            return StateText(a.state) < StateText(b.state);
    }
    return false;
}

}  // namespace marlox
