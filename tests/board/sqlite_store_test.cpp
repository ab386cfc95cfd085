// The SQLite store's own ways: reads beside the one writer, in a real file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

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

// Ranks as a plain count gives them: one more than the shown entries of the
// day ahead by score, then race time, then post, then id.
std::string plainRanks(const TestDatabase& db, uint32_t day) {
    return db.sql("SELECT e.id, 1 + (SELECT count(*) FROM entries a WHERE a.day = e.day AND a.hidden = 0 AND "
                  "(-a.score, a.race_minutes, a.posted_at, a.id) < (-e.score, e.race_minutes, e.posted_at, e.id)) "
                  "FROM entries e WHERE e.day = " + std::to_string(day) +
                  " AND e.hidden = 0 ORDER BY e.score DESC, e.race_minutes, e.posted_at, e.id");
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
            const std::string plain = plainRanks(db, 9855);
            const std::string line = std::to_string(posted.entry.id) + "|" + std::to_string(posted.entry.rank) + "\n";
            EXPECT_NE(plain.find(line), std::string::npos) << "entry " << n << " ranked " << posted.entry.rank;
        }
        // Another day's entries are no part of this one's.
        NewEntry other = entry("other" + std::to_string(round), 55, 300.5, 10);
        other.day = 9856;
        store.insertOrFind(other);
        // Hidden entries leave their buckets.
        for (size_t i = static_cast<size_t>(round); i < ids.size(); i += 5) store.hide(ids[i]);
        EXPECT_EQ(bucketsKept(db), bucketsCounted(db));
        for (const int64_t limit : {1, 3, 7, 100}) EXPECT_EQ(pagedRanks(store, 9855, limit), plainRanks(db, 9855));
    }
    // The same recording posted again stands at its rank of now, unless hidden.
    EXPECT_TRUE(std::holds_alternative<HiddenDuplicate>(store.insertOrFind(entry("r1", 0, 0, 99))));
    const Posted again = std::get<Posted>(store.insertOrFind(entry("r3", 0, 0, 99)));
    EXPECT_FALSE(again.created);
    EXPECT_NE(plainRanks(db, 9855).find(std::to_string(again.entry.id) + "|" + std::to_string(again.entry.rank) + "\n"),
              std::string::npos);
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
            rows += "INSERT INTO entries VALUES (" + std::to_string(id) + ", " + std::to_string(day) + ", 'h" +
                    std::to_string(id) + "', 'n', 'seed', 5, 2, " + std::to_string(c.score) + ", " +
                    std::to_string(c.minutes) + ", 'd', 2, '0.1.0', 0, '0.1.0', " + std::to_string(c.postedAt) + ", " +
                    (id % 4 == 0 ? "1" : "0") + ");\n";
        }
    db.sql(FIRST_VERSION_TABLES + rows);
    SqliteStore store(db.argument, 2);
    EXPECT_EQ(bucketsKept(db), bucketsCounted(db));
    EXPECT_EQ(bucketsKept(db).empty(), false);
    for (const uint32_t day : {9855u, 9856u}) EXPECT_EQ(pagedRanks(store, day, 4), plainRanks(db, day)) << day;
    // And keeps them as it takes posts.
    const Posted posted = std::get<Posted>(store.insertOrFind(entry("new", 50, 300.5, 10)));
    EXPECT_NE(plainRanks(db, 9855).find(std::to_string(posted.entry.id) + "|" + std::to_string(posted.entry.rank) + "\n"),
              std::string::npos);
    EXPECT_EQ(bucketsKept(db), bucketsCounted(db));
}

}  // namespace
