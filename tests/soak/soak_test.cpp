#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "debrief/debrief.h"
#include "flow/race.h"
#include "support/fingerprint.h"
#include "flow/trace.h"
#include "frontends/headless/headless_frontend.h"
#include "script/script.h"
#include "pc/text_sink.h"
#include "pc/transcript.h"
#include "script/recording.h"
#include "state/game.h"

// The soak: for a seed, a skipper who types whatever comes to hand plays a
// whole game, answering every question with a mix of good, refused and
// extreme answers and pressing keys at random moments of the race; what was
// typed is recorded as a headless script, which is played again.
// Every game must end with the results, with every value of its trace
// defined, in fewer than 5,000 race steps, and the script must replay it
// exactly: with every screen drawn, and unseen, with the screens left undrawn,
// to the same trace and debrief.
namespace {

constexpr int32_t MOST_STEPS = 5000;
constexpr int MOST_ENTRIES = 5000;  // a skipper still answering after this many has met a question that never ends

// Answers for each question: good ones, refused ones and extreme good ones.
struct Answers {
    std::vector<std::string> good, refused, extreme;
};

const std::vector<std::string> MALFORMED = {"",    "abc", "5x",  "1e",    "++1", "--2", ".",     "e5",
                                            "1,5", "1 2", " ",   "1e40",  "?",   "- 4", "0x10", "1.2.3"};

Answers answersFor(const std::string& prompt) {
    const auto has = [&](const char* text) { return prompt.find(text) != std::string::npos; };
    auto with = [](std::vector<std::string> own) {
        own.insert(own.end(), MALFORMED.begin(), MALFORMED.end());
        return own;
    };
    if (has("1 TO 10"))
        return {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "7.5", " 3 ", "+4"},
                with({"0", "11", "-3", "0.4", "10.5", "32767", "-32768", "40000"}),
                {"1e1", "0.5", "10.4", "1.0E0", "000001"}};
    if (has("C OR B"))
        return {{"C", "c", "B", "b"}, with({"x", "cb", "CC", "Y", " c", "b "}), {"B", "c"}};
    if (has("40 TO 50"))
        return {{"40", "41", "42.5", "44", "45", "46", "47.25", "48", "49", "50", "4.5e1"},
                with({"39.9", "50.01", "0", "-45", "32767", "90", "1e30"}),
                {"40", "50", "40.0000", "5e1", "400e-1"}};
    if (has("1,2,3,4,5,6 OR 7"))
        return {{"1", "2", "3", "4", "5", "6", "7", "2.4", "6.5"},
                with({"0", "8", "-1", "0.4", "7.5", "32767", "100000"}),
                {"0.5", "7.4", "1e0", "7.0"}};
    if (has("Y OR N")) return {{"Y", "y", "N", "n"}, with({"yes", "no", "H", "x", "YN", " y"}), {"Y", "n"}};
    if (has("H OR L")) return {{"H", "h", "L", "l"}, with({"high", "low", "Y", "x", "HL", " h"}), {"H", "l"}};
    if (has("ANGLE"))
        return {{"0", "5", "10", "-10", "30", "90", "180", "7.5", "-2.5"},
                with({"32768", "-32769", "1e5", "32767.5"}),
                {"32767", "-32768", "32767.4", "-32768.4", "3.2767e4", "720", "-360"}};
    // A question the skipper does not know: everything it can say.
    Answers all;
    for (const char* known : {"1 TO 10", "C OR B", "40 TO 50", "1,2,3,4,5,6 OR 7", "Y OR N", "H OR L", "ANGLE"}) {
        const Answers a = answersFor(known);
        all.good.insert(all.good.end(), a.good.begin(), a.good.end());
        all.refused.insert(all.refused.end(), a.refused.begin(), a.refused.end());
        all.extreme.insert(all.extreme.end(), a.extreme.begin(), a.extreme.end());
    }
    return all;
}

