/*
 * Builds random logins from first-name and word lists, Latin or Cyrillic, in one of four shapes,
 * some with a two-digit suffix. MakeAccountNames draws every name from one stream derived from the
 * seed. It retries any name that clashes with an earlier one, and from the ninth try it adds the
 * account's one-based position. HasCyrillicLetter tells the two alphabets apart by UTF-8 lead
 * bytes.
 */
#include "AccountNames.h"

#include <algorithm>

namespace marlox::sim {

namespace {

const std::vector<std::string> kLatinFirst = {"anna",   "maria", "olga",   "elena", "dmitry", "alex",   "ivan",
                                              "sergey", "katya", "nastya", "max",   "artem",  "polina", "kirill",
                                              "vika",   "denis", "yulia",  "roman", "sofia",  "egor"};
const std::vector<std::string> kLatinWord = {"smirnova", "ivanov", "petrova", "volkov", "sokolova", "photo",  "travel",
                                             "style",    "beauty", "fitness", "shop",   "art",      "design", "life",
                                             "food",     "moscow", "spb",     "studio", "blog",     "home"};
const std::vector<std::string> kCyrillicFirst = {"анна", "мария", "ольга",  "дмитрий", "иван",
                                                 "катя", "настя", "полина", "кирилл",  "юлия"};
const std::vector<std::string> kCyrillicWord = {"фото",  "стиль",  "дизайн", "путешествия", "мода",
                                                "кухня", "студия", "блог",   "уют",         "спорт"};
// The underscore fills two of the four entries, and the empty entry joins the two parts with
// nothing between them.
const std::vector<std::string> kSeparators = {"_", ".", "", "_"};

// Keeps a leading zero: n = 7 gives "07" and n = 42 gives "42".
std::string TwoDigits(SimRandom& random) {
    const auto n = random.Between(0, 99);
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

std::string ComposeLogin(SimRandom& random, const std::vector<std::string>& firsts,
                         const std::vector<std::string>& words) {
    // The separator is drawn before the shape, even for case 2, which always uses "_".
    const std::string& separator = random.Pick(kSeparators);
    switch (random.Below(4)) {
        case 0:
            return random.Pick(firsts) + separator + random.Pick(words);
        case 1:
            return random.Pick(words) + separator + random.Pick(firsts);
        case 2:
            return random.Pick(firsts) + "_" + random.Pick(words) + TwoDigits(random);
        default:
            // For example "anna", "." and "photo" with 7 give "anna.photo.07".
            return random.Pick(firsts) + separator + random.Pick(words) + "." + TwoDigits(random);
    }
}

}  // namespace

std::vector<std::string> MakeAccountNames(int count, std::uint64_t seed) {
    SimRandom random = SimRandom::Derived(seed, 1, 0);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        // Index 2 is forced to Cyrillic, so from three accounts on at least one name holds
        // non-Latin letters; every other name turns Cyrillic on Chance(15).
        const bool cyrillic = i == 2 || random.Chance(15);
        std::string name;
        for (int attempt = 0;; ++attempt) {
            name = cyrillic ? ComposeLogin(random, kCyrillicFirst, kCyrillicWord)
                            : ComposeLogin(random, kLatinFirst, kLatinWord);
            // Past a few tries the word lists are exhausted; a running number
            // keeps names distinct for any count.
            if (attempt >= 8) {
                // From the ninth try the one-based position is added, so the fifth account may
                // become "anna_photo_5".
                name += '_';
                name += std::to_string(i + 1);
            }
            // The search is linear over all earlier names, so the total cost grows with the square
            // of count.
            if (std::find(names.begin(), names.end(), name) == names.end()) break;
        }
        names.push_back(name);
    }
    return names;
}

std::string MakeTargetLogin(SimRandom& random) {
    std::string login = ComposeLogin(random, kLatinFirst, kLatinWord);
    // The extra digits can follow digits the shape already added, giving for example
    // "max.art.0713".
    if (random.Chance(30)) login += TwoDigits(random);
    return login;
}

bool HasCyrillicLetter(const std::string& utf8) {
    // Cyrillic letters U+0400..U+04FF have the lead bytes D0..D3.
    return std::any_of(utf8.begin(), utf8.end(), [](char c) {
        // Lead bytes D0..D3 are neither ASCII nor continuation bytes (80..BF), so testing single
        // bytes is enough, and an all-ASCII name gives false.
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0xD0 && byte <= 0xD3;
    });
}

}  // namespace marlox::sim
