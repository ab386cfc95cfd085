#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "helm/game_run.h"
#include "state/constants.h"

namespace {

// The set-up of a game: the difficulty, a key for each of the forecast, the
// tide, the wind data and the chart, the committee boat end, a pointing angle
// of 45 degrees and full sails.
std::string setUp(int seed) {
    return "seed " + std::to_string(seed) +
           "\nline 5\nkey\nkey\nkey\nkey\nline C\nline 45\nline 1\n";
}

// The player presses a key while the observations of a step are on the
// screen, and types the answers: the dialog opens in the next step.
std::string interrupt(const std::string& atTime, std::initializer_list<const char*> answers) {
    std::string s = "wait " + atTime + "\nkey x\n";
    for (const char* a : answers) s += std::string(*a ? "line " : "line") + a + "\n";
    return s;
}

const GameRun& baseline(int seed) {
    static std::map<int, GameRun> runs;
    auto found = runs.find(seed);
    if (found == runs.end()) found = runs.emplace(seed, playScript(setUp(seed))).first;
    return found->second;
}

// The close-hauled heading on a tack.
float closeHauled(float windDirection, float pointingAngle, int tack) {
    float h = pointingAngle + windDirection;
    if (h > TWO_PI) h = h - TWO_PI;
    if (tack > 0) h = windDirection - pointingAngle;
    if (h < 0) h = h + TWO_PI;
    return h;
}

float windAt(const GameRun& run, int step) {
    for (const Json& j : run.trace)
        if (j["type"].text == "step" && j["n"].asInt() == step) return j["wind"]["trueWindDirection"].asFloat();
    return -1;
}

// The first step after the first at which the player beats and is offered the tack dialog.
int firstBeatingStep(const GameRun& run, int from = 2) {
    for (int n = from; n <= run.lastStep(); ++n) {
        const Json* t = run.turn(n, 1);
        if (t && !(*t)["work"]["laid"].flag && (*t)["after"]["tack"].asInt() == (*t)["before"]["tack"].asInt()) return n;
    }
    return 0;
}

constexpr int SEED = 1234;

TEST(HelmInTheRace, RaceWithoutKeysEndsWithTheResults) {
    const GameRun& run = baseline(SEED);
    ASSERT_EQ(run.status, 0);
    ASSERT_NE(run.results(), nullptr);
    for (const Json& j : run.trace) {
        if (j["type"].text == "turn") {
            EXPECT_EQ(j["work"]["dialog"].text, "none");
        }
    }
}

TEST(HelmInTheRace, TackTakesEffectInTheSameStepWithThePenalty) {
    const GameRun& base = baseline(SEED);
    const int n = firstBeatingStep(base);
    ASSERT_GT(n, 1);
    const GameRun run = playScript(setUp(SEED) + interrupt(base.panelTime("    *** OBSERVATIONS", n - 1), {"y", "n"}));
    ASSERT_EQ(run.status, 0);
    const Json& t = *run.turn(n, 1);
    EXPECT_EQ(t["work"]["dialog"].text, "tack");
    const int tack = t["before"]["tack"].asInt();
    EXPECT_EQ(t["after"]["tack"].asInt(), -tack);
    EXPECT_EQ(t["after"]["lastTackTime"].asFloat(), run.clockAt(n));  // the performance is slowed for this step
    EXPECT_EQ(t["after"]["heading"].asFloat(), closeHauled(windAt(run, n), t["after"]["pointingAngle"].asFloat(), -tack));
    // The step before is the same as without the key.
    EXPECT_EQ((*run.turn(n - 1, 1))["after"]["heading"].asFloat(), (*base.turn(n - 1, 1))["after"]["heading"].asFloat());
    const Json& next = *run.turn(n + 1, 1);
    EXPECT_EQ(next["work"]["dialog"].text, "none");
    EXPECT_LT(next["before"]["lastTackTime"].asFloat(), run.clockAt(n + 1));

    const auto asked = run.entriesAfter("ENTER Y OR N ");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ((*asked[0])["rows"][9].text.substr(0, 14), "WANT TO TACK? ");
    EXPECT_EQ((*asked[0])["cursor"][0].asInt(), 11);
    EXPECT_EQ((*asked[0])["cursor"][1].asInt(), 14);
    EXPECT_EQ((*asked[1])["rows"][9].text.substr(0, 22), "CHANGE POINTING ANGLE ");
    EXPECT_EQ((*asked[1])["rows"][10].text.substr(0, 15), "OR SAIL POWER? ");
}

TEST(HelmInTheRace, TackDialogSetsANewPointingAngleAndSailPowerAfterRefusals) {
    const GameRun& base = baseline(SEED);
    const int n = firstBeatingStep(base);
    ASSERT_GT(n, 1);
    const GameRun run = playScript(setUp(SEED) + interrupt(base.panelTime("    *** OBSERVATIONS", n - 1),
                                                           {"yes", "Y N", "", "N", "YES", "", "y", "39", "50.5", "42",
                                                            "0", "8", "7.5", "5"}));
    ASSERT_EQ(run.status, 0);
    const Json& t = *run.turn(n, 1);
    EXPECT_EQ(t["work"]["dialog"].text, "tack");
    EXPECT_EQ(t["after"]["tack"].asInt(), t["before"]["tack"].asInt());
    EXPECT_EQ(t["after"]["pointingAngle"].asFloat(), 42.0f / DEG_PER_RAD);
    EXPECT_EQ(t["after"]["sailPower"].asInt(), 5);
    EXPECT_EQ(t["after"]["heading"].asFloat(), closeHauled(windAt(run, n), 42.0f / DEG_PER_RAD, t["after"]["tack"].asInt()));

    const auto yesNo = run.entriesAfter("ENTER Y OR N ");
    ASSERT_EQ(yesNo.size(), 7u);  // four times the first question, three times the second
    const auto& tackScreen = (*yesNo[3])["rows"];
    EXPECT_EQ(tackScreen[10].text.substr(0, 17), "ENTER Y OR N yes ");
    EXPECT_EQ(tackScreen[11].text.substr(0, 17), "ENTER Y OR N Y N ");
    EXPECT_EQ(tackScreen[12].text, std::string(40, ' ').replace(0, 12, "ENTER Y OR N"));
    const auto angles = run.entriesAfter("ENTER A NUMBER FROM 40 TO 50: ");
    ASSERT_EQ(angles.size(), 4u);  // the start's one and three here
    EXPECT_EQ((*angles[3])["rows"][10].text.substr(0, 33), "ENTER A NUMBER FROM 40 TO 50: 39 ");
    EXPECT_EQ((*angles[3])["rows"][11].text.substr(0, 35), "ENTER A NUMBER FROM 40 TO 50: 50.5 ");
    EXPECT_EQ(run.entriesAfter("ENTER 1,2,3,4,5,6 OR 7 ").size(), 5u);  // the start's one and four here
}

}  // namespace