const std::vector<KeyCode> RACE_KEYS = {'x',        ' ',       'y',         'n',        'Y',       'H',
                                        '5',        '#',       keys::Enter, keys::Escape, keys::Tab, keys::Backspace,
                                        keys::Up,   keys::Down, keys::Left,  keys::Right, keys::F1,  keys::F12};

// The frontend of the skipper: it types at every question and now and then
// presses keys while the race runs.
class Skipper : public Frontend {
public:
    Skipper(const Game& g, uint32_t seed) : game_(g), random_(seed ^ 0x5ea5ea5eu) {}

    const std::set<std::string>& questions() const { return questions_; }

    void show(Machine& pc, Wait wait) override {
        // Keys stamped just after now: a read at this very moment must not see
        // them, just as it would not in the replay.
        if (wait != Wait::pause || game_.clock.stepCount < 1 || !chance(1, 40)) return;
        const int presses = chance(1, 5) ? 2 + pick(3) : 1;
        for (int k = 0; k < presses; ++k) press(pc, RACE_KEYS[pick(RACE_KEYS.size())], pc.clock.now() + 1 + pick(1000));
    }

    void pass(Machine&, Micros) override {}

    void awaitKey(Machine& pc) override {
        if (++entries_ > MOST_ENTRIES) throw RunEnded{5, "the skipper is still answering " + pc.awaitedInput()};
        const Micros at = pc.clock.now() + 1 + static_cast<Micros>(pick(3'000'000));
        questions_.insert(pc.awaitedInput());
        if (pc.awaitedInput() == "a key") {
            press(pc, chance(1, 2) ? keys::Enter : RACE_KEYS[pick(RACE_KEYS.size())], at);
            return;
        }
        const Answers a = answersFor(pc.awaitedInput());
        const int kind = pick(20);
        const std::vector<std::string>& from = kind < 12 ? a.good : kind < 17 ? a.refused : a.extreme;
        std::string answer = from[pick(from.size())];
        if (chance(1, 30)) answer = std::string(300, '9');  // beyond the longest entry
        if (chance(1, 8)) {
            // A slip of the finger, corrected.
            press(pc, 'q', at);
            press(pc, keys::Backspace, at);
        }
        for (const char c : answer) press(pc, static_cast<unsigned char>(c), at);
        press(pc, keys::Enter, at);
    }

    void tone(const Tone&) override {}

private:
    bool chance(int times, int outOf) { return pick(static_cast<size_t>(outOf)) < static_cast<size_t>(times); }
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    void press(Machine& pc, KeyCode key, Micros stamp) { pc.keyboard.press(key, stamp); }

    const Game& game_;
    std::mt19937 random_;
    std::set<std::string> questions_;
    int entries_ = 0;
};

struct Outcome {
    int status = -1;
    std::string message;
    float steps = 0;
    int16_t finisher = 0;
    bool nullInTrace = false;
    uint64_t trace = 0, transcript = 0;
    std::string debrief;
    bool undrawn = false;  // the screens are as blank as before the game
};

// A game with its trace and debrief, and unless it is unseen, its transcript.
Outcome play(Game& g, Frontend& frontend, uint32_t seed) {
    g.pc.frontend = &frontend;
    g.pc.daySeed = seed;
    g.pc.stepLimit = MOST_STEPS;
    Fingerprint traced, transcribed;
    Transcript transcript(transcribed);
    if (frontend.showsScreens()) g.pc.transcript = &transcript;
    attachTrace(g, &traced);
    DebriefObserver debrief(seed);
    g.observer = &debrief;
    Outcome o;
    o.status = runGame(g);
    o.message = g.pc.endMessage;
    o.steps = g.clock.stepCount;
    o.finisher = g.outcome.finisher;
    o.nullInTrace = traced.nullSeen();
    o.trace = traced.hash();
    o.transcript = transcribed.hash();
    o.debrief = debriefJson(debrief.debrief());
    const Machine blank;
    o.undrawn = g.pc.graphics.pixels() == blank.graphics.pixels() && g.pc.text.rowText(1) == blank.text.rowText(1) &&
                g.pc.text.rowText(TextScreen::ROWS) == blank.text.rowText(TextScreen::ROWS);
    g.observer = nullptr;
    return o;
}

