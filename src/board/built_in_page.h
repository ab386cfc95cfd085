#pragma once

#include <string_view>

namespace board {

// The game's page as the build found it (scripts/web); empty when the
// board was built without one.
std::string_view builtInPage();

}  // namespace board
