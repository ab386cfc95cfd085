/*
 * Builds the board's settings from three layers: the defaults in BoardOptions, the command line
 * over them, and the environment for valued options the command line left out. Both sources pass
 * through the same `apply`, so a value is held to the same rules wherever it comes from. Faults
 * travel as text: a helper returns an empty string for success, and the first message that is not
 * empty ends the parsing and becomes the result. Files are not opened here, nor is the database.
 */
#include "board/board_options.h"

#include <arpa/inet.h>

#include <cctype>
#include <charconv>
#include <optional>
#include <set>
#include <string>
#include <type_traits>

namespace board {

namespace {

// Takes digits alone, in one spelling: "0" passes, but "007", "+5", "-5" and "5 " do not. A number
// too large for 64 bits comes back from from_chars as an error, so it is refused like one above
// `most`.
std::optional<uint64_t> wholeNumber(std::string_view text, uint64_t most) {
    uint64_t n = 0;
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n > most) return std::nullopt;
    return n;
}

// Bytes: a whole number, with K, M or G after it for 1024, 1024^2, 1024^3.
std::optional<int64_t> byteSize(std::string_view text) {
    int shift = 0;
    if (!text.empty() && (text.back() == 'K' || text.back() == 'M' || text.back() == 'G')) {
        shift = text.back() == 'K' ? 10 : text.back() == 'M' ? 20 : 30;
        text.remove_suffix(1);
    }
    if (text == "0") return 0;
    // The limit shrinks with the suffix, so that the shift below ends at 2^50 at most and cannot
    // overflow. For "10G" the shift is 30 and the limit 2^20; 10 passes and becomes 10 << 30 =
    // 10737418240. A suffix with no digits before it is refused.
    const auto n = wholeNumber(text, uint64_t{1} << (50 - shift));
    if (!n) return std::nullopt;
    return static_cast<int64_t>(*n << shift);
}

// ADDR:PORT, an IPv6 address in brackets: [::1]:8080.
bool parseListen(std::string_view text, std::string& addressOut, uint16_t& portOut) {
    // The last colon parts the address from the port, as an IPv6 address has colons of its own:
    // "[::1]:8080" gives "[::1]" and "8080". The brackets then come off, because inet_pton does
    // not take them.
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return false;
    std::string_view address = text.substr(0, colon);
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    const auto port = wholeNumber(text.substr(colon + 1), 65535);
    if (!port) return false;
    unsigned char bytes[16];
    const std::string a(address);
    // Only numeric addresses pass; a host name such as "localhost" is refused, as no name is
    // looked up. The outputs are written after this last check, so a failure leaves them as they
    // were.
    if (inet_pton(AF_INET, a.c_str(), bytes) != 1 && inet_pton(AF_INET6, a.c_str(), bytes) != 1) return false;
    addressOut = a;
    portOut = static_cast<uint16_t>(*port);
    return true;
}

}  // namespace

