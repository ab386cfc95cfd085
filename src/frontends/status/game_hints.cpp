#include "frontends/status/game_hints.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "frontends/status/ghost_hint.h"
#include "frontends/status/wait_hint.h"
#include "pc/machine.h"
#include "state/game.h"

namespace status {

namespace {

// Degrees as the player typed them: whole where they are, else to a tenth.
std::string degrees(float radians) {
    const double d = static_cast<double>(radians * DEG_PER_RAD);
    char text[32];
    if (std::fabs(d - std::round(d)) < 0.05) std::snprintf(text, sizeof text, "%.0f", d);
    else std::snprintf(text, sizeof text, "%.1f", d);
    return text;
}

std::string pointing(const Boat& b) { return "pointing angle " + degrees(b.pointingAngle) + " degrees"; }

std::string sailPower(const Boat& b) {
    static constexpr const char* names[] = {"",           "full sails",   "medium draft sails", "flat sails",
                                            "first reef", "second reef",  "third reef",         "fourth reef"};
    if (b.sailPower == 0) return "spinnaker up";
    if (b.sailPower < 0 || b.sailPower > 7) return "sail power " + std::to_string(b.sailPower);
    return "sail power " + std::to_string(b.sailPower) + ", " + names[b.sailPower];
}

// Where the reaching dialog steers the player: high is towards the wind, a
// positive offset on starboard tack and a negative one on port.
std::string steering(const Boat& b) {
    const long magnitude = std::lround(std::fabs(static_cast<double>(b.headingOffset * DEG_PER_RAD)));
    if (magnitude == 0) return "heading for the mark";
    const bool high = (b.headingOffset > 0) == (b.tack > 0);
    return "steering " + std::to_string(magnitude) + " degrees " + (high ? "high" : "low") + " of the mark";
}

// A question of the game: its prompt and, where one prompt asks several, the
// line it asks with; the value it changes, what it takes, what was wanted.
struct Question {
    std::string_view prompt;
    std::string_view question;  // empty: any
    std::string (*now)(const Boat& player);
    std::string_view takes;
    std::string_view wanted;
};

std::string nothing(const Boat&) { return {}; }
std::string pointingNow(const Boat& b) { return b.pointingAngle > 0 ? "now " + pointing(b) : std::string(); }
std::string sailNow(const Boat& b) { return "now " + sailPower(b); }
std::string tackNow(const Boat& b) { return b.tack < 0 ? "now on port tack" : "now on starboard tack"; }
std::string trimNow(const Boat& b) { return "now " + pointing(b) + ", " + sailPower(b); }
std::string steeringNow(const Boat& b) { return "now " + steering(b); }

constexpr std::string_view YES_OR_NO = "Y or N";

constexpr Question QUESTIONS[] = {
    {"ENTER A NUMBER FROM 1 TO 10 :", "", nothing, "1 is easy, 10 is hard", "a whole number from 1 to 10"},
    {"ENTER C OR B: ", "", nothing, "C: committee boat end, B: buoy end", "C or B"},
    {"ENTER A NUMBER FROM 40 TO 50: ", "", pointingNow, "40 to 50 degrees off the wind", "a number from 40 to 50"},
    {"ENTER 1,2,3,4,5,6 OR 7 ", "", sailNow, "1 (full sails) to 7 (fourth reef)", "a whole number from 1 to 7"},
    {"ENTER Y OR N ", "WANT TO TACK?", tackNow, YES_OR_NO, YES_OR_NO},
    {"ENTER Y OR N ", "OR SAIL POWER?", trimNow, YES_OR_NO, YES_OR_NO},
    {"ENTER Y OR N ", "WANT SPINNAKER?", sailNow, YES_OR_NO, YES_OR_NO},
    {"ENTER Y OR N ", "HEAD DIRECTLY FOR MARK?", steeringNow, YES_OR_NO, YES_OR_NO},
    {"ENTER Y OR N  ", "", sailNow, YES_OR_NO, YES_OR_NO},
    {"ENTER H OR L ", "", steeringNow, "H: higher, towards the wind; L: lower", "H or L"},
    {"ENTER ANGLE  ", "", steeringNow, "whole degrees off the mark, 0 heads for it", "a whole number"},
};

bool blank(const std::string& row) { return row.find_first_not_of(' ') == std::string::npos; }

std::string trimmed(std::string row) {
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

// The entry's prompt, out of the machine's name for what it awaits: the prompt "ENTER Y OR N ".
std::string promptOf(const Machine& pc) {
    const std::string& awaited = pc.awaitedInput();
    const size_t first = awaited.find('"'), last = awaited.rfind('"');
    if (first == std::string::npos || last <= first) return {};
    return awaited.substr(first + 1, last - first - 1);
}

// The line the game asks with: the nearest above the prompt's row that is
// neither an earlier answer to the same prompt nor the number entry's complaint.
std::string questionOf(const Machine& pc, const std::string& prompt) {
    for (int row = pc.text.row() - 1; row >= 1; --row) {
        const std::string text = pc.text.rowText(row);
        if (blank(text) || text.starts_with(prompt) || text.starts_with("?Redo from start")) continue;
        return trimmed(text);
    }
    return {};
}

std::string ordinal(int place) {
    static const char* const suffix[] = {"th", "st", "nd", "rd"};
    const int last = place % 10;
    return std::to_string(place) + ((place / 10) % 10 != 1 && last >= 1 && last <= 3 ? suffix[last] : suffix[0]);
}

bool raceRuns(const Game& g) { return g.clock.stepCount > 0 && g.outcome.finisher == 0; }

}  // namespace

std::string dialogHelp(const Game& g, std::string_view prompt, std::string_view question, bool refused) {
    for (const Question& q : QUESTIONS) {
        if (q.prompt != prompt || !(q.question.empty() || q.question == question)) continue;
        const std::string now = q.now(g.yacht(1));
        if (refused) return joinedParts(std::array{"not taken: it takes " + std::string(q.wanted), now});
        return joinedParts(std::array{now, "takes " + std::string(q.takes)});
    }
    return {};
}

std::string resultsWords(const Game& g) {
    // A competitor level with the player counts as beaten, as the results say.
    const int place = YACHTS - g.outcome.boatsBeaten;
    const long minutes = std::lround((static_cast<double>(g.clock.clockHours) - g.clock.startHour) * 60.0);
    return joinedParts(std::array{ordinal(place) + " of " + std::to_string(YACHTS),
                              "race " + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min"});
}

void GameHints::watch(const Game* g) {
    game_ = g;
    said_.clear();
    prompt_.clear();
    question_.clear();
}

void GameHints::begin(const Machine& pc, Wait wait) {
    wait_ = wait;
    said_.clear();
    if (!game_) return;
    const Game& g = *game_;
    if (wait != Wait::line) {
        prompt_.clear();
        question_.clear();
        if (g.outcome.finisher != 0) said_ = resultsWords(g);
        return;
    }
    std::string prompt = promptOf(pc), question = questionOf(pc, prompt);
    const bool refused = prompt == prompt_ && question == question_;
    said_ = dialogHelp(g, prompt, question, refused);
    prompt_ = std::move(prompt);
    question_ = std::move(question);
}

void GameHints::note(StatusLine& line, const Machine& pc, HintKeys keys) const {
    line.setHint(StatusLine::Part::game, said_);
    // A replay's keys come by themselves: the plain hint names the day it replays.
    const bool live = !pc.keyboard.locked();
    std::string words;
    if (wait_ == Wait::end) words = keys.atTheEnd;
    else if (live && wait_ == Wait::pause && game_ && raceRuns(*game_) && !keyWaitsForTheHelm(pc))
        words = keys.tapped ? "tap: take the helm" : "any key: take the helm";
    else if (live && keys.tapped && wait_ == Wait::key) words = "tap go on";
    else if (live && keys.tapped && wait_ == Wait::line) words = "tap your answer, then Enter";
    else words = waitHint(pc, wait_);
    line.setHint(StatusLine::Part::keys, std::move(words));
    noteGhost(line, pc);
}

}  // namespace status
