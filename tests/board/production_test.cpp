// The board as a service: its health for a load balancer, its stop on
// SIGTERM, its log, the address of a client behind a proxy, its
// configuration from the environment, the schema of its database, its caps
// and its figures for the operators.
#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "board/migrations.h"
#include "board_process.h"
#include "posting_load.h"
#include "support/json.h"
#include "support/run.h"
#include "test_database.h"

namespace {

// Boards are started with this clock, so log lines can be matched against the literal time. DAY is
// the same date counted in days from the start of the year 2000.
const std::string NOW = "2026-12-25T10:00:00Z";
constexpr uint32_t DAY = 9855;

// Both limits are off by default: entries per address here, posts per minute through `more`. A
// test that passes its own `more` replaces that default whole, which is why the tests adding a log
// repeat "--posts-per-minute", "0".
std::unique_ptr<BoardProcess> startBoard(const TestFolder& folder, const TestDatabase& db,
                                         std::vector<std::string> more = {"--posts-per-minute", "0"}) {
    std::vector<std::string> arguments = {"--database", db.argument, "--entries-per-address", "0"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return std::make_unique<BoardProcess>(folder.path, arguments, NOW);
}

// The number decides the race: a new n is answered 201 and stored, an n already in the database is
// answered 200 and adds nothing. Tests choose their numbers by this. A new client is made for each
// post, so two posts do not share a connection.
httplib::Result post(int port, int n, const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60);
    return client.Post("/api/days/9855/entries?name=Ann" + std::to_string(n), headers, distinctRecording(DAY, n),
                       "text/plain");
}

// Waits, within a generous time, until the file holds `n` lines.
std::vector<std::string> waitForLines(const std::filesystem::path& file, size_t n) {
    // 600 rounds of 100 ms give up after about a minute and return what is there, which may be
    // fewer than n lines, or more. Callers therefore assert the size before they index.
    std::vector<std::string> lines;
    for (int i = 0; i < 600; ++i) {
        lines = linesOf(slurp(file));
        if (lines.size() >= n) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return lines;
}

// A variable of the environment for the boards a test starts, until it ends.
struct Environment {
    // The variable has to be set before the board starts and outlive that start, so tests declare
    // it ahead of the board. The destructor removes the variable and does not bring back a value
    // it had before.
    std::string name;
    Environment(std::string n, const std::string& value) : name(std::move(n)) { setenv(name.c_str(), value.c_str(), 1); }
    ~Environment() { unsetenv(name.c_str()); }
};

TEST(BoardProduction, HealthSaysTheDatabaseAnswers) {
    TestFolder folder;
    const TestDatabase db(folder.path);
    auto board = startBoard(folder, db);
    httplib::Client client("127.0.0.1", board->port());
    const auto health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(Json::parse(health->body).at("status"), "ok");
    // The path exists but takes no POST, hence 405 and not the 404 of an unknown path.
    EXPECT_EQ(client.Post("/health", "", "text/plain")->status, 405);
}

TEST(BoardProduction, SigtermFinishesThePostsInFlightAndExitsWithStatus0) {
    TestFolder folder;
    const TestDatabase db(folder.path);
    auto board = startBoard(folder, db, {"--posts-per-minute", "0", "--log", "board.log"});
    std::vector<PostOutcome> outcomes;
    {
        // Sixteen clients share 100000 recordings, far more than are needed for the 40 answers
        // awaited below, so that the load is still running when the board is told to stop.
        PostingLoad load(board->port(), DAY, 16, 0, 100000);
        ASSERT_TRUE(load.waitFor(201, 40));
        EXPECT_EQ(board->stop(), 0);
        // The clients are joined before the log is read, so the outcomes are complete and can be
        // compared with it. Posts that found the board gone are among them with status 0.
        outcomes = load.finish();
    }
    // Every post the board answered reached its client: as many 201s in
    // the log as the clients got, and nothing else but no answer.
    int acknowledged = 0;
    for (const PostOutcome& o : outcomes) {
        EXPECT_TRUE(o.status == 201 || o.status == 0) << o.status << " " << o.body;
        acknowledged += o.status == 201;
    }
    int logged = 0;
    // The spaces on both sides pin the match to the whole path, without its query, followed by the
    // status. Requests refused at the connection leave no such line, so the count is of posts the
    // board took.
    for (const std::string& line : linesOf(slurp(folder.path / "board.log")))
        logged += line.find(" POST /api/days/9855/entries 201 ") != std::string::npos;
    EXPECT_EQ(logged, acknowledged);
    // A second board opens the database the first one left. The row count then shows that the stop
    // neither lost an acknowledged entry nor kept one whose client was not told.
    board = startBoard(folder, db);
    EXPECT_EQ(db.rows(), acknowledged);
}

TEST(BoardProduction, LogsOneLineARequestWithTheClientHashedAndReopensTheFileOnSighup) {
    TestFolder folder;
    const TestDatabase db(folder.path);
    auto board = startBoard(folder, db, {"--posts-per-minute", "0", "--log", "board.log"});
    // The same race twice gives two log lines that differ in status, 201 and then 200, so the log
    // is shown to record the answer and not just the request.
    ASSERT_EQ(post(board->port(), 1)->status, 201);
    ASSERT_EQ(post(board->port(), 1)->status, 200);
    httplib::Client client("127.0.0.1", board->port());
    ASSERT_EQ(client.Get("/days/9855?difficulty=2")->status, 200);
    ASSERT_EQ(client.Get("/no/such/page")->status, 404);
    const auto lines = waitForLines(folder.path / "board.log", 4);
    ASSERT_EQ(lines.size(), 4u) << slurp(folder.path / "board.log");
    // The groups are the client's hash, the method, the path and the status. The path group takes
    // no space, and the comparison below expects it without "?name=" or "?difficulty=", so a query
    // that slipped into the log would fail the test.
    const std::regex line(R"(2026-12-25T10:00:00Z ([0-9a-f]{16}) (\S+) (\S+) (\d{3}) \d+ \d+\.\dms)");
    const std::string expected[][3] = {{"POST", "/api/days/9855/entries", "201"},
                                       {"POST", "/api/days/9855/entries", "200"},
                                       {"GET", "/days/9855", "200"},
                                       {"GET", "/no/such/page", "404"}};
    std::smatch first;
    // The first line's hash is the reference for the others. The requests came over several
    // connections from one address, so equal hashes show that the client's port plays no part.
    ASSERT_TRUE(std::regex_match(lines[0], first, line)) << lines[0];
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, line)) << lines[i];
        EXPECT_EQ(m[1], first[1]) << "one client, one hash";
        EXPECT_EQ(m[2], expected[i][0]);
        EXPECT_EQ(m[3], expected[i][1]);
        EXPECT_EQ(m[4], expected[i][2]);
        // Neither the address, nor the name in the query, nor the recording.
        EXPECT_EQ(lines[i].find("127.0.0.1"), std::string::npos);
        EXPECT_EQ(lines[i].find("Ann"), std::string::npos);
        EXPECT_EQ(lines[i].find("key"), std::string::npos);
    }
    // logrotate moves the file away and sends SIGHUP: the lines after go to a new file.
    std::filesystem::rename(folder.path / "board.log", folder.path / "board.log.1");
    // A renamed file stays open under its new name, so the board goes on writing to board.log.1
    // until it handles the signal. That happens some time after send returns, so the loop waits
    // for the new board.log to appear; a post sent sooner could be logged in the old file.
    board->send(SIGHUP);
    for (int i = 0; i < 600 && !std::filesystem::exists(folder.path / "board.log"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(post(board->port(), 2)->status, 201);
    const auto after = waitForLines(folder.path / "board.log", 1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0].find(" POST /api/days/9855/entries 201 "), std::string::npos) << after[0];
    // Still four lines: the post after the reopening went to the new file alone.
    EXPECT_EQ(linesOf(slurp(folder.path / "board.log.1")).size(), 4u);
}

