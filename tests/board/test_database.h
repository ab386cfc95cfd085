#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "board/store.h"
#include "board_process.h"
#include "support/postgres.h"

// The store a test's board keeps its entries in. The board's tests run
// twice (ctest registers them twice): on an SQLite file, and with
// KELVANO_BOARD_TEST_STORE=postgresql on PostgreSQL, each test then on a new
// database of a server of the test program's own.
enum class StoreKind { sqlite, postgresql };

// The store of this run of the tests.
StoreKind testStore();
const char* storeName(StoreKind kind);

// The test program's PostgreSQL server, started on first use and stopped
// when the program ends.
PostgresServer& testPostgres();

struct TestDatabase {
    // A new, empty database: the file board.sqlite in `folder`, or a new
    // database on the test program's server.
    TestDatabase(const std::filesystem::path& folder, StoreKind kind = testStore());

    StoreKind kind;
    std::string argument;          // what --database takes
    std::filesystem::path file;    // SQLite's
    std::string name;              // PostgreSQL's

    // Rows of the entries table, read by the database itself; -1 when it cannot be read.
    int64_t rows() const;
    // Runs SQL in the database and returns what it answers (one row a
    // line, fields split by '|'); throws when the database refuses it.
    std::string sql(const std::string& statements) const;
};

// The board's store on the database, opened in the test's own process.
std::unique_ptr<board::Store> openStore(const TestDatabase& database);

// A store of this run's kind on a new database.
struct OpenStore {
    TestFolder folder;
    TestDatabase database{folder.path};
    std::unique_ptr<board::Store> store = openStore(database);
};

// An entry as a post on day 9855 would store it, named after its recording.
board::NewEntry entry(const std::string& recording, int score, double minutes, int64_t postedAt, int difficulty = 5);

// The tables of a file as the board's first version left it, marked only
// by its user_version, without entries.
extern const char* const FIRST_VERSION_TABLES;

// A small filesystem of the test's own (4 MiB), removed with it.
struct SmallFilesystem {
    SmallFilesystem();
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;
    // Fills it with a file until it refuses a byte more; removes that file.
    void fill() const;
    void empty() const;
    TestFolder folder;
};
