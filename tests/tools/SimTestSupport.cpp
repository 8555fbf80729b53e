/*
 * Gives the simulator tests a second count of what the logs hold, independent of the simulator. It
 * splits the text into CR LF lines, tracks the current day from task headers and from bracketed
 * times that go back, and tallies lines by marker text. It also runs Marlox's own LogReader
 * without throttling and turns its day records into the same day-number map, so both can be
 * compared with the truth file.
 */
#include "SimTestSupport.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "accounts/Utf8.h"

namespace marlox::sim::testing {

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// For example "a\r\nb" gives ["a", "b"] with wellFormed false. Text ending in "\r\n" produces no
// empty last line, and empty text gives no lines with wellFormed true.
std::vector<std::string> SplitCrLfLines(const std::string& text, bool& wellFormed) {
    std::vector<std::string> lines;
    wellFormed = true;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find("\r\n", begin);
        if (end == std::string::npos) {
            wellFormed = false;
            lines.push_back(text.substr(begin));
            break;
        }
        std::string line = text.substr(begin, end - begin);
        // A lone CR or LF inside a line also marks the text as not well formed, even though the
        // line itself is kept.
        if (line.find_first_of("\r\n") != std::string::npos) wellFormed = false;
        lines.push_back(std::move(line));
        begin = end + 2;
    }
    return lines;
}

std::map<std::int64_t, DayCounts> CountLogByDay(const std::string& text, const DateFormat& format) {
    std::map<std::int64_t, DayCounts> days;
    std::optional<std::int64_t> day;
    TDateTime lastTime = 0;
    bool wellFormed = true;
    for (const std::string& line : SplitCrLfLines(text, wellFormed)) {
        const std::u16string wide = DecodeUtf8ToUtf16(line);
        if (line.find("------- Запуск от") != std::string::npos) {
            // The header's date is the ten UTF-16 units starting at offset 24;
            // SimulatorHistoryFormat checks that layout. `lastTime` is reset only when the date
            // changes, so a second header on the same day still compares times across it.
            const auto date = format.ParseDate(std::u16string_view(wide).substr(24, 10));
            if (!date) throw std::runtime_error("header date does not parse: " + line);
            const auto number = static_cast<std::int64_t>(*date);
            if (day != number) {
                day = number;
                lastTime = 0;
            }
        }
        if (!wide.empty() && wide[0] == u'[') {
            const auto time = format.ParseTime(std::u16string_view(wide).substr(1, 8));
            if (!time) throw std::runtime_error("bracketed time does not parse: " + line);
            if (!day) throw std::runtime_error("bracketed line before any header: " + line);
            // A time earlier than the previous one means midnight passed without a new header, so
            // the day moves on by one. For example, [23:59:58] followed by [00:00:03] puts the
            // second line and everything after it on the next day.
            if (*time < lastTime) ++*day;
            lastTime = *time;
        }
        // Every line, headers included, creates its day's entry, so a day that has only a header
        // appears with zero counts.
        if (!day) throw std::runtime_error("line before any header: " + line);
        DayCounts& counts = days[*day];
        // Each marker is tested on its own, so a line holding two markers counts once for each.
        if (line.find("Подписались") != std::string::npos) ++counts.follows;
        if (line.find("Отписались") != std::string::npos) ++counts.unfollows;
        if (line.find("Добавлен лайк") != std::string::npos) ++counts.likes;
    }
    return days;
}

ReadResult ReadWithMarlox(TAccounts& account, const DateFormat& format) {
    LogReaderOptions options;
    options.format = format;
    // Throttling is switched off so that the read is not paced by the reader's own timing.
    options.throttle = false;
    return LogReader(options).Read(0, account);
}

std::map<std::int64_t, DayCounts> ReaderDays(const TAccounts& account) {
    std::map<std::int64_t, DayCounts> days;
    for (int i = 0; i <= account.DateCount; ++i) {
        const TDayEvents& day = account.Day(i);
        // A second record for the same day number makes emplace fail. That throws instead of
        // silently keeping one of the two.
        if (!days.emplace(DayNumber(day.date), DayCounts{day.countAdd, day.countDel, day.countLike}).second)
            throw std::runtime_error("two day records for " + FormatIsoDate(day.date));
    }
    return days;
}

TruthTable ParseTruthFile(const std::filesystem::path& file) { return ParseTruthText(ReadBytes(file)); }

}  // namespace marlox::sim::testing

namespace marlox::sim {
// Declared in DayCounts' own namespace so that googletest finds it by argument-dependent lookup
// when it prints a mismatch.
void PrintTo(const DayCounts& counts, std::ostream* out) {
    *out << "{follows " << counts.follows << ", unfollows " << counts.unfollows << ", likes " << counts.likes << "}";
}
}  // namespace marlox::sim