TEST(BoardProduction, TakesTheClientFromXForwardedForOnlyFromTheTrustedProxy) {
    TestFolder folder;
    const TestDatabase db(folder.path);
    const auto from = [](const char* address) { return httplib::Headers{{"X-Forwarded-For", address}}; };
    {
        // With two posts a minute for a client, the third from one address is refused. The tests
        // connect from the loopback address, which is the proxy trusted here, so the header
        // decides who the client is.
        auto proxied = startBoard(folder, db, {"--posts-per-minute", "2", "--trusted-proxy", "127.0.0.1"});
        EXPECT_EQ(post(proxied->port(), 1, from("198.51.100.7"))->status, 201);
        EXPECT_EQ(post(proxied->port(), 2, from("198.51.100.7"))->status, 201);
        EXPECT_EQ(post(proxied->port(), 3, from("198.51.100.7"))->status, 429);
        // What a client wrote before the proxy's own address counts for nothing.
        EXPECT_EQ(post(proxied->port(), 4, from("198.51.100.8, 198.51.100.7"))->status, 429);
        // The other address still has its full allowance, as the post before, which named it first
        // and the used-up address last, was counted against the last one.
        EXPECT_EQ(post(proxied->port(), 5, from("198.51.100.8"))->status, 201);
    }
    // Trusting nobody, the header is the client's own say: every post is 127.0.0.1's.
    auto direct = startBoard(folder, db, {"--posts-per-minute", "2"});
    // The database still holds races 1, 2 and 5 from the board before. Numbers from 11 on are new
    // to it, so an accepted post answers 201 and not 200.
    EXPECT_EQ(post(direct->port(), 11, from("198.51.100.1"))->status, 201);
    EXPECT_EQ(post(direct->port(), 12, from("198.51.100.2"))->status, 201);
    // Three different headers, yet the third post is refused: all three were counted against the
    // one connecting address.
    EXPECT_EQ(post(direct->port(), 13, from("198.51.100.3"))->status, 429);
}

