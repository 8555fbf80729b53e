#pragma once
// Text cut at a delimiter into trimmed pieces, as the update answer is read.

#include <string>
#include <string_view>
#include <vector>

namespace marlox {

// Characters of code 32 or less (blanks and controls) removed from both ends.
std::string_view TrimControls(std::string_view text);

// Every piece before an occurrence of `Delimiter` is kept, empty or not; the
// piece after the last one only when it is not empty once trimmed. So "1.0.3."
// gives 1, 0 and 3, and ".5" gives an empty piece and 5. An empty delimiter
// splits nothing.
std::vector<std::string> SplitByDelimiter(std::string_view Delimiter, std::string_view Text);

}  // namespace marlox
