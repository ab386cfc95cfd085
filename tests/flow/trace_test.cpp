/*
 * Attaches a string sink to a game, calls the trace writers directly and parses what they wrote as
 * one JSON object a line. No race is run: each test puts recognisable values into the game state
 * first, so a field read from the wrong place shows up. Random draws are traced by the generator
 * itself once a sink is attached.
 */
#include <gtest/gtest.h>

#include "flow/trace.h"
#include "pc/text_sink.h"
#include "support/json.h"
#include "state/game.h"

namespace {

TEST(Trace, NothingIsWrittenOnceTheSinkIsDetached) {
    Game g;
    StringSink out;
    attachTrace(g, &out);
    g.pc.random.draw();
    // A copy of the text so far, so that anything written after detaching shows as a difference.
    const std::string written = out.text();
    attachTrace(g, nullptr);
    g.pc.random.draw();
    traceSetup(g);
    traceStep(g);
    traceTurn(g, 1, g.yacht(1));
    EXPECT_EQ(out.text(), written);
    EXPECT_FALSE(written.empty());
}

TEST(Trace, EveryDrawAsItIsDrawn) {
    Game g;
    StringSink out;
    attachTrace(g, &out);
    g.pc.random.seed(5);
    const float a = g.pc.random.draw(), b = g.pc.random.draw();
    const auto lines = parseJsonLines(out.text());
    // Two lines for two draws: seeding after the sink was attached writes none of its own.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].at("type"), "draw");
    // Read back as a float and compared exactly, so the trace must print enough digits to restore
    // the same value.
    EXPECT_EQ(lines[0].at("r").get<float>(), a);
    EXPECT_EQ(lines[1].at("r").get<float>(), b);
}

TEST(Trace, ATurnHoldsTheBoatBeforeAndAfterAndTheWorkingValues) {
    Game g;
    StringSink out;
    attachTrace(g, &out);
    g.clock.stepCount = 3;
    // A separate copy: the changes to yacht 2 below leave it alone, so the two headings differ in
    // the trace.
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
    const auto lines = parseJsonLines(out.text());
    ASSERT_EQ(lines.size(), 2u);
    const Json& t = lines[0];
    EXPECT_EQ(t.at("n"), 3);
    EXPECT_EQ(t.at("yacht"), 2);
    EXPECT_EQ(t.at("before").at("heading").get<float>(), 1.5f);
    EXPECT_EQ(t.at("after").at("heading").get<float>(), 0.785408914f);
    EXPECT_EQ(t.at("after").at("tack"), -1);
    EXPECT_EQ(t.at("work").at("dialog"), "reaching");
    EXPECT_TRUE(t.at("work").at("laid").get<bool>());
    EXPECT_FALSE(t.at("work").at("reached").get<bool>());
    EXPECT_EQ(t.at("work").at("markBearingDegrees"), 360);
    EXPECT_EQ(lines[1].at("work").at("dialog"), "tack");
}

TEST(Trace, TheSetupStepAirAndResults) {
    Game g;
    StringSink out;
    attachTrace(g, &out);
    // The largest 32-bit unsigned value, which would come out as -1 if it were written as a signed
    // number.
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
    const auto lines = parseJsonLines(out.text());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].at("seed"), 4294967295.0);
    // The arrays count from 0 and the yachts from 1, so yacht 1 is element 0, yacht 4 element 3
    // and yacht 6 element 5.
    EXPECT_EQ(lines[0].at("difficulty").at(0), 8);
    EXPECT_EQ(lines[0].at("course").at("markX").at(1), 294);
    EXPECT_EQ(lines[0].at("clockHours").get<float>(), 10.0000038f);
    EXPECT_EQ(lines[0].at("boats").size(), 6u);
    EXPECT_EQ(lines[1].at("n"), 1);
    EXPECT_EQ(lines[1].at("wind").at("trueWindSpeed"), 12.5);
    EXPECT_EQ(lines[2].at("airFactor").at(5), 3);
    EXPECT_EQ(lines[3].at("rankingSeconds").at(3), 1234);
    EXPECT_EQ(lines[3].at("boatsBeaten"), 5);
    EXPECT_EQ(lines[3].at("score"), -7);
}

}  // namespace
