#include "board/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unordered_map>

#include "board/metrics.h"
#include "board/migrations.h"

namespace board {

namespace {

// What a failure means to a client: the disk full, the file busy or
// unreadable for now, or anything else.
[[noreturn]] void fail(int code, const std::string& why) {
    switch (code & 0xff) {
    case SQLITE_FULL: throw StoreFull("the database: the disk is full");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: throw StoreUnavailable("the database: " + why);
    default: throw StoreFault("the database: " + why);
    }
}

constexpr const char* INSERT =
    "INSERT INTO entries (day, sha256, name, recording, difficulty, place, score, race_minutes, debrief, format, "
    "recorded_by, replayed_by, posted_at, cut, poster) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15) "
    "ON CONFLICT (day, sha256) DO NOTHING RETURNING id";
constexpr const char* FIND = "SELECT id FROM entries WHERE day = ?1 AND sha256 = ?2";
// The entries of a day from one poster, counted no further than its cap.
constexpr const char* POSTED_BY =
    "SELECT count(*) FROM (SELECT 1 FROM entries WHERE day = ?1 AND poster = ?2 AND poster <> '' LIMIT ?3)";
constexpr const char* SIZE = "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()";
constexpr const char* HIDE = "UPDATE entries SET hidden = 1 WHERE id = ?1 AND hidden = 0";
constexpr const char* FILES = "SELECT day, recording, debrief FROM entries WHERE id = ?1 AND hidden = 0";
constexpr const char* BEGIN = "BEGIN";
constexpr const char* BEGIN_WRITING = "BEGIN IMMEDIATE";
constexpr const char* COMMIT = "COMMIT";
constexpr const char* PING = "SELECT count(*) FROM schema_version";
constexpr const char* ENTRIES = "SELECT count(*) FROM entries";

// The columns of an entry as it is shown, in the order Statement::entry
// reads them; a statement may add columns after them (ENTRY_COLUMNS on).
#define SHOWN_COLUMNS "id, day, name, difficulty, place, score, race_minutes, format, recorded_by, replayed_by, posted_at, cut"
enum EntryColumn { ID, DAY, NAME, DIFFICULTY, PLACE, SCORE, RACE_MINUTES, FORMAT, RECORDED_BY, REPLAYED_BY, POSTED_AT, CUT,
                   ENTRY_COLUMNS };

// A shown entry, and the whole minute of its race time: its bucket's.
constexpr const char* SHOWN = "SELECT " SHOWN_COLUMNS ", CAST(floor(race_minutes) AS INTEGER) FROM entries "
                              "WHERE id = ?1 AND hidden = 0";
// Its rank is the number of shown entries of its day up to it: those of
// the scores above its own, and of the buckets of its score up to and with
// its own (a whole minute of race time no later), less those of its own
// bucket after it: later in the minute, or tied on race time and posted
// later, or tied on both and stored after it. Each of those is a range of
// the index the day's board is read by, its prefix fixed by equalities, so
// that ties cost a seek and no walk: the entries tied with the one just
// posted were posted before it.
constexpr const char* RANK = R"(
SELECT (SELECT coalesce(sum(entries), 0) FROM rank_scores WHERE day = ?1 AND score > ?2)
     + (SELECT coalesce(sum(entries), 0) FROM rank_buckets WHERE day = ?1 AND score = ?2 AND minute <= ?3)
     - (SELECT count(*) FROM entries
        WHERE day = ?1 AND hidden = 0 AND score = ?2 AND race_minutes > ?4 AND race_minutes < ?3 + 1)
     - (SELECT count(*) FROM entries WHERE day = ?1 AND hidden = 0 AND score = ?2 AND race_minutes = ?4 AND posted_at > ?5)
     - (SELECT count(*) FROM entries
        WHERE day = ?1 AND hidden = 0 AND score = ?2 AND race_minutes = ?4 AND posted_at = ?5 AND id > ?6))";

// A page of the entries sailed at one difficulty (?2), off the index of
// their own, each with its bucket's minute after it, to be ranked.
constexpr const char* FILTERED = "SELECT " SHOWN_COLUMNS ", CAST(floor(race_minutes) AS INTEGER) FROM entries "
                                 "WHERE day = ?1 AND hidden = 0 AND difficulty = ?2 "
                                 "ORDER BY score DESC, race_minutes, posted_at, id LIMIT ?3 OFFSET ?4";
constexpr const char* FILTERED_COUNT = "SELECT count(*) FROM entries WHERE day = ?1 AND hidden = 0 AND difficulty = ?2";

// The whole day's buckets in rank order, to the one a page begins in.
constexpr const char* BUCKETS = "SELECT score, minute, sum(entries) FROM rank_buckets WHERE day = ?1 "
                                "GROUP BY score, minute ORDER BY score DESC, minute ASC";
constexpr const char* DAY_COUNT = "SELECT coalesce(sum(entries), 0) FROM rank_buckets WHERE day = ?1";
// The entries of the whole day's board from a bucket's first on (?2 its
// score, ?3 its minute): those of its score, then those below it, each
// straight off the index.
constexpr const char* FROM_BUCKET = "SELECT " SHOWN_COLUMNS " FROM entries "
                                    "WHERE day = ?1 AND hidden = 0 AND score = ?2 AND race_minutes >= ?3 "
                                    "ORDER BY race_minutes, posted_at, id LIMIT ?4 OFFSET ?5";
constexpr const char* BELOW_SCORE = "SELECT " SHOWN_COLUMNS " FROM entries WHERE day = ?1 AND hidden = 0 AND score < ?2 "
                                    "ORDER BY score DESC, race_minutes, posted_at, id LIMIT ?3";
#undef SHOWN_COLUMNS

}  // namespace

