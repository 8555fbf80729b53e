/*
 * Formats the log's lines as UTF-8 bytes, each ended by kLineEnd, and pairs each with its moment
 * and, for action lines, its kind. Header lines carry the hour, minute and date in the regional
 * format. Status lines start with a bracketed time of day. Action lines are status lines built
 * from the kind's keyword and the target login.
 */
#include "LogLines.h"

#include <cstdio>

namespace marlox::sim {

namespace {
std::string BracketedTime(SimMoment at, char separator) {
    // Only the time of day is written, so lines on different days can show the same time.
    const int second = SecondOfDay(at);
    char buffer[32];
    // Second 3725 with ':' gives "[01:02:05]", ten characters, well inside the buffer.
    std::snprintf(buffer, sizeof buffer, "[%02d%c%02d%c%02d]", second / 3600, separator, second / 60 % 60, separator,
                  second % 60);
    return buffer;
}
}  // namespace

LogLine TaskHeaderLine(SimMoment start, const DateFormat& format) {
    const TDateTime moment = ToDateTime(start);
    std::string bytes = "------- Запуск от ";
    bytes += format.FormatHourMinute(moment);
    bytes += ' ';
    bytes += format.FormatDate(moment);
    bytes += kLineEnd;
    // Header and status lines carry no action, so they mark only the day they fall on.
    return {start, std::move(bytes), std::nullopt};
}

LogLine StatusLine(SimMoment at, const DateFormat& format, std::string_view text) {
    std::string bytes = BracketedTime(at, format.TimeSeparator());
    bytes += ' ';
    bytes += text;
    bytes += kLineEnd;
    return {at, std::move(bytes), std::nullopt};
}

LogLine ActionLine(SimMoment at, const DateFormat& format, ActionKind kind, std::string_view targetLogin) {
    std::string text(ActionKeyword(kind));
    switch (kind) {
        case ActionKind::Follow:
            text += " на пользователя @";
            break;
        case ActionKind::Unfollow:
            text += " от пользователя @";
            break;
        case ActionKind::Like:
            text += " пользователю @";
            break;
    }
    text += targetLogin;
    // Built as a status line so the bracketed time matches, then tagged with its kind for the
    // count.
    LogLine line = StatusLine(at, format, text);
    line.action = kind;
    return line;
}

std::string_view ActionKeyword(ActionKind kind) {
    switch (kind) {
        case ActionKind::Follow:
            return "Подписались";
        case ActionKind::Unfollow:
            return "Отписались";
        case ActionKind::Like:
            return "Добавлен лайк";
    }
    // Reached only for a value outside the enumerators, and then returns an empty view.
    return {};
}

std::string PauseText(int seconds) { return "Пауза " + std::to_string(seconds) + " сек."; }

std::string FoundUsersText(int count) { return "Найдено пользователей: " + std::to_string(count); }

std::string PrivateProfileText(std::string_view targetLogin) {
    return "Профиль @" + std::string(targetLogin) + " закрыт, пропускаем";
}

}  // namespace marlox::sim
