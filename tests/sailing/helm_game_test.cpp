#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "game_run.h"
#include "state/constants.h"
#include "support/set_up.h"

namespace {

// The set-up of a game, starting at the committee boat end.
std::string setUp(int seed) { return "seed " + std::to_string(seed) + "\n" + setUpScript(5, "C"); }

// A key pressed at a moment of the race, then the typed answers.
std::string pressAt(const std::string& seconds, std::initializer_list<const char*> answers) {
    std::string s = "wait " + seconds + "\nkey x\n";
    for (const char* a : answers) s += std::string(*a ? "line " : "line") + a + "\n";
    return s;
}

// The race of a day played without a key during it.
const GameRun& race(int seed) {
    static std::map<int, GameRun> runs;
    auto found = runs.find(seed);
    if (found == runs.end()) found = runs.emplace(seed, playScript(setUp(seed))).first;
    return found->second;
}

const std::string OBSERVATIONS = "    *** OBSERVATIONS";
const std::string INSTRUMENTS = "      *** INSTRUMENTS";
const std::string RESULTS = "    RESULTS";

// A step of one of a few days' races where something holds, looked for in the
// race without keys. The key that opens a dialog in that step is pressed while
// the observations of the step before are shown.
struct Moment {
    int seed = 0;
    int step = 0;
    const GameRun& quiet() const { return race(seed); }
    std::string script(std::initializer_list<const char*> answers) const {
        return setUp(seed) + pressAt(quiet().panelTime(OBSERVATIONS, step - 1), answers);
    }
};

Moment find(const std::function<bool(const GameRun&, int)>& holds) {
    for (int seed : {1234, 7, 2024, 31, 555}) {
        const GameRun& run = race(seed);
        for (int n = 2; n < run.lastStep(); ++n)
            if (holds(run, n)) return {seed, n};
    }
    return {};
}

// The close-hauled heading on a tack.
float closeHauled(float windDirection, float pointingAngle, int tack) {
    float h = pointingAngle + windDirection;
    if (h > TWO_PI) h = h - TWO_PI;
    if (tack > 0) h = windDirection - pointingAngle;
    if (h < 0) h = h + TWO_PI;
    return h;
}

// A heading from a bearing and an offset, brought into one turn as the laying rule does.
float laidHeading(float bearing, float offset) {
    float h = offset + bearing;
    if (h < 0) h = h + TWO_PI;
    if (h > TWO_PI) h = h - TWO_PI;
    if (h > TWO_PI) h = h - TWO_PI;
    return h;
}

float windAt(const GameRun& run, int step) {
    for (const Json& j : run.trace)
        if (j.at("type") == "step" && j.at("n").get<int>() == step) return j.at("wind").at("trueWindDirection").get<float>();
    return -1;
}

// The player beats in this step and makes no tack of the game's own.
bool beatsFreely(const GameRun& run, int n) {
    const Json* t = run.turn(n, 1);
    return t && !t->at("work").at("laid").get<bool>() && t->at("after").at("tack").get<int>() == t->at("before").at("tack").get<int>();
}

// The player lays the mark with this tack in this step and the next, on the
// same leg, with the true wind angle the dialog sees on one side of 80 degrees.
std::function<bool(const GameRun&, int)> reaches(int tack, bool spinnakerOffered) {
    return [=](const GameRun& run, int n) {
        const Json* before = run.turn(n - 1, 1);
        const Json* t = run.turn(n, 1);
        const Json* next = run.turn(n + 1, 1);
        if (!before || !t || !next) return false;
        for (const Json* u : {t, next})
            if (!u->at("work").at("laid").get<bool>() || u->at("work").at("reached").get<bool>() || u->at("after").at("tack").get<int>() != tack) return false;
        return t->at("after").at("leg").get<int>() == next->at("after").at("leg").get<int>() &&
               (before->at("work").at("playerTrueWindAngle").get<int>() >= 80) == spinnakerOffered;
    };
}

std::string rowText(const Json& screen, int row) { return screen.at("rows").at(static_cast<size_t>(row - 1)).get<std::string>(); }
bool rowBegins(const Json& screen, int row, const std::string& text) { return rowText(screen, row).rfind(text, 0) == 0; }

TEST(HelmInTheRace, RaceWithoutKeysOpensNoDialogAndEndsWithTheResults) {
    const GameRun& run = race(1234);
    ASSERT_EQ(run.status, 0);
    ASSERT_NE(run.results(), nullptr);
    for (const Json& j : run.trace) {
        if (j.at("type") == "turn") {
            EXPECT_EQ(j.at("work").at("dialog"), "none");
        }
    }
}

TEST(HelmInTheRace, TackTakesEffectInTheSameStepWithThePenalty) {
    const Moment m = find(beatsFreely);
    ASSERT_GT(m.step, 1);
    const GameRun run = playScript(m.script({"y", "n"}));
    ASSERT_EQ(run.status, 0);
    const int n = m.step;
    const Json& t = *run.turn(n, 1);
    EXPECT_EQ(t.at("work").at("dialog"), "tack");
    const int tack = t.at("before").at("tack").get<int>();
    EXPECT_EQ(t.at("after").at("tack").get<int>(), -tack);
    EXPECT_EQ(t.at("after").at("lastTackTime").get<float>(), run.clockAt(n));  // the performance is slowed for this step
    EXPECT_EQ(t.at("after").at("heading").get<float>(), closeHauled(windAt(run, n), t.at("after").at("pointingAngle").get<float>(), -tack));
    // Until the key is read the race is the one without it.
    EXPECT_EQ((*run.turn(n - 1, 1)).at("after").at("heading").get<float>(), (*m.quiet().turn(n - 1, 1)).at("after").at("heading").get<float>());
    const Json& next = *run.turn(n + 1, 1);
    EXPECT_EQ(next.at("work").at("dialog"), "none");
    EXPECT_LT(next.at("before").at("lastTackTime").get<float>(), run.clockAt(n + 1));

    const auto asked = run.entriesAfter("ENTER Y OR N ");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0]->at("mode"), "text");
    EXPECT_TRUE(rowBegins(*asked[0], 10, "WANT TO TACK? "));
    EXPECT_EQ(asked[0]->at("cursor").at(0).get<int>(), 11);
    EXPECT_EQ(asked[0]->at("cursor").at(1).get<int>(), 14);
    EXPECT_TRUE(rowBegins(*asked[1], 10, "CHANGE POINTING ANGLE "));
    EXPECT_TRUE(rowBegins(*asked[1], 11, "OR SAIL POWER? "));
}

