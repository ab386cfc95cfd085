// Nothing lost under load or faults, on real servers: a board killed with
// SIGKILL while 16 clients post, the power cut under an SQLite board,
// PostgreSQL stopped under load, SQLite on a full filesystem, and two
// boards on one PostgreSQL database. After each, every post that got a 201
// is on the board with the recording it sent, and every entry on the board
// replays to the result it shows.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <variant>

#include "board/verify.h"
#include "board_process.h"
#include "posting_load.h"
#include "power_cut.h"
#include "support/json.h"
#include "support/run.h"
#include "test_database.h"

namespace {

const std::string NOW = "2026-12-25T10:00:00Z";
constexpr uint32_t DAY = 9855;

std::unique_ptr<BoardProcess> startBoard(const TestFolder& folder, const TestDatabase& db,
                                         std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"--database", db.argument, "--posts-per-minute", "0", "--entries-per-address", "0"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return std::make_unique<BoardProcess>(folder.path, arguments, NOW);
}

// Every entry of the day's board, page by page.
std::vector<Json> entriesOf(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60);
    std::vector<Json> all;
    for (int page = 1;; ++page) {
        const auto r = client.Get("/api/days/" + std::to_string(DAY) + "?page=" + std::to_string(page));
        if (!r || r->status != 200) {
            ADD_FAILURE() << "the day's board did not come";
            return all;
        }
        const Json day = Json::parse(r->body);
        for (const Json& e : day.at("entries")) all.push_back(e);
        if (page >= day.at("pages").get<int>()) return all;
    }
}

// Checks the board against what the clients were told: every 201 is an
// entry holding the recording posted; every entry is one of the posts,
// whole, and replays here to the result it stands with.
void expectNothingLost(int port, const std::vector<PostOutcome>& outcomes) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60);
    std::map<int64_t, int> acknowledged;  // entry id: its recording's n
    for (const PostOutcome& o : outcomes) {
        if (o.status != 201) continue;
        acknowledged[Json::parse(o.body).at("id").get<int64_t>()] = o.recording;
    }
    std::set<int> posted;
    for (const PostOutcome& o : outcomes) posted.insert(o.recording);

    std::set<int64_t> onTheBoard;
    for (const Json& entry : entriesOf(port)) {
        const int64_t id = entry.at("id").get<int64_t>();
        onTheBoard.insert(id);
        const auto kept = client.Get("/entries/" + std::to_string(id) + "/recording");
        ASSERT_TRUE(kept && kept->status == 200) << "entry " << id;
        // The name says which recording the entry was posted with.
        const int n = std::stoi(entry.at("name").get<std::string>().substr(4));
        EXPECT_TRUE(posted.contains(n)) << "entry " << id << " was never posted";
        EXPECT_EQ(kept->body, distinctRecording(DAY, n)) << "entry " << id;
        const auto read = board::readRecording(kept->body);
        ASSERT_TRUE(std::holds_alternative<Script>(read)) << "entry " << id;
        const auto sailed = board::sailRecording(std::get<Script>(read), 20000);
        ASSERT_TRUE(std::holds_alternative<board::VerifiedRace>(sailed)) << "entry " << id;
        const auto& race = std::get<board::VerifiedRace>(sailed);
        EXPECT_EQ(entry.at("score"), race.score) << "entry " << id;
        EXPECT_EQ(entry.at("place"), race.place) << "entry " << id;
        EXPECT_EQ(entry.at("difficulty"), race.difficulty) << "entry " << id;
        EXPECT_NEAR(entry.at("raceMinutes").get<double>(), race.raceMinutes, 0.05) << "entry " << id;
    }
    for (const auto& [id, n] : acknowledged)
        EXPECT_TRUE(onTheBoard.contains(id)) << "recording " << n << " got a 201 as entry " << id << " and is not there";
}

TEST(BoardDurability, ABoardKilledUnderLoadKeepsEveryPostItAcknowledged) {
    TestFolder folder;
    const TestDatabase db(folder.path);
    auto board = startBoard(folder, db);
    std::vector<PostOutcome> outcomes;
    {
        PostingLoad load(board->port(), DAY, 16, 0, 2000);
        ASSERT_TRUE(load.waitFor(201, 150));
        board->kill(SIGKILL);
        outcomes = load.finish();
    }
    board = startBoard(folder, db);
    int acknowledged = 0;
    for (const auto& o : outcomes) acknowledged += o.status == 201;
    EXPECT_GE(acknowledged, 150);
    expectNothingLost(board->port(), outcomes);
    // The clients still in the middle of a post when the board went got no answer.
    EXPECT_LE(db.rows(), static_cast<int64_t>(outcomes.size()));
}