bool isPostgresUri(std::string_view database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

// The option must start with its two dashes, which are cut off unchecked; a text shorter than two
// characters makes substr throw.
std::string environmentName(std::string_view option) {
    std::string name = "KELVANO_BOARD_";
    // The cast is needed because toupper is undefined for a negative char.
    for (const char c : option.substr(2)) name += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

namespace {

// The options that take a value, for the command line and the environment alike. One added here
// also needs its own branch in `apply`, before the last else, or its value would be read as the
// trusted proxy's address. Being a sorted set, it also fixes the order in which the environment is
// read, and so which of several faults is reported.
const std::set<std::string_view> VALUED = {"--listen",           "--database",          "--page",
                                           "--posts-per-minute", "--admin-token-file",  "--threads",
                                           "--connections",      "--connections-per-address",
                                           "--request-seconds",  "--log",               "--trusted-proxy",
                                           "--entries-per-address", "--max-database-size", "--metrics"};

// libpq's other form, "host=db password=... dbname=board": a password may
// stand in it, and it would be taken for a file's name.
bool isKeyValueConnection(std::string_view v) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    // Counts a leading name of letters and underscores, then the blanks after it; an equals sign
    // must come next. "host = db" is caught, while "./host=db" starts with no letter and a URI's
    // name ends at its colon, so both pass as a database.
    size_t n = 0;
    while (n < v.size() && (std::isalpha(static_cast<unsigned char>(v[n])) || v[n] == '_')) ++n;
    while (n > 0 && n < v.size() && v[n] == ' ') ++n;
    return n > 0 && n < v.size() && v[n] == '=';
}

// Sets one valued option; the message when its value is wrong, else empty.
std::string apply(std::string_view a, std::string_view v, BoardOptions& o) {
    // A whole number from 1 to `most`, or from 0 where `zero` says what 0 means.
    const auto whole = [a, v](uint64_t most, const char* zero, auto& into) -> std::string {
        const auto n = wholeNumber(v, most);
        // `zero` does two things: when it is not null it allows 0, and its text explains 0 in the
        // message, as in "--posts-per-minute takes a whole number from 0 (no limit) to 1000000".
        if (n && (*n != 0 || zero)) {
            into = static_cast<std::remove_reference_t<decltype(into)>>(*n);
            return "";
        }
        return std::string(a) + " takes a whole number from " + (zero ? "0 (" + std::string(zero) + ")" : "1") +
               " to " + std::to_string(most);
    };
    const auto file = [a, v](std::string& into) -> std::string {
        if (v.empty()) return std::string(a) + " needs a file";
        into = v;
        return "";
    };
    if (a == "--listen") {
        if (!parseListen(v, o.address, o.port))
            return "--listen takes ADDRESS:PORT, a numeric address such as 127.0.0.1:8080 or [::1]:8080";
    } else if (a == "--metrics") {
        if (!parseListen(v, o.metricsAddress, o.metricsPort))
            return "--metrics takes ADDRESS:PORT, a numeric address such as 127.0.0.1:9100 or [::1]:9100";
    } else if (a == "--database") {
        if (v.empty()) return "--database needs a file or a postgresql:// URI";
        // The message leaves the value out, since a password may stand in it.
        if (isKeyValueConnection(v))
            return "--database takes an SQLite file or a postgresql://[USER@]HOST/NAME URI, not a key=value "
                   "connection string (a file of such a name: ./NAME)";
        o.database = v;
    } else if (a == "--page") {
        return file(o.page);
    } else if (a == "--posts-per-minute") {
        return whole(1'000'000, "no limit", o.postsPerMinute);
    } else if (a == "--admin-token-file") {
        return file(o.adminTokenFile);
    } else if (a == "--threads") {
        return whole(256, nullptr, o.threads);
    } else if (a == "--connections") {
        return whole(100'000, nullptr, o.connections);
    } else if (a == "--connections-per-address") {
        return whole(100'000, "no cap", o.connectionsPerAddress);
    } else if (a == "--request-seconds") {
        return whole(3600, nullptr, o.requestSeconds);
    } else if (a == "--log") {
        return file(o.log);
    } else if (a == "--entries-per-address") {
        return whole(1'000'000, "no cap", o.entriesPerAddress);
    } else if (a == "--max-database-size") {
        if (const auto n = byteSize(v)) o.maxDatabaseSize = *n;
        else return "--max-database-size takes bytes, with K, M or G after them for 1024 and its powers (10G), or 0 for no cap";
    } else {
        // Reached for --trusted-proxy, the one name in VALUED without a branch above.
        unsigned char bytes[16];
        const std::string address(v);
        if (inet_pton(AF_INET, address.c_str(), bytes) != 1 && inet_pton(AF_INET6, address.c_str(), bytes) != 1)
            return "--trusted-proxy takes a numeric IPv4 or IPv6 address";
        // Kept as written; clientAddress brings both sides to one form when it compares them.
        o.trustedProxy = address;
    }
    return "";
}

}  // namespace

std::variant<BoardOptions, std::string> parseBoardOptions(const std::vector<std::string_view>& arguments,
                                                          const Environment& environment) {
    BoardOptions o;
    std::set<std::string_view> given;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view a = arguments[i];
        const std::string name(a);
        // Parsing goes on after --help and --version, so a fault later in the line is still
        // returned instead of the options. Unlike valued options, these two may be repeated.
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a == "--version") {
            o.version = true;
            continue;
        }
        if (!VALUED.contains(a)) return "unknown option " + name;
        if (!given.insert(a).second) return name + " is given twice";
        if (i + 1 >= arguments.size()) return name + " needs a value";
        // The next argument is taken as the value whatever it looks like: "--page --log" names a
        // page file called "--log".
        if (std::string fault = apply(a, arguments[++i], o); !fault.empty()) return fault;
    }
    // An empty function, the default, means that no environment is read.
    if (environment)
        for (const std::string_view a : VALUED) {
            // The command line wins, and a variable it overrides is not even checked, so a wrong
            // value there does no harm.
            if (given.contains(a)) continue;
            const std::string variable = environmentName(a);
            const char* value = environment(variable.c_str());
            // Null means not set. A variable that is set but empty goes on to `apply`, where each
            // option refuses an empty value; to get the default it must be unset.
            if (!value) continue;
            // The variable is named first, as the fault itself speaks of the option, which the
            // user may never have typed.
            if (std::string fault = apply(a, value, o); !fault.empty()) return variable + ": " + fault;
        }
    return o;
}

std::string boardUsage() {
    // The defaults in parentheses are written out by hand and must be changed together with the
    // initial values in BoardOptions, as must the list of options with VALUED.
    return "usage: kelvano-board [--listen ADDRESS:PORT] [--database FILE|URI] [--page FILE]\n"
           "                     [--posts-per-minute N] [--admin-token-file FILE]\n"
           "                     [--threads N] [--connections N] [--connections-per-address N]\n"
           "                     [--request-seconds N] [--log FILE] [--trusted-proxy ADDRESS]\n"
           "                     [--entries-per-address N] [--max-database-size BYTES]\n"
           "                     [--metrics ADDRESS:PORT]\n"
           "       kelvano-board backup FILE [--database FILE]\n"
           "       kelvano-board --help | --version\n"
           "\n"
           "The board of the race of the day: each result posted is the board's own\n"
           "replay of the recording posted with it.\n"
           "\n"
           "  --listen ADDRESS:PORT     where to serve (127.0.0.1:8080)\n"
           "  --database FILE|URI       the SQLite file of the entries (kelvano-board.sqlite),\n"
           "                            or a PostgreSQL database: postgresql://[USER@]HOST/NAME\n"
           "                            (the password from PGPASSWORD or a password file)\n"
           "  --page FILE               the game's page to serve at / (the one scripts/web built)\n"
           "  --posts-per-minute N      posts taken from one address a minute (30; 0: no limit)\n"
           "  --admin-token-file FILE   the moderators' bearer token, in a file only its owner reads\n"
           "  --threads N               threads answering requests, each sailing one post at a time (4)\n"
           "  --connections N           connections open at once; more wait for a place (256)\n"
           "  --connections-per-address N\n"
           "                            connections open at once from one address, an IPv6\n"
           "                            /64 (16; 0: no cap); more are refused\n"
           "  --request-seconds N       the time a request has from its first byte to its last (10)\n"
           "  --log FILE                the log of requests, reopened on SIGHUP (standard error)\n"
           "  --trusted-proxy ADDRESS   the proxy whose X-Forwarded-For names the client\n"
           "  --entries-per-address N   entries one address may add to a day (20; 0: no cap)\n"
           "  --max-database-size BYTES the database's size past which new entries are refused\n"
           "                            with 507, such as 10G (0: no cap); reads and duplicates go on\n"
           "  --metrics ADDRESS:PORT    serve GET /metrics (Prometheus's text format) there, on a\n"
           "                            listener of its own (none; never on the public one)\n"
           "  --help                    show this help\n"
           "  --version                 show the version\n"
           "\n"
           "backup copies an SQLite board's entries to the new FILE while it serves;\n"
           "the copy is served with --database FILE.\n"
           "\n"
           "An option not given is taken from KELVANO_BOARD_<OPTION> in the environment,\n"
           "such as KELVANO_BOARD_POSTS_PER_MINUTE=10.\n"
           "KELVANO_BOARD_TIME=YYYY-MM-DDTHH:MM:SSZ stops the board's clock at that time, for tests.\n";
}

}  // namespace board
