#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace board {

// What the board counts for its operators, as Prometheus reads it
// (GET /metrics on a listener of its own): the posts answered by status,
// how long their replays and their commits took, and, read as each scrape
// asks, the entries stored, the connections open and the posts waiting for
// a commit. Counted from every thread at once.
class Metrics {
public:
    void posted(int status);
    void replayed(double seconds);
    // A commit of posts (on SQLite one holds every post that came while the
    // last was flushed; on PostgreSQL each post is one).
    void committed(double seconds);
    // The time commits were held back while the log was copied into the
    // file for it to start again (SQLite only).
    void heldForCheckpoint(double seconds);

    struct Gauges {
        int64_t entries = 0;
        int64_t openConnections = 0;
        int64_t postsWaiting = 0;
    };
    // The exposition text, version 0.0.4.
    std::string text(const Gauges& now) const;

private:
    static constexpr size_t BUCKETS = 12;
    struct Histogram {
        std::array<uint64_t, BUCKETS> counts{};  // by upper bound, each counted once
        uint64_t count = 0;
        double sum = 0;
    };
    static void observe(Histogram& h, double seconds);
    static void write(std::string& out, const char* name, const char* help, const Histogram& h);

    mutable std::mutex mutex_;
    std::map<int, uint64_t> posts_;
    Histogram replays_;
    Histogram commits_;
    Histogram checkpointHolds_;
};

}  // namespace board
