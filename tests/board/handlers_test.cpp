// The handlers with no socket: requests made here, answers read back.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/days.h"
#include "board/sqlite_store.h"
#include "board_process.h"
#include "support/json.h"

namespace {

using namespace board;

// The one moment that Handlers' clock gives, whatever the real time is.
const int64_t NOW = *parseIsoTime("2026-12-25T10:00:00Z");
// Serves both as the day in the addresses and as the seed of the recordings posted there. The
// paths below spell it out as 9855, so a change here has to be made in them too.
constexpr uint32_t DAY = 9855;

// A board on an in-memory database of its own, so entry ids start at 1 in each test. The store has
// to stay declared before the board: members are built in that order, and the board is built from
// the store.
struct Handlers {
    SqliteStore store{":memory:"};
    Board board;
    explicit Handlers(int32_t stepCap = 20000, std::optional<GamePage> page = std::nullopt)
        : board(store, BoardSettings{page, 0, "", stepCap, [] { return NOW; }}) {}
    // Hands the request straight to the board's handler. The query goes in as pairs already split,
    // not as part of the path.
    Response ask(const std::string& method, const std::string& path,
                 std::vector<std::pair<std::string, std::string>> query = {}, std::string body = {}) {
        Request r;
        r.method = method;
        r.path = path;
        r.query = std::move(query);
        r.body = std::move(body);
        r.client = "192.0.2.1";
        return board.handle(r);
    }
};

// The first header of exactly this name, case included. A missing header gives an empty string,
// just as an empty one would.
std::string header(const Response& r, const std::string& name) {
    for (const auto& [key, value] : r.headers)
        if (key == name) return value;
    return {};
}

// Five steps are too few for the race to finish, so the post gets 422 with the cap named in its
// message. The store is then asked directly, to show that the refused race left no entry.
TEST(BoardHandlers, ARaceOverTheStepCapIsRefused) {
    Handlers h(5);
    const Response r = h.ask("POST", "/api/days/9855/entries", {{"name", "Ann"}}, recordingOf(setUpScript(5), DAY));
    EXPECT_EQ(r.status, 422);
    EXPECT_EQ(Json::parse(r.body).at("error"), "the race does not finish within 5 steps");
    EXPECT_EQ(h.store.day({DAY, std::nullopt, 0, 100}).total, 0);
}

// The post comes first because the table counts on entry 1 being there and entry 2 not. The order
// of the cases is free as long as none of them changes the board: the DELETE gets 403, so entry 1
// stays. An id with a leading zero, 01, is not taken for 1, and page 2 of a board with one entry
// is still a 200, while page 0 is a 400.
TEST(BoardHandlers, EveryAddressAnswersWithItsStatusAndTheHeadersOfItsKind) {
    Handlers h;
    ASSERT_EQ(h.ask("POST", "/api/days/9855/entries", {{"name", "Ann"}}, recordingOf(setUpScript(5), DAY)).status, 201);
    struct Case {
        const char* method;
        const char* path;
        std::vector<std::pair<std::string, std::string>> query;
        int status;
        const char* type;
    } cases[] = {
        {"GET", "/", {}, 404, "text/plain; charset=utf-8"},
        {"GET", "/today", {}, 302, "text/plain; charset=utf-8"},
        {"GET", "/days/9855", {}, 200, "text/html; charset=utf-8"},
        {"HEAD", "/days/9855", {}, 200, "text/html; charset=utf-8"},
        {"GET", "/days/9855", {{"difficulty", "5"}}, 200, "text/html; charset=utf-8"},
        {"GET", "/days/9855", {{"difficulty", "11"}}, 400, "text/plain; charset=utf-8"},
        {"GET", "/days/9855", {{"page", "0"}}, 400, "text/plain; charset=utf-8"},
        {"GET", "/days/9855", {{"page", "2"}}, 200, "text/html; charset=utf-8"},
        {"GET", "/days/x", {}, 404, "text/plain; charset=utf-8"},
        {"GET", "/days/9855/", {}, 404, "text/plain; charset=utf-8"},
        {"GET", "/api/days/9855", {}, 200, "application/json"},
        {"GET", "/api/days/9855", {{"difficulty", "x"}}, 400, "application/json"},
        {"POST", "/api/days/9855", {}, 405, "application/json"},
        {"GET", "/api/days/9855/entries", {}, 405, "application/json"},
        {"PUT", "/days/9855", {}, 405, "application/json"},
        {"GET", "/entries/1/recording", {}, 200, "text/plain; charset=utf-8"},
        {"GET", "/entries/1/debrief", {}, 200, "text/plain; charset=utf-8"},
        {"GET", "/entries/2/debrief", {}, 404, "text/plain; charset=utf-8"},
        {"GET", "/entries/01/debrief", {}, 404, "text/plain; charset=utf-8"},
        {"DELETE", "/api/entries/1", {}, 403, "application/json"},
        {"GET", "/api/entries/1", {}, 405, "application/json"},
        {"GET", "/../etc/passwd", {}, 404, "text/plain; charset=utf-8"},
        {"GET", "/api/nothing", {}, 404, "application/json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        const Response r = h.ask(c.method, c.path, c.query);
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_EQ(r.contentType, c.type);
        EXPECT_EQ(header(r, "X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(header(r, "Referrer-Policy"), "no-referrer");
        EXPECT_TRUE(header(r, "Content-Security-Policy").starts_with("default-src 'none'"));
        // HTTP asks a 405 to name the methods that are allowed, so an absent or empty Allow fails
        // here.
        if (c.status == 405) {
            EXPECT_NE(header(r, "Allow"), "");
        }
    }
}

TEST(BoardHandlers, TodayNamesOneDayWhileMidnightPassesUnderIt) {
    // A clock that passes midnight between any two readings.
    const int64_t midnight = *parseIsoTime("2026-12-26T00:00:00Z");
    // The first reading falls just before midnight and the next one on it. A handler that read the
    // clock once for the header and again for the text would name two different days. The lambda
    // holds this variable by reference, so it must outlive the board.
    int64_t reading = midnight - 1;
    SqliteStore store{":memory:"};
    Board board(store, BoardSettings{std::nullopt, 0, "", 20000, [&] { return reading++; }});
    Request r;
    r.method = "GET";
    r.path = "/today";
    const Response today = board.handle(r);
    ASSERT_EQ(today.status, 302);
    const std::string location = header(today, "Location");
    EXPECT_EQ(location, "/days/" + std::to_string(utcDay(midnight - 1)));
    // The body is compared with the address from the header itself, so the two must agree.
    EXPECT_EQ(today.body, "The board of today: " + location + "\n");
}

TEST(BoardHandlers, TheGamePageComesWithItsOwnPolicyAndTheBoardLinksToWatch) {
    Handlers h(20000, servedPage("<html><head></head><body><script>go()</script></body></html>"));
    const Response page = h.ask("GET", "/");
    EXPECT_EQ(page.status, 200);
    // The page given above does not hold this word, so finding it shows that the page was changed
    // on its way to being served.
    EXPECT_NE(page.body.find("kelvano-board"), std::string::npos);
    // Browsers need this source in the policy before a page under a strict script policy may
    // compile WebAssembly.
    EXPECT_NE(header(page, "Content-Security-Policy").find("'wasm-unsafe-eval'"), std::string::npos);
    ASSERT_EQ(h.ask("POST", "/api/days/9855/entries", {{"name", "Ann"}}, recordingOf(setUpScript(5), DAY)).status, 201);
    EXPECT_NE(h.ask("GET", "/days/9855").body.find("<a href=\"/?watch=/entries/1/recording\">watch</a>"),
              std::string::npos);
    // Without a page there is nothing to watch with.
    Handlers bare;
    // This board has its own empty store, so the race is posted again; otherwise the missing link
    // would prove nothing. The search covers the whole page, so the entry's name must not contain
    // the word either.
    ASSERT_EQ(bare.ask("POST", "/api/days/9855/entries", {{"name", "Ann"}}, recordingOf(setUpScript(5), DAY)).status, 201);
    EXPECT_EQ(bare.ask("GET", "/days/9855").body.find("watch"), std::string::npos);
}

}  // namespace
