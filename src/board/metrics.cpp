/*
 * Keeps running counts and times under one mutex and renders them in Prometheus's text form. The
 * four recording methods each hold the mutex for one short update, and text holds it for the whole
 * rendering, so a scrape shows the counters and histograms of one moment. The gauges are the
 * caller's numbers, written as given and not kept here.
 */
#include "board/metrics.h"

#include <cstdio>

namespace board {

namespace {

// Seconds, from a fast replay to a slow flush.
constexpr std::array<double, 12> BOUNDS = {0.00005, 0.0001, 0.0002, 0.0005, 0.001, 0.002,
                                           0.005,   0.01,   0.02,   0.05,   0.1,   1.0};

// Nine significant digits at most, without trailing zeros: the bound 0.00005 is written 5e-05, and
// 1.0 is written 1.
std::string number(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", x);
    return text;
}

void gauge(std::string& out, const char* name, const char* help, int64_t value) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " gauge\n" + name + " " +
           std::to_string(value) + "\n";
}

}  // namespace

// Takes no lock itself: the caller must hold mutex_.
void Metrics::observe(Histogram& h, double seconds) {
    // A time equal to a bound falls in that bound's bucket, as `le` asks: 0.001 stops at index 4,
    // 0.0015 goes on to 5.
    size_t i = 0;
    while (i < BUCKETS && seconds > BOUNDS[i]) ++i;
    // A time over the last bound is in no bucket, only in count, which write gives as +Inf.
    if (i < BUCKETS) ++h.counts[i];
    ++h.count;
    h.sum += seconds;
}

void Metrics::posted(int status) {
    const std::lock_guard lock(mutex_);
    // The first post of a status makes its count, from zero, so a status not yet seen has no line.
    ++posts_[status];
}

void Metrics::replayed(double seconds) {
    const std::lock_guard lock(mutex_);
    observe(replays_, seconds);
}

void Metrics::committed(double seconds) {
    const std::lock_guard lock(mutex_);
    observe(commits_, seconds);
}

void Metrics::heldForCheckpoint(double seconds) {
    const std::lock_guard lock(mutex_);
    observe(checkpointHolds_, seconds);
}

void Metrics::write(std::string& out, const char* name, const char* help, const Histogram& h) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " histogram\n";
    uint64_t below = 0;
    for (size_t i = 0; i < BUCKETS; ++i) {
        // Prometheus wants each bucket to include those below it: counts of 2, 0, 3 are written 2,
        // 2, 5.
        below += h.counts[i];
        out += std::string(name) + "_bucket{le=\"" + number(BOUNDS[i]) + "\"} " + std::to_string(below) + "\n";
    }
    out += std::string(name) + "_bucket{le=\"+Inf\"} " + std::to_string(h.count) + "\n";
    out += std::string(name) + "_sum " + number(h.sum) + "\n";
    out += std::string(name) + "_count " + std::to_string(h.count) + "\n";
}

std::string Metrics::text(const Gauges& now) const {
    std::string out;
    const std::lock_guard lock(mutex_);
    out += "# HELP kelvano_board_posts_total Posts answered, by their status.\n"
           "# TYPE kelvano_board_posts_total counter\n";
    for (const auto& [status, n] : posts_)
        out += "kelvano_board_posts_total{status=\"" + std::to_string(status) + "\"} " + std::to_string(n) + "\n";
    write(out, "kelvano_board_replay_seconds", "The replays of posted recordings, unseen.", replays_);
    write(out, "kelvano_board_commit_seconds", "The commits of posts, each flushed to the disk.", commits_);
    write(out, "kelvano_board_checkpoint_hold_seconds",
          "The times commits waited while the log was copied into the file for it to start again.", checkpointHolds_);
    gauge(out, "kelvano_board_entries", "The entries stored, shown and hidden, of every day.", now.entries);
    gauge(out, "kelvano_board_open_connections", "The connections open on the public listener.", now.openConnections);
    gauge(out, "kelvano_board_posts_waiting", "The posts waiting for the next commit.", now.postsWaiting);
    return out;
}

}  // namespace board
