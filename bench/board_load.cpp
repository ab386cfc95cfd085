// Load on a running kelvano-board: distinct recordings of whole races posted
// over N connections for a bounded time, or one page fetched over and over.
// It reports the posts (or pages) a second that the board answered as it
// should, with their latency's median and 99th percentile; given the board's
// process id, also the processor time the board spent on each, against the
// board's own replay of the same recordings, unseen (as the board replays a
// post), in this process, and the board's peak resident memory; and its own
// processor time for each.
//
//   kelvano_board_load [--host H] [--port P]... [--connections N] [--seconds S]
//                      [--day N] [--salt N] [--get PATH] [--pid PID]
//   kelvano_board_load --print N --day N [--salt N]   (recording N, as it is posted)
//   kelvano_board_load --replays N --day N            (the processor time of one unseen replay)

#include <httplib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/options.h"
#include "board/verify.h"
#include "pc/text_sink.h"
#include "script/recording.h"
#include "script/script.h"

namespace {

using Steady = std::chrono::steady_clock;

struct Settings {
    std::string host = "127.0.0.1";
    std::vector<int> ports;  // connections are shared out among them; 8080 when none is given
    int connections = 16;
    double seconds = 10;
    long day = -1;  // -1: the day /today names
    unsigned long salt = 0;
    std::string get;  // a path to fetch instead of posting
    long pid = 0;
    long print = -1;  // the recording to write out instead of posting
    long replays = 0; // replay so many recordings unseen here instead of posting, and print what one costs
};

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr, "kelvano_board_load: %s\n", why.c_str());
    std::exit(2);
}

Settings readSettings(int argc, char** argv) {
    Settings s;
    s.salt = static_cast<unsigned long>(Steady::now().time_since_epoch().count()) % 1000000;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) usage(option + " needs a value");
        const std::string value = argv[++i];
        if (option == "--host") s.host = value;
        else if (option == "--port") s.ports.push_back(std::stoi(value));
        else if (option == "--connections") s.connections = std::stoi(value);
        else if (option == "--seconds") s.seconds = std::stod(value);
        else if (option == "--day") s.day = std::stol(value);
        else if (option == "--salt") s.salt = std::stoul(value);
        else if (option == "--get") s.get = value;
        else if (option == "--pid") s.pid = std::stol(value);
        else if (option == "--print") s.print = std::stol(value);
        else if (option == "--replays") s.replays = std::stol(value);
        else usage("no option " + option);
    }
    if (s.connections < 1) usage("--connections must be 1 or more");
    if (s.ports.empty()) s.ports.push_back(8080);
    return s;
}

