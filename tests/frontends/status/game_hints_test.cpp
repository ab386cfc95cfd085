/*
 * Plays a whole seeded game in-process through a scripted frontend and checks the status lines
 * recorded; other tests set a game's fields by hand and check the hint words alone. During play,
 * show begins a wait in the hints and records its line, awaitKey feeds in the answers, and pass
 * presses the one key that asks for the helm. The records lie in seen in the order they were made,
 * and the tests find theirs by prompt, by words or by place.
 */
#include "frontends/status/game_hints.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "flow/race.h"
#include "pc/machine.h"
#include "state/game.h"

namespace {

using status::GameHints;
using status::StatusLine;

// A live frontend's status line, in-process: the hint at each wait, and a
// player who answers every question, once wrongly first, and takes the helm
// once in the race.
class Watcher : public Frontend {
public:
    explicit Watcher(const Game& g) { hints.watch(&g); }

    struct Seen {
        Wait wait;
        std::string prompt;  // of a line entry
        std::string line;    // the status line
    };
    std::vector<Seen> seen;
    GameHints hints;
    StatusLine line;
    int racePauses = 0;

    void show(Machine& pc, Wait wait) override {
        hints.begin(pc, wait);
        look(pc, wait);
    }
    void pass(Machine& pc, Micros until) override {
        // Only passes in a pause while the game polls keys are counted, because || stops before
        // the increment otherwise. The third makes racePauses 3 and goes on; the fourth makes it 4
        // and returns, so the key is pressed just once in a game.
        if (wait_ != Wait::pause || !pc.pollsKeys() || ++racePauses != 3) return;
        // Timed just before the pause ends, and pressed before the look so that the new line
        // already takes the key into account.
        pc.keyboard.press('x', until - 1);
        look(pc, Wait::pause);
    }
    void awaitKey(Machine& pc) override {
        const std::string& prompt = pc.awaitedInput();
        // The keys are timed ahead of the clock, and type moves t on by 10 for each: the answer
        // "5" puts the 5 at now + 1010 and Enter at now + 1020.
        Micros t = pc.clock.now() + 1000;
        const auto type = [&](const std::string& answer) {
            for (const char c : answer) pc.keyboard.press(static_cast<unsigned char>(c), t += 10);
            pc.keyboard.press(keys::Enter, t += 10);
        };
        if (prompt == "a key") return pc.keyboard.press(keys::Space, t);
        // Each question answered wrongly once, then rightly.
        const bool first = prompt != lastPrompt_;
        // Set only after first is worked out. The comparison is with the question just before, so
        // the prompt for 1 to 10 gets "0" and then, asked again, "5"; once another question has
        // come between, it is answered wrongly again.
        lastPrompt_ = prompt;
        const auto answer = [&](const char* wrong, const char* right) { type(first ? wrong : right); };
        if (prompt.find("1 TO 10") != std::string::npos) answer("0", "5");
        else if (prompt.find("C OR B") != std::string::npos) answer("x", "b");
        else if (prompt.find("40 TO 50") != std::string::npos) answer("fifty", "44");
        else if (prompt.find("1,2,3") != std::string::npos) answer("9", "2");
        else if (prompt.find("Y OR N") != std::string::npos) answer("Q", "n");
        else if (prompt.find("H OR L") != std::string::npos) answer("z", "h");
        else type("5");
    }
    void tone(const Tone&) override {}

private:
    void look(const Machine& pc, Wait wait) {
        wait_ = wait;
        hints.note(line, pc, {.tapped = false, .atTheEnd = "Enter: another day"});
        seen.push_back({wait, wait == Wait::line ? pc.awaitedInput() : "", line.shown()});
    }
    Wait wait_ = Wait::pause;
    std::string lastPrompt_;
};

// Both objects are on the heap so that their addresses stay the same when play returns: the
// machine points at the watcher, and the watcher was given the game. The game comes first because
// members are initialised in order and the watcher's initialiser uses *game.
struct Played {
    std::unique_ptr<Game> game = std::make_unique<Game>();
    std::unique_ptr<Watcher> watcher = std::make_unique<Watcher>(*game);
    int status = 0;
};

Played play(uint32_t seed) {
    Played p;
    p.game->pc.frontend = p.watcher.get();
    p.game->pc.daySeed = seed;
    p.game->pc.stepLimit = 2000;
    p.status = runGame(*p.game);
    return p;
}

// The status lines shown at the waits for one prompt, in order.
std::vector<std::string> linesAt(const Played& p, const std::string& prompt) {
    std::vector<std::string> lines;
    for (const auto& s : p.watcher->seen)
        if (s.prompt == "the prompt \"" + prompt + "\"") lines.push_back(s.line);
    return lines;
}

// The two escapes are the UTF-8 bytes of a middle dot; the blank after them also ends the escape,
// which would take in a following hex digit.
constexpr const char* ANSWER = " \xC2\xB7 type your answer, then Enter";

TEST(GameHints, EachSetUpQuestionSaysWhatItTakesAndAfterARefusalWhatWasWanted) {
    const Played p = play(1575);
    ASSERT_EQ(p.status, 0);
    struct Case {
        std::string prompt;
        std::vector<std::string> lines;
    } cases[] = {
        {"ENTER A NUMBER FROM 1 TO 10 :",
         {std::string("takes 1 is easy, 10 is hard") + ANSWER,
          std::string("not taken: it takes a whole number from 1 to 10") + ANSWER}},
        {"ENTER C OR B: ",
         {std::string("takes C: committee boat end, B: buoy end") + ANSWER,
          std::string("not taken: it takes C or B") + ANSWER}},
        // Before the first choice there is no pointing angle to tell.
        {"ENTER A NUMBER FROM 40 TO 50: ",
         {std::string("takes 40 to 50 degrees off the wind") + ANSWER,
          std::string("not taken: it takes a number from 40 to 50") + ANSWER}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = linesAt(p, c.prompt);
        // At least two entries are required before begin() + 2 is formed, which would otherwise
        // run past the end. Later askings of the same prompt are not compared.
        ASSERT_GE(lines.size(), 2u) << c.prompt;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), c.lines) << c.prompt;
    }
    const std::vector<std::string> sails = linesAt(p, "ENTER 1,2,3,4,5,6 OR 7 ");
    ASSERT_GE(sails.size(), 2u);
    EXPECT_EQ(sails[0], std::string("now sail power 1, full sails \xC2\xB7 takes 1 (full sails) to 7 (fourth reef)") + ANSWER);
    EXPECT_EQ(sails[1], std::string("not taken: it takes a whole number from 1 to 7 \xC2\xB7 now sail power 1, full sails") + ANSWER);
}