// What power cuts under a board did to the posts it acknowledged.
struct AfterTheCuts {
    int acknowledged = 0;
    long dropped = 0;               // writes not synced at the cuts
    std::vector<std::string> lost;  // "recording n as entry id"
    std::vector<PostOutcome> outcomes;
};

// Cuts the power under an SQLite board `cuts` times, each at a random
// moment while 16 clients post: the board is killed, every write it had
// not synced is dropped, and it starts again on what is left, which it
// must open. After each, every post acknowledged so far (a 201 received
// before the kill) is looked for on the board under the name it was
// posted with; one not there is lost, and no longer looked for.
AfterTheCuts cutThePower(const TestFolder& folder, const TestDatabase& db, int cuts, bool flushAtCheckpointsOnly) {
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("the cuts' seed: " + std::to_string(seed));
    std::mt19937 random(seed);
    AfterTheCuts after;
    std::map<int64_t, int> looked;  // entry id: the recording acknowledged as it
    int next = 0;
    for (int cut = 0; cut < cuts; ++cut) {
        SCOPED_TRACE("cut " + std::to_string(cut));
        std::unique_ptr<BoardProcess> board;
        {
            const PowerCutVfs vfs;
            if (flushAtCheckpointsOnly) setenv("KELVANO_BOARD_TEST_FLUSH", "checkpoint", 1);
            board = startBoard(folder, db);
            if (flushAtCheckpointsOnly) unsetenv("KELVANO_BOARD_TEST_FLUSH");
        }
        {
            PostingLoad load(board->port(), DAY, 16, next, 1000000);
            // Some cuts after the log has grown past a checkpoint or two.
            const bool posting = load.waitFor(201, std::uniform_int_distribution(1, cut % 2 ? 100 : 600)(random));
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 30000)(random)));
            board->kill(SIGKILL);
            const auto outcomes = load.finish();
            EXPECT_TRUE(posting) << "the board took too few posts before the cut";
            for (const PostOutcome& o : outcomes) {
                next = std::max(next, o.recording + 1);
                if (o.status != 201) continue;
                ++after.acknowledged;
                looked[Json::parse(o.body).at("id").get<int64_t>()] = o.recording;
            }
            after.outcomes.insert(after.outcomes.end(), outcomes.begin(), outcomes.end());
        }
        after.dropped += dropUnsyncedWrites(folder.path);
        board = startBoard(folder, db);
        EXPECT_EQ(db.sql("PRAGMA integrity_check"), "ok\n");
        std::map<int64_t, std::string> names;
        for (const Json& e : entriesOf(board->port())) names[e.at("id").get<int64_t>()] = e.at("name").get<std::string>();
        for (auto at = looked.begin(); at != looked.end();) {
            if (names[at->first] == "load" + std::to_string(at->second)) {
                ++at;
                continue;
            }
            after.lost.push_back("recording " + std::to_string(at->second) + " as entry " + std::to_string(at->first));
            at = looked.erase(at);
        }
        EXPECT_EQ(board->stop(), 0);
    }
    return after;
}

TEST(BoardSqlite, EveryPostAcknowledgedOutlivesAPowerCut) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::sqlite);
    const AfterTheCuts after = cutThePower(folder, db, 8, false);
    EXPECT_GE(after.acknowledged, 8);
    // Some cut came while a commit was being written.
    EXPECT_GT(after.dropped, 0);
    EXPECT_TRUE(after.lost.empty()) << after.lost.size() << " of " << after.acknowledged
                                    << " acknowledged posts lost, the first " << after.lost.front();
    // And what is there is whole, each entry replaying to its result.
    auto board = startBoard(folder, db);
    expectNothingLost(board->port(), after.outcomes);
}

