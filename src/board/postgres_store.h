#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "board/connection_pool.h"
#include "board/store.h"

namespace board {

// The entries in a PostgreSQL database, through a pool of libpq
// connections, one for each thread that serves requests. Several boards may
// share one database and are then one board: the unique key on the day and
// the recording's SHA-256 makes one entry of a recording posted to two of
// them at once. A connection the server dropped is made again for the next
// operation, so the board carries on once the database is back.
class PostgresStore : public Store {
public:
    // `connection` is a libpq connection string or URI, without a password
    // (which comes from PGPASSWORD, a password file or a service file).
    // Brings the schema up to date; throws StoreFault when the database
    // cannot be reached or is of a newer schema than this board's.
    PostgresStore(const std::string& connection, unsigned connections, StoreLimits limits = {});
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    std::variant<Posted, HiddenDuplicate> insertOrFind(const NewEntry& entry) override;
    DayPage day(const DayQuery& query) override;
    std::optional<StoredFiles> files(int64_t id) override;
    bool hide(int64_t id) override;
    void ping() override;
    std::string sharedSecret() override;
    int64_t entries() override;

    class Connection;

private:
    // Runs `work` on a connection of the pool, once more on a new
    // connection when the first one turns out to be broken.
    template <typename Work>
    auto withConnection(Work&& work);
    // The database's size in bytes, as the server last said.
    int64_t databaseBytes(Connection& c);

    std::string connection_;
    StoreLimits limits_;
    std::mutex sizeMutex_;
    std::optional<std::chrono::steady_clock::time_point> sizeAsked_;
    int64_t size_ = 0;
    std::string secret_;  // the board's, from the database
    ConnectionPool<Connection> pool_;
};

// Whether a libpq connection string holds a password, which the board
// refuses to take there: a command line is readable by every user of the
// machine. Empty when it holds none, else the one line saying so.
std::string passwordInConnection(const std::string& connection);

}  // namespace board
