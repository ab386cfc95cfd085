// The handlers with no socket: requests made here, answers read back.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/days.h"
#include "board/sqlite_store.h"
#include "board_process.h"
#include "support/json.h"

namespace {

using namespace board;

// Fixed time handed to the board as its clock, so results that depend on the date are the same on
// any run. DAY has to be a day that still takes posts at this time. The board of 9855 says it does
// so until noon on 2026-12-26, so moving one constant without the other turns the expected 201s
// into refusals.
const int64_t NOW = *parseIsoTime("2026-12-25T10:00:00Z");
constexpr uint32_t DAY = 9855;

// A board on an in-memory database of its own, so each test starts with no entries and its first
// accepted post becomes entry 1. The store is declared before the board because the board is built
// on it: members are constructed in this order and destroyed in reverse.
struct Handlers {
    SqliteStore store{":memory:"};
    Board board;
    explicit Handlers(int32_t stepCap = 20000, std::optional<GamePage> page = std::nullopt)
        : board(store, BoardSettings{page, 0, "", stepCap, [] { return NOW; }}) {}
    // Fills in a request by hand and passes it straight to the handler. The query goes in as
    // separate names and values, so nothing here needs percent-encoding and a name may hold raw
    // bytes. The client address comes from a range reserved for documentation and is the same for
    // each call.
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

// Gives the first value under exactly this name, matching case. A missing header gives an empty
// string, so comparing with the expected text fails plainly instead of needing a check of its own.
std::string header(const Response& r, const std::string& name) {
    for (const auto& [key, value] : r.headers)
        if (key == name) return value;
    return {};
}

TEST(BoardHandlers, ARaceOverTheStepCapIsRefused) {
    // A cap of 5 steps is far too small for the recorded race, so the refusal comes from the cap
    // and not from the recording. The same recording gets 201 under the default of 20000.
    Handlers h(5);
    const Response r = h.ask("POST", "/api/days/9855/entries", {{"name", "Ann"}}, recordingOf(setUpScript(5), DAY));
    EXPECT_EQ(r.status, 422);
    EXPECT_EQ(Json::parse(r.body).at("error"), "the race does not finish within 5 steps");
    // Reads the store itself, so an entry written in spite of the 422 would be noticed.
    EXPECT_EQ(h.store.day({DAY, std::nullopt, 0, 100}).total, 0);
}

TEST(BoardHandlers, EveryAddressAnswersWithItsStatusAndTheHeadersOfItsKind) {
    Handlers h;
    // The rows below that name entry 1 need this post, hence the ASSERT. No row takes the entry
    // away again, as the DELETE is refused with 403.
    ASSERT_EQ(h.ask("POST", "/api/days/9855/entries", {{"name", "Ann"}}, recordingOf(setUpScript(5), DAY)).status, 201);
    // One request and its expected answer. Errors keep the kind of the path, so a bad difficulty
    // is plain text under /days but JSON under /api, while a wrong method gets JSON even on /days.
    // A page past the last is still 200, page 0 is 400, and an id written 01 is not another
    // address for entry 1.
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
        // The trace leaves out the query, so rows that share a path are told apart by the body
        // printed on failure.
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        const Response r = h.ask(c.method, c.path, c.query);
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_EQ(r.contentType, c.type);
        EXPECT_EQ(header(r, "X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(header(r, "Referrer-Policy"), "no-referrer");
        // Just the start is compared, since what follows may differ from one kind of answer to
        // another.
        EXPECT_TRUE(header(r, "Content-Security-Policy").starts_with("default-src 'none'"));
        // HTTP requires a 405 to name the methods that the address does take.
        if (c.status == 405) {
            EXPECT_NE(header(r, "Allow"), "");
        }
    }
}

TEST(BoardHandlers, TodayNamesOneDayWhileMidnightPassesUnderIt) {
    // A clock that passes midnight between any two readings.
    const int64_t midnight = *parseIsoTime("2026-12-26T00:00:00Z");
    // The first reading is the last one before midnight and the second is midnight itself. A
    // handler that read the clock once for the Location and again for the body would name two
    // different days. The expected day is that of the first reading, so building the board must
    // not use one up either.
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
    EXPECT_EQ(today.body, "The board of today: " + location + "\n");
}

TEST(BoardHandlers, TheGamePageComesWithItsOwnPolicyAndTheBoardLinksToWatchAndToRace) {
    Handlers h(20000, servedPage("<html><head></head><body><script>go()</script></body></html>"));
    const Response page = h.ask("GET", "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("kelvano-board"), std::string::npos);
    // Without this source in the policy a browser refuses to compile WebAssembly under a
    // restrictive script policy.
    EXPECT_NE(header(page, "Content-Security-Policy").find("'wasm-unsafe-eval'"), std::string::npos);
    ASSERT_EQ(h.ask("POST", "/api/days/9855/entries", {{"name", "Ann"}}, recordingOf(setUpScript(5), DAY)).status, 201);
    const std::string board = h.ask("GET", "/days/9855").body;
    // The ampersands are written as &amp;amp; because the link stands in an HTML attribute. Ann is
    // the sole entry, hence rank 1.
    EXPECT_NE(board.find("<a href=\"/?watch=/entries/1/recording&amp;by=Ann&amp;rank=1\">watch</a>"), std::string::npos);
    // And to race it: the page sails its day with the entry as its ghost.
    EXPECT_NE(board.find("<a href=\"/?ghost=/entries/1/recording\">race</a>"), std::string::npos);
    // Without a page there is nothing to watch or race with.
    Handlers bare;
    // The board needs an entry here, or the links would be absent simply because the table had no
    // rows.
    ASSERT_EQ(bare.ask("POST", "/api/days/9855/entries", {{"name", "Ann"}}, recordingOf(setUpScript(5), DAY)).status, 201);
    EXPECT_EQ(bare.ask("GET", "/days/9855").body.find("watch"), std::string::npos);
    EXPECT_EQ(bare.ask("GET", "/days/9855").body.find("ghost"), std::string::npos);
}

TEST(BoardHandlers, TheGamePageHoldsTheBoardsClock) {
    Handlers h(20000, servedPage("<html><head></head><body><script>go()</script></body></html>"));
    // NOW reaches the board through its clock setting alone, so finding it in the page shows that
    // the handler wrote it there and not whoever prepared the HTML.
    EXPECT_NE(h.ask("GET", "/").body.find("<meta name=\"kelvano-board\" content=\"" + std::to_string(NOW) + "\">"),
              std::string::npos);
}

// "Sail this day" leads to the page of the day while its board takes posts.
TEST(BoardHandlers, TheDaysBoardOffersToSailItWhileItTakesPosts) {
    // The closed examples lie two days to either side of DAY. If each day closes at noon on the
    // day after, 9854 would still be open for two hours at NOW, while 9853 closed the day before.
    const std::string sail = "<a href=\"/?day=9855\">Sail this day</a>";
    Handlers h(20000, servedPage("<html><head></head><body></body></html>"));
    const std::string open = h.ask("GET", "/days/9855").body;
    EXPECT_NE(open.find(sail), std::string::npos) << open;
    EXPECT_NE(open.find("takes posts until 2026-12-26 12:00 UTC"), std::string::npos) << open;
    EXPECT_LT(open.find(sail), open.find("<table"));
    EXPECT_EQ(h.ask("GET", "/days/9853").body.find("Sail this day"), std::string::npos);
    EXPECT_EQ(h.ask("GET", "/days/9857").body.find("Sail this day"), std::string::npos);
    Handlers bare;
    EXPECT_EQ(bare.ask("GET", "/days/9855").body.find("Sail this day"), std::string::npos);
}

TEST(BoardHandlers, WatchSaysWhoseRaceItIsInTheAddressEscaped) {
    Handlers h(20000, servedPage("<html><head></head><body></body></html>"));
    // The name holds a two-byte UTF-8 letter, blanks, an ampersand and a tag, given here
    // unencoded.
    ASSERT_EQ(h.ask("POST", "/api/days/9855/entries", {{"name", "Zo\xC3\xAB & <b>"}}, recordingOf(setUpScript(5), DAY)).status,
              201);
    // The name is percent-encoded before it goes into the link. Its own ampersand becomes %26, as
    // a bare one would end the value of "by" and begin another parameter, and the angle brackets
    // cannot open a tag in the page.
    EXPECT_NE(h.ask("GET", "/days/9855").body.find("href=\"/?watch=/entries/1/recording&amp;by=Zo%C3%AB%20%26%20%3Cb%3E&amp;rank=1\""),
              std::string::npos);
}

// Race minutes are given to one decimal place, in an entry and in a day's board.
TEST(BoardHandlers, RaceMinutesAreGivenToOneDecimalPlace) {
    Handlers h;
    const Response posted = h.ask("POST", "/api/days/9855/entries", {{"name", "Ann"}}, recordingOf(setUpScript(7), DAY));
    ASSERT_EQ(posted.status, 201);
    // The store keeps the unrounded minutes, which serve as the reference for both answers.
    const double exact = h.store.day({DAY, std::nullopt, 0, 100}).entries.at(0).raceMinutes;
    for (const std::string& body : {posted.body, h.ask("GET", "/api/days/9855").body}) {
        const size_t at = body.find("\"raceMinutes\":");
        ASSERT_NE(at, std::string::npos) << body;
        // The key with its quotes and colon is 14 characters long, and the number runs from there
        // to the next comma or closing brace.
        const std::string number = body.substr(at + 14, body.find_first_of(",}", at) - at - 14);
        const size_t point = number.find('.');
        // In 123.4 the point is at 3 and the size is 5, which leaves 2: the point and one digit. A
        // whole number may come without a point.
        EXPECT_TRUE(point == std::string::npos || number.size() - point == 2) << number;
        // Rounding to tenths moves a value by at most half a tenth.
        EXPECT_NEAR(std::stod(number), exact, 0.05) << number;
    }
}

}  // namespace
