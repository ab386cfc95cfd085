// The SQLite store's own ways: reads beside the one writer, in a real file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "board/migrations.h"
#include "board/sqlite_store.h"
#include "board_process.h"
#include "test_database.h"

namespace {

using namespace board;

// The file's write lock, held by a connection of another program's.
class WriteLock {
public:
    explicit WriteLock(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK || !run("BEGIN IMMEDIATE"))
            throw std::runtime_error("cannot lock " + path);
    }
    ~WriteLock() { release(); }
    void release() {
        if (db_) run("COMMIT");
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    bool run(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    sqlite3* db_ = nullptr;
};

TEST(BoardSqlite, ReadsGoOnWhileAPostWaitsToWrite) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::sqlite);
    SqliteStore store(db.argument, 2);
    const int64_t id = std::get<Posted>(store.insertOrFind(entry("first", 50, 300, 1))).entry.id;
    // Another program holds the file's write lock, so the post below waits
    // for it (up to the store's 5 s), holding the board's writer meanwhile.
    std::atomic<bool> started{false};
    std::atomic<bool> posted{false};
    std::variant<Posted, HiddenDuplicate> second;
    std::string fault;
    {
        WriteLock held(db.file.string());
        std::thread poster([&] {
            started = true;
            try {
                second = store.insertOrFind(entry("second", 60, 300, 2));
            } catch (const std::exception& e) {
                fault = e.what();
            }
            posted = true;
        });
        while (!started) std::this_thread::yield();
        // Reading needs neither, as long as the post waits.
        for (int round = 0; round < 50; ++round) {
            const DayPage page = store.day({9855, std::nullopt, 0, 100});
            ASSERT_EQ(page.total, 1);
            EXPECT_EQ(page.entries[0].id, id);
            EXPECT_EQ(store.files(id)->recording, "first");
            store.ping();
            std::this_thread::yield();
        }
        EXPECT_FALSE(posted) << "the post did not wait for the lock";
        held.release();
        poster.join();
    }
    ASSERT_TRUE(fault.empty()) << fault;
    EXPECT_EQ(std::get<Posted>(second).entry.rank, 1);
    EXPECT_EQ(store.day({9855, std::nullopt, 0, 100}).total, 2);
}

// The transactions committed to the file's log since it began, as SQLite's
// log format counts them: the frames that end one.
int commitsLogged(const TestDatabase& db) {
    std::ifstream in(db.file.string() + "-wal", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto word = [&](size_t at) {
        uint32_t w = 0;
        for (size_t i = 0; i < 4; ++i) w = w << 8 | static_cast<uint8_t>(log[at + i]);
        return w;
    };
    if (log.size() < 32) return 0;
    const size_t frame = 24 + word(8);
    int commits = 0;
    // A frame of the log's present generation carries its header's salts.
    for (size_t at = 32; at + frame <= log.size() && word(at + 8) == word(16) && word(at + 12) == word(20); at += frame)
        commits += word(at + 4) != 0;
    return commits;
}

// Posts from many threads at once, while another program holds the file's
// write lock, so that they queue behind the first; the lock is let go
// once all are on their way. What each got, or the fault it got.
std::vector<std::string> postWhileLocked(SqliteStore& store, const std::string& file, const std::vector<NewEntry>& posts) {
    std::vector<std::string> got(posts.size());
    std::atomic<size_t> started{0};
    std::vector<std::thread> posters;
    {
        WriteLock held(file);
        for (size_t i = 0; i < posts.size(); ++i)
            posters.emplace_back([&, i] {
                ++started;
                try {
                    got[i] = std::get<Posted>(store.insertOrFind(posts[i])).created ? "created" : "found";
                } catch (const StoreFull&) {
                    got[i] = "full";
                } catch (const std::exception& e) {
                    got[i] = e.what();
                }
            });
        while (started < posts.size()) std::this_thread::yield();
        // Time for the last ones to queue, the first waiting for the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (auto& p : posters) p.join();
    return got;
}

TEST(BoardSqlite, PostsThatComeWhileACommitWaitsAreCommittedTogetherInTheNextOne) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::sqlite);
    SqliteStore store(db.argument, 4);
    store.insertOrFind(entry("first", 50, 300, 1));
    const int before = commitsLogged(db);
    ASSERT_GT(before, 0);
    std::vector<NewEntry> posts;
    for (int i = 0; i < 16; ++i) posts.push_back(entry("p" + std::to_string(i), 40 + i, 300, 2));
    const std::vector<std::string> got = postWhileLocked(store, db.file.string(), posts);
    EXPECT_EQ(got, std::vector<std::string>(posts.size(), "created"));
    EXPECT_EQ(db.rows(), 17);
    // The first commit holds the first post, and the next most of the others.
    const int commits = commitsLogged(db) - before;
    EXPECT_GE(commits, 1);
    EXPECT_LE(commits, 8) << "16 posts at once took " << commits << " commits";
}

