#pragma once
// The update endpoint's answer: lines of a key, "=" and a value.

#include <string>
#include <string_view>
#include <vector>

namespace marlox {

struct UpdateResponse {
    std::string version;  // "version": the newest version
    std::string link;     // "link": its download address
    std::string date;     // "date": its release date, not used further

    bool operator==(const UpdateResponse&) const = default;
};

// Lines ended by CR LF, a lone CR or a lone LF.
std::vector<std::string_view> SplitLines(std::string_view text);

// A line counts only if it splits at "=" into exactly two pieces; keys compare
// exactly, letter case included; the last line of a key wins. `body` is UTF-8.
UpdateResponse ParseUpdateResponse(std::string_view body);

}  // namespace marlox
