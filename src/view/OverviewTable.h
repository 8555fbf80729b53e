#pragma once
// The overview of all accounts for a period: one row per account in table
// order, with the period's sums, the latest action and the account's state,
// then the totals. Rows hold numbers; their text is made where they are
// shown or written.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/AccountTable.h"
#include "accounts/ActionKinds.h"
#include "accounts/DailyLimits.h"
#include "accounts/DateText.h"
#include "accounts/TDateTime.h"
#include "platform/platform.h"
#include "view/CellColour.h"
#include "view/PeriodDays.h"

namespace marlox {

// What the caller knows of an account beyond its table entry.
struct AccountFlags {
    bool logHeld = false;     // a lock entry holds its log
    bool readFailed = false;  // the last read could not open or read its log
};

// In order of precedence: when several apply, the first one is shown.
enum class AccountState { None, LimitExceeded, LogHeld, LogUnreadable };

// "", "Лимит превышен", "Лог удерживается", "Нет доступа к логу".
std::string_view StateText(AccountState state);
AccountState StateOf(const TAccounts& account, AccountFlags flags);

using KindCounts = std::array<std::int64_t, kActionKindCount>;  // by ActionKind

struct OverviewRow {
    std::string name;                     // UTF-8
    KindCounts counts{};                  // the period's sums
    KindCounts largestDay{};              // the largest count of a single day of the period
    std::optional<TDateTime> lastAction;  // none when the account never acted
    AccountState state = AccountState::None;

    bool operator==(const OverviewRow&) const = default;
};

struct OverviewTable {
    std::vector<OverviewRow> rows;  // in table order
    KindCounts totals{};            // the sums of the rows
};

// The latest of the account's last moments of each kind; none when all are 0.
std::optional<TDateTime> LastActionOf(const TAccounts& account);

OverviewRow BuildOverviewRow(const TAccounts& account, const Period& period, AccountFlags flags,
                             const platform::CodePage& codePage);

// `flags` by account index; an account past its end has none.
OverviewTable BuildOverviewTable(const AccountTable& accounts, const Period& period,
                                 std::span<const AccountFlags> flags, const platform::CodePage& codePage);

// The columns: the account, one per kind of action, the latest action, the state.
enum class OverviewColumnKind { Account, Count, LastAction, State };
inline constexpr int kOverviewColumnCount = 3 + static_cast<int>(kActionKindCount);

// What `column` shows; none for a column past the last.
std::optional<OverviewColumnKind> OverviewColumnKindOf(int column);
// The kind of action counted in `column`; none for the other columns.
std::optional<ActionKind> KindOfOverviewColumn(int column);
// "Аккаунт", the kinds' captions, "Последнее действие", "Состояние".
std::string OverviewColumnCaption(int column);

// "dd.MM.yyyy hh:mm:ss" in the regional short date format; empty for none.
std::string LastActionText(std::optional<TDateTime> moment, const DateFormat& format);

// A cell of an account's row as the window shows it and the command line
// writes it.
std::string OverviewCellText(const OverviewRow& row, int column, const DateFormat& format);
// A cell of the "Итого" row: the caption, the sums, nothing else.
std::string OverviewTotalsCellText(const KindCounts& totals, int column);

// The font colour of the count of `kind` in `row`, by the event table's rule:
// red when a single day went over the daily limit, grey when the period has
// none at all; nullopt keeps the grid's own.
std::optional<Rgb> OverviewCountColour(const OverviewRow& row, ActionKind kind, const DailyLimits& limits);

// Whether `a` sorts before `b` by `column`: counts as numbers, the latest
// action by time (none first), the account and the state as text.
bool OverviewRowLess(const OverviewRow& a, const OverviewRow& b, int column);

}  // namespace marlox
