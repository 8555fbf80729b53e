// The update-answer parser and the version compare on arbitrary bodies: the
// server is not ours to trust. Values come out trimmed and on one line, and
// the version order is a strict order whatever the texts are.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "shell/SplitByDelimiter.h"
#include "shell/UpdateResponse.h"
#include "shell/VersionNumber.h"

namespace {

using namespace marlox;

void CheckValue(std::string_view value) {
    MARLOX_FUZZ_CHECK(value.find_first_of("\r\n") == std::string_view::npos);
    MARLOX_FUZZ_CHECK(TrimControls(value) == value);
}

void CheckOrder(std::string_view a, std::string_view b, std::string_view c) {
    MARLOX_FUZZ_CHECK(!IsNewerVersion(a, a));
    MARLOX_FUZZ_CHECK(!(IsNewerVersion(a, b) && IsNewerVersion(b, a)));
    if (IsNewerVersion(a, b) && IsNewerVersion(b, c)) MARLOX_FUZZ_CHECK(IsNewerVersion(a, c));

    const auto va = VersionNumber::Parse(a);
    const auto vb = VersionNumber::Parse(b);
    if (va) MARLOX_FUZZ_CHECK(*va == *va);
    if (va && vb) {
        MARLOX_FUZZ_CHECK((*va <=> *vb) == (0 <=> (*vb <=> *va)));
        MARLOX_FUZZ_CHECK(IsNewerVersion(a, b) == (*vb > *va));
    } else {
        MARLOX_FUZZ_CHECK(!IsNewerVersion(a, b));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);

    const UpdateResponse response = ParseUpdateResponse(body);
    CheckValue(response.version);
    CheckValue(response.link);
    CheckValue(response.date);

    for (std::string_view delimiter : {std::string_view("="), std::string_view("."), std::string_view("\r\n")}) {
        for (const std::string& piece : SplitByDelimiter(delimiter, body)) {
            MARLOX_FUZZ_CHECK(TrimControls(piece) == piece);
        }
    }

    // The body's first three lines as three versions to order.
    const auto lines = SplitLines(body);
    const std::string_view a = lines.size() > 0 ? lines[0] : body;
    const std::string_view b = lines.size() > 1 ? lines[1] : response.version;
    const std::string_view c = lines.size() > 2 ? lines[2] : std::string_view("1.0.0.0");
    CheckOrder(a, b, c);
    CheckOrder(response.version, "1.0.0.0", a);
    return 0;
}
