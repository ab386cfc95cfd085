// What a post costs the board against the bare headless replay of the same
// recording: the replay alone (read, sailed, as `kelvano --headless --play`
// sails it), then the whole post through the handlers with no socket (the
// checks, the replay, the SHA-256 and the insert into an SQLite file).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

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

void BareReplay(benchmark::State& state) {
    const std::string bytes = recording("bare");
    for (auto _ : state) {
        const auto script = board::readRecording(bytes);
        const auto sailed = board::sailRecording(std::get<Script>(script), 20000);
        if (!std::holds_alternative<board::VerifiedRace>(sailed)) state.SkipWithError("the race did not finish");
    }
}
BENCHMARK(BareReplay)->Unit(benchmark::kMicrosecond);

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

}  // namespace
