// Code pages over iconv, with UTF-8 handled directly.

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/Utf8Codec.h"
#include "platform/platform.h"
#include "platform/posix/PosixText.h"

namespace marlox::platform {

namespace posix {

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Upper case without '-' and '_', so "utf8", "UTF-8" and "Utf_8" compare equal.
std::string CanonicalName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c != '-' && c != '_') out += AsciiUpper(c);
    }
    return out;
}

bool IsUtf8Name(std::string_view name) { return CanonicalName(name) == "UTF8"; }

bool IsAsciiName(std::string_view name) {
    const std::string canonical = CanonicalName(name);
    return canonical == "ANSIX3.41968" || canonical == "ASCII" || canonical == "USASCII";
}

class Utf8CodePage final : public CodePage {
public:
    std::string EncodeChar(char32_t ch) const override {
        std::string out;
        if (IsScalarValue(ch)) AppendUtf8(out, ch);
        return out;
    }
    std::string DefaultChar() const override { return "?"; }
    std::string ToUtf8(std::string_view bytes) const override { return SanitizeUtf8(bytes); }
    std::string Name() const override { return "UTF-8"; }
};

// iconv descriptors carry conversion state, so each is used under a lock and
// reset before every use; the code page object itself can then be shared
// between threads.
class IconvCodePage final : public CodePage {
public:
    IconvCodePage(std::string name, iconv_t fromUtf8, iconv_t toUtf8)
        : name_(std::move(name)), fromUtf8_(fromUtf8), toUtf8_(toUtf8) {}
    ~IconvCodePage() override {
        iconv_close(fromUtf8_);
        iconv_close(toUtf8_);
    }
    IconvCodePage(const IconvCodePage&) = delete;
    IconvCodePage& operator=(const IconvCodePage&) = delete;

    std::string EncodeChar(char32_t ch) const override {
        if (!IsScalarValue(ch)) return {};
        std::string utf8;
        AppendUtf8(utf8, ch);
        char buffer[32];
        char* in = utf8.data();
        std::size_t inLeft = utf8.size();
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        std::lock_guard lock(mutex_);
        iconv(fromUtf8_, nullptr, nullptr, nullptr, nullptr);
        // A count above zero means the character was replaced by a look-alike:
        // the code page does not have it.
        if (iconv(fromUtf8_, &in, &inLeft, &out, &outLeft) != 0 || inLeft != 0) return {};
        // Stateful code pages end in their initial shift state.
        if (iconv(fromUtf8_, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) return {};
        return std::string(buffer, static_cast<std::size_t>(out - buffer));
    }

    std::string DefaultChar() const override { return "?"; }

    std::string ToUtf8(std::string_view bytes) const override {
        std::string input(bytes);
        char* in = input.data();
        std::size_t inLeft = input.size();
        std::string result;
        result.reserve(input.size() * 2);
        char chunk[1024];

        std::lock_guard lock(mutex_);
        iconv(toUtf8_, nullptr, nullptr, nullptr, nullptr);
        for (;;) {
            char* out = chunk;
            std::size_t outLeft = sizeof chunk;
            const bool flushing = inLeft == 0;
            const std::size_t rc = flushing ? iconv(toUtf8_, nullptr, nullptr, &out, &outLeft)
                                            : iconv(toUtf8_, &in, &inLeft, &out, &outLeft);
            const int lastError = errno;
            result.append(chunk, static_cast<std::size_t>(out - chunk));
            if (rc != static_cast<std::size_t>(-1)) {
                if (flushing) break;
                continue;
            }
            if (lastError == E2BIG) continue;
            if (flushing) break;
            AppendUtf8(result, kReplacementChar);
            // Cut off at the end: the rest is that one incomplete character.
            if (lastError != EILSEQ) break;
            // Undecodable: one U+FFFD for the byte, then go on after it.
            ++in;
            --inLeft;
            iconv(toUtf8_, nullptr, nullptr, nullptr, nullptr);
        }
        return result;
    }

    std::string Name() const override { return name_; }

private:
    std::string name_;
    iconv_t fromUtf8_;
    iconv_t toUtf8_;
    mutable std::mutex mutex_;
};

}  // namespace

std::string FromUtf8(std::string_view utf8, const CodePage& codePage) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const Utf8Char ch = DecodeUtf8Char(p + i, utf8.size() - i);
        std::string bytes = ch.wellFormed ? codePage.EncodeChar(ch.value) : std::string();
        out += bytes.empty() ? codePage.DefaultChar() : bytes;
        i += ch.length;
    }
    return out;
}

// The codeset part of the locale name the environment asks for
// ("ru_RU.UTF-8@euro" gives "UTF-8"), for a locale that is not installed.
std::string CodesetFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || value[0] == '\0') continue;
        const std::string_view name(value);
        const std::size_t dot = name.find('.');
        if (dot == std::string_view::npos) return {};
        const std::string_view rest = name.substr(dot + 1);
        return std::string(rest.substr(0, rest.find('@')));
    }
    return {};
}

std::string LocaleCodeset() {
    // newlocale with "" reads LC_ALL, LC_CTYPE and LANG as setlocale would,
    // without changing the global locale behind the host program's back.
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
        // The locale is not installed here; its name still tells the codeset
        // the user's files and terminal are in.
        std::string named = CodesetFromEnvironment();
        if (!named.empty() && OpenCodePage(named) != nullptr) return named;
        locale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }
    if (locale == static_cast<locale_t>(nullptr)) return {};
    const char* codeset = nl_langinfo_l(CODESET, locale);
    std::string result = codeset != nullptr ? codeset : "";
    freelocale(locale);
    return result;
}

const CodePage& FileNameCodePage() {
    static const Utf8CodePage utf8;
    static const CodePage& page = [&]() -> const CodePage& {
        const std::string codeset = LocaleCodeset();
        if (codeset.empty() || IsUtf8Name(codeset) || IsAsciiName(codeset)) return utf8;
        return SystemCodePage();
    }();
    return page;
}

}  // namespace posix

std::unique_ptr<CodePage> OpenCodePage(std::string_view name) {
    if (posix::IsUtf8Name(name)) return std::make_unique<posix::Utf8CodePage>();
    // iconv reads suffixes such as "//TRANSLIT" and takes "" for the locale's
    // own codeset; neither names a code page.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
        return nullptr;
    }
    const std::string codeName(name);
    const iconv_t fromUtf8 = iconv_open(codeName.c_str(), "UTF-8");
    if (fromUtf8 == reinterpret_cast<iconv_t>(-1)) return nullptr;
    const iconv_t toUtf8 = iconv_open("UTF-8", codeName.c_str());
    if (toUtf8 == reinterpret_cast<iconv_t>(-1)) {
        iconv_close(fromUtf8);
        return nullptr;
    }
    auto page = std::make_unique<posix::IconvCodePage>(codeName, fromUtf8, toUtf8);
    // Only 8-bit code pages that keep ASCII as it is (not UTF-16 and the like).
    if (page->EncodeChar(U'?') != "?" || page->EncodeChar(U'A') != "A") return nullptr;
    return page;
}

const CodePage& SystemCodePage() {
    static const std::unique_ptr<CodePage> page = [] {
        std::unique_ptr<CodePage> opened = OpenCodePage(posix::LocaleCodeset());
        return opened ? std::move(opened) : OpenCodePage("UTF-8");
    }();
    return *page;
}

}  // namespace marlox::platform
