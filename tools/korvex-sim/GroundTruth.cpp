#include "GroundTruth.h"

#include <fstream>
#include <stdexcept>

#include "accounts/DateText.h"
#include "platform/platform.h"

namespace marlox::sim {

GroundTruth::GroundTruth(std::vector<std::string> accountNames)
    : names_(std::move(accountNames)), days_(names_.size()) {}

void GroundTruth::NoteLine(std::size_t account, std::int64_t day, const std::optional<ActionKind>& action) {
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
            text += FormatIsoDate(static_cast<TDateTime>(day));
            text += ';' + std::to_string(counts.follows) + ';' + std::to_string(counts.unfollows) + ';' +
                    std::to_string(counts.likes) + '\n';
        }
    }
    return text;
}

void GroundTruth::WriteFile(const std::filesystem::path& file) const {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + platform::PathToUtf8(temporary));
        const std::string text = Text();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) throw std::runtime_error("cannot write " + platform::PathToUtf8(temporary));
    }
    std::filesystem::rename(temporary, file);
}

}  // namespace marlox::sim
