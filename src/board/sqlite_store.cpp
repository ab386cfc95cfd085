#include "board/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>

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
    "recorded_by, replayed_by, posted_at, cut) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) "
    "ON CONFLICT (day, sha256) DO NOTHING RETURNING id";
constexpr const char* FIND = "SELECT id, hidden FROM entries WHERE day = ?1 AND sha256 = ?2";
constexpr const char* HIDE = "UPDATE entries SET hidden = 1 WHERE id = ?1 AND hidden = 0";
constexpr const char* FILES = "SELECT day, recording, debrief FROM entries WHERE id = ?1 AND hidden = 0";
constexpr const char* PING = "SELECT count(*) FROM schema_version";

// The columns of an entry as it is shown, in the order Statement::entry
// reads them; a statement may add columns after them (ENTRY_COLUMNS on).
#define SHOWN_COLUMNS "id, day, name, difficulty, place, score, race_minutes, format, recorded_by, replayed_by, posted_at, cut"
enum EntryColumn { ID, DAY, NAME, DIFFICULTY, PLACE, SCORE, RACE_MINUTES, FORMAT, RECORDED_BY, REPLAYED_BY, POSTED_AT, CUT,
                   ENTRY_COLUMNS };

// A shown entry, and the whole minute of its race time: its bucket's.
constexpr const char* SHOWN = "SELECT " SHOWN_COLUMNS ", CAST(floor(race_minutes) AS INTEGER) FROM entries "
                              "WHERE id = ?1 AND hidden = 0";
// Its rank is the number of shown entries of its day up to it: those of
// the buckets up to and with its own (a higher score, or its score and a
// whole minute of race time no later), less those of its own bucket after
// it by race time, then post. The last is a short range of the index the
// day's board is read by: a bucket's entries tied on race time were mostly
// posted before the one being ranked, the one just posted above all.
constexpr const char* RANK = R"(
SELECT (SELECT coalesce(sum(entries), 0) FROM rank_buckets WHERE day = ?1 AND score > ?2)
     + (SELECT coalesce(sum(entries), 0) FROM rank_buckets WHERE day = ?1 AND score = ?2 AND minute <= ?3)
     - (SELECT count(*) FROM entries
        WHERE day = ?1 AND hidden = 0 AND score = ?2 AND race_minutes < ?3 + 1 AND
              (race_minutes, posted_at, id) > (?4, ?5, ?6)))";

