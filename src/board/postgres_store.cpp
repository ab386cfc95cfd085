#include "board/postgres_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "board/metrics.h"
#include "board/migrations.h"

namespace board {

namespace {

#define COLUMNS "id, day, name, difficulty, place, score, race_minutes, format, recorded_by, replayed_by, posted_at, cut"

// The rank of the shown entry e, as the SQLite store ranks: one more than
// the entries of the buckets ahead of its bucket (a higher score, or its
// score and an earlier minute), and than those of its own bucket ahead of
// it by race time, post and id. Those are counted as the bucket's entries
// less those from e on (e itself among them once it is stored): later in
// the minute, or tied on race time and posted later, or tied on both and
// from e's id on, each a range of the index with its prefix fixed by
// equalities. A new post comes after every entry it ties with, posted
// before it, so that side is the short one, however many tie.
#define RANK_OF_E                                                                                                \
    "1 + coalesce((SELECT sum(b.entries) FROM rank_buckets b WHERE b.day = e.day AND b.score > e.score), 0) "  \
    "+ coalesce((SELECT sum(b.entries) FROM rank_buckets b WHERE b.day = e.day AND b.score = e.score AND "     \
    "b.minute <= floor(e.race_minutes)), 0) "                                                                 \
    "- (SELECT count(*) FROM entries a WHERE a.day = e.day AND a.hidden = 0 AND a.score = e.score AND "         \
    "a.race_minutes > e.race_minutes AND a.race_minutes < floor(e.race_minutes) + 1) "                       \
    "- (SELECT count(*) FROM entries a WHERE a.day = e.day AND a.hidden = 0 AND a.score = e.score AND "         \
    "a.race_minutes = e.race_minutes AND a.posted_at > e.posted_at) "                                         \
    "- (SELECT count(*) FROM entries a WHERE a.day = e.day AND a.hidden = 0 AND a.score = e.score AND "         \
    "a.race_minutes = e.race_minutes AND a.posted_at = e.posted_at AND a.id >= e.id)"

struct Prepared {
    const char* name;
    const char* sql;
};
constexpr Prepared STATEMENTS[] = {
    // A post in one statement, one transaction: the entry the day already
    // holds of the recording, else the new one (so that a post seen before
    // takes no id; the unique key decides between two at the same moment,
    // and then neither row comes back), counted in its bucket, ranked. The
    // entry's key is taken before its bucket's row, in every statement, so
    // that two posts never wait for each other in a circle.
    {"post",
     "WITH found AS (SELECT " COLUMNS ", hidden FROM entries WHERE day = $1 AND sha256 = $2), "
     "ins AS (INSERT INTO entries (day, sha256, name, recording, difficulty, place, score, race_minutes, debrief, "
     "format, recorded_by, replayed_by, posted_at, cut, poster) "
     "SELECT $1::bigint, $2::text, $3::text, $4::bytea, $5::integer, $6::integer, $7::integer, $8::double precision, "
     "$9::text, $10::integer, $11::text, $12::text, $13::bigint, $14::integer, $15::text "
     "WHERE NOT EXISTS (SELECT FROM found) "
     "ON CONFLICT (day, sha256) DO NOTHING RETURNING " COLUMNS ", hidden), "
     "counted AS (INSERT INTO rank_buckets AS b (day, score, minute, share, entries) "
     "SELECT day, score, floor(race_minutes)::integer, id % 8, 1 FROM ins "
     "ON CONFLICT (day, score, minute, share) DO UPDATE SET entries = b.entries + 1), "
     "e AS (SELECT *, 1 AS created FROM ins UNION ALL SELECT *, 0 FROM found) "
     "SELECT " COLUMNS ", CASE WHEN hidden = 0 THEN " RANK_OF_E " END, created, hidden FROM e"},
    // A page of the entries sailed at one difficulty, read off the day's
    // ranking (the others skipped), each ranked on the whole day's board.
    {"rows",
     "SELECT " COLUMNS ", " RANK_OF_E " FROM (SELECT * FROM entries WHERE day = $1 AND hidden = 0 AND difficulty = $2 "
     "ORDER BY score DESC, race_minutes, posted_at, id LIMIT $3 OFFSET $4) e "
     "ORDER BY score DESC, race_minutes, posted_at, id"},
    // A page of the whole day from the bucket that holds its first entry:
    // the buckets' running sum finds it, and the index is read from there,
    // the entries skipped within the bucket off the index alone.
    {"page",
     "WITH start AS (SELECT score, minute, ahead FROM (SELECT score, minute, entries, "
     "sum(entries) OVER (ORDER BY score DESC, minute ASC) - entries AS ahead FROM (SELECT score, minute, "
     "sum(entries) AS entries FROM rank_buckets WHERE day = $1 GROUP BY score, minute) b) s "
     "WHERE ahead + entries > $3 ORDER BY score DESC, minute ASC LIMIT 1), "
     "k AS (SELECT k.* FROM start, LATERAL (SELECT id, score, race_minutes, posted_at FROM entries "
     "WHERE day = $1 AND hidden = 0 AND score <= start.score AND (score < start.score OR race_minutes >= start.minute) "
     "ORDER BY score DESC, race_minutes ASC, posted_at ASC, id ASC LIMIT $2 OFFSET $3 - start.ahead) k) "
     "SELECT e.id, e.day, e.name, e.difficulty, e.place, e.score, e.race_minutes, e.format, e.recorded_by, "
     "e.replayed_by, e.posted_at, e.cut, $3 + ROW_NUMBER() OVER (ORDER BY k.score DESC, k.race_minutes ASC, k.posted_at ASC, "
     "k.id ASC) AS rank FROM k JOIN entries e ON e.id = k.id ORDER BY rank"},
    {"total", "SELECT coalesce(sum(entries), 0) FROM rank_buckets WHERE day = $1"},
    {"count", "SELECT count(*) FROM entries WHERE day = $1 AND hidden = 0 AND difficulty = $2"},
    {"files", "SELECT day, recording, debrief FROM entries WHERE id = $1 AND hidden = 0"},
    // The entry's row, then its bucket's, as a post takes them.
    {"hide",
     "WITH h AS (UPDATE entries SET hidden = 1 WHERE id = $1 AND hidden = 0 RETURNING id, day, score, race_minutes), "
     "uncounted AS (UPDATE rank_buckets b SET entries = b.entries - 1 FROM h "
     "WHERE b.day = h.day AND b.score = h.score AND b.minute = floor(h.race_minutes)::integer AND b.share = h.id % 8) "
     "SELECT count(*) FROM h"},
    {"ping", "SELECT 1"},
    // For the caps, before a post: whether it is a duplicate, the entries
    // of its day from its poster (no further than the cap), the database's size.
    {"find", "SELECT 1 FROM entries WHERE day = $1 AND sha256 = $2"},
    {"posted_by",
     "SELECT count(*) FROM (SELECT 1 FROM entries WHERE day = $1 AND poster = $2 AND poster <> '' LIMIT $3) p"},
    {"size", "SELECT pg_database_size(current_database())"},
    {"entries", "SELECT count(*) FROM entries"},
};

// Any two servers migrating one database take this lock in turn.
constexpr const char* MIGRATION_LOCK = "SELECT pg_advisory_xact_lock(7061746)";

struct ClearResult {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

// A statement's value: text, or bytes sent as they are; nullopt is NULL.
struct Value {
    std::optional<std::string> text;
    bool binary = false;
};
Value number(int64_t n) { return {std::to_string(n)}; }
Value real(double x) {
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, x).ptr;  // the shortest that reads back the same
    return {std::string(digits, end)};
}
Value text(const std::string& s) { return {s}; }
Value bytes(const std::string& s) { return {s, true}; }

int64_t integer(const PGresult* r, int row, int column) {
    int64_t n = 0;
    const char* p = PQgetvalue(r, row, column);
    std::from_chars(p, p + PQgetlength(r, row, column), n);
    return n;
}
double realAt(const PGresult* r, int row, int column) {
    double x = 0;
    const char* p = PQgetvalue(r, row, column);
    std::from_chars(p, p + PQgetlength(r, row, column), x);
    return x;
}
std::string textAt(const PGresult* r, int row, int column) {
    return std::string(PQgetvalue(r, row, column), static_cast<size_t>(PQgetlength(r, row, column)));
}

Entry entryAt(const PGresult* r, int row) {
    Entry e;
    e.id = integer(r, row, 0);
    e.day = static_cast<uint32_t>(integer(r, row, 1));
    e.name = textAt(r, row, 2);
    e.difficulty = static_cast<int>(integer(r, row, 3));
    e.place = static_cast<int>(integer(r, row, 4));
    e.score = static_cast<int>(integer(r, row, 5));
    e.raceMinutes = realAt(r, row, 6);
    e.format = static_cast<int>(integer(r, row, 7));
    e.recordedBy = textAt(r, row, 8);
    e.replayedBy = textAt(r, row, 9);
    e.postedAt = integer(r, row, 10);
    e.cut = integer(r, row, 11) != 0;
    e.rank = integer(r, row, 12);
    return e;
}

// The one line of what went wrong, from libpq's words.
std::string firstLine(const char* message) {
    std::string s = message ? message : "";
    if (const auto end = s.find('\n'); end != std::string::npos) s.resize(end);
    return s.empty() ? "no answer" : s;
}

// What a failure means to a client: the database away (a connection's
// failure, a server shutting down or starting, too many connections), out
// of room, or anything else.
[[noreturn]] void fail(PGconn* c, const PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const std::string why = "the database: " + firstLine(r ? PQresultErrorMessage(r) : PQerrorMessage(c));
    const std::string code = state ? state : "";
    if (code.empty() || code.starts_with("08") || code.starts_with("57P") || code == "53300")
        throw StoreUnavailable(why);
    if (code == "53100") throw StoreFull(why);
    throw StoreFault(why);
}

}  // namespace

// One libpq connection with the board's statements prepared on it.
class PostgresStore::Connection {
public:
    explicit Connection(const std::string& connection) {
        // Ours first, so that the connection string's own settings win.
        const char* keywords[] = {"application_name", "connect_timeout", "options", "dbname", nullptr};
        const char* values[] = {"kelvano-board", "5", "-c statement_timeout=10000", connection.c_str(), nullptr};
        c_ = PQconnectdbParams(keywords, values, 1);
        if (!c_) throw StoreUnavailable("the database: out of memory");
        if (PQstatus(c_) != CONNECTION_OK) {
            const std::string why = "the database: " + firstLine(PQerrorMessage(c_));
            PQfinish(c_);
            throw StoreUnavailable(why);
        }
        PQsetClientEncoding(c_, "UTF8");
        // The notices of CREATE ... IF NOT EXISTS are not the log's business.
        PQsetNoticeProcessor(c_, [](void*, const char*) {}, nullptr);
    }
    ~Connection() { PQfinish(c_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool broken() const { return PQstatus(c_) != CONNECTION_OK; }

    void prepare() {
        for (const auto& s : STATEMENTS) {
            Result r(PQprepare(c_, s.name, s.sql, 0, nullptr));
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) fail(c_, r.get());
        }
    }

    // Statements with no values, one after another (BEGIN, a migration).
    Result execute(const std::string& sql) {
        Result r(PQexec(c_, sql.c_str()));
        const auto status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(c_, r.get());
        return r;
    }

    // A statement run once, its values bound as text.
    Result execute(const std::string& sql, std::initializer_list<std::string> values) {
        std::vector<const char*> pointers;
        for (const std::string& v : values) pointers.push_back(v.c_str());
        Result r(PQexecParams(c_, sql.c_str(), static_cast<int>(pointers.size()), nullptr, pointers.data(), nullptr,
                              nullptr, 0));
        const auto status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(c_, r.get());
        return r;
    }

    // A prepared statement with its values bound.
    Result run(const char* statement, std::initializer_list<Value> values) {
        std::vector<const char*> pointers;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const Value& v : values) {
            pointers.push_back(v.text ? v.text->data() : nullptr);
            lengths.push_back(v.text ? static_cast<int>(v.text->size()) : 0);
            formats.push_back(v.binary ? 1 : 0);
        }
        Result r(PQexecPrepared(c_, statement, static_cast<int>(pointers.size()), pointers.data(), lengths.data(),
                                formats.data(), 0));
        const auto status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(c_, r.get());
        return r;
    }

private:
    PGconn* c_ = nullptr;
};

std::string passwordInConnection(const std::string& connection) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
    if (!options) {
        const std::string why = firstLine(error);
        PQfreemem(error);
        return "--database: not a PostgreSQL connection string: " + why;
    }
    bool password = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string(o->keyword) == "password" && o->val && *o->val) password = true;
    PQconninfoFree(options);
    return password ? "--database: the connection string holds a password, which every user of this machine can read "
                      "on the command line: give it in PGPASSWORD or a password file (PGPASSFILE) instead"
                    : "";
}

