#pragma once

#include <string>

namespace board {

// The game's one-file page as the board serves it: marked as served by a
// board, so that it offers to post a race and plays the board's recordings,
// with the policy that lets exactly its own inline script and style run.
struct GamePage {
    std::string html;
    std::string contentSecurityPolicy;
};

// The page made from the file scripts/web builds.
GamePage servedPage(const std::string& html);

}  // namespace board
