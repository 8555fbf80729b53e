#pragma once
// What was really written: per account and calendar day, the follow, unfollow
// and like lines whose append succeeded. Tests and demos compare the reader's
// counts with it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "LogLines.h"

namespace marlox::sim {

struct DayCounts {
    int follows = 0;
    int unfollows = 0;
    int likes = 0;
    bool operator==(const DayCounts&) const = default;
};

class GroundTruth {
public:
    explicit GroundTruth(std::vector<std::string> accountNames);

    // A line written on `day`; the day is listed even when it holds no action.
    void NoteLine(std::size_t account, std::int64_t day, const std::optional<ActionKind>& action);

    const std::map<std::int64_t, DayCounts>& Days(std::size_t account) const;

    // One line "NAME;YYYY-MM-DD;follows;unfollows;likes" per account and day,
    // accounts in creation order, days oldest first.
    std::string Text() const;
    // Replaces `file` as a whole so a reader never sees half a table. Throws
    // std::filesystem::filesystem_error or std::runtime_error on failure.
    void WriteFile(const std::filesystem::path& file) const;

private:
    std::vector<std::string> names_;
    std::vector<std::map<std::int64_t, DayCounts>> days_;
};

// A truth file read back: account name -> day number -> counts. Throws
// std::runtime_error naming the line when one is malformed.
using TruthTable = std::map<std::string, std::map<std::int64_t, DayCounts>>;
TruthTable ParseTruthText(std::string_view text);

}  // namespace marlox::sim