PostgresStore::PostgresStore(const std::string& connection, unsigned connections, StoreLimits limits)
    : connection_(connection), limits_(limits), pool_(std::max(1u, connections)) {
    auto first = std::make_unique<Connection>(connection_);
    // Two boards started at once on an empty database: one migrates, the
    // other waits for it, then finds the schema done.
    // A failure on the way ends the connection, and the server rolls back.
    first->execute("BEGIN");
    {
        first->execute(MIGRATION_LOCK);
        first->execute("CREATE TABLE IF NOT EXISTS schema_version (version integer PRIMARY KEY, applied_at bigint NOT NULL)");
        Result at = first->execute("SELECT coalesce(max(version), 0) FROM schema_version");
        const int found = static_cast<int>(integer(at.get(), 0, 0));
        if (found > latestSchemaVersion()) throw StoreFault(newerSchemaFault(found));
        for (const Migration& m : migrations()) {
            if (m.version <= found) continue;
            first->execute(std::string(m.postgresql));
            first->execute("INSERT INTO schema_version VALUES ($1, extract(epoch FROM now())::bigint)",
                           {std::to_string(m.version)});
        }
        first->execute("INSERT INTO board_settings VALUES ('log_secret', $1) ON CONFLICT (name) DO NOTHING",
                       {newSecret()});
        Result secret = first->execute("SELECT value FROM board_settings WHERE name = 'log_secret'");
        secret_ = textAt(secret.get(), 0, 0);
        first->execute("COMMIT");
    }
    first->prepare();
    // The first connection takes a place of the pool's, kept for the next.
    pool_.take();
    pool_.giveBack(std::move(first));
}