struct Soak {
    std::string script;
    std::set<std::string> questions;  // what the program waited for: "a key" or the prompt
    Outcome played, replayed, unseen;
    std::string scriptError;
};

Soak soak(uint32_t seed) {
    Soak s;
    {
        // What the skipper types is recorded as the program records a game.
        auto g = std::make_unique<Game>();
        StringSink recording;
        Recorder recorder(recording, seed);
        g->pc.keyboard.onPress = [&](KeyCode key, Micros stamp) { recorder.key(key, stamp); };
        Skipper skipper(*g, seed);
        s.played = play(*g, skipper, seed);
        recorder.end();
        s.script = recording.text();
        s.questions = skipper.questions();
    }
    const auto parsed = parseScript(s.script);
    if (const auto* e = std::get_if<ScriptError>(&parsed)) {
        s.scriptError = "line " + std::to_string(e->line) + ": " + e->message;
        return s;
    }
    const Script& script = std::get<Script>(parsed);
    auto g = std::make_unique<Game>();
    headless::HeadlessFrontend headless;
    pressScript(script, g->pc.keyboard);
    s.replayed = play(*g, headless, seed);
    auto unseen = std::make_unique<Game>();
    headless::HeadlessFrontend nothingSees(headless::Sight::unseen);
    pressScript(script, unseen->pc.keyboard);
    s.unseen = play(*unseen, nothingSees, seed);
    return s;
}

// The seeds to soak: KELVANO_SOAK_SEEDS="FIRST-LAST", or "all": 0 to 3599,
// the seeds of the hour, and every fourth race of the day from 9000 to 13000
// (the years about 2000 to 2035). By default every ninth seed of the hour
// and every fortieth day, so that the whole suite stays quick.
std::vector<uint32_t> seedsToSoak() {
    std::vector<uint32_t> seeds;
    const char* chosen = std::getenv("KELVANO_SOAK_SEEDS");
    const std::string range = chosen ? chosen : "";
    uint32_t first = 0, last = 3599, every = 9, everyDay = 40;
    if (range == "all") {
        every = 1;
        everyDay = 4;
    } else if (!range.empty()) {
        unsigned a = 0, b = 0;
        if (std::sscanf(range.c_str(), "%u-%u", &a, &b) != 2 || b < a) {
            ADD_FAILURE() << "KELVANO_SOAK_SEEDS must be FIRST-LAST or all, not " << range;
            return seeds;
        }
        for (uint32_t s = a; s <= b; ++s) seeds.push_back(s);
        return seeds;
    }
    for (uint32_t s = first; s <= last; s += every) seeds.push_back(s);
    for (uint32_t day = 9000; day <= 13000; day += everyDay) seeds.push_back(day);
    return seeds;
}

std::string keptScript(uint32_t seed, const std::string& script) {
    const std::string path = testing::TempDir() + "soak-seed-" + std::to_string(seed) + "-" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << script;
    return path;
}