// One connection to the file, with the statements it has prepared kept
// for the next time (by the address of their text).
class SqliteStore::Connection {
public:
    Connection(const std::string& path, bool create) {
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreUnavailable("cannot open the database " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_extended_result_codes(db_, 1);
    }
    ~Connection() {
        for (const auto& [sql, s] : prepared_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db() const { return db_; }

    sqlite3_stmt* prepared(const char* sql) {
        auto& s = prepared_[sql];
        if (!s && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            prepared_.erase(sql);
            failed();
        }
        return s;
    }

    void execute(const char* sql) {
        char* error = nullptr;
        if (const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &error); code != SQLITE_OK) {
            const std::string why = error ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            fail(sqlite3_extended_errcode(db_), why);
        }
    }

    // A statement of no values and no rows (BEGIN, COMMIT), prepared once.
    void run(const char* sql) {
        sqlite3_stmt* s = prepared(sql);
        const int r = sqlite3_step(s);
        sqlite3_reset(s);
        if (r != SQLITE_DONE) failed();
    }

    [[noreturn]] void failed() const { fail(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)); }

    // Statements run one after another as one reading of the file: they
    // all see the same entries, whatever is committed meanwhile.
    template <typename Work>
    auto snapshot(Work&& work) {
        run(BEGIN);
        try {
            auto result = work();
            run(COMMIT);
            return result;
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> prepared_;
};

namespace {

using Connection = SqliteStore::Connection;

// One of a connection's prepared statements, its values bound by number;
// reset, and so done with, when it goes.
class Statement {
public:
    Statement(Connection& c, const char* sql) : c_(c), s_(c.prepared(sql)) {}
    ~Statement() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int at, int64_t v) { return check(sqlite3_bind_int64(s_, at, v)); }
    Statement& bind(int at, double v) { return check(sqlite3_bind_double(s_, at, v)); }
    Statement& bind(int at, const std::string& v) {
        return check(sqlite3_bind_text(s_, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }
    Statement& bindBlob(int at, const std::string& v) {
        return check(sqlite3_bind_blob(s_, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }

    // The next row; false when there is none.
    bool step() {
        const int r = sqlite3_step(s_);
        if (r == SQLITE_ROW) return true;
        if (r != SQLITE_DONE) c_.failed();
        return false;
    }
    int64_t integer(int column) const { return sqlite3_column_int64(s_, column); }
    double real(int column) const { return sqlite3_column_double(s_, column); }
    std::string text(int column) const {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, column));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, column))) : std::string();
    }

    // The entry of a row that begins with the shown columns, unranked.
    Entry entry() const {
        Entry e;
        e.id = integer(ID);
        e.day = static_cast<uint32_t>(integer(DAY));
        e.name = text(NAME);
        e.difficulty = static_cast<int>(integer(DIFFICULTY));
        e.place = static_cast<int>(integer(PLACE));
        e.score = static_cast<int>(integer(SCORE));
        e.raceMinutes = real(RACE_MINUTES);
        e.format = static_cast<int>(integer(FORMAT));
        e.recordedBy = text(RECORDED_BY);
        e.replayedBy = text(REPLAYED_BY);
        e.postedAt = integer(POSTED_AT);
        e.cut = integer(CUT) != 0;
        return e;
    }

private:
    Statement& check(int r) {
        if (r != SQLITE_OK) c_.failed();
        return *this;
    }

    Connection& c_;
    sqlite3_stmt* s_;
};

// The rank of a shown entry, its bucket's minute given.
int64_t rankOf(Connection& c, const Entry& e, int64_t minute) {
    Statement rank(c, RANK);
    rank.bind(1, static_cast<int64_t>(e.day)).bind(2, static_cast<int64_t>(e.score)).bind(3, minute);
    rank.bind(4, e.raceMinutes).bind(5, e.postedAt).bind(6, e.id);
    rank.step();
    return rank.integer(0);
}

// A shown entry, ranked; run in one transaction, so that both read the same.
std::optional<Entry> ranked(Connection& c, int64_t id) {
    Entry e;
    int64_t minute = 0;
    {
        Statement shown(c, SHOWN);
        shown.bind(1, id);
        if (!shown.step()) return std::nullopt;
        e = shown.entry();
        minute = shown.integer(ENTRY_COLUMNS);
    }
    e.rank = rankOf(c, e, minute);
    return e;
}

// A page of the entries sailed at one difficulty, each ranked on the whole
// day's board.
DayPage filteredPage(Connection& c, const DayQuery& q) {
    const auto day = static_cast<int64_t>(q.day);
    const auto difficulty = static_cast<int64_t>(*q.difficulty);
    DayPage page;
    std::vector<int64_t> minutes;
    {
        Statement rows(c, FILTERED);
        rows.bind(1, day).bind(2, difficulty).bind(3, q.limit).bind(4, q.offset);
        while (rows.step()) {
            page.entries.push_back(rows.entry());
            minutes.push_back(rows.integer(ENTRY_COLUMNS));
        }
    }
    for (size_t i = 0; i < page.entries.size(); ++i) page.entries[i].rank = rankOf(c, page.entries[i], minutes[i]);
    Statement count(c, FILTERED_COUNT);
    count.bind(1, day).bind(2, difficulty);
    if (count.step()) page.total = count.integer(0);
    return page;
}

// The bucket a page of the whole day begins in, by the buckets' running
// sum, and the entries of the buckets before it.
struct PageStart {
    int64_t score = 0;
    int64_t minute = 0;
    int64_t before = 0;
};
PageStart pageStart(Connection& c, int64_t day, int64_t offset) {
    PageStart start;
    Statement buckets(c, BUCKETS);
    buckets.bind(1, day);
    while (buckets.step()) {
        start.score = buckets.integer(0);
        start.minute = buckets.integer(1);
        if (start.before + buckets.integer(2) > offset) break;
        start.before += buckets.integer(2);
    }
    return start;
}

// A page of the whole day's board: from the bucket it begins in, the rest
// of that bucket's score, then the scores below.
DayPage wholeDayPage(Connection& c, const DayQuery& q) {
    const auto day = static_cast<int64_t>(q.day);
    DayPage page;
    {
        Statement count(c, DAY_COUNT);
        count.bind(1, day);
        if (count.step()) page.total = count.integer(0);
    }
    if (q.offset >= page.total || q.limit <= 0) return page;
    const PageStart start = pageStart(c, day, q.offset);
    const auto add = [&](Statement& rows) {
        while (rows.step()) {
            page.entries.push_back(rows.entry());
            page.entries.back().rank = q.offset + static_cast<int64_t>(page.entries.size());
        }
    };
    {
        Statement rows(c, FROM_BUCKET);
        rows.bind(1, day).bind(2, start.score).bind(3, start.minute).bind(4, q.limit).bind(5, q.offset - start.before);
        add(rows);
    }
    if (static_cast<int64_t>(page.entries.size()) < q.limit) {
        Statement rows(c, BELOW_SCORE);
        rows.bind(1, day).bind(2, start.score).bind(3, q.limit - static_cast<int64_t>(page.entries.size()));
        add(rows);
    }
    return page;
}

}  // namespace

// A post waiting to be committed, and what its commit made of it.
struct SqliteStore::Waiting {
    Waiting(const NewEntry& e, std::string p) : entry(e), poster(std::move(p)) {}
    const NewEntry& entry;
    std::string poster;    // as it is kept
    bool done = false;
    std::optional<Entry> shown;  // its entry, new or found, ranked as its commit left the day; none when hidden
    bool created = false;
    bool capped = false;   // not stored: its poster is at the cap
    bool full = false;     // not stored: the database is at its cap
    // Woken when its commit is done, or to commit those queued.
    std::condition_variable wake;
    // Why the commit failed, when it did: each post's thread throws its own.
    enum class Failure { none, full, unavailable, fault } failure = Failure::none;
    std::string why;

