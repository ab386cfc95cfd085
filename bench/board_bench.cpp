// What a post costs the board against the board's own replay of the same
// recording: the replay alone (read and sailed unseen, with no screen, as
// the board sails a post), then the whole post through the handlers with no socket (the
// checks, the replay, the SHA-256 and the insert into an SQLite file).
// Then the store alone on full days: a rank among many ties, and a page of
// one difficulty.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/days.h"
#include "board/sqlite_store.h"
#include "board/verify.h"
#include "pc/text_sink.h"
#include "script/recording.h"
#include "script/script.h"

namespace {

const int64_t NOW = *board::parseIsoTime("2026-12-25T10:00:00Z");
constexpr uint32_t DAY = 9855;

// A recording of day 9855 as the game writes one; `note`, a comment, makes it another file.
std::string recording(const std::string& note) {
    const auto script = std::get<Script>(parseScript(
        "line 5\nwait 1.5\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nline B\nline 45\nline 1\n"));
    StringSink out;
    out.write("# " + note + "\n");
    Recorder recorder(out, DAY);
    for (const ScriptKey& k : script.keys) recorder.key(k.key, k.stamp);
    recorder.end();
    return out.text();
}

void UnseenReplay(benchmark::State& state) {
    const std::string bytes = recording("unseen");
    for (auto _ : state) {
        const auto script = board::readRecording(bytes);
        const auto sailed = board::sailRecording(std::get<Script>(script), 20000);
        if (!std::holds_alternative<board::VerifiedRace>(sailed)) state.SkipWithError("the race did not finish");
    }
}
BENCHMARK(UnseenReplay)->Unit(benchmark::kMicrosecond);

// Every post a new recording, so that every one is stored.
void Post(benchmark::State& state) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kelvano-board-bench-" + std::to_string(getpid()) + ".sqlite");
    {
        board::SqliteStore store(file.string());
        board::Board handlers(store, board::BoardSettings{std::nullopt, 0, "", 20000, [] { return NOW; }});
        board::Request r;
        r.method = "POST";
        r.path = "/api/days/9855/entries";
        r.query = {{"name", "Bench"}};
        r.client = "192.0.2.1";
        int64_t n = 0;
        for (auto _ : state) {
            state.PauseTiming();
            r.body = recording("post " + std::to_string(n++));
            state.ResumeTiming();
            if (handlers.handle(r).status != 201) state.SkipWithError("a post was not taken");
        }
    }
    for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + end);
}
BENCHMARK(Post)->Unit(benchmark::kMicrosecond);

// A day's entries in a file of its own, made once and removed when the
// benchmarks end:
// `spread` entries over scores, race times, posts and difficulties, and
// `ties` more tied with one another on all three.
class FullDay {
public:
    static constexpr int TIED_SCORE = 70;
    static constexpr double TIED_MINUTES = 250.5;
    static constexpr int64_t TIED_POST = 1798192000;

    FullDay(const std::string& name, int spread, int ties)
        : file_(std::filesystem::temp_directory_path() /
                ("kelvano-board-bench-" + name + "-" + std::to_string(getpid()) + ".sqlite")) {
        remove();
        // Filled by 8 posters at once, flushed at checkpoints only: the
        // posts share their commits.
        {
            board::SqliteStore filler(file_.string(), 8, board::SqliteFlush::atCheckpoint);
            std::vector<std::thread> posters;
            for (int t = 0; t < 8; ++t)
                posters.emplace_back([&, t] {
                    for (int i = t; i < spread + ties - 1; i += 8) filler.insertOrFind(entry(i, i >= spread));
                });
            for (auto& p : posters) p.join();
            filler.insertOrFind(entry(spread + ties - 1, ties > 0));
        }
        store_ = std::make_unique<board::SqliteStore>(file_.string());
        last_ = entry(spread + ties - 1, ties > 0);
    }
    ~FullDay() {
        store_.reset();
        remove();
    }

    board::Store& store() { return *store_; }
    // The last entry posted, after all the others: the newest of the ties,
    // when there are ties.
    const board::NewEntry& last() const { return last_; }

private:
    static board::NewEntry entry(int i, bool tied) {
        board::NewEntry e;
        e.day = DAY;
        e.name = "sailor " + std::to_string(i);
        e.recording = "recording " + std::to_string(i);
        e.sha256 = "hash " + std::to_string(i);
        e.difficulty = 1 + i % 10;
        e.place = 1 + i % 6;
        e.score = tied ? TIED_SCORE : 40 + (i * 37) % 60;
        e.raceMinutes = tied ? TIED_MINUTES : 200 + ((i * 7919) % 100000) / 1000.0;
        e.postedAt = tied ? TIED_POST : TIED_POST - 3600 + i % 3600;
        e.debrief = "debrief";
        e.format = 3;
        e.replayedBy = "0.2.0";
        return e;
    }
    void remove() {
        for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(file_.string() + end);
    }

    std::filesystem::path file_;
    std::unique_ptr<board::SqliteStore> store_;
    board::NewEntry last_;
};

// The newest of 10,000 entries tied on score, race time and post, among
// 100,000, posted again: the store finds it and ranks it (its rank reads
// the counts of the scores and minutes ahead, and the entries of its own
// minute after it, by seeks alone).
void RankAmong10000Ties(benchmark::State& state) {
    static FullDay day("ties", 90000, 10000);
    for (auto _ : state) {
        const auto found = day.store().insertOrFind(day.last());
        const auto* posted = std::get_if<board::Posted>(&found);
        if (!posted || posted->created) state.SkipWithError("the entry was not found");
        benchmark::DoNotOptimize(posted->entry.rank);
    }
}
BENCHMARK(RankAmong10000Ties)->Unit(benchmark::kMicrosecond);

// Page 3 (entries 81 to 120) of one difficulty on a day of 60,000 entries,
// each ranked on the whole day's board.
void FilteredPageOf60000(benchmark::State& state) {
    static FullDay day("filtered", 60000, 0);
    for (auto _ : state) {
        const board::DayPage page = day.store().day({DAY, 3, 80, 40});
        if (page.entries.size() != 40) state.SkipWithError("the page is not full");
        benchmark::DoNotOptimize(page.entries.back().rank);
    }
}
BENCHMARK(FilteredPageOf60000)->Unit(benchmark::kMicrosecond);

}  // namespace
