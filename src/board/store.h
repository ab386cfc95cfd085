#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace board {

class Metrics;

// An entry as it is posted: the recording's bytes and the key of the race
// it sails, the result its replay gave, who posted it and when.
struct NewEntry {
    uint32_t day = 0;
    std::string name;
    std::string recording;
    std::string sha256;  // the key two posts of one race share: lowercase hex SHA-256 of what its replay took (VerifiedRace::key)
    int difficulty = 0;
    int place = 0;
    int score = 0;
    double raceMinutes = 0;
    std::string debrief;
    int format = 0;
    std::string recordedBy;    // the version the recording names; empty when none
    bool cut = false;          // the recording is cut, yet finishes the race
    std::string replayedBy;    // the board's version, whose replay gave the result
    int64_t postedAt = 0;      // Unix seconds
    std::string poster;        // the address it came from, as the cap of entries an address may add counts it;
                               // kept (hashed) only by a store that caps them
};

// What a store takes at most: of one day's entries from one address (0:
// no cap), and in all, past which a post that is no duplicate is refused
// with StoreFull (0: no cap).
struct StoreLimits {
    int entriesPerPoster = 0;
    int64_t maxDatabaseBytes = 0;
};

// An entry as the board shows it, with its rank on its day: score highest
// first, then race time shortest first, then the earlier post. Hidden
// entries are not ranked and not shown.
struct Entry {
    int64_t id = 0;
    uint32_t day = 0;
    std::string name;
    int difficulty = 0;
    int place = 0;
    int score = 0;
    double raceMinutes = 0;
    int format = 0;
    std::string recordedBy;
    bool cut = false;
    std::string replayedBy;
    int64_t postedAt = 0;
    int64_t rank = 0;
};

// A post taken: the entry, new or the one the same recording made before.
struct Posted {
    Entry entry;
    bool created = false;
};
// The same recording again, under an entry the moderators hid.
struct HiddenDuplicate {};

struct DayQuery {
    uint32_t day = 0;
    std::optional<int> difficulty;  // only the entries sailed at it
    int64_t offset = 0;
    int64_t limit = 100;
};
struct DayPage {
    std::vector<Entry> entries;  // by rank
    int64_t total = 0;           // of the query's entries, on every page
};

struct StoredFiles {
    uint32_t day = 0;
    std::string recording;
    std::string debrief;
};

// Where the board keeps its entries. Every operation is one transaction;
// an implementation may be called from many threads at once.
class Store {
public:
    virtual ~Store() = default;
    // Stores the entry, unless the day already holds the recording (by its
    // key): then that entry, under its first name. Throws PosterCapped when
    // the entry's address has added its most to the day, StoreFull when
    // the database is at its cap.
    virtual std::variant<Posted, HiddenDuplicate> insertOrFind(const NewEntry& entry) = 0;
    virtual DayPage day(const DayQuery& query) = 0;
    // A shown entry's recording and debrief.
    virtual std::optional<StoredFiles> files(int64_t id) = 0;
    // Hides a shown entry; false when there is none of that id to hide.
    virtual bool hide(int64_t id) = 0;
    // Returns when the database answers; throws StoreUnavailable when not.
    virtual void ping() = 0;
    // The board's own random secret, made with the database and kept in it,
    // so that every server of one board has the same.
    virtual std::string sharedSecret() = 0;
    // The entries stored, shown and hidden, of every day.
    virtual int64_t entries() = 0;
    // The posts waiting for the next commit, for a store that commits them together.
    virtual int64_t postsWaiting() { return 0; }
    // Where the store counts how long its commits take from now on; null: nowhere.
    void countInto(Metrics* metrics) { metrics_ = metrics; }

protected:
    Metrics* metrics_ = nullptr;
};

// A store that cannot do what it is asked: the database refused it, or
// cannot be opened.
struct StoreFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The database does not answer (stopped, restarting, out of connections,
// locked): worth trying again later.
struct StoreUnavailable : StoreFault {
    using StoreFault::StoreFault;
};
// The database has no room left for what is posted, or is at its cap.
struct StoreFull : StoreFault {
    using StoreFault::StoreFault;
};
// The address a post came from has added as many entries to its day as one
// address may.
struct PosterCapped : std::runtime_error {
    explicit PosterCapped(int cap);
};

// What a post that would make a new entry is told when the database holds
// `cap` bytes or more.
std::string databaseCapFault(int64_t cap);

// The poster of `entry` as a store keeps it: hashed under the board's
// secret where an address's entries are capped, else nothing.
std::string keptPoster(const NewEntry& entry, const StoreLimits& limits, const std::string& secret);

// A new secret for a board: 32 random bytes, as hex.
std::string newSecret();

}  // namespace board
