/*
 * Keeps a count of logged action lines for each account, indexed by the account's position in the
 * name list, and for each day. Writers call NoteLine once per written line. Text walks the
 * accounts in list order and the days in map order. WriteFile writes that text to a temporary
 * sibling file and renames it over the target. ParseTruthText reads such text back and splits each
 * line from the right, so a name may itself contain semicolons.
 */
#include "GroundTruth.h"

#include <charconv>
#include <fstream>
#include <stdexcept>

#include "accounts/DateText.h"
#include "platform/platform.h"

namespace marlox::sim {

GroundTruth::GroundTruth(std::vector<std::string> accountNames)
    : names_(std::move(accountNames)), days_(names_.size()) {}

void GroundTruth::NoteLine(std::size_t account, std::int64_t day, const std::optional<ActionKind>& action) {
    // operator[] adds an all-zero entry for a new day before the action check, so a day with only
    // status lines still gets a row. at() throws std::out_of_range for an account index past the
    // names.
    DayCounts& counts = days_.at(account)[day];
    if (!action) return;
    switch (*action) {
        case ActionKind::Follow:
            ++counts.follows;
            break;
        case ActionKind::Unfollow:
            ++counts.unfollows;
            break;
        case ActionKind::Like:
            ++counts.likes;
            break;
    }
}

const std::map<std::int64_t, DayCounts>& GroundTruth::Days(std::size_t account) const { return days_.at(account); }

std::string GroundTruth::Text() const {
    std::string text;
    for (std::size_t account = 0; account < names_.size(); ++account) {
        for (const auto& [day, counts] : days_[account]) {
            text += names_[account];
            text += ';';
            // The day number is cast to TDateTime for formatting, and ParseTruthText casts the
            // parsed date back the same way.
            text += FormatIsoDate(static_cast<TDateTime>(day));
            text += ';' + std::to_string(counts.follows) + ';' + std::to_string(counts.unfollows) + ';' +
                    std::to_string(counts.likes) + '\n';
        }
    }
    return text;
}

void GroundTruth::WriteFile(const std::filesystem::path& file) const {
    // The temporary file is the target's name plus ".tmp" in the same folder, so "truth.csv" is
    // first written as "truth.csv.tmp".
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + platform::PathToUtf8(temporary));
        const std::string text = Text();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing before the second check catches write errors that only show when the buffer is
        // flushed.
        out.close();
        if (!out) throw std::runtime_error("cannot write " + platform::PathToUtf8(temporary));
    }
    // std::filesystem::rename replaces an existing target, and it throws filesystem_error when it
    // fails.
    std::filesystem::rename(temporary, file);
}

namespace {

// Accepts only a whole non-negative decimal int: "12" gives 12, while "", "-1", "+5", "3x" or a
// value beyond int throw with the full line in the message.
int CountField(std::string_view text, std::string_view line) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        throw std::runtime_error("truth line with a bad count: " + std::string(line));
    }
    return value;
}

}  // namespace

TruthTable ParseTruthText(std::string_view text) {
    TruthTable table;
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        // Moves past the line and its newline; the last line may have no newline.
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        // Strips a CR so CR LF text parses, and skips blank lines.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // NAME;YYYY-MM-DD;follows;unfollows;likes, the name taking whatever
        // stands before the last four fields.
        std::string_view fields[4];
        std::string_view rest = line;
        // For "x;y;DATE;1;2;3" the fields come out as "3", "2", "1" and "DATE", and "x;y" is left
        // as the name.
        for (int i = 3; i >= 0; --i) {
            const std::size_t cut = rest.rfind(';');
            if (cut == std::string_view::npos)
                throw std::runtime_error("truth line without five fields: " + std::string(line));
            fields[i] = rest.substr(cut + 1);
            rest = rest.substr(0, cut);
        }
        const auto date = ParseIsoDate(fields[0]);
        if (!date) throw std::runtime_error("truth line with a bad date: " + std::string(line));
        // A repeated name and day replaces the earlier counts; it does not add to them.
        table[std::string(rest)][static_cast<std::int64_t>(*date)] =
            DayCounts{CountField(fields[1], line), CountField(fields[2], line), CountField(fields[3], line)};
    }
    return table;
}

}  // namespace marlox::sim