// The same cuts, with each commit left in the system's hands until the
// next checkpoint (SQLite's synchronous=NORMAL): some acknowledged posts
// are lost, as the test above says of such a board when it is run with
// KELVANO_BOARD_TEST_FLUSH=checkpoint.
TEST(BoardSqlite, APowerCutLosesAcknowledgedPostsOfCommitsNotFlushed) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::sqlite);
    const AfterTheCuts after = cutThePower(folder, db, 4, true);
    EXPECT_GE(after.acknowledged, 4);
    EXPECT_GT(after.dropped, 0);
    EXPECT_FALSE(after.lost.empty()) << "no post lost of " << after.acknowledged;
}

// kelvano-board backup COPY --database ...: its status, what it said in `said`.
int backUp(const TestFolder& folder, const std::string& copy, const std::string& database) {
    const int status = std::system(("cd " + quoted(folder.path.string()) + " && " + quoted(KELVANO_BOARD_BINARY) +
                                    " backup " + quoted(copy) + " --database " + quoted(database) + " >said 2>&1")
                                       .c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BoardSqlite, ABackupTakenUnderLoadServesEveryEntryAcknowledgedBeforeItBegan) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::sqlite);
    auto board = startBoard(folder, db);
    std::vector<PostOutcome> before;
    {
        PostingLoad load(board->port(), DAY, 16, 0, 200);
        ASSERT_TRUE(load.waitFor(201, 200));
        before = load.finish();
    }
    // Taken while 16 clients post: what they post meanwhile may be in it or not.
    std::vector<PostOutcome> meanwhile;
    {
        PostingLoad load(board->port(), DAY, 16, 200, 100000);
        ASSERT_TRUE(load.waitFor(201, 20));
        EXPECT_EQ(backUp(folder, "copy.sqlite", db.argument), 0) << slurp(folder.path / "said");
        meanwhile = load.finish();
    }
    EXPECT_GE(std::count_if(meanwhile.begin(), meanwhile.end(), [](const PostOutcome& o) { return o.status == 201; }), 20);
    for (PostOutcome& o : meanwhile) o.status = 0;  // posted, not looked for
    before.insert(before.end(), meanwhile.begin(), meanwhile.end());
    const TestDatabase copy{folder.path / "copy", StoreKind::sqlite};
    std::filesystem::create_directory(folder.path / "copy");
    std::filesystem::rename(folder.path / "copy.sqlite", copy.file);
    auto fromTheCopy = startBoard(folder, copy);
    EXPECT_EQ(copy.sql("PRAGMA integrity_check"), "ok\n");
    expectNothingLost(fromTheCopy->port(), before);
    // Another backup takes a new name: a file that is there is never overwritten.
    EXPECT_EQ(backUp(folder, "copy.sqlite", db.argument), 0);
    EXPECT_EQ(backUp(folder, "copy.sqlite", db.argument), 1);
    EXPECT_NE(slurp(folder.path / "said").find("there already"), std::string::npos) << slurp(folder.path / "said");
}

TEST(BoardPostgres, ABackupIsForSqliteAndPointsToPgDump) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::postgresql);
    EXPECT_EQ(backUp(folder, "copy.sqlite", db.argument), 2);
    EXPECT_NE(slurp(folder.path / "said").find("pg_dump"), std::string::npos) << slurp(folder.path / "said");
    EXPECT_FALSE(std::filesystem::exists(folder.path / "copy.sqlite"));
}

TEST(BoardPostgres, PostsGet503WhileTheDatabaseIsDownAndGoInOnceItIsBack) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::postgresql);
    auto board = startBoard(folder, db);
    httplib::Client client("127.0.0.1", board->port());
    client.set_read_timeout(60);
    std::vector<PostOutcome> outcomes;
    {
        PostingLoad load(board->port(), DAY, 8, 0, 100000);
        ASSERT_TRUE(load.waitFor(201, 50));
        testPostgres().stop();
        ASSERT_TRUE(load.waitFor(503, 50));
        const auto health = client.Get("/health");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 503);
        testPostgres().start();
        // Posting works again without a restart, as soon as the pool's
        // connections are made again.
        const int before = load.count(201);
        EXPECT_TRUE(load.waitFor(201, before + 50));
        outcomes = load.finish();
    }
    EXPECT_TRUE(board->running());
    EXPECT_EQ(client.Get("/health")->status, 200);
    int unavailable = 0;
    for (const PostOutcome& o : outcomes) {
        EXPECT_TRUE(o.status == 201 || o.status == 503) << o.status << " " << o.body;
        if (o.status != 503) continue;
        ++unavailable;
        EXPECT_NE(Json::parse(o.body).at("error").get<std::string>().find("the database"), std::string::npos) << o.body;
    }
    EXPECT_GE(unavailable, 50);
    expectNothingLost(board->port(), outcomes);
}

