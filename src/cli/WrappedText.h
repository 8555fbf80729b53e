#pragma once
// Lines of help text broken to fit a terminal.

#include <string>
#include <string_view>
#include <vector>

namespace marlox::cli {

inline constexpr std::size_t kTextWidth = 100;

// Appends `pieces` joined by spaces, starting at column `column` of the
// current line, breaking between pieces before kTextWidth; each new line
// begins with `indent` spaces. Ends with a line break.
void AppendWrapped(std::string& text, const std::vector<std::string>& pieces, std::size_t column, std::size_t indent);

// Each line of `paragraphs` wrapped from column 0.
void AppendParagraphs(std::string& text, std::string_view paragraphs);

// `text` cut at its spaces.
std::vector<std::string> Words(std::string_view text);

}  // namespace marlox::cli
