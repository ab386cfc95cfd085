#pragma once

#include <cstdint>
#include <functional>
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
    std::string page;            // the game's page to serve instead of the one scripts/web built
    int postsPerMinute = 30;     // per client address; 0: no limit
    std::string adminTokenFile;  // the moderators' token; empty: no moderation
    unsigned threads = 4;
    unsigned connections = 256;
    unsigned connectionsPerAddress = 16;  // 0: no cap; never for the trusted proxy
    unsigned requestSeconds = 10;
    std::string log;             // the log's file; empty: standard error
    std::string trustedProxy;    // the proxy whose X-Forwarded-For names the client; empty: none
    int entriesPerAddress = 20;  // entries one address may add to a day; 0: no cap
    int64_t maxDatabaseSize = 0; // bytes past which posts of new entries are refused; 0: no cap
    std::string metricsAddress;  // where GET /metrics is served; empty: nowhere
    uint16_t metricsPort = 0;
};

// Where a database named by --database is: a PostgreSQL connection URI
// (postgresql:// or postgres://), or else an SQLite file.
bool isPostgresUri(std::string_view database);

// The environment's value of a variable, or null when it is not set.
using Environment = std::function<const char*(const char*)>;

// The arguments after the program's name, or a one-line message naming the
// option that is wrong. An option the arguments do not give is taken from
// the environment's KELVANO_BOARD_<NAME>, its name in capitals with '_' for
// '-' (KELVANO_BOARD_POSTS_PER_MINUTE=10 for --posts-per-minute 10), as a
// service's environment file sets them.
std::variant<BoardOptions, std::string> parseBoardOptions(const std::vector<std::string_view>& arguments,
                                                          const Environment& environment = {});

// The variable of the environment that stands for a valued option.
std::string environmentName(std::string_view option);

std::string boardUsage();

}  // namespace board