namespace {

// A heading from a bearing and an offset, brought into one turn as the laying rule does.
float laidHeading(float bearing, float offset) {
    float h = offset + bearing;
    if (h < 0) h = h + TWO_PI;
    if (h > TWO_PI) h = h - TWO_PI;
    if (h > TWO_PI) h = h - TWO_PI;
    return h;
}

// A step after the first at which the player lays the mark with this tack and
// still lays it on the same leg in the next step, with the true wind angle the
// dialog would see on one side of 80 degrees.
int laidStep(const GameRun& run, int tack, bool spinnakerOffered) {
    for (int n = 2; n < run.lastStep(); ++n) {
        const Json* t = run.turn(n, 1);
        const Json* next = run.turn(n + 1, 1);
        const Json* before = run.turn(n - 1, 1);
        if (!t || !next || !before) continue;
        if (!(*t)["work"]["laid"].flag || !(*next)["work"]["laid"].flag) continue;
        if ((*t)["after"]["tack"].asInt() != tack || (*next)["after"]["tack"].asInt() != tack) continue;
        if ((*t)["after"]["leg"].asInt() != (*next)["after"]["leg"].asInt() || (*t)["work"]["reached"].flag) continue;
        if (((*before)["work"]["playerTrueWindAngle"].asInt() >= 80) != spinnakerOffered) continue;
        return n;
    }
    return 0;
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
    const GameRun& base = baseline(SEED);
    for (const Offset& o : offsets) {
        SCOPED_TRACE(std::string(o.highOrLow) + " " + o.degrees + " on tack " + std::to_string(o.tack));
        const int n = laidStep(base, o.tack, o.spinnakerOffered);
        ASSERT_GT(n, 1) << "the race has no such reach";
        // "n" to the sail question keeps the sails; after "WANT SPINNAKER?" it goes on to the sail power.
        std::initializer_list<const char*> answers = {"n", "n", o.highOrLow, o.degrees};
        std::initializer_list<const char*> spinnakerAnswers = {"n", "2", "n", o.highOrLow, o.degrees};
        const GameRun run = playScript(setUp(SEED) + interrupt(base.panelTime("    *** OBSERVATIONS", n - 1),
                                                               o.spinnakerOffered ? spinnakerAnswers : answers));
        ASSERT_EQ(run.status, 0);
        const Json& t = *run.turn(n, 1);
        EXPECT_EQ(t["work"]["dialog"].text, "reaching");
        EXPECT_EQ(t["after"]["headingOffset"].asFloat(), o.offset);
        EXPECT_EQ(t["after"]["sailPower"].asInt(), o.spinnakerOffered ? 2 : t["before"]["sailPower"].asInt());
        // This step's heading was laid before the dialog, with the offset of before.
        EXPECT_EQ(t["after"]["heading"].asFloat(), laidHeading(t["work"]["bearing"].asFloat(), 0));
        const Json& next = *run.turn(n + 1, 1);
        EXPECT_EQ(next["after"]["heading"].asFloat(), laidHeading(next["work"]["bearing"].asFloat(), o.offset));

        const char* question = o.spinnakerOffered ? "WANT SPINNAKER?" : "CHANGE SAIL POWER ?";
        const auto first = run.entriesAfter(o.spinnakerOffered ? "ENTER Y OR N " : "ENTER Y OR N  ");
        ASSERT_FALSE(first.empty());
        EXPECT_EQ((*first[0])["rows"][o.spinnakerOffered ? 1 : 2].text.rfind(question, 0), 0u);
        const auto degrees = run.entriesAfter("ENTER ANGLE  ");
        ASSERT_EQ(degrees.size(), 1u);
        EXPECT_EQ((*degrees[0])["rows"][1].text.rfind("HOW MANY DEGREES ? ", 0), 0u);
    }
}

TEST(HelmInTheRace, SailPowerQuestionRefusesAllButOneLetter) {
    const GameRun& base = baseline(SEED);
    int n = laidStep(base, 1, false);
    if (!n) n = laidStep(base, -1, false);
    ASSERT_GT(n, 1);
    const GameRun run = playScript(setUp(SEED) + interrupt(base.panelTime("    *** OBSERVATIONS", n - 1),
                                                           {"yes", "Y N", "", "y", "9", "6", "N", "h", "5"}));
    ASSERT_EQ(run.status, 0);
    const Json& t = *run.turn(n, 1);
    EXPECT_EQ(t["after"]["sailPower"].asInt(), 6);  // acts in this step's performance
    const auto asked = run.entriesAfter("ENTER Y OR N  ");
    ASSERT_EQ(asked.size(), 4u);
    const Json& rows = (*asked[3])["rows"];
    for (int row : {3, 7, 11, 15}) EXPECT_EQ(rows[static_cast<size_t>(row - 1)].text.rfind("CHANGE SAIL POWER ? ", 0), 0u);
    EXPECT_EQ(rows[3].text.rfind("ENTER Y OR N  yes ", 0), 0u);
    EXPECT_EQ(rows[7].text.rfind("ENTER Y OR N  Y N ", 0), 0u);
    EXPECT_EQ(rows[11].text, std::string(40, ' ').replace(0, 12, "ENTER Y OR N"));
    EXPECT_EQ((*asked[3])["cursor"][1].asInt(), 15);
}

TEST(HelmInTheRace, SpinnakerAnswerIsTakenOnceAndHeadingForTheMarkClearsTheOffset) {
    const GameRun& base = baseline(SEED);
    int n = laidStep(base, 1, true);
    if (!n) n = laidStep(base, -1, true);
    ASSERT_GT(n, 1);
    // First "yes" to the spinnaker changes nothing, and the yacht is steered 20 degrees high.
    const std::string first = setUp(SEED) + interrupt(base.panelTime("    *** OBSERVATIONS", n - 1), {"yes", "n", "H", "20"});
    const GameRun once = playScript(first);
    ASSERT_EQ(once.status, 0);
    const Json& t = *once.turn(n, 1);
    EXPECT_EQ(t["after"]["sailPower"].asInt(), t["before"]["sailPower"].asInt());
    EXPECT_NE(t["after"]["headingOffset"].asFloat(), 0.0f);
    EXPECT_EQ(once.entriesAfter("ENTER Y OR N ").size(), 2u);  // the spinnaker and the mark, no question again

    // In the next step, "y" hoists the spinnaker at once and heads for the mark from the step after.
    const std::string atNext = once.panelTime("    *** OBSERVATIONS", n);
    const std::string wait = std::to_string(std::stod(atNext) - std::stod(base.panelTime("    *** OBSERVATIONS", n - 1)));
    const GameRun twice = playScript(first + "wait " + wait + "\nkey x\nline y\nline y\n");
    ASSERT_EQ(twice.status, 0);
    const Json& u = *twice.turn(n + 1, 1);
    EXPECT_EQ(u["work"]["dialog"].text, "reaching");
    EXPECT_EQ(u["after"]["sailPower"].asInt(), 0);
    EXPECT_EQ(u["after"]["headingOffset"].asFloat(), 0.0f);
    EXPECT_EQ(u["after"]["heading"].asFloat(), laidHeading(u["work"]["bearing"].asFloat(), t["after"]["headingOffset"].asFloat()));
    const Json* after = twice.turn(n + 2, 1);
    ASSERT_NE(after, nullptr);
    if ((*after)["work"]["laid"].flag) {
        EXPECT_EQ((*after)["after"]["heading"].asFloat(), laidHeading((*after)["work"]["bearing"].asFloat(), 0));
    }
}

TEST(HelmInTheRace, KeysAfterThePlayersLastTurnAreNeverRead) {
    const GameRun& base = baseline(SEED);
    const int last = base.lastStep();
    for (const std::string& at : {base.panelTime("      *** INSTRUMENTS", last), base.panelTime("    RESULTS", 1)}) {
        ASSERT_FALSE(at.empty());
        const GameRun run = playScript(setUp(SEED) + "wait " + at + "\nkey x\nline y\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.traceText, base.traceText);
    }
}

}  // namespace
