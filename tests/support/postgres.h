#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A PostgreSQL server of a test's own, from Debian's postgresql: a cluster
// made by initdb in a new folder under the temporary directory, listening on a
// Unix socket in that folder only (no TCP port, so servers of tests running
// at once never meet). Run as root, as the tests are in CI, the cluster
// belongs to the postgres user, since PostgreSQL refuses to run as root.
//
// The cluster's superuser `kelvano` connects over the socket without a
// password; every other role needs its password (scram-sha-256), so a test
// can see a password reach the server from the environment. The server is
// stopped and its folder removed with the object, and also when the test's
// process dies without getting there: a watcher started with it does that as
// soon as the process is gone.
class PostgresServer {
public:
    // Makes the cluster and starts it; `settings` are lines added to
    // postgresql.conf ("max_connections = 300"). Throws with the server's own
    // words when it cannot.
    explicit PostgresServer(const std::vector<std::string>& settings = {});
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Stops the server: "fast" ends its sessions and shuts down cleanly,
    // "immediate" as a crash would. Returns once it is down.
    void stop(const std::string& mode = "fast");
    // Starts it again on the same cluster; returns once it takes connections.
    void start();
    bool running() const { return running_; }

    // A libpq connection URI to `database` over the socket, as `user`
    // (never with a password in it).
    std::string uri(const std::string& database, const std::string& user = "kelvano") const;
    // Runs SQL through psql as the superuser and returns what it printed
    // (unaligned, tuples only: one row a line, fields split by '|'). Throws
    // when psql fails.
    std::string sql(const std::string& statements, const std::string& database = "postgres") const;
    // A new empty database.
    void createDatabase(const std::string& name) const;

    const std::filesystem::path& folder() const { return folder_; }
    // The server's own log, for a failing test's message.
    std::string log() const;

private:
    void shutDown();
    std::string asOwner(const std::string& command) const;
    void run(const std::string& what, const std::string& command) const;

    std::filesystem::path folder_;
    std::filesystem::path bin_;
    int watcher_ = -1;     // the watcher's pid
    int watcherPipe_ = -1; // its stdin: the watcher acts when this closes
    bool running_ = false;
};

// The folder of Debian's PostgreSQL server programs (initdb, pg_ctl,
// postgres, psql): the newest /usr/lib/postgresql/*/bin, or the one
// KELVANO_PG_BIN names. Empty when there is none.
std::filesystem::path postgresBinaries();
