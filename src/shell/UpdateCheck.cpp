/*
 * Builds the update request path, judges the server's answer and decides whether to show an update
 * notice. UpdateQuery percent-encodes the program's own version into the query. DecideUpdateNotice
 * parses the body with ParseUpdateResponse and compares versions with IsNewerVersion. It keeps the
 * offered link only when IsOpenableLink accepts it and otherwise gives an empty link.
 */
#include "shell/UpdateCheck.h"

#include "shell/UpdateResponse.h"
#include "shell/VersionNumber.h"

namespace marlox {

namespace {

bool IsUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only the text is lowered, so the prefix must already be lower case, as both prefixes
        // passed in this file are.
        if (AsciiLower(text[i]) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::string UpdateQuery(std::string_view ownVersion) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string query = "/programs/update.php?code=MX&v=";
    for (char c : ownVersion) {
        if (IsUnreserved(c)) {
            query += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            query += '%';
            // For example, a space, byte 0x20, becomes %20: the high four bits pick '2' and the
            // low four pick '0'.
            query += kHex[byte >> 4];
            query += kHex[byte & 0x0F];
        }
    }
    return query;
}

std::string UpdateNoticeText(std::string_view version) {
    return std::string(kUpdateNoticePrefix) + std::string(version);
}

bool IsOpenableLink(std::string_view link) {
    std::size_t hostStart = 0;
    if (StartsWithIgnoringCase(link, "http://")) {
        hostStart = 7;
    } else if (StartsWithIgnoringCase(link, "https://")) {
        hostStart = 8;
    } else {
        return false;
    }
    for (char c : link) {
        const auto byte = static_cast<unsigned char>(c);
        // Any blank, control byte or DEL anywhere in the link refuses it.
        if (byte <= 32 || byte == 127) return false;
    }
    // The authority must name a host; one with a user part is refused, since
    // "http://trusted.example@other.example" leads to the other host.
    const std::string_view authority = link.substr(hostStart, link.find_first_of("/?#", hostStart) - hostStart);
    // The authority ends at the first '/', '?' or '#' after the scheme, or at the end when none
    // occurs, since npos minus hostStart makes substr take the rest. An authority that starts with
    // ':' has a port but no host.
    return !authority.empty() && authority.front() != ':' && authority.find('@') == std::string_view::npos;
}

std::optional<UpdateNotice> DecideUpdateNotice(std::string_view ownVersion, std::string_view body) {
    const UpdateResponse response = ParseUpdateResponse(body);
    // An empty version in the answer means there is nothing to offer, whatever the link.
    if (response.version.empty() || !IsNewerVersion(ownVersion, response.version)) return std::nullopt;
    // A refused link still gives a notice, only with an empty link.
    return UpdateNotice{response.version, IsOpenableLink(response.link) ? response.link : std::string()};
}

}  // namespace marlox