TEST(BoardProduction, OneAddressAddsAtMostItsCapOfEntriesToADayAndItsRacesPostedAgainStillAnswer) {
    TestFolder folder;
    const TestDatabase db(folder.path);
    // Built directly, because startBoard would put "--entries-per-address", "0" on the command
    // line first.
    BoardProcess board(folder.path, {"--database", db.argument, "--posts-per-minute", "0", "--entries-per-address", "3",
                                     "--trusted-proxy", "127.0.0.1"}, NOW);
    const auto from = [](const char* address) { return httplib::Headers{{"X-Forwarded-For", address}}; };
    for (int n = 0; n < 3; ++n) EXPECT_EQ(post(board.port(), n, from("198.51.100.7"))->status, 201) << n;
    // Races 0, 1 and 2 have filled the cap of 3, so race 3 is the first to be refused. The error
    // names the cap, which the check below looks for.
    const auto capped = post(board.port(), 3, from("198.51.100.7"));
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->status, 429);
    EXPECT_NE(Json::parse(capped->body).at("error").get<std::string>().find("3 entries"), std::string::npos) << capped->body;
    // The same race again is its entry, from anyone; another address has a cap of its own.
    EXPECT_EQ(post(board.port(), 1, from("198.51.100.7"))->status, 200);
    EXPECT_EQ(post(board.port(), 2, from("198.51.100.9"))->status, 200);
    // Race 3 was refused before and left nothing behind, so from the second address it is a new
    // entry and answers 201, not 200.
    EXPECT_EQ(post(board.port(), 3, from("198.51.100.9"))->status, 201);
    httplib::Client client("127.0.0.1", board.port());
    // Three entries from the first address and one from the second; the two repeated races added
    // none.
    EXPECT_EQ(Json::parse(client.Get("/api/days/9855")->body).at("total"), 4);
    // No address is kept as it came: the poster's key is a hash.
    EXPECT_EQ(db.sql("SELECT count(*) FROM entries WHERE poster LIKE '%198.51%'"), "0\n");
    // Two posters stored entries, so there are two keys: entries of one address share a key, and
    // the addresses do not run together.
    EXPECT_EQ(db.sql("SELECT count(DISTINCT poster) FROM entries"), "2\n");
}

TEST(BoardProduction, ADatabaseAtItsCapTakesNoNewEntryButServesAndAnswersTheSameRaceAgain) {
    TestFolder folder;
    const TestDatabase db(folder.path);
    {
        // The first board has no size cap and stores three entries. It is gone at the end of the
        // block, before the capped board opens the same database.
        auto board = startBoard(folder, db);
        for (int n = 0; n < 3; ++n) ASSERT_EQ(post(board->port(), n)->status, 201);
    }
    // 1K is read as 1024 bytes, less than a database with tables and three entries takes up, so
    // this board is over its cap from the start.
    BoardProcess board(folder.path, {"--database", db.argument, "--posts-per-minute", "0", "--max-database-size", "1K"},
                       NOW);
    const auto full = post(board.port(), 5);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->status, 507);
    EXPECT_NE(Json::parse(full->body).at("error").get<std::string>().find("1024 bytes"), std::string::npos) << full->body;
    // Race 1 is already stored and needs no room, so it is found and answered before the cap
    // matters. Reading the day, a recording and the health go on working as well.
    EXPECT_EQ(post(board.port(), 1)->status, 200);
    httplib::Client client("127.0.0.1", board.port());
    EXPECT_EQ(Json::parse(client.Get("/api/days/9855")->body).at("total"), 3);
    EXPECT_EQ(client.Get("/entries/1/recording")->status, 200);
    EXPECT_EQ(client.Get("/health")->status, 200);
    EXPECT_EQ(db.rows(), 3);
    // With no cap on what an address adds, no entry says whose it is.
    EXPECT_EQ(db.sql("SELECT count(*) FROM entries WHERE poster <> ''"), "0\n");
}