TEST(Soak, EverySeedWithRandomAnswersEndsWithAFinisherAndReplaysFromItsScript) {
    const std::vector<uint32_t> seeds = seedsToSoak();
    std::vector<Soak> soaks(seeds.size());
    std::atomic<size_t> next{0};
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    std::vector<std::thread> crew;
    for (unsigned t = 0; t < threads; ++t)
        crew.emplace_back([&] {
            for (size_t k = next++; k < seeds.size(); k = next++) soaks[k] = soak(seeds[k]);
        });
    for (auto& c : crew) c.join();

    float mostSteps = 0;
    int failures = 0;
    for (size_t k = 0; k < seeds.size() && failures < 10; ++k) {
        const uint32_t seed = seeds[k];
        const Soak& s = soaks[k];
        const Outcome& p = s.played;
        const Outcome& u = s.unseen;
        const bool unseenAlike = u.status == p.status && u.trace == p.trace && u.debrief == p.debrief && u.undrawn;
        const bool good = p.status == 0 && p.finisher >= 1 && p.finisher <= YACHTS && !p.nullInTrace &&
                          p.steps < MOST_STEPS && s.scriptError.empty() && s.replayed.status == p.status &&
                          s.replayed.trace == p.trace && s.replayed.transcript == p.transcript &&
                          s.replayed.debrief == p.debrief && !p.undrawn && unseenAlike;
        mostSteps = std::max(mostSteps, p.steps);
        if (good) continue;
        ++failures;
        ADD_FAILURE() << "seed " << seed << ": status " << p.status << " (" << p.message << "), finisher " << p.finisher
                      << ", " << p.steps << " steps" << (p.nullInTrace ? ", a value that is not finite" : "")
                      << (s.scriptError.empty() ? "" : ", its script is refused at " + s.scriptError)
                      << (s.replayed.trace != p.trace || s.replayed.transcript != p.transcript ||
                                  s.replayed.debrief != p.debrief
                              ? ", the replay differs (status " + std::to_string(s.replayed.status) + ")"
                              : "")
                      << (p.undrawn ? ", the screens were left undrawn though seen" : "")
                      << (s.scriptError.empty() && !unseenAlike
                              ? std::string(", the unseen replay ") +
                                    (u.undrawn ? "differs (status " + std::to_string(u.status) + ")" : "drew the screens")
                              : "")
                      << "; the script: " << keptScript(seed, s.script);
    }
    std::printf("soaked %zu seeds, each also unseen, at most %.0f race steps\n", seeds.size(), mostSteps);

    // The skippers met every question of the game between them, and none they
    // do not know how to answer.
    std::set<std::string> met;
    for (const Soak& s : soaks) met.insert(s.questions.begin(), s.questions.end());
    for (const char* prompt : {"ENTER A NUMBER FROM 1 TO 10 :", "ENTER C OR B: ", "ENTER A NUMBER FROM 40 TO 50: ",
                               "ENTER 1,2,3,4,5,6 OR 7 ", "ENTER Y OR N ", "ENTER Y OR N  ", "ENTER H OR L ",
                               "ENTER ANGLE  "}) {
        const std::string awaited = "the prompt \"" + std::string(prompt) + "\"";
        EXPECT_EQ(met.count(awaited), 1u) << "no skipper met " << awaited;
        met.erase(awaited);
    }
    met.erase("a key");
    for (const std::string& unknown : met) ADD_FAILURE() << "the skippers met a question they do not know: " << unknown;
}

// A few of the skippers' scripts played by the program itself, from the command line.
TEST(Soak, TheProgramPlaysTheSkippersScriptsAsTheGameDid) {
    for (const uint32_t seed : {17u, 1234u, 3599u}) {
        const Soak s = soak(seed);
        ASSERT_EQ(s.played.status, 0) << s.played.message;
        const std::string script = keptScript(seed, s.script);
        const std::string trace = testing::TempDir() + "soak-trace-" + std::to_string(seed) + "-" + std::to_string(getpid()) + ".jsonl";
        const std::string command =
            std::string(KELVANO_BINARY) + " --headless --script " + script + " --trace " + trace + " --max-steps 5000";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(trace, std::ios::binary);
        std::ostringstream written;
        written << in.rdbuf();
        Fingerprint f;
        f.write(written.str());
        EXPECT_EQ(f.hash(), s.played.trace) << "seed " << seed << ": the program's trace differs from the game's";
        std::remove(trace.c_str());
        std::remove(script.c_str());
    }
}

}  // namespace