TEST(GameHints, TheRaceSaysHowToTakeTheHelmAndTheDialogWhatItChanges) {
    const Played p = play(1575);
    ASSERT_EQ(p.status, 0);
    const auto& seen = p.watcher->seen;
    // Before the race, a pause says nothing; in it, how to take the helm.
    EXPECT_EQ(seen.front().wait, Wait::pause);
    EXPECT_EQ(seen.front().line, "");
    // Here seen.size() stands for not found, which the two assertions below rule out before either
    // is used as an index. The loop keeps the first offer of the helm but the last line saying it
    // was taken.
    size_t firstTaking = seen.size(), taken = seen.size();
    for (size_t k = 0; k < seen.size(); ++k) {
        if (firstTaking == seen.size() && seen[k].line == "any key: take the helm") firstTaking = k;
        if (seen[k].line == "the helm is yours at your next turn") taken = k;
    }
    ASSERT_LT(firstTaking, seen.size());
    ASSERT_LT(taken, seen.size());
    EXPECT_LT(firstTaking, taken);
    for (size_t k = 0; k < firstTaking; ++k) EXPECT_NE(seen[k].line, "any key: take the helm");
    // The key opens a dialog at the player's next turn, whose question tells the value it changes.
    ASSERT_LT(taken + 2, seen.size());
    const Watcher::Seen& asked = seen[taken + 1];
    EXPECT_EQ(asked.wait, Wait::line);
    EXPECT_TRUE(std::regex_match(asked.line, std::regex("now .+ \xC2\xB7 takes .+ \xC2\xB7 type your answer, then Enter")))
        << asked.line;
    const Watcher::Seen& again = seen[taken + 2];
    EXPECT_EQ(again.prompt, asked.prompt);
    EXPECT_TRUE(std::regex_match(again.line, std::regex("not taken: it takes .+ \xC2\xB7 now .+ \xC2\xB7 type your answer, then Enter")))
        << again.line;
}

TEST(GameHints, TheResultsGiveThePlaceAndTheRaceTime) {
    const Played p = play(1575);
    ASSERT_EQ(p.status, 0);
    const Watcher::Seen& last = p.watcher->seen.back();
    EXPECT_EQ(last.wait, Wait::end);
    const Game& g = *p.game;
    EXPECT_EQ(last.line, status::resultsWords(g) + " \xC2\xB7 Enter: another day");
    EXPECT_TRUE(std::regex_match(status::resultsWords(g), std::regex("[1-6](st|nd|rd|th) of 6 \xC2\xB7 race [0-9]+ h [0-9]+ min")));
    // The results' pauses say it too, and no longer how to take the helm.
    const Watcher::Seen& before = p.watcher->seen[p.watcher->seen.size() - 2];
    EXPECT_EQ(before.wait, Wait::pause);
    EXPECT_EQ(before.line, status::resultsWords(g));
}

