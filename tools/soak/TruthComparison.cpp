#include "TruthComparison.h"

#include <charconv>

#include "accounts/DateText.h"

namespace marlox::soak {

namespace {

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t at = line.find(';'); at != std::string_view::npos; at = line.find(';')) {
        fields.push_back(line.substr(0, at));
        line.remove_prefix(at + 1);
    }
    fields.push_back(line);
    return fields;
}

std::optional<long long> Number(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::string Describe(const Counts& counts) {
    return std::to_string(counts.follows) + "/" + std::to_string(counts.unfollows) + "/" + std::to_string(counts.likes);
}

}  // namespace

std::optional<std::map<std::string, DayCounts>> ParseTruth(std::string_view text, std::string& error) {
    std::map<std::string, DayCounts> accounts;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // The name may itself hold ";": the last four fields are fixed.
        std::vector<std::string_view> fields = Fields(line);
        if (fields.size() < 5) {
            error = "truth line " + std::to_string(lineNumber) + " has fewer than five fields";
            return std::nullopt;
        }
        const std::size_t n = fields.size();
        const auto follows = Number(fields[n - 3]), unfollows = Number(fields[n - 2]), likes = Number(fields[n - 1]);
        if (!ParseIsoDate(fields[n - 4]) || !follows || !unfollows || !likes) {
            error = "truth line " + std::to_string(lineNumber) + " does not parse";
            return std::nullopt;
        }
        const std::string name(line.substr(0, static_cast<std::size_t>(fields[n - 4].data() - line.data()) - 1));
        Counts& day = accounts[name][std::string(fields[n - 4])];
        day.follows += *follows;
        day.unfollows += *unfollows;
        day.likes += *likes;
    }
    return accounts;
}

DayCounts DaysOf(const TAccounts& account) {
    DayCounts days;
    if (account.LastUpdateLog == 0) return days;
    for (int i = 0; i <= account.DateCount; ++i) {
        const TDayEvents& record = account.Day(i);
        Counts& day = days[FormatIsoDate(record.date)];
        day.follows += record.countAdd;
        day.unfollows += record.countDel;
        day.likes += record.countLike;
    }
    return days;
}

std::vector<std::string> CompareDays(const std::string& name, const DayCounts& truth, const DayCounts& read) {
    std::vector<std::string> differences;
    std::map<std::string, std::pair<Counts, Counts>> both;
    for (const auto& [date, counts] : truth) both[date].first = counts;
    for (const auto& [date, counts] : read) both[date].second = counts;
    for (const auto& [date, pair] : both) {
        if (pair.first != pair.second) {
            differences.push_back(name + " " + date + ": written " + Describe(pair.first) + ", read " +
                                  Describe(pair.second));
        }
    }
    return differences;
}

}  // namespace marlox::soak
