#pragma once
// The kinds of action Korvex PRO logs, on their own so that the account
// records can count by them; ActionKinds.h tells everything about each.

#include <cstddef>

namespace marlox {

enum class ActionKind { Follow, Unfollow, Like };

inline constexpr std::size_t kActionKindCount = 3;

constexpr std::size_t IndexOf(ActionKind kind) { return static_cast<std::size_t>(kind); }

}  // namespace marlox
