#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/connection_pool.h"
#include "board/store.h"

namespace board {

// When a commit is on the disk: flushed before the post that made it is
// answered, so that it outlives a power cut; or, for the tests that show
// what that costs, left in the system's hands and flushed at the next
// checkpoint, so that it outlives a kill of the board but not a power cut.
enum class SqliteFlush { everyCommit, atCheckpoint };

// The entries in one SQLite file (in WAL mode), through one connection
// that writes and connections that read beside it, one for each thread
// that serves requests: a post's rank, a day's board, a file and the
// health check never wait for a post. Posts are committed together: those
// that arrive while a commit is being flushed wait, and go in the next one,
// each answered once the commit that holds it is on the disk; a commit that
// fails fails every post in it. The checkpoints, which copy the log into
// the file, run on a thread of their own. The replays run outside all of
// them. Opening the file brings its schema up to date (board/migrations.h).
class SqliteStore : public Store {
public:
    // Opens or creates the file (":memory:" for none, whose one connection
    // then does the reading too); throws StoreFault, also for a file of a
    // newer schema than this board's. Up to `readers` connections read at
    // once, made as they are first wanted. The log is copied into the file
    // once it holds `checkpointPages` pages of 4 KiB: the more a round
    // copies, the fewer rounds hold the writer up, each for longer.
    explicit SqliteStore(const std::string& path, unsigned readers = 4, SqliteFlush flush = SqliteFlush::everyCommit,
                         StoreLimits limits = {}, int checkpointPages = 8000);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::variant<Posted, HiddenDuplicate> insertOrFind(const NewEntry& entry) override;
    DayPage day(const DayQuery& query) override;
    std::optional<StoredFiles> files(int64_t id) override;
    bool hide(int64_t id) override;
    void ping() override;
    std::string sharedSecret() override;
    int64_t entries() override;
    int64_t postsWaiting() override;

    class Connection;
    struct Waiting;

private:
    void migrate();
    // Runs `work` on a reading connection, taken from the pool for it.
    template <typename Work>
    auto reading(Work&& work);
    // Runs `work` on the writer, once no commit is running.
    template <typename Work>
    auto writing(Work&& work);
    // Writes the posts waiting, in one transaction, and flushes it.
    void commit(const std::vector<Waiting*>& posts);
    void checkpoints();

    std::string path_;
    bool inMemory_ = false;
    StoreLimits limits_;
    int checkpointPages_;
    std::string secret_;
    std::unique_ptr<Connection> writer_;
    ConnectionPool<Connection> readers_;

    // The posts waiting for the next commit, and whether a thread is
    // committing (the writer is its alone meanwhile); what else waits for
    // the writer (a hide, the checkpointer's last pass) waits for
    // committed_, and takes the writer before the next commit does.
    std::mutex queue_;
    std::condition_variable committed_;
    std::vector<Waiting*> waiting_;
    bool committing_ = false;
    int turnsWanted_ = 0;

    // The log's pages since the last checkpoint, as the writer last saw them.
    std::mutex logMutex_;
    std::condition_variable logGrew_;
    int logPages_ = 0;
    bool closing_ = false;
    std::unique_ptr<Connection> checkpointer_;
    std::thread checkpointThread_;
};

// Copies the SQLite file at `source`, while boards serve from it, to the
// new file `copy`, through SQLite's backup API: the copy holds every entry
// committed when it began, and is a database a board serves. Throws
// StoreFault, also when `copy` is there already.
void backUpSqlite(const std::string& source, const std::string& copy);

}  // namespace board