TEST(BoardSqlite, ACommitThatFailsForWantOfRoomFailsEveryPostInItAndStoresNone) {
    SmallFilesystem small;
    const TestDatabase db(small.folder.path, StoreKind::sqlite);
    SqliteStore store(db.argument, 4);
    for (int i = 0; i < 3; ++i) store.insertOrFind(entry("before" + std::to_string(i), 50, 300, 1));
    std::vector<NewEntry> posts;
    for (int i = 0; i < 8; ++i) {
        posts.push_back(entry("big" + std::to_string(i), 60, 300, 2));
        posts.back().recording = std::string(40000, static_cast<char>('a' + i));
    }
    small.fill();
    EXPECT_EQ(postWhileLocked(store, db.file.string(), posts), std::vector<std::string>(posts.size(), "full"));
    EXPECT_EQ(db.rows(), 3);
    EXPECT_EQ(store.day({9855, std::nullopt, 0, 100}).total, 3);
    // With room again, each goes in as if never posted.
    small.empty();
    for (const NewEntry& e : posts) EXPECT_TRUE(std::get<Posted>(store.insertOrFind(e)).created);
    EXPECT_EQ(db.rows(), 11);
}

TEST(BoardSqlite, UnderPostsThatNeverStopTheLogStartsAgainAndStaysSmall) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::sqlite);
    constexpr int PAGES = 64;  // a checkpoint every 256 KiB of log
    SqliteStore store(db.argument, 4, SqliteFlush::everyCommit, {}, PAGES);
    store.insertOrFind(entry("first", 50, 300, 1));
    const std::filesystem::path log = db.file.string() + "-wal";
    const auto size = [](const std::filesystem::path& p) {
        std::error_code e;
        const auto n = std::filesystem::file_size(p, e);
        return e ? uintmax_t{0} : n;
    };
    const uintmax_t fileBefore = size(db.file);
    // Eight posters that never pause: every page the file gains passes
    // through the log, so a log that never started again would be at least
    // as large as what the file gained.
    std::atomic<uintmax_t> largest{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 8; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < 600; ++i) {
                NewEntry e = entry("t" + std::to_string(t) + "-" + std::to_string(i), 40 + i % 20, 300 + t, 2);
                e.recording = std::string(3000, static_cast<char>('a' + t));
                store.insertOrFind(e);
                uintmax_t seen = size(log), was = largest;
                while (seen > was && !largest.compare_exchange_weak(was, seen)) {
                }
            }
        });
    }
    for (auto& p : posters) p.join();
    const uintmax_t gained = size(db.file) + size(log) - fileBefore;
    EXPECT_EQ(db.rows(), 4801);
    ASSERT_GT(gained, uintmax_t{8} * 4096 * PAGES) << "too few pages written to tell";
    EXPECT_LT(largest.load(), gained / 2) << "the log reached " << largest << " bytes while the file gained " << gained;
}

// Ranks as a plain count gives them: one more than the shown entries of the
// day ahead by score, then race time, then post, then id.
std::string plainRanks(const TestDatabase& db, uint32_t day) {
    return db.sql("SELECT e.id, 1 + (SELECT count(*) FROM entries a WHERE a.day = e.day AND a.hidden = 0 AND "
                  "(-a.score, a.race_minutes, a.posted_at, a.id) < (-e.score, e.race_minutes, e.posted_at, e.id)) "
                  "FROM entries e WHERE e.day = " + std::to_string(day) +
                  " AND e.hidden = 0 ORDER BY e.score DESC, e.race_minutes, e.posted_at, e.id");
}

// The entry stands at the rank a plain count gives it.
bool rankedAsCounted(const TestDatabase& db, uint32_t day, const Entry& e) {
    return plainRanks(db, day).find(std::to_string(e.id) + "|" + std::to_string(e.rank) + "\n") != std::string::npos;
}

