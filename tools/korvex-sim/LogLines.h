#pragma once
// The lines Korvex PRO writes to an account's Log.txt: UTF-8, each ended by
// CR LF.

#include <optional>
#include <string>
#include <string_view>

#include "SimMoment.h"
#include "accounts/DateText.h"

namespace marlox::sim {

inline constexpr std::string_view kLineEnd = "\r\n";

enum class ActionKind { Follow, Unfollow, Like };

// One line ready to append: its moment decides the calendar day it counts on.
struct LogLine {
    SimMoment at = 0;
    std::string bytes;
    std::optional<ActionKind> action;
};

// "------- Запуск от HH:MM <date>" in the given regional format. With a
// ten-character date the date takes characters 25 to 34.
LogLine TaskHeaderLine(SimMoment start, const DateFormat& format);
// "[hh:mm:ss] text" with the regional time separator.
LogLine StatusLine(SimMoment at, const DateFormat& format, std::string_view text);
LogLine ActionLine(SimMoment at, const DateFormat& format, ActionKind kind, std::string_view targetLogin);

// Words the reader counts; status texts must contain none of them.
std::string_view ActionKeyword(ActionKind kind);

// Status texts written between actions.
std::string PauseText(int seconds);
inline constexpr std::string_view kFetchingUsers = "Получение списка пользователей...";
std::string FoundUsersText(int count);
std::string PrivateProfileText(std::string_view targetLogin);
inline constexpr std::string_view kHourlyLimitWait = "Достигнут лимит действий в час, ожидание";
inline constexpr std::string_view kLoginFailed = "Ошибка: не удалось войти в аккаунт";
inline constexpr std::string_view kTaskStopped = "Задача остановлена";
inline constexpr std::string_view kTaskFinished = "Задача завершена";

}  // namespace marlox::sim
