#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "board/connection_pool.h"
#include "board/store.h"

namespace board {

// The entries in one SQLite file (in WAL mode), through one connection
// that writes, taken in turn for each insert or hide alone, and connections
// that read beside it, one for each thread that serves requests: a post's
// rank, a day's board, a file and the health check never wait for a post.
// The replays run outside all of them. Opening the file brings its schema
// up to date (board/migrations.h).
class SqliteStore : public Store {
public:
    // Opens or creates the file (":memory:" for none, whose one connection
    // then does the reading too); throws StoreFault, also for a file of a
    // newer schema than this board's. Up to `readers` connections read at
    // once, made as they are first wanted.
    explicit SqliteStore(const std::string& path, unsigned readers = 4);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::variant<Posted, HiddenDuplicate> insertOrFind(const NewEntry& entry) override;
    DayPage day(const DayQuery& query) override;
    std::optional<StoredFiles> files(int64_t id) override;
    bool hide(int64_t id) override;
    void ping() override;
    std::string sharedSecret() override;

    class Connection;

private:
    void migrate();
    // Runs `work` on a reading connection, taken from the pool for it.
    template <typename Work>
    auto reading(Work&& work);

    std::string path_;
    bool inMemory_ = false;
    std::string secret_;
    std::mutex writing_;  // held for one insert or hide
    std::unique_ptr<Connection> writer_;
    ConnectionPool<Connection> readers_;
};

}  // namespace board