// A small fast mix of two numbers, for the waits of a recording.
uint64_t mix(uint64_t a, uint64_t b) {
    uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E5Bull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Recording number `n` of the day under `salt`, as `--record` writes one:
// the set-up typed key by key with a player's pauses between the keys, then
// the helm taken at some of the player's first five turns while the race
// runs and given back (no tack, no change). The difficulty, the end of the
// line, the pointing angle and the sail power go through their 1,540
// combinations, and the turns the helm is taken at through 32 more. Two of
// those turns can fall in one of the game's reads on the easier set-ups,
// which makes two of them one race: so each recording past the first 1,540
// also types a number of its own at the first prompt and rubs it out, a key the
// others did not take, and no two recordings of a salt are one race (the
// board takes a recording of a race it holds as that entry again). Each
// salt has a million of its own.
constexpr uint64_t SET_UPS = 1540, RACES = SET_UPS * 32;

std::string recording(long day, unsigned long salt, uint64_t n) {
    const uint64_t r = static_cast<uint64_t>(salt) * 1000000 + n;
    const uint64_t setUp = r % SET_UPS;
    const int difficulty = 1 + static_cast<int>(setUp % 10);
    const KeyCode end = (setUp / 10) % 2 ? 'C' : 'B';
    const int pointing = 40 + static_cast<int>((setUp / 20) % 11);
    const int sails = 1 + static_cast<int>((setUp / 220) % 7);
    std::vector<KeyCode> keys;
    const auto type = [&](const std::string& text) {
        for (const char c : text) keys.push_back(static_cast<unsigned char>(c));
        keys.push_back(keys::Enter);
    };
    if (const uint64_t again = r / SET_UPS; again > 0) {
        const std::string typed = std::to_string(again);
        for (const char c : typed) keys.push_back(static_cast<unsigned char>(c));
        keys.insert(keys.end(), typed.size(), keys::Backspace);
    }
    type(std::to_string(difficulty));
    for (int screen = 0; screen < 4; ++screen) keys.push_back(keys::Enter);
    keys.push_back(end);
    keys.push_back(keys::Enter);
    type(std::to_string(pointing));
    type(std::to_string(sails));

    StringSink out;
    Recorder recorder(out, static_cast<uint32_t>(day));
    Micros stamp = 0;
    for (size_t k = 0; k < keys.size(); ++k) {
        stamp += k == 0 ? 2000000 : 150000 + static_cast<Micros>(mix(n, salt * 64 + k) % 1500000);
        recorder.key(keys[k], stamp);
    }
    // The helm, before the first mark of the fastest set-up, at some of the
    // player's first five turns (about 9 s apart): those the bits of
    // r / 1540 name.
    const uint64_t turns = (r / SET_UPS) % 32;
    const Micros raced = stamp;
    for (int turn = 0; turn < 5; ++turn) {
        if (!(turns >> turn & 1)) continue;
        stamp = raced + (4000000 + turn * 9500000);
        for (const KeyCode k : {KeyCode{'x'}, KeyCode{'N'}, keys::Enter, KeyCode{'N'}, keys::Enter}) {
            recorder.key(k, stamp);
            stamp += 150000;
        }
    }
    recorder.end();
    return out.text();
}

// The board's processor time so far, in seconds, and its peak resident
// memory in KiB, from /proc.
struct ProcessUse {
    double cpu = 0;
    long peakKiB = 0;
};

ProcessUse processUse(long pid) {
    ProcessUse use;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is field 3,
    // utime 14 and stime 15.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> f((std::istream_iterator<std::string>(fields)), std::istream_iterator<std::string>());
    if (f.size() > 12)
        use.cpu = static_cast<double>(std::stoll(f[11]) + std::stoll(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) use.peakKiB = std::stol(line.substr(6));
    return use;
}

// Processor seconds the board's own replay of each recording takes here,
// one after another on one thread: read and sailed unseen, with no screen,
// as a post is (board/verify.h), nothing stored.
// With the races among them, each the board's one entry however often posted.
struct Replays {
    double seconds = 0;
    size_t races = 0;
};
Replays unseenReplays(long day, unsigned long salt, uint64_t first, uint64_t count, uint64_t every = 1) {
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    };
    std::set<std::string> races;
    double spent = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const std::string bytes = recording(day, salt, first + i * every);
        const double start = cpu();
        const auto read = board::readRecording(bytes);
        const auto* script = std::get_if<Script>(&read);
        const auto sailed =
            script ? board::sailRecording(*script, DEFAULT_MAX_STEPS) : std::variant<board::VerifiedRace, board::Refusal>();
        spent += cpu() - start;
        const auto* race = std::get_if<board::VerifiedRace>(&sailed);
        if (!script || !race) usage("a generated recording did not sail to the results");
        races.insert(race->key);
    }
    return {spent / static_cast<double>(count), races.size()};
}

double percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    Settings s = readSettings(argc, argv);
    if (s.replays > 0) {
        if (s.day < 0) usage("--replays needs --day");
        // Spread over every set-up and helm, as a run's posts are.
        const auto count = static_cast<uint64_t>(s.replays);
        const Replays r = unseenReplays(s.day, s.salt, static_cast<uint64_t>(std::max(0L, s.print)), count,
                                        std::max<uint64_t>(1, RACES / count));
        std::printf("unseen replay: %.3f ms\n", r.seconds * 1000);
        std::printf("races: %zu of %ld recordings\n", r.races, s.replays);
        return 0;
    }
    if (s.print >= 0) {
        if (s.day < 0) usage("--print needs --day");
        std::fputs(recording(s.day, s.salt, static_cast<uint64_t>(s.print)).c_str(), stdout);
        return 0;
    }
    if (s.get.empty() && s.day < 0) {
        httplib::Client probe(s.host, s.ports[0]);
        const auto answer = probe.Get("/today");
        const std::string location = answer ? answer->get_header_value("Location") : "";
        const auto slash = location.rfind('/');
        if (!answer || slash == std::string::npos) usage("the board did not name today's day at /today; give --day");
        s.day = std::stol(location.substr(slash + 1));
    }

    std::atomic<uint64_t> next{0};
    std::mutex merge;
    std::vector<double> latencies;
    std::map<std::string, long> outcomes;  // each status or failure, counted
    long good = 0;
    long replayed = 0;  // posts answered 200 or 201: each sailed by the board
    const ProcessUse before = s.pid ? processUse(s.pid) : ProcessUse{};
    const auto start = Steady::now();
    const auto deadline = start + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(s.seconds));

    std::vector<std::thread> workers;
    for (int c = 0; c < s.connections; ++c) {
        workers.emplace_back([&, port = s.ports[static_cast<size_t>(c) % s.ports.size()]] {
            httplib::Client client(s.host, port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);  // a request is sent whole at once, never held back for an ack
            client.set_connection_timeout(10);
            client.set_read_timeout(30);
            std::vector<double> mine;
            std::map<std::string, long> seen;
            long mineGood = 0, mineReplayed = 0;
            while (Steady::now() < deadline) {
                const uint64_t n = next++;
                const auto sent = Steady::now();
                const auto answer =
                    s.get.empty() ? client.Post("/api/days/" + std::to_string(s.day) + "/entries?name=load" +
                                                    std::to_string(n),
                                                recording(s.day, s.salt, n), "text/plain")
                                  : client.Get(s.get);
                mine.push_back(std::chrono::duration<double, std::milli>(Steady::now() - sent).count());
                if (!answer) {
                    ++seen["no answer: " + httplib::to_string(answer.error())];
                    continue;
                }
                ++seen[std::to_string(answer->status)];
                // A post is verified when the board took it as a new entry
                // with the result it sailed; a page when it came whole.
                const bool ok = s.get.empty() ? answer->status == 201 && answer->body.find("\"score\"") != std::string::npos
                                              : answer->status == 200 && !answer->body.empty();
                mineGood += ok;
                mineReplayed += answer->status == 200 || answer->status == 201;
            }
            const std::lock_guard<std::mutex> lock(merge);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
            for (const auto& [what, count] : seen) outcomes[what] += count;
            good += mineGood;
            replayed += mineReplayed;
        });
    }
    for (auto& w : workers) w.join();
    const double elapsed = std::chrono::duration<double>(Steady::now() - start).count();
    const ProcessUse after = s.pid ? processUse(s.pid) : ProcessUse{};

    std::sort(latencies.begin(), latencies.end());
    std::printf("%s at %d connections for %.1f s: %ld %s (%.0f a second), latency p50 %.2f ms, p99 %.2f ms\n",
                s.get.empty() ? ("posts of day " + std::to_string(s.day)).c_str() : ("GET " + s.get).c_str(),
                s.connections, elapsed, good, s.get.empty() ? "verified" : "whole", static_cast<double>(good) / elapsed,
                percentile(latencies, 0.5), percentile(latencies, 0.99));
    for (const auto& [what, count] : outcomes) std::printf("  %s: %ld\n", what.c_str(), count);
    // Its own share, so that what the machine spends on a post adds up.
    rusage own{};
    getrusage(RUSAGE_SELF, &own);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    std::printf("  load client: %.3f ms of processor time each\n",
                (seconds(own.ru_utime) + seconds(own.ru_stime)) * 1000 / static_cast<double>(std::max(good, 1L)));
    if (s.pid) {
        // A post of a race the day holds already costs the board its replay
        // too: a post's cost is the board's time over every post it sailed.
        const long sailed = s.get.empty() ? replayed : good;
        const double perRequest = (after.cpu - before.cpu) / static_cast<double>(std::max(sailed, 1L));
        std::printf("  board: %.3f ms of processor time each%s, peak resident memory %ld KiB\n", perRequest * 1000,
                    s.get.empty() ? " post it sailed (answered 201 or 200)" : "", after.peakKiB);
        if (s.get.empty()) {
            // Recordings spread over all those posted, as their races vary
            // with their number.
            constexpr uint64_t SAMPLE = 400;
            const uint64_t posted = next.load();
            const double unseen =
                unseenReplays(s.day, s.salt, 0, SAMPLE, std::max<uint64_t>(1, posted / SAMPLE)).seconds;
            std::printf("  the board's own replay of the same recordings, unseen: %.3f ms of processor time; "
                        "a post costs the board %.2f of them\n",
                        unseen * 1000, perRequest / unseen);
        }
    }
    return good > 0 ? 0 : 1;
}
