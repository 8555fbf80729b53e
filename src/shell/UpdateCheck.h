#pragma once
// What the update check asks and what it makes of the answer; the HTTP
// transfer itself is the update client's.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace marlox {

inline constexpr std::string_view kUpdateAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
// The answer is a few short lines; anything much larger is no answer of ours.
inline constexpr std::size_t kMaxUpdateBodyBytes = 64 * 1024;
inline constexpr std::string_view kUpdateNoticePrefix = "Доступна новая версия ";

// Path and query of the request: "/programs/update.php?code=MX&v=" and the own
// version, percent-encoded where it is not a plain URL character.
std::string UpdateQuery(std::string_view ownVersion);

// The notice text for status panel 2.
std::string UpdateNoticeText(std::string_view version);

// Only web addresses are handed to the browser: http:// or https:// with a
// host, and no blank or control character anywhere.
bool IsOpenableLink(std::string_view link);

struct UpdateNotice {
    std::string version;
    std::string link;  // empty when the answer gave none, or none that IsOpenableLink

    bool operator==(const UpdateNotice&) const = default;
};

// The notice for the answer `body` (UTF-8) when it offers a version newer than
// `ownVersion`; nullopt otherwise.
std::optional<UpdateNotice> DecideUpdateNotice(std::string_view ownVersion, std::string_view body);

}  // namespace marlox
