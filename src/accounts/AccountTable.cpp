/*
 * Implements the account table declared in AccountTable.h. Day lookups fall back to one shared
 * all-zero record, appends stop at kMaxAccounts, and lookup by name compares names converted to
 * UTF-8 through a code page. ShortNameFromUtf8 turns a UTF-8 folder name into the byte form kept
 * in Name, bounded both in UTF-16 units and in bytes.
 */
#include "accounts/AccountTable.h"

#include "accounts/Utf8.h"

namespace marlox {

const TDayEvents& TAccounts::Day(int index) const {
    static const TDayEvents kZero{};
    // Records past DateCount read as zero even when storage holds them: with five stored records
    // and DateCount 2, Day(3) returns kZero.
    if (index < 0 || static_cast<std::size_t>(index) >= Events.size() || index > DateCount) return kZero;
    return Events[static_cast<std::size_t>(index)];
}

// Append never goes past kMaxAccounts, so with this reserve push_back never reallocates, and
// references to entries stay valid while more are appended.
AccountTable::AccountTable() { Accounts.reserve(kMaxAccounts); }

bool AccountTable::Append(std::string name, std::filesystem::path filePath) {
    if (AccountCount >= kMaxAccounts) return false;
    TAccounts entry;
    entry.Name = std::move(name);
    entry.FilePath = std::move(filePath);
    Accounts.push_back(std::move(entry));
    ++AccountCount;
    return true;
}

void AccountTable::Clear() {
    Accounts.clear();
    AccountCount = 0;
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::int32_t AccountTable::getAccIdByName(std::string_view caption, const platform::CodePage& codePage) const {
    const std::string wanted = AsciiLower(caption);
    // Each stored name is converted to UTF-8 and lower-cased on every call; the first match wins,
    // so on duplicate names the lowest index is returned.
    for (std::int32_t i = 0; i < AccountCount; ++i) {
        if (AsciiLower(codePage.ToUtf8(Accounts[static_cast<std::size_t>(i)].Name)) == wanted) return i;
    }
    return 0;
}

std::string ShortNameFromUtf8(std::string_view utf8, const platform::CodePage& codePage) {
    std::string out;
    std::size_t units = 0;
    const std::u32string chars = DecodeUtf8(utf8);
    for (char32_t ch : chars) {
        // Counts UTF-16 units, since kMaxNameBytes also bounds the name's length in units: a code
        // point above 0xFFFF is a surrogate pair, two units.
        const std::size_t width = ch > 0xFFFF ? 2 : 1;
        std::string bytes;
        // With 254 units used, a two-unit character makes 256. One default character stands in for
        // the lone high surrogate, and the loop then ends.
        if (units + width > kMaxNameBytes) {
            // Only the high half of a surrogate pair fits: a lone surrogate,
            // which no code page can represent.
            if (units < kMaxNameBytes) bytes = codePage.DefaultChar();
            units = kMaxNameBytes;
        } else {
            units += width;
            bytes = codePage.EncodeChar(ch);
            if (bytes.empty()) bytes = codePage.DefaultChar();
        }
        // A code page's multibyte characters can reach 255 bytes before 255 units. Stopping here
        // keeps a character whole rather than splitting it.
        if (out.size() + bytes.size() > kMaxNameBytes) break;
        out += bytes;
        if (units >= kMaxNameBytes) break;
    }
    return out;
}

}  // namespace marlox