PostgresStore::~PostgresStore() = default;

template <typename Work>
auto PostgresStore::withConnection(Work&& work) {
    std::unique_ptr<Connection> c = pool_.take();
    // A broken connection is not kept: its place is free for a new one.
    const auto giveBack = [&](std::unique_ptr<Connection> done) {
        if (done && done->broken()) done.reset();
        pool_.giveBack(std::move(done));
    };
    for (int attempt = 0;; ++attempt) {
        try {
            if (!c || c->broken()) {
                c.reset();
                c = std::make_unique<Connection>(connection_);
                c->prepare();
            }
            auto result = work(*c);
            giveBack(std::move(c));
            return result;
        } catch (const StoreUnavailable&) {
            // A connection the server dropped (it restarted, or ended idle
            // sessions) fails its next statement: that one is tried once
            // more on a new connection. Every operation may be: a post
            // stored before the answer was lost is found again.
            const bool dropped = c && c->broken();
            if (dropped && attempt == 0) {
                c.reset();
                continue;
            }
            giveBack(nullptr);
            throw;
        } catch (...) {
            giveBack(std::move(c));
            throw;
        }
    }
}

std::variant<Posted, HiddenDuplicate> PostgresStore::insertOrFind(const NewEntry& e) {
    const std::string poster = keptPoster(e, limits_, secret_);
    return withConnection([&](Connection& c) -> std::variant<Posted, HiddenDuplicate> {
        // The caps, for a post that would make a new entry. Posts from one
        // address at the same moment may each find it one short of its
        // cap: it is passed by at most those in flight.
        const bool capped = limits_.entriesPerPoster > 0 || limits_.maxDatabaseBytes > 0;
        if (capped && PQntuples(c.run("find", {number(e.day), text(e.sha256)}).get()) == 0) {
            if (limits_.maxDatabaseBytes > 0 && databaseBytes(c) >= limits_.maxDatabaseBytes)
                throw StoreFull(databaseCapFault(limits_.maxDatabaseBytes));
            if (limits_.entriesPerPoster > 0) {
                Result r = c.run("posted_by", {number(e.day), text(poster), number(limits_.entriesPerPoster)});
                if (integer(r.get(), 0, 0) >= limits_.entriesPerPoster) throw PosterCapped(limits_.entriesPerPoster);
            }
        }
        // No row comes back when another post of the recording was stored
        // after this one looked: the second time, that entry is found.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto began = std::chrono::steady_clock::now();
            Result r = c.run("post", {number(e.day), text(e.sha256), text(e.name), bytes(e.recording),
                                      number(e.difficulty), number(e.place), number(e.score), real(e.raceMinutes),
                                      text(e.debrief), number(e.format), text(e.recordedBy), text(e.replayedBy),
                                      number(e.postedAt), number(e.cut ? 1 : 0), text(poster)});
            if (metrics_) metrics_->committed(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
            if (PQntuples(r.get()) != 1) continue;
            if (integer(r.get(), 0, 14) != 0) return HiddenDuplicate{};
            return Posted{entryAt(r.get(), 0), integer(r.get(), 0, 13) != 0};
        }
        throw StoreFault("the database: an entry refused as a duplicate is not there");
    });
}