TEST(HelmInTheRace, TackDialogSetsANewPointingAngleAndSailPowerAfterRefusals) {
    const Moment m = find(beatsFreely);
    ASSERT_GT(m.step, 1);
    const GameRun run = playScript(
        m.script({"yes", "Y N", "", "N", "YES", "", "y", "39", "50.5", "42", "0", "8", "7.5", "5"}));
    ASSERT_EQ(run.status, 0);
    const Json& t = *run.turn(m.step, 1);
    EXPECT_EQ(t.at("work").at("dialog"), "tack");
    EXPECT_EQ(t.at("after").at("tack").get<int>(), t.at("before").at("tack").get<int>());
    EXPECT_EQ(t.at("after").at("pointingAngle").get<float>(), 42.0f / DEG_PER_RAD);
    EXPECT_EQ(t.at("after").at("sailPower").get<int>(), 5);
    EXPECT_EQ(t.at("after").at("heading").get<float>(),
              closeHauled(windAt(run, m.step), 42.0f / DEG_PER_RAD, t.at("after").at("tack").get<int>()));

    const auto yesNo = run.entriesAfter("ENTER Y OR N ");
    ASSERT_EQ(yesNo.size(), 7u);  // four times the first question, three times the second
    EXPECT_TRUE(rowBegins(*yesNo[3], 11, "ENTER Y OR N yes "));
    EXPECT_TRUE(rowBegins(*yesNo[3], 12, "ENTER Y OR N Y N "));
    EXPECT_EQ(rowText(*yesNo[3], 13), std::string(40, ' ').replace(0, 12, "ENTER Y OR N"));
    EXPECT_TRUE(rowBegins(*yesNo[6], 12, "ENTER Y OR N YES "));
    const auto angles = run.entriesAfter("ENTER A NUMBER FROM 40 TO 50: ");
    ASSERT_EQ(angles.size(), 4u);  // the start's one and three here
    EXPECT_TRUE(rowBegins(*angles[3], 11, "ENTER A NUMBER FROM 40 TO 50: 39 "));
    EXPECT_TRUE(rowBegins(*angles[3], 12, "ENTER A NUMBER FROM 40 TO 50: 50.5 "));
    EXPECT_EQ(run.entriesAfter("ENTER 1,2,3,4,5,6 OR 7 ").size(), 5u);  // the start's one and four here
}

