#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "board/game_page.h"
#include "board/http.h"
#include "board/metrics.h"
#include "board/rate_limit.h"
#include "board/store.h"

namespace board {

constexpr size_t MAX_RECORDING_BYTES = 64 * 1024;

struct BoardSettings {
    std::optional<GamePage> page;  // the game's page at /, when the board has one
    int postsPerMinute = 30;       // per client address; 0: no limit
    std::string adminToken;        // the moderators' bearer token; empty: no moderation
    int32_t stepCap = 0;           // race steps a replay may sail
    std::function<int64_t()> now;  // Unix seconds, UTC
    Metrics* metrics = nullptr;    // where replays are timed; null: nowhere
};

// The board's handlers: a request in, its response out, every answer with
// the headers that keep a browser to what the page needs.
class Board {
public:
    Board(Store& store, BoardSettings settings);
    Response handle(const Request& request);

private:
    Response route(const Request& request);
    Response post(const Request& request, uint32_t day);
    Response dayPage(const Request& request, uint32_t day, bool json);
    Response file(int64_t id, bool recording);
    Response hide(const Request& request, int64_t id);

    Store& store_;
    BoardSettings settings_;
    RateLimit rateLimit_;
};

}  // namespace board
