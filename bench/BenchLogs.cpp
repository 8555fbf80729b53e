/*
 * Writes a log text that repeats for a given seed. Each day starts with a run header, followed by
 * timestamped action lines whose clock advances 20 to 119 seconds per line. When the clock passes
 * 86400 seconds it resets and the next day begins.
 */
#include "BenchLogs.h"

#include <cstdio>
#include <random>

namespace marlox::bench {

std::string GenerateLog(std::uint32_t seed, std::size_t bytes, const DateFormat& format, TDateTime firstDay) {
    std::mt19937 random(seed);
    const char* actions[] = {"Подписались на пользователя @", "Отписались от пользователя @",
                             "Добавлен лайк пользователю @", "Пауза 30 сек. после действия с @"};
    const char separator = format.TimeSeparator();
    std::string out;
    out.reserve(bytes + 256);
    int day = 0;
    int second = 0;
    char line[256];
    // The loop stops only once the size reaches bytes, so the result overshoots by the last line
    // or header written.
    while (out.size() < bytes) {
        if (second == 0) {
            out += "------- Запуск от " + format.FormatHourMinute(firstDay + day + EncodeTime(9, 0, 0)) + " " +
                   format.FormatDate(firstDay + day) + "\r\n";
        }
        // The time uses the format's separator: second 3725 prints as 01, 02 and 05 joined by it.
        std::snprintf(line, sizeof line, "[%02d%c%02d%c%02d] %suser%u\r\n", second / 3600, separator, second / 60 % 60,
                      separator, second % 60, actions[random() % 4], static_cast<unsigned>(random() % 100000));
        out += line;
        second += 20 + static_cast<int>(random() % 100);
        if (second >= 86400) {
            second = 0;
            ++day;
        }
    }
    return out;
}

}  // namespace marlox::bench