int64_t PostgresStore::databaseBytes(Connection& c) {
    // Asked of the server once a second at most: it sums the files' sizes.
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard lock(sizeMutex_);
        if (sizeAsked_ && now - *sizeAsked_ < std::chrono::seconds(1)) return size_;
    }
    Result r = c.run("size", {});
    const std::lock_guard lock(sizeMutex_);
    size_ = integer(r.get(), 0, 0);
    sizeAsked_ = now;
    return size_;
}

DayPage PostgresStore::day(const DayQuery& q) {
    return withConnection([&](Connection& c) {
        const Value day = number(q.day);
        DayPage page;
        Result rows = q.difficulty ? c.run("rows", {day, number(*q.difficulty), number(q.limit), number(q.offset)})
                                   : c.run("page", {day, number(q.limit), number(q.offset)});
        for (int i = 0; i < PQntuples(rows.get()); ++i) page.entries.push_back(entryAt(rows.get(), i));
        Result total = q.difficulty ? c.run("count", {day, number(*q.difficulty)}) : c.run("total", {day});
        page.total = integer(total.get(), 0, 0);
        return page;
    });
}

std::optional<StoredFiles> PostgresStore::files(int64_t id) {
    return withConnection([&](Connection& c) -> std::optional<StoredFiles> {
        Result r = c.run("files", {number(id)});
        if (PQntuples(r.get()) != 1) return std::nullopt;
        size_t length = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r.get(), 0, 1)), &length);
        if (!raw) throw StoreFault("the database: out of memory");
        std::string recording(reinterpret_cast<const char*>(raw), length);
        PQfreemem(raw);
        return StoredFiles{static_cast<uint32_t>(integer(r.get(), 0, 0)), std::move(recording), textAt(r.get(), 0, 2)};
    });
}

bool PostgresStore::hide(int64_t id) {
    return withConnection([&](Connection& c) {
        Result r = c.run("hide", {number(id)});
        return integer(r.get(), 0, 0) != 0;
    });
}

void PostgresStore::ping() {
    withConnection([&](Connection& c) {
        c.run("ping", {});
        return true;
    });
}

std::string PostgresStore::sharedSecret() { return secret_; }

int64_t PostgresStore::entries() {
    return withConnection([&](Connection& c) { return integer(c.run("entries", {}).get(), 0, 0); });
}

}  // namespace board
