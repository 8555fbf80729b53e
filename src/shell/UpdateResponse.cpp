/*
 * Parses the update answer: SplitLines cuts the body into lines, then ParseUpdateResponse splits
 * each line with SplitByDelimiter and copies the version, link and date values from key=value
 * lines.
 */
#include "shell/UpdateResponse.h"

#include "shell/SplitByDelimiter.h"

namespace marlox {

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(begin, i - begin));
        // A CR followed at once by LF is a single line end, so "a\r\nb" gives the two lines "a"
        // and "b", with no empty line between them.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        begin = i + 1;
    }
    // A last line with no line end still counts; a line end at the very end of the text adds no
    // empty line.
    if (begin < text.size()) lines.push_back(text.substr(begin));
    return lines;
}

UpdateResponse ParseUpdateResponse(std::string_view body) {
    UpdateResponse response;
    for (std::string_view line : SplitLines(body)) {
        const std::vector<std::string> pieces = SplitByDelimiter("=", line);
        if (pieces.size() != 2) continue;
        const std::string& key = pieces[0];
        if (key == "version") {
            response.version = pieces[1];
        } else if (key == "link") {
            response.link = pieces[1];
        } else if (key == "date") {
            response.date = pieces[1];
        }
    }
    return response;
}

}  // namespace marlox