// A port of the loopback address that nothing holds now.
int freePort() {
    // The address has port 0, which asks the system to choose a free port; getsockname then reads
    // back which one. The socket is closed so that the board can bind the port itself, so the
    // number is best used at once.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        throw std::runtime_error("no free port");
    close(fd);
    return ntohs(a.sin_port);
}

// The samples of a scrape in Prometheus's text format, by name and labels
// as written ("name{label=\"value\"}"); every line a comment (# HELP or
// # TYPE, before its family's samples) or a sample whose value is a number.
std::map<std::string, double> samplesOf(const std::string& text) {
    // Problems in the text are reported as test failures and reading goes on, so one scrape shows
    // all its bad lines. The caller looks samples up with at(), which throws when one is missing.
    std::map<std::string, double> samples;
    std::set<std::string> typed;
    const std::regex comment(R"(# (HELP|TYPE) ([a-zA-Z_:][a-zA-Z0-9_:]*) (.+))");
    // Allows at most one label on a sample, and its value must be a number or +Inf.
    const std::regex sample(R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{[a-zA-Z_][a-zA-Z0-9_]*="[^"]*"\})? ([-+0-9.eE]+|\+Inf))");
    for (const std::string& line : linesOf(text)) {
        std::smatch m;
        if (std::regex_match(line, m, comment)) {
            if (m[1] == "TYPE") {
                EXPECT_TRUE(m[3] == "counter" || m[3] == "gauge" || m[3] == "histogram") << line;
                typed.insert(m[2]);
            }
            continue;
        }
        if (!std::regex_match(line, m, sample)) {
            ADD_FAILURE() << "not a sample: " << line;
            continue;
        }
        // The samples of a histogram carry a suffix that its TYPE line lacks: for
        // "kelvano_board_replay_seconds_bucket" the name itself is not typed, so "_bucket" is cut
        // off and the rest is looked up. A name that is typed as it stands is left alone, even if
        // it ends in "_count".
        std::string family = m[1];
        for (const char* end : {"_bucket", "_sum", "_count"})
            if (!typed.contains(family) && family.ends_with(end)) family.resize(family.size() - std::strlen(end));
        EXPECT_TRUE(typed.contains(family)) << "a sample before its family's TYPE: " << line;
        // The labels stay in the key as written, and are empty for a sample without any. A name
        // repeated with the same labels would replace the earlier value.
        samples[std::string(m[1]) + std::string(m[2])] = std::stod(m[3]);
    }
    return samples;
}