    void failWith(const std::exception& e) {
        why = e.what();
        if (dynamic_cast<const StoreFull*>(&e)) failure = Failure::full;
        else if (dynamic_cast<const StoreUnavailable*>(&e)) failure = Failure::unavailable;
        else failure = Failure::fault;
    }
    void throwIfFailed() const {
        switch (failure) {
        case Failure::none: return;
        case Failure::full: throw StoreFull(why);
        case Failure::unavailable: throw StoreUnavailable(why);
        case Failure::fault: throw StoreFault(why);
        }
    }
};

namespace {

// Passive passes copy what the commits add meanwhile, each fewer pages than
// the last, until so few are left that the writer is held up only briefly.
constexpr int PASSIVE_PASSES = 4, LEFT_FOR_THE_HOLD = 64;

// Whether the database has reached its cap, counted on the connection at
// work: with what its transaction has written so far.
bool atCap(Connection& c, int64_t maxBytes) {
    if (maxBytes <= 0) return false;
    Statement size(c, SIZE);
    size.step();
    return size.integer(0) >= maxBytes;
}

}  // namespace

SqliteStore::SqliteStore(const std::string& path, unsigned readers, SqliteFlush flush, StoreLimits limits,
                         int checkpointPages)
    : path_(path), inMemory_(path == ":memory:"), limits_(limits), checkpointPages_(checkpointPages),
      readers_(std::max(1u, readers)) {
    writer_ = std::make_unique<Connection>(path, true);
    // Readers read beside the writer.
    if (!inMemory_) writer_->execute("PRAGMA journal_mode = WAL");
    // FULL: each commit's log is flushed before its posts are answered, so
    // that what is acknowledged outlives a power cut; the posts that come
    // meanwhile share the next flush. NORMAL flushes the log at checkpoints
    // only: a commit outlives a kill, not a power cut.
    writer_->execute(flush == SqliteFlush::everyCommit ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
    writer_->execute("PRAGMA foreign_keys = ON");
    migrate();
    if (inMemory_) return;
    // The writer only says how long the log has grown; the checkpointer,
    // with its own connection, copies it into the file meanwhile.
    sqlite3_wal_autocheckpoint(writer_->db(), 0);
    sqlite3_wal_hook(
        writer_->db(),
        [](void* self, sqlite3*, const char*, int pages) {
            auto& store = *static_cast<SqliteStore*>(self);
            {
                const std::lock_guard lock(store.logMutex_);
                store.logPages_ = pages;
            }
            if (pages >= store.checkpointPages_) store.logGrew_.notify_one();
            return SQLITE_OK;
        },
        this);
    checkpointer_ = std::make_unique<Connection>(path, false);
    checkpointer_->execute(flush == SqliteFlush::everyCommit ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
    sqlite3_wal_autocheckpoint(checkpointer_->db(), 0);
    checkpointThread_ = std::thread([this] { checkpoints(); });
}

SqliteStore::~SqliteStore() {
    {
        const std::lock_guard lock(logMutex_);
        closing_ = true;
    }
    logGrew_.notify_one();
    if (checkpointThread_.joinable()) checkpointThread_.join();
}

template <typename Work>
auto SqliteStore::writing(Work&& work) {
    std::unique_lock lock(queue_);
    // Asked for, so that no post takes the next turn first.
    ++turnsWanted_;
    committed_.wait(lock, [&] { return !committing_; });
    --turnsWanted_;
    committing_ = true;
    lock.unlock();
    const auto done = [&] {
        lock.lock();
        committing_ = false;
        if (!waiting_.empty()) waiting_.front()->wake.notify_one();
        lock.unlock();
        committed_.notify_all();
    };
    try {
        auto result = work(*writer_);
        done();
        return result;
    } catch (...) {
        done();
        throw;
    }
}

void SqliteStore::checkpoints() {
    std::unique_lock lock(logMutex_);
    for (;;) {
        logGrew_.wait(lock, [&] { return closing_ || logPages_ >= checkpointPages_; });
        if (closing_) return;
        lock.unlock();
        // Passive passes copy what no reader still needs and never hold up
        // the writer. But under posts that never stop, the log is never
        // wholly copied when a commit begins, so it would never start again
        // from its beginning: it would grow without end. So one more pass
        // is made in the writer's turn, copying the little that came
        // meanwhile, and the next commit writes the log from its start, over
        // blocks the disk holds already. A failure (the disk full) leaves
        // the log to the next round.
        int logged = 0, copied = 0, done = SQLITE_OK;
        for (int pass = 0; pass < PASSIVE_PASSES && done == SQLITE_OK; ++pass) {
            done = sqlite3_wal_checkpoint_v2(checkpointer_->db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
            if (logged - copied <= LEFT_FOR_THE_HOLD) break;
        }
        if (done == SQLITE_OK) {
            done = writing([&](Connection&) {
                const auto began = std::chrono::steady_clock::now();
                const int last = sqlite3_wal_checkpoint_v2(checkpointer_->db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
                if (metrics_) metrics_->heldForCheckpoint(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
                return last;
            });
        }
        lock.lock();
        // Until the writer says more, this log is as done as it can be.
        if (done == SQLITE_OK && copied >= logged) logPages_ = 0;
        else if (logPages_ >= checkpointPages_) {
            logGrew_.wait_for(lock, std::chrono::milliseconds(10), [&] { return closing_; });
        }
    }
}

void SqliteStore::migrate() {
    Connection& c = *writer_;
    c.execute("BEGIN IMMEDIATE");
    try {
        c.execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, applied_at INTEGER NOT NULL)");
        int found = 0;
        {
            Statement at(c, "SELECT coalesce(max(version), 0) FROM schema_version");
            at.step();
            found = static_cast<int>(at.integer(0));
            // The board's first version marked its file with user_version only.
            Statement first(c, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'entries'");
            first.step();
            if (found == 0 && first.integer(0) == 1) {
                c.execute("INSERT INTO schema_version VALUES (1, unixepoch())");
                found = 1;
            }
        }
        if (found > latestSchemaVersion()) throw StoreFault(newerSchemaFault(found));
        for (const Migration& m : migrations()) {
            if (m.version <= found) continue;
            c.execute(std::string(m.sqlite).c_str());
            Statement done(c, "INSERT INTO schema_version VALUES (?1, unixepoch())");
            done.bind(1, static_cast<int64_t>(m.version));
            done.step();
        }
        {
            Statement keep(c, "INSERT INTO board_settings VALUES ('log_secret', ?1) ON CONFLICT (name) DO NOTHING");
            keep.bind(1, newSecret());
            keep.step();
            Statement secret(c, "SELECT value FROM board_settings WHERE name = 'log_secret'");
            secret.step();
            secret_ = secret.text(0);
        }
        c.execute("COMMIT");
    } catch (...) {
        sqlite3_exec(c.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

template <typename Work>
auto SqliteStore::reading(Work&& work) {
    // A database in memory is the writer's alone.
    if (inMemory_) return writing(work);
    std::unique_ptr<Connection> c = readers_.take();
    try {
        if (!c) c = std::make_unique<Connection>(path_, false);
        auto result = work(*c);
        readers_.giveBack(std::move(c));
        return result;
    } catch (...) {
        readers_.giveBack(std::move(c));
        throw;
    }
}

void SqliteStore::ping() {
    reading([](Connection& c) {
        Statement s(c, PING);
        s.step();
        return true;
    });
}

std::string SqliteStore::sharedSecret() { return secret_; }

int64_t SqliteStore::entries() {
    return reading([](Connection& c) {
        Statement s(c, ENTRIES);
        s.step();
        return s.integer(0);
    });
}

int64_t SqliteStore::postsWaiting() {
    const std::lock_guard lock(queue_);
    return static_cast<int64_t>(waiting_.size());
}

void SqliteStore::commit(const std::vector<Waiting*>& posts) {
    Connection& c = *writer_;
    try {
        c.run(BEGIN_WRITING);
        for (Waiting* w : posts) {
            const NewEntry& e = w->entry;
            // The day's entry of the recording, when there is one: one of
            // an earlier commit, or of this one.
            int64_t id = 0;
            {
                Statement first(c, FIND);
                first.bind(1, static_cast<int64_t>(e.day)).bind(2, e.sha256);
                if (first.step()) id = first.integer(0);
            }
            if (id == 0 && atCap(c, limits_.maxDatabaseBytes)) {
                w->full = true;
                continue;
            }
            if (id == 0 && limits_.entriesPerPoster > 0) {
                Statement posted(c, POSTED_BY);
                posted.bind(1, static_cast<int64_t>(e.day)).bind(2, w->poster);
                posted.bind(3, static_cast<int64_t>(limits_.entriesPerPoster));
                posted.step();
                if (posted.integer(0) >= limits_.entriesPerPoster) {
                    w->capped = true;
                    continue;
                }
            }
            if (id == 0) {
                Statement insert(c, INSERT);
                insert.bind(1, static_cast<int64_t>(e.day)).bind(2, e.sha256).bind(3, e.name).bindBlob(4, e.recording);
                insert.bind(5, static_cast<int64_t>(e.difficulty)).bind(6, static_cast<int64_t>(e.place));
                insert.bind(7, static_cast<int64_t>(e.score)).bind(8, e.raceMinutes).bind(9, e.debrief);
                insert.bind(10, static_cast<int64_t>(e.format)).bind(11, e.recordedBy).bind(12, e.replayedBy);
                insert.bind(13, e.postedAt).bind(14, static_cast<int64_t>(e.cut)).bind(15, w->poster);
                if (!insert.step()) throw StoreFault("the database: an entry neither stored nor found");
                id = insert.integer(0);
                w->created = true;
                while (insert.step()) {
                }
            }
            w->shown.emplace();  // stored or found; read and ranked below
            w->shown->id = id;
        }
        // Each ranked on the day as this commit leaves it, by the writer
        // that has those pages at hand; a hidden one stays unranked.
        for (Waiting* w : posts)
            if (w->shown) w->shown = ranked(c, w->shown->id);
        // The flush: until it is done, none of these posts is answered.
        c.run(COMMIT);
    } catch (const std::exception& e) {
        sqlite3_exec(c.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        for (Waiting* w : posts) {
            w->failWith(e);
            w->shown.reset();
            w->created = false;
        }
    }
}

std::variant<Posted, HiddenDuplicate> SqliteStore::insertOrFind(const NewEntry& e) {
    // Queued for the next commit; the first post to find no commit running
    // commits every post queued by then, its own among them, while those
    // that come meanwhile queue for the one after. A recording the day
    // holds already is found there, and answered after the same flush, so
    // that no post is answered from what a power cut could still take.
    Waiting me(e, keptPoster(e, limits_, secret_));
    {
        std::unique_lock lock(queue_);
        waiting_.push_back(&me);
        while (!me.done) {
            if (committing_ || turnsWanted_ > 0) {
                me.wake.wait(lock);
                continue;
            }
            committing_ = true;
            std::vector<Waiting*> posts;
            posts.swap(waiting_);
            lock.unlock();
            const auto began = std::chrono::steady_clock::now();
            commit(posts);
            if (metrics_) metrics_->committed(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
            lock.lock();
            // Each of its posts woken alone, and the first of those queued
            // meanwhile to commit them.
            for (Waiting* w : posts) {
                w->done = true;
                w->wake.notify_one();
            }
            committing_ = false;
            if (!waiting_.empty()) waiting_.front()->wake.notify_one();
            committed_.notify_all();
        }
    }
    me.throwIfFailed();
    if (me.full) throw StoreFull(databaseCapFault(limits_.maxDatabaseBytes));
    if (me.capped) throw PosterCapped(limits_.entriesPerPoster);
    if (!me.shown) return HiddenDuplicate{};
    return Posted{std::move(*me.shown), me.created};
}

DayPage SqliteStore::day(const DayQuery& q) {
    return reading([&](Connection& c) {
        return c.snapshot([&] { return q.difficulty ? filteredPage(c, q) : wholeDayPage(c, q); });
    });
}

std::optional<StoredFiles> SqliteStore::files(int64_t id) {
    return reading([&](Connection& c) -> std::optional<StoredFiles> {
        Statement s(c, FILES);
        s.bind(1, id);
        if (!s.step()) return std::nullopt;
        return StoredFiles{static_cast<uint32_t>(s.integer(0)), s.text(1), s.text(2)};
    });
}

bool SqliteStore::hide(int64_t id) {
    return writing([&](Connection& c) {
        {
            Statement s(c, HIDE);
            s.bind(1, id);
            s.step();
        }
        return sqlite3_changes(c.db()) > 0;
    });
}

void backUpSqlite(const std::string& source, const std::string& copy) {
    std::error_code error;
    if (std::filesystem::exists(copy, error) || error)
        throw StoreFault("the backup " + copy + " is there already: name a new file");
    Connection from(source, false);
    {
        Connection to(copy, true);
        // One step for the whole file: a single reading of it, whatever is
        // committed meanwhile, which never holds up the board's writer.
        sqlite3_backup* b = sqlite3_backup_init(to.db(), "main", from.db(), "main");
        if (!b) {
            std::filesystem::remove(copy, error);
            to.failed();
        }
        const int stepped = sqlite3_backup_step(b, -1);
        const int finished = sqlite3_backup_finish(b);
        if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
            const std::string why = sqlite3_errmsg(to.db());
            std::filesystem::remove(copy, error);
            throw StoreFault("cannot back up " + source + " to " + copy + ": " + why);
        }
    }
}

}  // namespace board
