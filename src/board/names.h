#pragma once

#include <string>
#include <string_view>

namespace board {

constexpr size_t MAX_NAME_CHARACTERS = 24;

// Why a name cannot stand on the board, empty when it can: 1 to 24
// characters of valid UTF-8 (no overlong forms, no surrogates), with
// something visible in it, and none of what makes a name show other than
// it is: no control characters (C0, DEL, C1), no bidirectional controls
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), no
// invisible formatting characters (U+00AD, U+034F, U+115F, U+1160, U+180E,
// U+200B to U+200D, U+2060 to U+2064, U+3164, U+FEFF, U+FFA0, U+FFF9 to
// U+FFFB, the tags U+E0000 to U+E007F), no line or paragraph separators
// (U+2028, U+2029). Letters of other scripts that look like Latin ones are
// taken: telling them apart is no rule's to do.
std::string nameFault(std::string_view name);

// The name without the blanks (any of Unicode's spaces) at either end, as
// it is stored; valid UTF-8 or not, the rest is left as it is.
std::string trimmedName(std::string_view name);

}  // namespace board