TEST(BoardProduction, ServesItsFiguresOnAListenerOfTheirOwnAndNeverOnThePublicOne) {
    TestFolder folder;
    const TestDatabase db(folder.path);
    const int port = freePort();
    BoardProcess board(folder.path, {"--database", db.argument, "--posts-per-minute", "0", "--metrics",
                                     "127.0.0.1:" + std::to_string(port)}, NOW);
    // Two new races, one of them again, and a text that is no recording: the figures below must
    // come to two 201s, one 200 and one 422.
    EXPECT_EQ(post(board.port(), 1)->status, 201);
    EXPECT_EQ(post(board.port(), 2)->status, 201);
    EXPECT_EQ(post(board.port(), 1)->status, 200);
    httplib::Client publicly("127.0.0.1", board.port());
    EXPECT_EQ(publicly.Post("/api/days/9855/entries?name=Bo", "no recording", "text/plain")->status, 422);
    EXPECT_EQ(publicly.Get("/metrics")->status, 404);

    httplib::Client scraper("127.0.0.1", port);
    const auto scraped = scraper.Get("/metrics");
    ASSERT_TRUE(scraped);
    ASSERT_EQ(scraped->status, 200);
    EXPECT_EQ(scraped->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    const auto samples = samplesOf(scraped->body);
    EXPECT_EQ(samples.at("kelvano_board_posts_total{status=\"201\"}"), 2);
    EXPECT_EQ(samples.at("kelvano_board_posts_total{status=\"200\"}"), 1);
    EXPECT_EQ(samples.at("kelvano_board_posts_total{status=\"422\"}"), 1);
    // The recordings read were replayed, the two new entries committed.
    EXPECT_EQ(samples.at("kelvano_board_replay_seconds_count"), 3);
    EXPECT_EQ(samples.at("kelvano_board_replay_seconds_bucket{le=\"+Inf\"}"), 3);
    EXPECT_GT(samples.at("kelvano_board_replay_seconds_sum"), 0);
    // At least two, for the two new entries; the board may commit for other reasons too. The
    // replays above are exact: the repeated race is replayed as well, while the unreadable text is
    // not counted.
    EXPECT_GE(samples.at("kelvano_board_commit_seconds_count"), 2);
    EXPECT_EQ(samples.at("kelvano_board_entries"), 2);
    EXPECT_GE(samples.at("kelvano_board_open_connections"), 0);
    // The posts were sent one after another and have all been answered, so none can be waiting.
    EXPECT_EQ(samples.at("kelvano_board_posts_waiting"), 0);
    // A histogram's buckets hold what is below each bound, so they never fall.
    double below = 0;
    // The bounds are spelt as the board prints them, since they are part of the key. Each bucket
    // includes the ones below it, so the values may stay level or rise, up to the 3 replays in
    // all.
    for (const char* bound : {"5e-05", "0.0001", "0.0002", "0.0005", "0.001", "0.002", "0.005", "0.01", "0.02", "0.05", "0.1", "1"}) {
        const double v = samples.at("kelvano_board_replay_seconds_bucket{le=\"" + std::string(bound) + "\"}");
        EXPECT_GE(v, below) << bound;
        EXPECT_LE(v, 3) << bound;
        below = v;
    }
    EXPECT_EQ(scraper.Get("/")->status, 404);
}

TEST(BoardProduction, TakesItsOptionsFromTheEnvironmentWhereTheCommandLineGivesNone) {
    TestFolder folder;
    const TestDatabase db(folder.path);
    const Environment database("KELVANO_BOARD_DATABASE", db.argument);
    const Environment limit("KELVANO_BOARD_POSTS_PER_MINUTE", "1");
    {
        // No arguments at all: the database and the limit of one post a minute both come from the
        // environment, as the second post's 429 shows.
        BoardProcess board(folder.path, {}, NOW);
        EXPECT_EQ(post(board.port(), 1)->status, 201);
        EXPECT_EQ(post(board.port(), 2)->status, 429);
    }
    // The variable still says 1, but the command line says 0, which means no limit, so both posts
    // are taken.
    BoardProcess board(folder.path, {"--posts-per-minute", "0"}, NOW);
    EXPECT_EQ(post(board.port(), 3)->status, 201);
    EXPECT_EQ(post(board.port(), 4)->status, 201);
    // One entry from the first board and two from the second; the refused post left no row.
    EXPECT_EQ(db.rows(), 3);
    // The database variable is still set, so the thread count is the one setting that is wrong. A
    // bad setting ends the start with status 2 and names the variable.
    const Environment wrong("KELVANO_BOARD_THREADS", "none");
    const FailedStart refused = startFails(folder.path, {});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.errors.find("KELVANO_BOARD_THREADS"), std::string::npos) << refused.errors;
}

TEST(BoardProduction, RefusesADatabaseOfANewerSchemaWithOneLine) {
    TestFolder folder;
    const TestDatabase db(folder.path);
    // Started and stopped at once, so that the board creates the schema and records its versions
    // for the test to alter.
    startBoard(folder, db).reset();
    EXPECT_EQ(db.sql("SELECT version FROM schema_version ORDER BY version"), "1\n2\n3\n4\n5\n6\n7\n");
    db.sql("INSERT INTO schema_version VALUES (99, 0)");
    const FailedStart refused = startFails(folder.path, {"--database", db.argument});
    // Status 1, not 2: the options are in order, but the database they name cannot be used.
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(linesOf(refused.errors).size(), 1u) << refused.errors;
    EXPECT_NE(refused.errors.find("schema version 99, newer than this board's 7"), std::string::npos) << refused.errors;
}

