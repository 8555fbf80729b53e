// INI files of our own, with the rules of the Windows private-profile
// functions; the file is UTF-8.

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/ProfileValue.h"
#include "platform/platform.h"
#include "platform/posix/PosixReplace.h"
#include "platform/posix/PosixText.h"

namespace marlox::platform {

namespace {

using profile::TrimProfileBlanks;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The file's lines without their breaks, and how it breaks them.
struct IniText {
    bool hasBom = false;
    std::string lineBreak = "\n";
    std::vector<std::string> lines;
};

IniText SplitIni(std::string_view content) {
    IniText text;
    if (content.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        text.hasBom = true;
        content.remove_prefix(kUtf8Bom.size());
    }
    bool firstBreak = true;
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        if (end != std::string_view::npos) {
            if (firstBreak) text.lineBreak = (!line.empty() && line.back() == '\r') ? "\r\n" : "\n";
            firstBreak = false;
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        text.lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        content.remove_prefix(end + 1);
    }
    return text;
}

std::string JoinIni(const IniText& text) {
    std::string out;
    if (text.hasBom) out += kUtf8Bom;
    for (const std::string& line : text.lines) {
        out += line;
        out += text.lineBreak;
    }
    return out;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The name of a section line, nullopt for any other line.
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = TrimProfileBlanks(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    return TrimProfileBlanks(line.substr(0, line.find(']')));
}

struct KeyLine {
    std::string_view key;
    std::string_view rawValue;  // everything after the first "="
};

std::optional<KeyLine> KeyOf(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = TrimProfileBlanks(line.substr(0, equals));
    if (key.empty()) return std::nullopt;
    return KeyLine{key, line.substr(equals + 1)};
}

// Where a section's lines are: its header, and one past its last line.
struct SectionSpan {
    std::size_t header = 0;
    std::size_t end = 0;
};

std::optional<SectionSpan> FindSection(const IniText& text, std::string_view section) {
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const auto name = SectionOf(text.lines[i]);
        if (!name || !EqualIgnoringAsciiCase(*name, section)) continue;
        SectionSpan span{i, i + 1};
        while (span.end < text.lines.size() && !SectionOf(text.lines[span.end])) ++span.end;
        return span;
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const IniText& text, const SectionSpan& span, std::string_view key) {
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        const auto line = KeyOf(text.lines[i]);
        if (line && EqualIgnoringAsciiCase(line->key, key)) return i;
    }
    return std::nullopt;
}

// The whole file; nullopt when it does not exist. Throws nothing: a file that
// exists but cannot be read sets `error`.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::error_code& error) {
    error.clear();
    std::error_code statError;
    const auto status = std::filesystem::status(file, statError);
    if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    if (statError) {
        error = statError;
        return std::nullopt;
    }
    if (status.type() == std::filesystem::file_type::directory) {
        error = std::make_error_code(std::errc::is_a_directory);
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = std::make_error_code(std::errc::permission_denied);
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        error = std::make_error_code(std::errc::io_error);
        return std::nullopt;
    }
    return std::move(content).str();
}

// The first `maxChars` UTF-16 units of valid UTF-8 text, no pair split.
std::string CutToUtf16Units(std::string_view utf8, std::size_t maxChars) {
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t width = length == 4 ? 2 : 1;
        if (units + width > maxChars) break;
        units += width;
        i += length;
    }
    return std::string(utf8.substr(0, i));
}

}  // namespace

std::string ReadPrivateProfileText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                                   std::string_view defaultValue, std::size_t maxChars) {
    std::error_code error;
    const std::optional<std::string> content = ReadWholeFile(file, error);
    if (!content) return CutToUtf16Units(posix::SanitizeUtf8(defaultValue), maxChars);
    const IniText text = SplitIni(*content);
    const auto span = FindSection(text, section);
    const auto line = span ? FindKey(text, *span, key) : std::nullopt;
    if (!line) return CutToUtf16Units(posix::SanitizeUtf8(defaultValue), maxChars);
    // The system's function hands the value back as a C string, so it ends at
    // a zero byte; a stray CR ends it too. What is read can be written back.
    std::string_view rawValue = KeyOf(text.lines[*line])->rawValue;
    rawValue = rawValue.substr(0, rawValue.find_first_of(std::string_view("\r\0", 2)));
    const std::string_view value = profile::UnquoteProfileValue(rawValue);
    return CutToUtf16Units(posix::SanitizeUtf8(value), maxChars);
}

bool WritePrivateProfileText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                             std::string_view value, std::error_code& error) {
    if (!profile::CheckWritable(section, key, value, error)) return false;
    const std::optional<std::string> content = ReadWholeFile(file, error);
    if (error) return false;
    IniText text = content ? SplitIni(*content) : IniText{};

    std::string keyLine(key);
    keyLine += '=';
    keyLine += profile::QuoteProfileValue(value);

    if (const auto span = FindSection(text, section)) {
        if (const auto line = FindKey(text, *span, key)) {
            text.lines[*line] = std::move(keyLine);
        } else {
            // After the section's last line that is not blank.
            std::size_t at = span->end;
            while (at > span->header + 1 && TrimProfileBlanks(text.lines[at - 1]).empty()) --at;
            text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(keyLine));
        }
    } else {
        if (!text.lines.empty() && !TrimProfileBlanks(text.lines.back()).empty()) text.lines.emplace_back();
        std::string header = "[";
        header.append(section).append("]");
        text.lines.push_back(std::move(header));
        text.lines.push_back(std::move(keyLine));
    }
    std::string replacement = JoinIni(text);
    // A file that already holds the value is left alone: the same outcome
    // without a replacement (and its flush to disk) per unchanged key.
    if (content && *content == replacement) return posix::IsReplaceable(file, error);
    return WriteFileAtomically(file, replacement, error);
}

}  // namespace marlox::platform
