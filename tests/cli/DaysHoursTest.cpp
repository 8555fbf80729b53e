// `marlox-cli days --hours` against a plain hour-by-hour count of the same
// logs, made here line by line from the log's text, on logs generated for
// this test alone: new dates, repeated dates, midnight crossings, times going
// back within an hour, lines without a time.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/DaysCommand.h"
#include "cli/ExitCodes.h"
#include "support/TempDir.h"

namespace marlox::cli {
namespace {

using marlox::testing::TempDir;

constexpr std::string_view kMarker = "------- Запуск от";
constexpr std::array<std::string_view, 3> kWords = {"Подписались", "Отписались", "Добавлен лайк"};

using Hours = std::array<std::array<int, 3>, 24>;

constexpr int kMonthDays[] = {31, 30, 31, 30};  // March to June 2016

// "dd.MM.2016" of the day `day` days after the 1st of March 2016 (up to 120).
std::string DateText(int day) {
    int month = 0;
    while (day >= kMonthDays[month]) day -= kMonthDays[month++];
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.2016", day + 1, month + 3);
    return text;
}

// The other way round.
int DayOfDateText(const std::string& text) {
    int day = std::stoi(text.substr(0, 2)) - 1;
    for (int month = 3; month < std::stoi(text.substr(3, 2)); ++month) day += kMonthDays[month - 3];
    return day;
}

// The last record's actions per hour: a header with a date other than the
// record's, or a time earlier than the one before (the next day), starts a
// record with no actions; an action counts in the hour of the latest time of
// its record.
Hours CountLastRecordHours(const std::string& log) {
    Hours hours{};
    int day = -1;
    std::string time = "00:00:00";
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with(kMarker)) {
            const int lineDay = DayOfDateText(line.substr(line.size() - 10));
            if (lineDay != day) {
                if (day >= 0) hours = {};
                time = "00:00:00";
                day = lineDay;
            }
        }
        if (line.starts_with('[')) {
            const std::string lineTime = line.substr(1, 8);
            if (lineTime < time) {
                hours = {};
                ++day;
            }
            time = lineTime;
        }
        const int hour = std::stoi(time.substr(0, 2));
        for (std::size_t kind = 0; kind < kWords.size(); ++kind) {
            if (line.find(kWords[kind]) != std::string::npos) ++hours[static_cast<std::size_t>(hour)][kind];
        }
    }
    return hours;
}

std::string HourLines(const Hours& hours) {
    std::string text;
    char line[64];
    for (int hour = 0; hour < 24; ++hour) {
        const auto& counts = hours[static_cast<std::size_t>(hour)];
        std::snprintf(line, sizeof line, "hour;%02d;%d;%d;%d\n", hour, counts[0], counts[1], counts[2]);
        text += line;
    }
    return text;
}

// A few days of Korvex PRO's log, the same for the same seed.
std::string GenerateLog(std::uint32_t seed) {
    std::mt19937 random(seed);
    const auto chance = [&](unsigned percent) { return random() % 100 < percent; };
    std::string log;
    int day = 0, second = 8 * 3600;
    char line[128];
    const auto header = [&] {
        std::snprintf(line, sizeof line, "%02d:%02d ", second / 3600, second / 60 % 60);
        log += std::string(kMarker) + ' ' + line + DateText(day) + "\r\n";
    };
    header();
    const int lines = 50 + static_cast<int>(random() % 400);
    for (int i = 0; i < lines; ++i) {
        if (chance(3)) {
            day += static_cast<int>(random() % 3);  // the same date again, or a later one
            second = static_cast<int>(random() % 86400);
            header();
        }
        if (chance(2)) {
            second -= static_cast<int>(random() % 600) + 1;  // back within the hour, or near it
            if (second < 0) second = 0;
        } else {
            second += static_cast<int>(random() % 900);
        }
        if (second >= 86400) {
            second %= 86400;
            ++day;
        }
        std::string text;
        for (const std::string_view word : kWords) {
            if (chance(30)) text += std::string(word) + " @user ";
        }
        if (text.empty()) text = "Пауза 30 сек.";
        if (chance(5)) {
            log += text + "\n";  // no time: counts in the hour of the time before
        } else {
            std::snprintf(line, sizeof line, "[%02d:%02d:%02d] ", second / 3600, second / 60 % 60, second % 60);
            log += line + text + (chance(50) ? "\r\n" : "\n");
        }
    }
    return log;
}

// The "hour;" lines of the command's output.
std::string HourLinesOf(const std::string& out) {
    std::string text;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("hour;")) text += line + '\n';
    }
    return text;
}

TEST(DaysHourLinesTest, AgreeWithAPlainCountOfTheLastRecord) {
    const TempDir dir;
    int recordsWithActions = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string log = GenerateLog(seed);
        const auto path = dir.Write("log" + std::to_string(seed) + "/Log.txt", log);
        const std::vector<std::string> args{path.string(), "--date-format=dd.MM.yyyy", "--time-separator", ":",
                                            "--hours"};
        std::ostringstream out, err;
        const int code = RunDaysCommand(args, out, err);
        ASSERT_EQ(code, kExitOk) << err.str();
        const Hours expected = CountLastRecordHours(log);
        EXPECT_EQ(HourLinesOf(out.str()), HourLines(expected));
        if (HourLines(expected) != HourLines(Hours{})) ++recordsWithActions;
    }
    // The generated logs are not all empty in their last record.
    EXPECT_GT(recordsWithActions, 30);
}

}  // namespace
}  // namespace marlox::cli