TEST(BoardSqlite, UpgradesAFileOfTheFirstVersionInPlace) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::sqlite);
    // The file as the board's first version left it: its schema, marked
    // only by user_version, and an entry.
    db.sql(std::string(FIRST_VERSION_TABLES) + R"(
INSERT INTO entries VALUES (1, 9855, 'abc', 'First', 'seed 9855', 5, 2, 60, 280.5, 'the debrief', 2, '0.1.0', 0,
  '0.1.0', 1798192800, 0);
)");
    // Starting the board is what upgrades the file; the requests below then read the old entry
    // through the new schema.
    auto board = startBoard(folder, db);
    httplib::Client client("127.0.0.1", board->port());
    const Json day = Json::parse(client.Get("/api/days/9855")->body);
    ASSERT_EQ(day.at("total"), 1);
    EXPECT_EQ(day.at("entries")[0].at("name"), "First");
    EXPECT_EQ(day.at("entries")[0].at("score"), 60);
    EXPECT_EQ(client.Get("/entries/1/recording")->body, "seed 9855");
    // A new entry can be written too, so the upgraded tables take posts as well as keeping what
    // they held.
    EXPECT_EQ(post(board->port(), 1)->status, 201);
    // The file had no record of versions before, so the first is entered along with those applied
    // now.
    EXPECT_EQ(db.sql("SELECT version FROM schema_version ORDER BY version"), "1\n2\n3\n4\n5\n6\n7\n");
}

TEST(BoardPostgres, CountsTheEntriesOfADatabaseOfTheSecondVersionByScoreAndMinute) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::postgresql);
    // The database as the board's second version left it, with entries on
    // two days, two of them hidden.
    db.sql("CREATE TABLE schema_version (version integer PRIMARY KEY, applied_at bigint NOT NULL)");
    // Applies the first two migrations by hand and records them, so the board finds a database at
    // version 2 and has the later ones left to run.
    for (const board::Migration& m : board::migrations())
        if (m.version <= 2) db.sql(std::string(m.postgresql) + "INSERT INTO schema_version VALUES (" +
                                   std::to_string(m.version) + ", 0);");
    // The ids are given outright, which does not advance the column's sequence. setval moves it to
    // 7, so the next entry gets 8 and not an id already taken.
    db.sql(R"(
INSERT INTO entries (id, day, sha256, name, recording, difficulty, place, score, race_minutes, debrief, format,
  recorded_by, cut, replayed_by, posted_at, hidden) VALUES
  (1, 9855, 'a', 'One', 'seed 9855', 5, 2, 60, 280.5, '', 2, '0.2.0', 0, '0.2.0', 100, 0),
  (2, 9855, 'b', 'Two', 'seed 9855', 5, 2, 60, 280.0, '', 2, '0.2.0', 0, '0.2.0', 200, 0),
  (3, 9855, 'c', 'Three', 'seed 9855', 5, 2, 60, 279.999, '', 2, '0.2.0', 0, '0.2.0', 300, 1),
  (4, 9855, 'd', 'Four', 'seed 9855', 5, 2, 70, 300.25, '', 2, '0.2.0', 0, '0.2.0', 400, 0),
  (5, 9855, 'e', 'Five', 'seed 9855', 5, 2, 60, 281.0, '', 2, '0.2.0', 0, '0.2.0', 50, 0),
  (6, 9856, 'a', 'Six', 'seed 9856', 5, 2, 60, 280.5, '', 2, '0.2.0', 0, '0.2.0', 100, 0),
  (7, 9856, 'f', 'Seven', 'seed 9856', 5, 2, 60, 280.75, '', 2, '0.2.0', 0, '0.2.0', 100, 1);
SELECT setval(pg_get_serial_sequence('entries', 'id'), 7);
)");
    auto board = startBoard(folder, db);
    // The minute is the race time rounded down: 280.0 and 280.5 both fall in 280, 281.0 in 281 and
    // 300.25 in 300. The hidden entries, 3 and 7, are not counted, so no row for minute 279
    // appears. The share equals the entry's id for these small ids.
    EXPECT_EQ(db.sql("SELECT day, score, minute, share, entries FROM rank_buckets ORDER BY 1, 2, 3, 4"),
              "9855|60|280|1|1\n9855|60|280|2|1\n9855|60|281|5|1\n9855|70|300|4|1\n9856|60|280|6|1\n");
    httplib::Client client("127.0.0.1", board->port());
    const Json day = Json::parse(client.Get("/api/days/9855?page=1")->body);
    ASSERT_EQ(day.at("total"), 4);
    std::vector<std::string> names;
    for (const Json& e : day.at("entries")) {
        names.push_back(e.at("name"));
        EXPECT_EQ(e.at("rank"), static_cast<int64_t>(names.size()));
    }
    // The higher score comes first, so Four leads with 70. The others all have 60 and go by race
    // time, shortest first: 280.0, 280.5, 281.0. Five was posted before them all and still comes
    // last.
    EXPECT_EQ(names, (std::vector<std::string>{"Four", "Two", "One", "Five"}));
    EXPECT_EQ(db.sql("SELECT version FROM schema_version ORDER BY version"), "1\n2\n3\n4\n5\n6\n7\n");
}

