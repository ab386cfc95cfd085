#pragma once

#include <cstdint>
#include <string>

namespace board {

// The game's one-file page as the board serves it: marked as served by a
// board, so that it offers to post a race and plays the board's recordings,
// with the policy that lets exactly its own inline script and style run.
struct GamePage {
    std::string html;   // with the board's mark, its clock left out
    size_t clockAt = 0;  // where in the mark the board's clock goes
    std::string contentSecurityPolicy;
};

// The page made from the file scripts/web builds.
GamePage servedPage(const std::string& html);

// The page as served at `now` (Unix seconds): its mark holds the board's
// clock, from which the page sails the board's today and knows which days
// the board takes posts for.
std::string pageAt(const GamePage& page, int64_t now);

}  // namespace board