TEST(BoardSqlite, PostsOnAFullFilesystemAreRefusedAndGoInOnceThereIsRoom) {
    SmallFilesystem small;
    const TestDatabase db(small.folder.path, StoreKind::sqlite);
    auto board = startBoard(small.folder, db);
    // Filled until it refuses a byte more, but for the room the board's
    // first posts take.
    small.fill();
    std::vector<PostOutcome> outcomes;
    {
        PostingLoad load(board->port(), DAY, 4, 0, 300);
        EXPECT_TRUE(load.waitFor(507, 20));
        small.empty();
        const int before = load.count(201);
        EXPECT_TRUE(load.waitFor(201, before + 20));
        outcomes = load.finish();
    }
    EXPECT_TRUE(board->running());
    for (const PostOutcome& o : outcomes) {
        EXPECT_TRUE(o.status == 201 || o.status == 507) << o.status << " " << o.body;
        if (o.status == 507) {
            EXPECT_NE(Json::parse(o.body).at("error").get<std::string>().find("full"), std::string::npos) << o.body;
        }
    }
    expectNothingLost(board->port(), outcomes);
}

TEST(BoardPostgres, TwoBoardsOnOneDatabaseMakeOneEntryOfARecordingPostedToBothAtOnce) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::postgresql);
    auto a = startBoard(folder, db);
    auto b = startBoard(folder, db);
    constexpr int RECORDINGS = 40;
    // Each recording goes to both boards at the same moment, from two clients.
    std::map<int, std::vector<std::pair<int, int64_t>>> answers;  // n: status and entry id from each
    std::mutex mutex;
    std::vector<std::thread> posters;
    for (const BoardProcess* board : {a.get(), b.get()})
        posters.emplace_back([&, port = board->port()] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(60);
            for (int n = 0; n < RECORDINGS; ++n) {
                const auto r = client.Post("/api/days/" + std::to_string(DAY) + "/entries?name=both" + std::to_string(n),
                                           distinctRecording(DAY, n), "text/plain");
                ASSERT_TRUE(r);
                const std::lock_guard lock(mutex);
                answers[n].emplace_back(r->status, Json::parse(r->body).at("id").get<int64_t>());
            }
        });
    for (auto& p : posters) p.join();
    ASSERT_EQ(answers.size(), static_cast<size_t>(RECORDINGS));
    for (const auto& [n, both] : answers) {
        ASSERT_EQ(both.size(), 2u);
        // One made the entry, the other found it: the same entry.
        EXPECT_EQ(std::min(both[0].first, both[1].first), 200) << "recording " << n;
        EXPECT_EQ(std::max(both[0].first, both[1].first), 201) << "recording " << n;
        EXPECT_EQ(both[0].second, both[1].second) << "recording " << n;
    }
    EXPECT_EQ(db.rows(), RECORDINGS);
    httplib::Client ca("127.0.0.1", a->port()), cb("127.0.0.1", b->port());
    EXPECT_EQ(ca.Get("/api/days/9855")->body, cb.Get("/api/days/9855")->body);
}

// The counts of the shown entries by day, score and whole minute, kept by
// the boards, against those counted from the entries themselves.
void expectBucketsExact(const TestDatabase& db) {
    EXPECT_EQ(db.sql("SELECT day, score, minute, sum(entries) FROM rank_buckets GROUP BY 1, 2, 3 "
                     "HAVING sum(entries) <> 0 ORDER BY 1, 2, 3"),
              db.sql("SELECT day, score, floor(race_minutes), count(*) FROM entries WHERE hidden = 0 "
                     "GROUP BY 1, 2, 3 ORDER BY 1, 2, 3"));
}