TEST(BoardPostgres, RefusesAConnectionStringWithAPassword) {
    TestFolder folder;
    // The refusal is about how the password is given, so it comes with the status of a bad option,
    // 2. The message must point to the variable to use instead and must not repeat the password.
    const FailedStart refused =
        startFails(folder.path, {"--database", "postgresql://poster:hunter2@/board?host=" + testPostgres().folder().string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(linesOf(refused.errors).size(), 1u) << refused.errors;
    EXPECT_NE(refused.errors.find("PGPASSWORD"), std::string::npos) << refused.errors;
    EXPECT_EQ(refused.errors.find("hunter2"), std::string::npos) << refused.errors;
}

TEST(BoardPostgres, TakesThePasswordFromTheEnvironment) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::postgresql);
    // The role is made owner of the database so that a board connecting as it may create its
    // tables there.
    testPostgres().sql("CREATE ROLE poster LOGIN PASSWORD 'hunter2'; ALTER DATABASE " + db.name + " OWNER TO poster");
    const std::string asPoster = testPostgres().uri(db.name, "poster");
    // The connection string is acceptable without a password, so the start gets as far as the
    // database and fails there, with status 1.
    const FailedStart refused = startFails(folder.path, {"--database", asPoster});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.errors.find("password"), std::string::npos) << refused.errors;
    // Set after the failed start, so that the password is all that differs between the two
    // attempts.
    const Environment password("PGPASSWORD", "hunter2");
    BoardProcess board(folder.path, {"--database", asPoster, "--posts-per-minute", "0"}, NOW);
    EXPECT_EQ(post(board.port(), 1)->status, 201);
    EXPECT_EQ(db.rows(), 1);
}

TEST(BoardPostgres, BoardsOfOneDatabaseHashAClientAlike) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::postgresql);
    auto a = startBoard(folder, db, {"--posts-per-minute", "0", "--log", "a.log"});
    auto b = startBoard(folder, db, {"--posts-per-minute", "0", "--log", "b.log"});
    ASSERT_EQ(post(a->port(), 1)->status, 201);
    // The second board answers 200 to a race the first one stored, which shows that the two share
    // one database.
    ASSERT_EQ(post(b->port(), 1)->status, 200);
    const auto inA = waitForLines(folder.path / "a.log", 1), inB = waitForLines(folder.path / "b.log", 1);
    ASSERT_EQ(inA.size(), 1u);
    ASSERT_EQ(inB.size(), 1u);
    // The time takes the first 20 characters and a space the next, so the 16 digits of the hash
    // begin at 21.
    EXPECT_EQ(inA[0].substr(21, 16), inB[0].substr(21, 16));
    // Another board's database, another secret.
    TestFolder other;
    const TestDatabase elsewhere(other.path, StoreKind::postgresql);
    auto c = startBoard(other, elsewhere, {"--posts-per-minute", "0", "--log", "c.log"});
    ASSERT_EQ(post(c->port(), 1)->status, 201);
    const auto inC = waitForLines(other.path / "c.log", 1);
    ASSERT_EQ(inC.size(), 1u);
    // The client's address is the same as before, so the different hash comes from the other
    // database's secret.
    EXPECT_NE(inC[0].substr(21, 16), inA[0].substr(21, 16));
}

}  // namespace
