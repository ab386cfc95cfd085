#pragma once

// A player at a live frontend, in-process: types the set-up answers and
// answers every dialog a moment after it asks, and presses keys while the
// race's pauses run, at the times a test chooses.

#include <map>
#include <string>
#include <vector>

#include "flow/race.h"
#include "flow/trace.h"
#include "pc/frontend.h"
#include "frontends/headless/headless_frontend.h"
#include "pc/text_sink.h"
#include "script/script.h"
#include "pc/transcript.h"
#include "state/game.h"

class Player : public Frontend {
public:
    // Where, in a pause of the race, a key arrives.
    enum class When { atStart, inTheMiddle, atTheEnd };
    struct RaceKey {
        int pause;  // counted from 1 over the pauses of the race
        When when;
        KeyCode key;
    };

    Player(const Game& g, std::vector<RaceKey> raceKeys, std::string difficulty = "5")
        : game_(g), raceKeys_(std::move(raceKeys)), setUpAnswers_{std::move(difficulty), "b", "45", "1"} {}

    int dialogsAnswered = 0;

    void show(Machine&, Wait wait) override {
        pausing_ = wait == Wait::pause && game_.clock.stepCount >= 1;
        if (pausing_) ++racePauses_;
    }
    void pass(Machine& pc, Micros until) override {
        // Only the time of the pause itself, not the waits that follow it.
        if (!pausing_) return;
        pausing_ = false;
        const Micros start = pc.clock.now();
        for (const RaceKey& k : raceKeys_) {
            if (k.pause != racePauses_) continue;
            const Micros stamp = k.when == When::atStart       ? start + 1
                                 : k.when == When::inTheMiddle ? start + (until - start) / 2
                                                               : until - 1;
            pc.keyboard.press(k.key, stamp);
        }
    }
    // After a moment's thought, the answer the prompt asks for.
    void awaitKey(Machine& pc) override {
        const std::string& prompt = pc.awaitedInput();
        Micros t = pc.clock.now() + 380'017;
        const auto type = [&](const std::string& answer) {
            for (const char c : answer) pc.keyboard.press(static_cast<unsigned char>(c), t += 90'001);
            pc.keyboard.press(keys::Enter, t += 120'003);
        };
        if (prompt == "a key") {
            pc.keyboard.press(keys::Space, t);
        } else if (setUp_ < setUpAnswers_.size()) {
            type(setUpAnswers_[setUp_++]);
        } else {
            ++dialogsAnswered;
            // One refusal first, which the dialog asks again.
            if (prompt.find("Y OR N") != std::string::npos) type(refused_++ == 0 ? "Q" : "n");
            else if (prompt.find("H OR L") != std::string::npos) type("h");
            else if (prompt.find("ANGLE") != std::string::npos) type("5");
            else if (prompt.find("40 TO 50") != std::string::npos) type("44");
            else type("2");
        }
    }
    void tone(const Tone&) override {}

private:
    const Game& game_;
    std::vector<RaceKey> raceKeys_;
    std::vector<std::string> setUpAnswers_;  // difficulty, start end, pointing angle, sail power
    int racePauses_ = 0;
    bool pausing_ = false;
    size_t setUp_ = 0;
    int refused_ = 0;
};

// What a run of the game wrote: its transcript, its trace and its status.
struct Written {
    std::string transcript, trace;
    int status = 0;
};

// The game of `seed` on `frontend`, its keys already in the buffer or coming
// from the frontend.
inline Written runOn(Game& g, Frontend& frontend, uint32_t seed) {
    StringSink transcript, trace;
    Transcript t(transcript);
    g.pc.transcript = &t;
    attachTrace(g, &trace);
    g.pc.frontend = &frontend;
    g.pc.daySeed = seed;
    if (g.pc.stepLimit == 0) g.pc.stepLimit = 2000;
    Written w;
    w.status = runGame(g);
    attachTrace(g, nullptr);
    w.transcript = transcript.text();
    w.trace = trace.text();
    return w;
}

// The recorded script's keys in a fresh game's buffer; its seed.
inline uint32_t pressRecording(Game& g, const std::string& recording) {
    const auto parsed = parseScript(recording);
    if (const auto* e = std::get_if<ScriptError>(&parsed))
        throw std::runtime_error("line " + std::to_string(e->line) + ": " + e->message);
    const Script& s = std::get<Script>(parsed);
    pressScript(s, g.pc.keyboard);
    return s.seed.value_or(0);
}

// The last text screen of a transcript, its rows as one string.
inline std::string lastTextScreen(const std::string& transcript) {
    const size_t at = transcript.rfind("\"mode\":\"text\"");
    if (at == std::string::npos) return {};
    const size_t rows = transcript.find("\"rows\":", at);
    return transcript.substr(rows, transcript.find(']', rows) - rows);
}