struct Offset {
    int tack;
    bool spinnakerOffered;
    const char* highOrLow;
    const char* degrees;
    float offset;
};

const Offset offsets[] = {
    {1, true, "H", "10", 10 / DEG_PER_RAD},
    {1, false, "l", "10", -10 / DEG_PER_RAD},
    {-1, true, "h", "10", -10 / DEG_PER_RAD},
    {-1, false, "L", "10", 10 / DEG_PER_RAD},
    {1, false, "h", "-10", -10 / DEG_PER_RAD},
    {-1, true, "l", "0", 0},
};

TEST(HelmInTheRace, HighOrLowActsFromTheNextStep) {
    for (const Offset& o : offsets) {
        SCOPED_TRACE(std::string(o.highOrLow) + " " + o.degrees + " on tack " + std::to_string(o.tack));
        const Moment m = find(reaches(o.tack, o.spinnakerOffered));
        ASSERT_GT(m.step, 1) << "no race has such a reach";
        // "n" to the sail power question keeps the sails; "n" to the spinnaker goes on to the sail power.
        const GameRun run = playScript(o.spinnakerOffered ? m.script({"n", "2", "n", o.highOrLow, o.degrees})
                                                          : m.script({"n", "n", o.highOrLow, o.degrees}));
        ASSERT_EQ(run.status, 0);
        const Json& t = *run.turn(m.step, 1);
        EXPECT_EQ(t.at("work").at("dialog"), "reaching");
        EXPECT_EQ(t.at("after").at("headingOffset").get<float>(), o.offset);
        EXPECT_EQ(t.at("after").at("sailPower").get<int>(), o.spinnakerOffered ? 2 : t.at("before").at("sailPower").get<int>());
        // This step's heading was laid before the dialog, with no offset yet.
        EXPECT_EQ(t.at("after").at("heading").get<float>(), laidHeading(t.at("work").at("bearing").get<float>(), 0));
        const Json& next = *run.turn(m.step + 1, 1);
        EXPECT_EQ(next.at("after").at("heading").get<float>(), laidHeading(next.at("work").at("bearing").get<float>(), o.offset));

        const auto first = run.entriesAfter(o.spinnakerOffered ? "ENTER Y OR N " : "ENTER Y OR N  ");
        ASSERT_FALSE(first.empty());
        if (o.spinnakerOffered)
            EXPECT_TRUE(rowBegins(*first[0], 2, "WANT SPINNAKER? "));
        else
            EXPECT_TRUE(rowBegins(*first[0], 3, "CHANGE SAIL POWER ? "));
        const auto highLow = run.entriesAfter("ENTER H OR L ");
        ASSERT_EQ(highLow.size(), 1u);
        EXPECT_TRUE(rowBegins(*highLow[0], 2, "HIGH OR LOW ? "));
        const auto degrees = run.entriesAfter("ENTER ANGLE  ");
        ASSERT_EQ(degrees.size(), 1u);
        EXPECT_TRUE(rowBegins(*degrees[0], 2, "HOW MANY DEGREES ? "));
    }
}

