// The board's rules as a service, with no server: whose address a request
// comes from behind a proxy, the log's lines and its hash of an address,
// options from the environment, and passwords kept off the command line.
#include <gtest/gtest.h>

#include <map>

#include "board/board_options.h"
#include "board/client_address.h"
#include "board/postgres_store.h"
#include "board/request_log.h"
#include "board_process.h"
#include "support/run.h"

namespace {

using namespace board;

TEST(BoardClientAddress, OneClientIsAnIpv4AddressOrAnIpv6Slash64) {
    const std::pair<const char*, const char*> keys[] = {
        {"192.0.2.1", "192.0.2.1"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:0db8:0001:0002::", "2001:db8:1:2::/64"},
        {"::1", "::/64"},
        {"::ffff:198.51.100.7", "198.51.100.7"},
        {"unknown", "unknown"},
    };
    for (const auto& [address, key] : keys) EXPECT_EQ(addressKey(address), key) << address;
}

TEST(BoardClientAddress, OnlyTheTrustedProxysLastForwardedAddressIsTaken) {
    using Headers = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        std::string peer;
        Headers headers;
        std::string trusted;
        std::string client;
    } cases[] = {
        {"trusting nobody", "192.0.2.1", {{"X-Forwarded-For", "198.51.100.7"}}, "", "192.0.2.1"},
        {"from the proxy", "192.0.2.1", {{"X-Forwarded-For", "198.51.100.7"}}, "192.0.2.1", "198.51.100.7"},
        {"the client's own addresses before the proxy's", "192.0.2.1",
         {{"X-Forwarded-For", "203.0.113.9, 10.0.0.1,198.51.100.7"}}, "192.0.2.1", "198.51.100.7"},
        {"the header's name in any case", "192.0.2.1", {{"x-forwarded-for", "198.51.100.7"}}, "192.0.2.1",
         "198.51.100.7"},
        {"the last of two headers", "192.0.2.1",
         {{"X-Forwarded-For", "203.0.113.9"}, {"X-Forwarded-For", "198.51.100.7"}}, "192.0.2.1", "198.51.100.7"},
        {"from another than the proxy", "192.0.2.2", {{"X-Forwarded-For", "198.51.100.7"}}, "192.0.2.1", "192.0.2.2"},
        {"the proxy with no header", "192.0.2.1", {}, "192.0.2.1", "192.0.2.1"},
        {"the proxy naming no address", "192.0.2.1", {{"X-Forwarded-For", "198.51.100.7, unknown"}}, "192.0.2.1",
         "192.0.2.1"},
        {"an empty header", "192.0.2.1", {{"X-Forwarded-For", ""}}, "192.0.2.1", "192.0.2.1"},
        {"IPv6, written two ways", "::1", {{"X-Forwarded-For", "2001:db8:0:0::7"}}, "0:0::1", "2001:db8::7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(clientAddress(c.peer, c.headers, c.trusted), c.client);
    }
}

TEST(BoardRequestLog, ALineHoldsNeitherTheAddressNorTheNameNorTheRecording) {
    Request r;
    r.method = "POST";
    r.path = "/api/days/9855/entries";
    r.query = {{"name", "Ann"}};
    r.body = "# a game of KELVANO, recorded\nseed 9855\n";
    r.client = "198.51.100.7";
    const Response answer{201, "application/json", {}, std::string(345, 'x')};
    const std::string hash = addressHash("the board's secret", r.client);
    EXPECT_EQ(requestLine(1798192800, hash, r, answer, 2.25),
              "2026-12-25T10:00:00Z " + hash + " POST /api/days/9855/entries 201 345 2.2ms");
    // A path is made printable: it cannot end the line or forge another.
    r.path = "/a\nb\x1b[2J";
    EXPECT_EQ(linesOf(requestLine(0, hash, r, answer, 0)).size(), 1u);
    EXPECT_EQ(requestLine(0, hash, r, answer, 0).find('\x1b'), std::string::npos);
}

TEST(BoardRequestLog, AnAddressHashesAlikeUnderOneSecretAndApartUnderAnother) {
    const std::string a = addressHash("secret one", "198.51.100.7");
    EXPECT_EQ(a.size(), 16u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(addressHash("secret one", "198.51.100.7"), a);
    EXPECT_NE(addressHash("secret one", "198.51.100.8"), a);
    EXPECT_NE(addressHash("secret two", "198.51.100.7"), a);
}

TEST(BoardRequestLog, ReopeningWritesOnInAFileOfTheSameName) {
    TestFolder folder;
    const auto file = folder.path / "board.log";
    RequestLog log(file.string());
    log.write("first");
    std::filesystem::rename(file, folder.path / "board.log.1");
    log.write("second");
    log.reopen();
    log.write("third");
    EXPECT_EQ(slurp(folder.path / "board.log.1"), "first\nsecond\n");
    EXPECT_EQ(slurp(file), "third\n");
    EXPECT_THROW(RequestLog((folder.path / "no/such/folder/log").string()), std::runtime_error);
}

TEST(BoardOptions, TheEnvironmentGivesWhatTheCommandLineDoesNot) {
    const std::map<std::string, std::string> environment = {{"KELVANO_BOARD_POSTS_PER_MINUTE", "7"},
                                                            {"KELVANO_BOARD_DATABASE", "postgresql:///board"},
                                                            {"KELVANO_BOARD_LISTEN", "0.0.0.0:8081"},
                                                            {"KELVANO_BOARD_TRUSTED_PROXY", "192.0.2.1"}};
    const Environment lookUp = [&](const char* name) -> const char* {
        const auto it = environment.find(name);
        return it == environment.end() ? nullptr : it->second.c_str();
    };
    const auto parsed = parseBoardOptions({"--posts-per-minute", "0", "--log", "board.log"}, lookUp);
    ASSERT_TRUE(std::holds_alternative<BoardOptions>(parsed)) << std::get<std::string>(parsed);
    const BoardOptions& o = std::get<BoardOptions>(parsed);
    EXPECT_EQ(o.postsPerMinute, 0);
    EXPECT_EQ(o.database, "postgresql:///board");
    EXPECT_EQ(o.address, "0.0.0.0");
    EXPECT_EQ(o.port, 8081);
    EXPECT_EQ(o.trustedProxy, "192.0.2.1");
    EXPECT_EQ(o.log, "board.log");
    EXPECT_TRUE(isPostgresUri(o.database));
    EXPECT_TRUE(isPostgresUri("postgres://db.example/board"));
    EXPECT_FALSE(isPostgresUri("board.sqlite"));

    const auto wrong = parseBoardOptions({}, [](const char* name) -> const char* {
        return std::string(name) == "KELVANO_BOARD_TRUSTED_PROXY" ? "proxy.example" : nullptr;
    });
    ASSERT_TRUE(std::holds_alternative<std::string>(wrong));
    EXPECT_EQ(std::get<std::string>(wrong),
              "KELVANO_BOARD_TRUSTED_PROXY: --trusted-proxy takes a numeric IPv4 or IPv6 address");
    EXPECT_EQ(environmentName("--admin-token-file"), "KELVANO_BOARD_ADMIN_TOKEN_FILE");
}

TEST(BoardPostgresConnection, APasswordInTheConnectionStringIsRefused) {
    struct Case {
        const char* connection;
        bool refused;
    } cases[] = {
        {"postgresql://kelvano@db.example/board", false},
        {"postgresql://kelvano:hunter2@db.example/board", true},
        {"postgresql://db.example/board?password=hunter2", true},
        {"postgresql:///board?host=/run/postgresql&user=kelvano", false},
        {"postgresql://db.example/board?nonsense=1", true},  // not a connection string libpq reads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        const std::string fault = passwordInConnection(c.connection);
        EXPECT_EQ(!fault.empty(), c.refused) << fault;
        EXPECT_EQ(fault.find("hunter2"), std::string::npos);
    }
}

}  // namespace