// The day's board read page by page from every offset, as id|rank lines.
std::string pagedRanks(Store& store, uint32_t day, int64_t limit) {
    std::string lines;
    const int64_t total = store.day({day, std::nullopt, 0, 1}).total;
    for (int64_t offset = 0; offset < total; offset += limit)
        for (const Entry& e : store.day({day, std::nullopt, offset, limit}).entries)
            lines += std::to_string(e.id) + "|" + std::to_string(e.rank) + "\n";
    return lines;
}

// The buckets kept, and the buckets counted afresh from the shown entries.
std::string bucketsKept(const TestDatabase& db) {
    return db.sql("SELECT day, score, minute, sum(entries) FROM rank_buckets GROUP BY 1, 2, 3 HAVING sum(entries) > 0 "
                  "ORDER BY 1, 2, 3");
}
std::string bucketsCounted(const TestDatabase& db) {
    return db.sql("SELECT day, score, CAST(floor(race_minutes) AS INTEGER), count(*) FROM entries WHERE hidden = 0 "
                  "GROUP BY 1, 2, 3 ORDER BY 1, 2, 3");
}
// And the same of the shown entries of each score.
std::string scoresKept(const TestDatabase& db) {
    return db.sql("SELECT day, score, entries FROM rank_scores WHERE entries > 0 ORDER BY 1, 2");
}
std::string scoresCounted(const TestDatabase& db) {
    return db.sql("SELECT day, score, count(*) FROM entries WHERE hidden = 0 GROUP BY 1, 2 ORDER BY 1, 2");
}

// Ties on every key, and race times on both sides of whole minutes.
struct Case {
    int score;
    double minutes;
    int64_t postedAt;
};
const Case CASES[] = {
    {50, 300.0, 10},   {50, 300.999, 10}, {50, 301.0, 10},   {50, 299.999, 10}, {50, 300.5, 11}, {50, 300.5, 10},
    {60, 301.0, 12},   {60, 300.999, 12}, {50, 300.0, 9},    {40, 0.0, 10},     {40, 0.999, 10}, {50, 300.0, 10},
    {60, 301.0, 12},   {50, 301.0, 8},    {50, 300.999, 11}, {70, 600.25, 1},   {50, 300.5, 10}, {40, 1.0, 10},
    {50, 299.0, 13},   {60, 302.0, 2},    {50, 300.0, 10},   {50, 301.999, 3},  {40, 0.5, 7},    {60, 301.0, 12},
};

// A row of an older version's entries table, written straight into the file.
std::string oldEntryRow(int id, int day, const Case& c, int difficulty, const std::string& version, bool hidden) {
    return "INSERT INTO entries VALUES (" + std::to_string(id) + ", " + std::to_string(day) + ", 'h" +
           std::to_string(id) + "', 'n', 'seed', " + std::to_string(difficulty) + ", 2, " + std::to_string(c.score) +
           ", " + std::to_string(c.minutes) + ", 'd', 2, '" + version + "', 0, '" + version + "', " +
           std::to_string(c.postedAt) + ", " + (hidden ? "1" : "0") + ");\n";
}

TEST(BoardSqlite, RanksFromTheBucketsAreThePlainCountsAndSoAreTheirPages) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::sqlite);
    SqliteStore store(db.argument, 2);
    std::vector<int64_t> ids;
    int n = 0;
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : CASES) {
            NewEntry e = entry("r" + std::to_string(n++), c.score, c.minutes, c.postedAt + round);
            const Posted posted = std::get<Posted>(store.insertOrFind(e));
            ids.push_back(posted.entry.id);
            // Its rank as it is posted, against the count at that moment.
            EXPECT_TRUE(rankedAsCounted(db, 9855, posted.entry)) << "entry " << n << " ranked " << posted.entry.rank;
        }
        // Another day's entries are no part of this one's.
        NewEntry other = entry("other" + std::to_string(round), 55, 300.5, 10);
        other.day = 9856;
        store.insertOrFind(other);
        // Hidden entries leave their buckets.
        for (size_t i = static_cast<size_t>(round); i < ids.size(); i += 5) store.hide(ids[i]);
        EXPECT_EQ(bucketsKept(db), bucketsCounted(db));
        EXPECT_EQ(scoresKept(db), scoresCounted(db));
        for (const int64_t limit : {1, 3, 7, 100}) EXPECT_EQ(pagedRanks(store, 9855, limit), plainRanks(db, 9855));
    }
    // The same recording posted again stands at its rank of now, unless hidden.
    EXPECT_TRUE(std::holds_alternative<HiddenDuplicate>(store.insertOrFind(entry("r1", 0, 0, 99))));
    const Posted again = std::get<Posted>(store.insertOrFind(entry("r3", 0, 0, 99)));
    EXPECT_FALSE(again.created);
    EXPECT_TRUE(rankedAsCounted(db, 9855, again.entry));
    EXPECT_EQ(store.day({9855, std::nullopt, 1000, 100}).entries.size(), 0u);
}