TEST(GameHints, ResultsWordsCountALevelCompetitorAsBeatenAndTheRaceFromTheStart) {
    struct Case {
        // The place is 6 less this count: 5 beaten gives 1st, 0 gives 6th.
        int16_t beaten;
        // The race time is this less startHour, rounded to the minute: 13.06 - 10 = 3.06 h, or 3 h
        // 3.6 min, shown as 3 h 4 min.
        float clockHours;
        std::string words;
    } cases[] = {
        {5, 10.9f, "1st of 6 \xC2\xB7 race 0 h 54 min"},
        {4, 11.4f, "2nd of 6 \xC2\xB7 race 1 h 24 min"},
        {3, 12.0f, "3rd of 6 \xC2\xB7 race 2 h 0 min"},
        {0, 13.06f, "6th of 6 \xC2\xB7 race 3 h 4 min"},
    };
    for (const Case& c : cases) {
        Game g;
        g.clock.startHour = 10;
        g.outcome.boatsBeaten = c.beaten;
        g.clock.clockHours = c.clockHours;
        EXPECT_EQ(status::resultsWords(g), c.words);
    }
}

TEST(GameHints, TheReachingDialogTellsTheSteeringAndTheSpinnaker) {
    Game g;
    Boat& me = g.yacht(1);
    me.tack = 1;
    me.sailPower = 0;
    // Angles are held in radians, so degrees are divided by DEG_PER_RAD.
    me.pointingAngle = 42.5f / DEG_PER_RAD;
    me.headingOffset = 10 / DEG_PER_RAD;
    struct Case {
        // The prompt alone does not settle the help: "ENTER Y OR N " stands here with three
        // questions, and each tells a different value.
        std::string prompt, question;
        bool refused;
        std::string help;
    } cases[] = {
        {"ENTER Y OR N ", "WANT SPINNAKER?", false, "now spinnaker up \xC2\xB7 takes Y or N"},
        {"ENTER Y OR N ", "HEAD DIRECTLY FOR MARK?", false, "now steering 10 degrees high of the mark \xC2\xB7 takes Y or N"},
        {"ENTER Y OR N ", "OR SAIL POWER?", true, "not taken: it takes Y or N \xC2\xB7 now pointing angle 42.5 degrees, spinnaker up"},
        {"ENTER H OR L ", "HIGH OR LOW ?", false, "now steering 10 degrees high of the mark \xC2\xB7 takes H: higher, towards the wind; L: lower"},
        {"ENTER ANGLE  ", "HOW MANY DEGREES ?", true, "not taken: it takes a whole number \xC2\xB7 now steering 10 degrees high of the mark"},
        {"SOMETHING ELSE", "", false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(status::dialogHelp(g, c.prompt, c.question, c.refused), c.help) << c.question;
    // With the offset still at 10 degrees, the other tack turns high of the mark into low.
    me.tack = -1;
    EXPECT_EQ(status::dialogHelp(g, "ENTER Y OR N ", "WANT TO TACK?", false), "now on port tack \xC2\xB7 takes Y or N");
    EXPECT_EQ(status::dialogHelp(g, "ENTER ANGLE  ", "HOW MANY DEGREES ?", false),
              "now steering 10 degrees low of the mark \xC2\xB7 takes whole degrees off the mark, 0 heads for it");
}

TEST(GameHints, OnATouchScreenTheHelmIsTakenByATap) {
    Game g;
    GameHints hints;
    hints.watch(&g);
    // A pause offers the helm once the game polls keys, so a step count and a first pollKey stand
    // in for a race under way.
    g.clock.stepCount = 3;
    g.pc.pollKey();
    StatusLine line;
    hints.begin(g.pc, Wait::pause);
    hints.note(line, g.pc, {.tapped = true, .atTheEnd = ""});
    EXPECT_EQ(line.shown(), "tap: take the helm");
    hints.note(line, g.pc, {});
    EXPECT_EQ(line.shown(), "any key: take the helm");
    // The ghost's part goes between the game's and the keys'.
    line.setHint(StatusLine::Part::ghost, "ghost 2 min ahead");
    EXPECT_EQ(line.shown(), "ghost 2 min ahead \xC2\xB7 any key: take the helm");
}

}  // namespace
