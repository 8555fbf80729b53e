/*
 * Splits text at each occurrence of a delimiter and trims bytes of code 32 or less from both ends
 * of each piece. TrimControls compares unsigned bytes, so UTF-8 bytes above 127 are never trimmed.
 */
#include "shell/SplitByDelimiter.h"

namespace marlox {

namespace {

bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string_view TrimControls(std::string_view text) {
    while (!text.empty() && IsControlOrBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsControlOrBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::vector<std::string> SplitByDelimiter(std::string_view Delimiter, std::string_view Text) {
    std::vector<std::string> pieces;
    if (!Delimiter.empty()) {
        // Each found delimiter is removed together with the text before it, so the next search
        // from the start finds the next one; for example, "a..b" with "." gives a, an empty piece,
        // then b.
        for (std::size_t at = Text.find(Delimiter); at != std::string_view::npos; at = Text.find(Delimiter)) {
            pieces.emplace_back(TrimControls(Text.substr(0, at)));
            Text.remove_prefix(at + Delimiter.size());
        }
    }
    const std::string_view rest = TrimControls(Text);
    if (!rest.empty()) pieces.emplace_back(rest);
    return pieces;
}

}  // namespace marlox