TEST(BoardSqlite, AnUpgradedFileCountsItsEntriesIntoBuckets) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::sqlite);
    // The file as the board's first version left it, with entries of two
    // days, tied and hidden ones among them.
    std::string rows;
    int id = 0;
    for (const Case& c : CASES)
        for (const int day : {9855, 9856}) {
            ++id;
            rows += oldEntryRow(id, day, c, 5, "0.1.0", id % 4 == 0);
        }
    db.sql(FIRST_VERSION_TABLES + rows);
    SqliteStore store(db.argument, 2);
    EXPECT_EQ(bucketsKept(db), bucketsCounted(db));
    EXPECT_EQ(bucketsKept(db).empty(), false);
    for (const uint32_t day : {9855u, 9856u}) EXPECT_EQ(pagedRanks(store, day, 4), plainRanks(db, day)) << day;
    // And keeps them as it takes posts.
    const Posted posted = std::get<Posted>(store.insertOrFind(entry("new", 50, 300.5, 10)));
    EXPECT_TRUE(rankedAsCounted(db, 9855, posted.entry));
    EXPECT_EQ(bucketsKept(db), bucketsCounted(db));
}

// A file of the third version keeps its buckets in eight shares each, in a
// table with rowids: brought up to date, each bucket is one row, the scores
// are counted, and both are kept as posts and hides come.
TEST(BoardSqlite, AFileOfTheThirdVersionIsCountedAgainInOneRowABucketAndOneAScore) {
    TestFolder folder;
    const TestDatabase db(folder.path, StoreKind::sqlite);
    std::string schema = "CREATE TABLE schema_version (version INTEGER PRIMARY KEY, applied_at INTEGER NOT NULL);\n";
    for (const Migration& m : migrations())
        if (m.version <= 3) schema += std::string(m.sqlite) + "INSERT INTO schema_version VALUES (" + std::to_string(m.version) + ", 0);\n";
    db.sql(schema);
    // Its entries posted through its own triggers, some hidden since.
    std::string rows;
    int id = 0;
    for (const Case& c : CASES)
        for (const int day : {9855, 9856}) {
            ++id;
            rows += oldEntryRow(id, day, c, 1 + id % 3, "0.2.0", false);
        }
    db.sql(rows + "UPDATE entries SET hidden = 1 WHERE id % 5 = 0;");
    ASSERT_EQ(db.sql("SELECT count(*) > count(DISTINCT score || ' ' || minute) FROM rank_buckets"), "1\n");
    SqliteStore store(db.argument, 2);
    EXPECT_EQ(db.sql("SELECT version FROM schema_version ORDER BY version"), "1\n2\n3\n4\n5\n6\n7\n");
    EXPECT_EQ(db.sql("SELECT name FROM pragma_table_info('rank_buckets') ORDER BY cid"), "day\nscore\nminute\nentries\n");
    EXPECT_EQ(bucketsKept(db), bucketsCounted(db));
    EXPECT_EQ(scoresKept(db), scoresCounted(db));
    for (const uint32_t day : {9855u, 9856u}) EXPECT_EQ(pagedRanks(store, day, 3), plainRanks(db, day)) << day;
    const Posted posted = std::get<Posted>(store.insertOrFind(entry("new", 50, 300.5, 10)));
    EXPECT_TRUE(rankedAsCounted(db, 9855, posted.entry));
    EXPECT_TRUE(store.hide(3));
    EXPECT_EQ(bucketsKept(db), bucketsCounted(db));
    EXPECT_EQ(scoresKept(db), scoresCounted(db));
    EXPECT_EQ(pagedRanks(store, 9855, 5), plainRanks(db, 9855));
}

}  // namespace