TEST(HelmInTheRace, SailPowerQuestionRefusesAllButOneLetter) {
    Moment m = find(reaches(1, false));
    if (!m.step) m = find(reaches(-1, false));
    ASSERT_GT(m.step, 1);
    const GameRun run = playScript(m.script({"yes", "Y N", "", "y", "9", "6", "N", "h", "5"}));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ((*run.turn(m.step, 1)).at("after").at("sailPower").get<int>(), 6);  // acts in this step's performance
    const auto asked = run.entriesAfter("ENTER Y OR N  ");
    ASSERT_EQ(asked.size(), 4u);
    const Json& shown = *asked[3];
    for (int row : {3, 7, 11, 15}) EXPECT_TRUE(rowBegins(shown, row, "CHANGE SAIL POWER ? ")) << "row " << row;
    EXPECT_TRUE(rowBegins(shown, 4, "ENTER Y OR N  yes "));
    EXPECT_TRUE(rowBegins(shown, 8, "ENTER Y OR N  Y N "));
    EXPECT_EQ(rowText(shown, 12), std::string(40, ' ').replace(0, 12, "ENTER Y OR N"));
    EXPECT_EQ(shown.at("cursor").at(0).get<int>(), 16);
    EXPECT_EQ(shown.at("cursor").at(1).get<int>(), 15);
}

TEST(HelmInTheRace, SpinnakerAnswerIsTakenOnceAndHeadingForTheMarkClearsTheOffset) {
    Moment m = find(reaches(1, true));
    if (!m.step) m = find(reaches(-1, true));
    ASSERT_GT(m.step, 1);
    // "yes" to the spinnaker changes nothing and is not asked again; the yacht is steered 20 degrees high.
    const std::string first = m.script({"yes", "n", "H", "20"});
    const GameRun once = playScript(first);
    ASSERT_EQ(once.status, 0);
    const Json& t = *once.turn(m.step, 1);
    EXPECT_EQ(t.at("after").at("sailPower").get<int>(), t.at("before").at("sailPower").get<int>());
    EXPECT_NE(t.at("after").at("headingOffset").get<float>(), 0.0f);
    EXPECT_EQ(once.entriesAfter("ENTER Y OR N ").size(), 2u);  // the spinnaker and the mark

    // In the next step "y" hoists the spinnaker at once and heads for the mark from the step after.
    const double gap = std::stod(once.panelTime(OBSERVATIONS, m.step)) -
                       std::stod(m.quiet().panelTime(OBSERVATIONS, m.step - 1));
    const GameRun twice = playScript(first + pressAt(std::to_string(gap), {"y", "y"}));
    ASSERT_EQ(twice.status, 0);
    const Json& u = *twice.turn(m.step + 1, 1);
    EXPECT_EQ(u.at("work").at("dialog"), "reaching");
    EXPECT_EQ(u.at("after").at("sailPower").get<int>(), 0);
    EXPECT_EQ(u.at("after").at("headingOffset").get<float>(), 0.0f);
    EXPECT_EQ(u.at("after").at("heading").get<float>(),
              laidHeading(u.at("work").at("bearing").get<float>(), t.at("after").at("headingOffset").get<float>()));
    const Json& later = *twice.turn(m.step + 2, 1);
    if (later.at("work").at("laid").get<bool>()) {
        EXPECT_EQ(later.at("after").at("heading").get<float>(), laidHeading(later.at("work").at("bearing").get<float>(), 0));
    }
}

TEST(HelmInTheRace, KeysAfterThePlayersLastTurnAreNeverRead) {
    const GameRun& quiet = race(1234);
    ASSERT_EQ(quiet.status, 0);
    // Pressed while the instruments of the last step show, and while the results show.
    for (const std::string& at : {quiet.panelTime(INSTRUMENTS, quiet.lastStep()), quiet.panelTime(RESULTS, 1)}) {
        ASSERT_FALSE(at.empty());
        const GameRun run = playScript(setUp(1234) + pressAt(at, {"y"}));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.traceText, quiet.traceText);
    }
}

}  // namespace