// A page of the day's board filtered by difficulty (?2), each entry with
// its rank after it: it keeps the day's ranks, which takes ranking the
// whole day.
constexpr const char* FILTERED = "SELECT * FROM (SELECT " SHOWN_COLUMNS ", "
                                 "ROW_NUMBER() OVER (ORDER BY score DESC, race_minutes ASC, posted_at ASC, id ASC) AS rank "
                                 "FROM entries WHERE day = ?1 AND hidden = 0) "
                                 "WHERE difficulty = ?2 ORDER BY rank LIMIT ?3 OFFSET ?4";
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

    [[noreturn]] void failed() const { fail(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)); }

    // Statements run one after another as one reading of the file: they
    // all see the same entries, whatever is committed meanwhile.
    template <typename Work>
    auto snapshot(Work&& work) {
        execute("BEGIN");
        try {
            auto result = work();
            execute("COMMIT");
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

std::optional<Entry> ranked(Connection& c, int64_t id) {
    return c.snapshot([&]() -> std::optional<Entry> {
        Entry e;
        int64_t minute = 0;
        {
            Statement shown(c, SHOWN);
            shown.bind(1, id);
            if (!shown.step()) return std::nullopt;
            e = shown.entry();
            minute = shown.integer(ENTRY_COLUMNS);
        }
        Statement rank(c, RANK);
        rank.bind(1, static_cast<int64_t>(e.day)).bind(2, static_cast<int64_t>(e.score)).bind(3, minute);
        rank.bind(4, e.raceMinutes).bind(5, e.postedAt).bind(6, e.id);
        rank.step();
        e.rank = rank.integer(0);
        return e;
    });
}

// A page of the entries sailed at one difficulty, with their ranks on the
// whole day's board.
DayPage filteredPage(Connection& c, const DayQuery& q) {
    const auto day = static_cast<int64_t>(q.day);
    const auto difficulty = static_cast<int64_t>(*q.difficulty);
    DayPage page;
    Statement rows(c, FILTERED);
    rows.bind(1, day).bind(2, difficulty).bind(3, q.limit).bind(4, q.offset);
    while (rows.step()) {
        page.entries.push_back(rows.entry());
        page.entries.back().rank = rows.integer(ENTRY_COLUMNS);
    }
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

SqliteStore::SqliteStore(const std::string& path, unsigned readers)
    : path_(path), inMemory_(path == ":memory:"), readers_(std::max(1u, readers)) {
    writer_ = std::make_unique<Connection>(path, true);
    // Readers read beside the writer.
    if (!inMemory_) writer_->execute("PRAGMA journal_mode = WAL");
    // A commit is in the log, in the system's hands, before the post is
    // answered: it outlives the process, killed or crashed. The log is
    // synced at each checkpoint, not each commit, so a power cut may lose
    // the last posts acknowledged (never the file): a sync a post would
    // hold every post to the disk's sync rate, one writer at a time.
    writer_->execute("PRAGMA synchronous = NORMAL");
    writer_->execute("PRAGMA foreign_keys = ON");
    migrate();
}

SqliteStore::~SqliteStore() = default;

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
    if (inMemory_) {
        const std::lock_guard lock(writing_);
        return work(*writer_);
    }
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

std::variant<Posted, HiddenDuplicate> SqliteStore::insertOrFind(const NewEntry& e) {
    // One statement, committed as it ends: the write lock is held for the
    // insert alone, and the rank is counted after it, reading.
    bool created = false;
    int64_t id = 0;
    {
        const std::lock_guard lock(writing_);
        Statement insert(*writer_, INSERT);
        insert.bind(1, static_cast<int64_t>(e.day)).bind(2, e.sha256).bind(3, e.name).bindBlob(4, e.recording);
        insert.bind(5, static_cast<int64_t>(e.difficulty)).bind(6, static_cast<int64_t>(e.place));
        insert.bind(7, static_cast<int64_t>(e.score)).bind(8, e.raceMinutes).bind(9, e.debrief);
        insert.bind(10, static_cast<int64_t>(e.format)).bind(11, e.recordedBy).bind(12, e.replayedBy);
        insert.bind(13, e.postedAt).bind(14, static_cast<int64_t>(e.cut));
        created = insert.step();
        if (created) id = insert.integer(0);
        // The commit, at the statement's end: until it is done, nothing is
        // answered.
        while (created && insert.step()) {
        }
    }
    // Once committed, the entry is there for every reader, with whatever
    // else was committed beside it; a hide since leaves it unranked.
    return reading([&](Connection& c) -> std::variant<Posted, HiddenDuplicate> {
        if (!created) {
            // The entry it ran into is committed: the writer is one.
            Statement first(c, FIND);
            first.bind(1, static_cast<int64_t>(e.day)).bind(2, e.sha256);
            if (!first.step()) throw StoreFault("the database: an entry refused as a duplicate is not there");
            id = first.integer(0);
            if (first.integer(1) != 0) return HiddenDuplicate{};
        }
        auto entry = ranked(c, id);
        if (!entry) return HiddenDuplicate{};
        return Posted{std::move(*entry), created};
    });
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
    const std::lock_guard lock(writing_);
    {
        Statement s(*writer_, HIDE);
        s.bind(1, id);
        s.step();
    }
    return sqlite3_changes(writer_->db()) > 0;
}

}  // namespace board