TEST(BoardPostgres, TwoBoardsPostingAndHidingAtOnceKeepTheCountsTheRanksAreSummedFrom) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::postgresql);
    const std::string token = "a moderator's token of both boards";
    std::ofstream(folder.path / "token") << token;
    std::filesystem::permissions(folder.path / "token", std::filesystem::perms::owner_read);
    const std::vector<std::string> moderated = {"--admin-token-file", (folder.path / "token").string()};
    auto a = startBoard(folder, db, moderated);
    auto b = startBoard(folder, db, moderated);
    // Recordings 100 to 199 go to both at once; the rest to one each.
    PostingLoad toA(a->port(), DAY, 8, 0, 200), toB(b->port(), DAY, 8, 100, 200);
    ASSERT_TRUE(toA.waitFor(201, 40));
    // Hidden meanwhile, through the other board: every third entry so far.
    httplib::Client moderator("127.0.0.1", b->port());
    moderator.set_bearer_token_auth(token);
    moderator.set_read_timeout(60);
    std::set<int64_t> hidden;
    for (int64_t id = 1; id <= 40; id += 3) {
        const auto r = moderator.Delete("/api/entries/" + std::to_string(id));
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->status == 204 || r->status == 404) << r->status;
        if (r->status == 204) hidden.insert(id);
    }
    EXPECT_FALSE(hidden.empty());
    const auto answered = [](PostingLoad& load) { return load.count(201) + load.count(200) + load.count(410); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while ((answered(toA) < 200 || answered(toB) < 200) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto outcomesA = toA.finish(), outcomesB = toB.finish();
    ASSERT_EQ(answered(toA), 200);
    ASSERT_EQ(answered(toB), 200);
    EXPECT_EQ(db.rows(), 300);
    expectBucketsExact(db);
    // Ranked from the counts, the day's board is ranked 1, 2, 3, ...
    const std::vector<Json> entries = entriesOf(a->port());
    EXPECT_EQ(static_cast<int64_t>(entries.size()), std::stoll(db.sql("SELECT count(*) FROM entries WHERE hidden = 0")));
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].at("rank"), static_cast<int64_t>(i + 1));
    std::vector<PostOutcome> all = outcomesA;
    all.insert(all.end(), outcomesB.begin(), outcomesB.end());
    // What was posted and then hidden is not on the board, rightly.
    std::erase_if(all, [&](const PostOutcome& o) {
        return o.status == 410 || (o.status == 201 && hidden.contains(Json::parse(o.body).at("id").get<int64_t>()));
    });
    expectNothingLost(a->port(), all);
}

TEST(BoardPostgres, GivesTheSameBoardAsSqliteForTheSamePosts) {
    TestFolder folder;
    const TestDatabase sqlite(folder.path, StoreKind::sqlite), postgres(folder.path, StoreKind::postgresql);
    const std::string token = "a moderator's token of both boards";
    std::ofstream(folder.path / "token") << token;
    std::filesystem::permissions(folder.path / "token", std::filesystem::perms::owner_read);
    const std::vector<std::string> moderated = {"--admin-token-file", (folder.path / "token").string()};
    auto onSqlite = startBoard(folder, sqlite, moderated);
    auto onPostgres = startBoard(folder, postgres, moderated);
    httplib::Client s("127.0.0.1", onSqlite->port()), p("127.0.0.1", onPostgres->port());
    s.set_bearer_token_auth(token);
    p.set_bearer_token_auth(token);
    for (int n = 0; n < 30; ++n) {
        // Some posted twice: the second finds the first entry.
        const int which = n % 7 == 6 ? n - 3 : n;
        const std::string path = "/api/days/9855/entries?name=same" + std::to_string(which);
        const auto rs = s.Post(path, distinctRecording(DAY, which), "text/plain");
        const auto rp = p.Post(path, distinctRecording(DAY, which), "text/plain");
        ASSERT_TRUE(rs && rp);
        EXPECT_EQ(rs->status, rp->status);
        EXPECT_EQ(rs->body, rp->body);
    }
    // One entry hidden by the moderators on each.
    ASSERT_EQ(s.Delete("/api/entries/4")->status, 204);
    ASSERT_EQ(p.Delete("/api/entries/4")->status, 204);
    for (const char* query : {"", "?difficulty=3", "?page=2"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(s.Get(std::string("/api/days/9855") + query)->body, p.Get(std::string("/api/days/9855") + query)->body);
        EXPECT_EQ(s.Get(std::string("/days/9855") + query)->body, p.Get(std::string("/days/9855") + query)->body);
    }
}

}  // namespace
