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

NewEntry entry(const std::string& recording, int score, double minutes, int64_t postedAt, bool hidden = false) {
    NewEntry e;
    e.day = 9855;
    e.name = hidden ? "hidden" : "sailor";
    e.recording = recording;
    e.sha256 = recording + "-hash";
    e.difficulty = 5;
    e.place = 3;
    e.score = score;
    e.raceMinutes = minutes;
    e.debrief = "debrief of " + recording;
    e.format = 2;
    e.recordedBy = "0.2.0";
    e.replayedBy = "0.2.0";
    e.postedAt = postedAt;
    return e;
}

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

}  // namespace
