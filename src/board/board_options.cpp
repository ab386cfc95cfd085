#include "board/board_options.h"

#include <arpa/inet.h>

#include <charconv>
#include <optional>
#include <set>

namespace board {

namespace {

std::optional<uint64_t> wholeNumber(std::string_view text, uint64_t most) {
    uint64_t n = 0;
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n > most) return std::nullopt;
    return n;
}

// ADDR:PORT, an IPv6 address in brackets: [::1]:8080.
bool parseListen(std::string_view text, BoardOptions& o) {
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return false;
    std::string_view address = text.substr(0, colon);
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    const auto port = wholeNumber(text.substr(colon + 1), 65535);
    if (!port) return false;
    unsigned char bytes[16];
    const std::string a(address);
    if (inet_pton(AF_INET, a.c_str(), bytes) != 1 && inet_pton(AF_INET6, a.c_str(), bytes) != 1) return false;
    o.address = a;
    o.port = static_cast<uint16_t>(*port);
    return true;
}

}  // namespace

std::variant<BoardOptions, std::string> parseBoardOptions(const std::vector<std::string_view>& arguments) {
    BoardOptions o;
    std::set<std::string_view> given;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view a = arguments[i];
        const std::string name(a);
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a == "--version") {
            o.version = true;
            continue;
        }
        static const std::set<std::string_view> valued = {"--listen", "--database", "--page", "--posts-per-minute",
                                                          "--admin-token-file", "--threads", "--connections"};
        if (!valued.contains(a)) return "unknown option " + name;
        if (!given.insert(a).second) return name + " is given twice";
        if (i + 1 >= arguments.size()) return name + " needs a value";
        const std::string_view v = arguments[++i];
        if (a == "--listen") {
            if (!parseListen(v, o)) return "--listen takes ADDRESS:PORT, a numeric address such as 127.0.0.1:8080 or [::1]:8080";
        } else if (a == "--database") {
            if (v.empty()) return "--database needs a file";
            o.database = v;
        } else if (a == "--page") {
            if (v.empty()) return "--page needs a file";
            o.page = v;
        } else if (a == "--posts-per-minute") {
            const auto n = wholeNumber(v, 1'000'000);
            if (!n && v != "0") return "--posts-per-minute takes a whole number from 0 (no limit) to 1000000";
            o.postsPerMinute = static_cast<int>(n.value_or(0));
        } else if (a == "--admin-token-file") {
            if (v.empty()) return "--admin-token-file needs a file";
            o.adminTokenFile = v;
        } else if (a == "--threads") {
            const auto n = wholeNumber(v, 256);
            if (!n || *n == 0) return "--threads takes a whole number from 1 to 256";
            o.threads = static_cast<unsigned>(*n);
        } else {
            const auto n = wholeNumber(v, 100'000);
            if (!n || *n == 0) return "--connections takes a whole number from 1 to 100000";
            o.connections = static_cast<unsigned>(*n);
        }
    }
    return o;
}

std::string boardUsage() {
    return "usage: kelvano-board [--listen ADDRESS:PORT] [--database FILE] [--page FILE]\n"
           "                     [--posts-per-minute N] [--admin-token-file FILE]\n"
           "                     [--threads N] [--connections N]\n"
           "       kelvano-board --help | --version\n"
           "\n"
           "The board of the race of the day: each result posted is the board's own\n"
           "replay of the recording posted with it.\n"
           "\n"
           "  --listen ADDRESS:PORT     where to serve (127.0.0.1:8080)\n"
           "  --database FILE           the SQLite file of the entries (kelvano-board.sqlite)\n"
           "  --page FILE               the game's page to serve at / instead of the one built in\n"
           "  --posts-per-minute N      posts taken from one address a minute (30; 0: no limit)\n"
           "  --admin-token-file FILE   the moderators' bearer token, in a file only its owner reads\n"
           "  --threads N               threads answering requests, each sailing one post at a time (4)\n"
           "  --connections N           connections open at once; more wait for a place (256)\n"
           "  --help                    show this help\n"
           "  --version                 show the version\n"
           "\n"
           "KELVANO_BOARD_TIME=YYYY-MM-DDTHH:MM:SSZ stops the board's clock at that time, for tests.\n";
}

}  // namespace board
