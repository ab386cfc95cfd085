#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace board {

// kelvano-board's command line.
struct BoardOptions {
    bool help = false;
    bool version = false;
    std::string address = "127.0.0.1";
    uint16_t port = 8080;
    std::string database = "kelvano-board.sqlite";
    std::string page;            // the game's page to serve instead of the one built in
    int postsPerMinute = 30;     // per client address; 0: no limit
    std::string adminTokenFile;  // the moderators' token; empty: no moderation
    unsigned threads = 4;
    unsigned connections = 256;
};

// The arguments after the program's name, or a one-line message naming the
// option that is wrong.
std::variant<BoardOptions, std::string> parseBoardOptions(const std::vector<std::string_view>& arguments);

std::string boardUsage();

}  // namespace board
