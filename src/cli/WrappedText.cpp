/*
 * Builds help text by greedy word wrapping. Words splits a line at its spaces, and AppendWrapped
 * lays the pieces out within kTextWidth columns. AppendParagraphs wraps each input line as a
 * paragraph of its own.
 */
#include "cli/WrappedText.h"

namespace marlox::cli {

void AppendWrapped(std::string& text, const std::vector<std::string>& pieces, std::size_t column, std::size_t indent) {
    bool lineHasPiece = false;
    for (const std::string& piece : pieces) {
        // A break happens only after the line already holds a piece, so a piece wider than the
        // line stands alone on it. For example, at column 95 a 4-letter piece gives 95+1+4=100 and
        // stays, while a 5-letter piece gives 101 and starts a new, indented line.
        if (lineHasPiece && column + 1 + piece.size() > kTextWidth) {
            text += '\n';
            text.append(indent, ' ');
            column = indent;
            lineHasPiece = false;
        }
        if (lineHasPiece) {
            text += ' ';
            ++column;
        }
        text += piece;
        column += piece.size();
        lineHasPiece = true;
    }
    text += '\n';
}

void AppendParagraphs(std::string& text, std::string_view paragraphs) {
    while (!paragraphs.empty()) {
        const std::size_t end = paragraphs.find('\n');
        // An empty line gives no words, so AppendWrapped writes only a line break and blank lines
        // are kept. A final newline adds no extra blank line, because what remains after it is
        // empty.
        AppendWrapped(text, Words(paragraphs.substr(0, end)), 0, 0);
        if (end == std::string_view::npos) break;
        paragraphs.remove_prefix(end + 1);
    }
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find(' ', begin);
        if (end == std::string_view::npos) end = text.size();
        // Runs of spaces and leading or trailing spaces produce no empty words.
        if (end > begin) words.emplace_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return words;
}

}  // namespace marlox::cli
