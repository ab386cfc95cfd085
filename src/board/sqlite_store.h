#pragma once

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "board/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace board {

// The entries in one SQLite file, through one connection taken in turn:
// each operation is short, and the replays run outside it. Opening the file
// brings its schema up to date (board/migrations.h).
class SqliteStore : public Store {
public:
    // Opens or creates the file (":memory:" for none); throws StoreFault,
    // also for a file of a newer schema than this board's.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::variant<Posted, HiddenDuplicate> insertOrFind(const NewEntry& entry) override;
    DayPage day(const DayQuery& query) override;
    std::optional<StoredFiles> files(int64_t id) override;
    bool hide(int64_t id) override;
    void ping() override;
    std::string sharedSecret() override;

private:
    class Statement;
    void execute(const char* sql);
    void migrate();
    std::optional<Entry> ranked(int64_t id);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::string secret_;
};

}  // namespace board
