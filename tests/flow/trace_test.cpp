#include <gtest/gtest.h>

#include <sstream>

#include "flow/trace.h"
#include "support/json.h"
#include "state/game.h"

namespace {

TEST(Trace, NothingIsWrittenOnceTheStreamIsDetached) {
    Game g;
    std::ostringstream out;
    attachTrace(g, &out);
    g.pc.random.draw();
    const std::string written = out.str();
    attachTrace(g, nullptr);
    g.pc.random.draw();
    traceSetup(g);
    traceStep(g);
    traceTurn(g, 1, g.yacht(1));
    EXPECT_EQ(out.str(), written);
    EXPECT_FALSE(written.empty());
}

TEST(Trace, EveryDrawAsItIsDrawn) {
    Game g;
    std::ostringstream out;
    attachTrace(g, &out);
    g.pc.random.seed(5);
    const float a = g.pc.random.draw(), b = g.pc.random.draw();
    const auto lines = parseJsonLines(out.str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["type"].text, "draw");
    EXPECT_EQ(static_cast<float>(lines[0]["r"].number), a);
    EXPECT_EQ(static_cast<float>(lines[1]["r"].number), b);
}

TEST(Trace, ATurnHoldsTheBoatBeforeAndAfterAndTheWorkingValues) {
    Game g;
    std::ostringstream out;
    attachTrace(g, &out);
    g.clock.stepCount = 3;
    Boat before = g.yacht(2);
    before.heading = 1.5f;
    g.yacht(2).heading = 0.785408914f;
    g.yacht(2).tack = -1;
    g.work.dialog = HelmDialog::reaching;
    g.work.laid = true;
    g.work.markBearingDegrees = 360;
    traceTurn(g, 2, before);
    g.work.dialog = HelmDialog::tack;
    traceTurn(g, 3, before);
    const auto lines = parseJsonLines(out.str());
    ASSERT_EQ(lines.size(), 2u);
    const Json& t = lines[0];
    EXPECT_EQ(t["n"].number, 3);
    EXPECT_EQ(t["yacht"].number, 2);
    EXPECT_EQ(static_cast<float>(t["before"]["heading"].number), 1.5f);
    EXPECT_EQ(static_cast<float>(t["after"]["heading"].number), 0.785408914f);
    EXPECT_EQ(t["after"]["tack"].number, -1);
    EXPECT_EQ(t["work"]["dialog"].text, "reaching");
    EXPECT_TRUE(t["work"]["laid"].flag);
    EXPECT_FALSE(t["work"]["reached"].flag);
    EXPECT_EQ(t["work"]["markBearingDegrees"].number, 360);
    EXPECT_EQ(lines[1]["work"]["dialog"].text, "tack");
}

TEST(Trace, TheSetupStepAirAndResults) {
    Game g;
    std::ostringstream out;
    attachTrace(g, &out);
    g.pc.random.seed(4294967295u);
    g.course.markX = {154, 294, 154, 25};
    g.yacht(1).difficulty = 8;
    g.clock.clockHours = 10.0000038f;
    traceSetup(g);
    g.clock.stepCount = 1;
    g.wind.trueWindSpeed = 12.5f;
    traceStep(g);
    g.yacht(6).airFactor = 3;
    traceAir(g);
    g.yacht(4).rankingSeconds = 1234;
    g.outcome.boatsBeaten = 5;
    g.outcome.score = -7;
    traceResults(g);
    const auto lines = parseJsonLines(out.str());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["seed"].number, 4294967295.0);
    EXPECT_EQ(lines[0]["difficulty"][0].number, 8);
    EXPECT_EQ(lines[0]["course"]["markX"][1].number, 294);
    EXPECT_EQ(static_cast<float>(lines[0]["clockHours"].number), 10.0000038f);
    EXPECT_EQ(lines[0]["boats"].items.size(), 6u);
    EXPECT_EQ(lines[1]["n"].number, 1);
    EXPECT_EQ(lines[1]["wind"]["trueWindSpeed"].number, 12.5);
    EXPECT_EQ(lines[2]["airFactor"][5].number, 3);
    EXPECT_EQ(lines[3]["rankingSeconds"][3].number, 1234);
    EXPECT_EQ(lines[3]["boatsBeaten"].number, 5);
    EXPECT_EQ(lines[3]["score"].number, -7);
}

}  // namespace
