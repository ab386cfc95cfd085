/*
 * Gives the board's tests a fresh database of either kind and a way to query it without going
 * through the store. The environment picks the kind, the TestDatabase constructor turns it into a
 * file path or a new server database, and openStore() passes the resulting argument to the
 * matching store class. Sample entries, an old table layout and a small filesystem that can be
 * filled up complete the fixtures.
 */
#include "test_database.h"

#include <sqlite3.h>
#include <sys/mount.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "board/postgres_store.h"
#include "board/sqlite_store.h"

StoreKind testStore() {
    const char* chosen = std::getenv("KELVANO_BOARD_TEST_STORE");
    // Any other value, even a misspelt one, selects SQLite. The null check comes first because a
    // std::string must not be built from the null an unset variable gives.
    return chosen && std::string(chosen) == "postgresql" ? StoreKind::postgresql : StoreKind::sqlite;
}

const char* storeName(StoreKind kind) { return kind == StoreKind::postgresql ? "PostgreSQL" : "SQLite"; }

PostgresServer& testPostgres() {
    // Enough connections for two boards' pools and the tests' own psql.
    static PostgresServer server({"max_connections = 200"});
    return server;
}

TestDatabase::TestDatabase(const std::filesystem::path& folder, StoreKind k) : kind(k) {
    if (kind == StoreKind::sqlite) {
        file = folder / "board.sqlite";
        argument = file.string();
        return;
    }
    // Shared by the whole process, so names run board1, board2 and so on without repeating, even
    // across threads.
    static std::atomic<int> made{0};
    name = "board" + std::to_string(++made);
    testPostgres().createDatabase(name);
    argument = testPostgres().uri(name);
}

std::string TestDatabase::sql(const std::string& statements) const {
    if (kind == StoreKind::postgresql) return testPostgres().sql(statements, name);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it still has to be
        // closed.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.string());
    }
    // Waits up to 30 seconds for another connection's lock instead of failing at once.
    sqlite3_busy_timeout(db, 30000);
    std::string answer;
    char* error = nullptr;
    const auto row = [](void* out, int columns, char** values, char**) {
        auto& text = *static_cast<std::string*>(out);
        // A NULL column reads as empty text: 7, NULL and a give "7||a".
        for (int i = 0; i < columns; ++i) text += (i ? "|" : "") + std::string(values[i] ? values[i] : "");
        text += "\n";
        return 0;
    };
    const int status = sqlite3_exec(db, statements.c_str(), row, &answer, &error);
    // Copied before sqlite3_free() releases the message.
    const std::string why = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (status != SQLITE_OK) throw std::runtime_error("SQLite refused " + statements + ": " + why);
    return answer;
}

int64_t TestDatabase::rows() const {
    try {
        // std::stoll stops at the line end, so "12\n" gives 12.
        return std::stoll(sql("SELECT count(*) FROM entries"));
    } catch (const std::exception&) {
        return -1;
    }
}

std::unique_ptr<board::Store> openStore(const TestDatabase& database) {
    if (database.kind == StoreKind::postgresql) return std::make_unique<board::PostgresStore>(database.argument, 4);
    return std::make_unique<board::SqliteStore>(database.argument);
}

board::NewEntry entry(const std::string& recording, int score, double minutes, int64_t postedAt, int difficulty) {
    board::NewEntry e;
    e.day = 9855;
    e.name = "sailor " + recording;
    e.recording = recording;
    e.sha256 = recording + "-hash";
    e.difficulty = difficulty;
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

const char* const FIRST_VERSION_TABLES = R"(
CREATE TABLE entries (id INTEGER PRIMARY KEY, day INTEGER NOT NULL, sha256 TEXT NOT NULL, name TEXT NOT NULL,
  recording BLOB NOT NULL, difficulty INTEGER NOT NULL, place INTEGER NOT NULL, score INTEGER NOT NULL,
  race_minutes REAL NOT NULL, debrief TEXT NOT NULL, format INTEGER NOT NULL, recorded_by TEXT NOT NULL,
  cut INTEGER NOT NULL, replayed_by TEXT NOT NULL, posted_at INTEGER NOT NULL, hidden INTEGER NOT NULL DEFAULT 0, UNIQUE (day, sha256));
CREATE INDEX entries_ranked ON entries (day, hidden, score DESC, race_minutes, posted_at, id);
PRAGMA user_version = 1;
)";

SmallFilesystem::SmallFilesystem() {
    // A throw here skips the destructor, so nothing unmounted is detached.
    if (mount("tmpfs", folder.path.c_str(), "tmpfs", 0, "size=4m,mode=0700") != 0)
        throw std::runtime_error("cannot mount a tmpfs: the board's tests run as root");
}

// Runs before the folder member is destroyed; MNT_DETACH works even while files are open.
SmallFilesystem::~SmallFilesystem() { umount2(folder.path.c_str(), MNT_DETACH); }

void SmallFilesystem::fill() const {
    std::ofstream filler(folder.path / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
}

void SmallFilesystem::empty() const { std::filesystem::remove(folder.path / "filler"); }
