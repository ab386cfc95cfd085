#pragma once

#include <string>
#include <string_view>

namespace board {

constexpr size_t MAX_NAME_CHARACTERS = 24;

// Why a name cannot stand on the board, empty when it can: 1 to 24
// characters of valid UTF-8 (no overlong forms, no surrogates) with no
// control characters, C0, DEL or C1.
std::string nameFault(std::string_view name);

}  // namespace board
