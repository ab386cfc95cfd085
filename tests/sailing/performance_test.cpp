/*
 * Checks how a wind, a heading and a sail power become heel, boat speed and the player's
 * instrument values. The tests of evaluatePerformance start from one fleet in which every yacht
 * sails alike, change the few inputs under study and read the outcome from the yacht and from the
 * shared work area. Yacht 1 is the player, whose sails stay as set. Yacht 2 stands for the
 * computer yachts, which change their own sail power during the same call, so a test that needs a
 * fixed level must keep her heel in band or give her bad air.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sailing/performance.h"
#include "state/game.h"

namespace {

constexpr float DEG = 1.0f / 57.295f;

// Every yacht sails at a true wind angle of a radians to a wind from the north.
Game sailing(float wind, float a, int16_t sailPower, int16_t difficulty = 5) {
    // With the wind direction at 0 the heading is itself the true wind angle. The last tack at 10
    // differs from the clock's 10.5, which keeps the tacking penalty out of results that do not
    // ask for it.
    Game g;
    g.clock.clockHours = 10.5f;
    g.wind.trueWindDirection = 0;
    g.work.localWindSpeed = wind;
    for (int k = 1; k <= YACHTS; ++k) {
        Boat& b = g.yacht(k);
        b.heading = a;
        b.sailPower = sailPower;
        b.difficulty = difficulty;
        b.airFactor = 1;
        b.lastTackTime = 10;
        b.pointingAngle = 45 * DEG;
    }
    return g;
}

// Both kinds of yacht must give the same figures here: a heel of 0.4225 lies between 0.26 and 0.5,
// so yacht 2 has no reason to trim away from full sails.
TEST(Performance, WorkedExampleOnFullSailsInTwelveKnots) {
    for (int i : {1, 2}) {
        Game g = sailing(12, 45 * DEG, 1);
        evaluatePerformance(g, i);
        EXPECT_NEAR(g.yacht(i).heel, 0.4225f, 0.0005f) << "yacht " << i;
        EXPECT_NEAR(g.work.boatSpeed, 6.225f, 0.002f) << "yacht " << i;
        EXPECT_EQ(g.yacht(i).sailPower, 1) << "the heel is in band";
    }
}

TEST(Performance, EstimatedSpeedStepsAtFourAndSixKnots) {
    struct Step {
        float wind, estimate;
    };
    // The pairs just below 6 and 4 knots pin which side each limit belongs to. From 4 up to 6 the
    // estimate is half the wind, so 5.99 gives 2.995, while 6 already gives 4.1733. Below 4 it is
    // 0.803 of the wind, so 3.99 gives 3.204, more than the 2.0 at exactly 4.
    const Step steps[] = {
        {12, 5.9467f}, {6, 4.1733f}, {5.99f, 2.995f}, {4, 2.0f}, {3.99f, 3.204f}, {2, 1.606f},
    };
    for (const auto& s : steps) EXPECT_NEAR(estimatedSpeed(s.wind), s.estimate, 0.001f) << s.wind;
}

TEST(Performance, FullSailsTrimSlopeChangesAboveFiveKnots) {
    // At exactly 5 knots the light-wind slope 1.485 applies: 3.702 knots, not
    // the 3.893 of the slope 1.604.
    Game g = sailing(5, 45 * DEG, 1, 10);
    evaluatePerformance(g, 1);
    EXPECT_NEAR(g.work.boatSpeed, 3.702f, 0.002f);
}

TEST(Performance, ComputerPointingAngleFromTheSailPowerInForce) {
    struct Pointing {
        float wind;
        float a;
        int16_t sailPower;
        float angle;
    };
    // Exactly 5 knots takes the stronger-wind angle 0.768 and 4.99 takes 0.803, the opposite side
    // of the limit from the trim slope above. The last row runs under spinnaker and keeps the 45
    // degrees the yacht started with.
    const Pointing cases[] = {
        {5, 45 * DEG, 1, 0.768f},   {4.99f, 45 * DEG, 1, 0.803f}, {12, 45 * DEG, 2, 0.733f},
        {16, 45 * DEG, 3, 0.698f},  {14, 150 * DEG, 0, 45 * DEG},
    };
    for (const auto& c : cases) {
        Game g = sailing(c.wind, c.a, c.sailPower);
        g.yacht(2).airFactor = 3;  // bad air holds the sail power where it is
        evaluatePerformance(g, 2);
        EXPECT_EQ(g.yacht(2).sailPower, c.sailPower) << c.wind;
        EXPECT_FLOAT_EQ(g.yacht(2).pointingAngle, c.angle) << c.wind << " knots, level " << c.sailPower;
    }
}

// At angle 0 the full-sail trim 1.604a - 1.05 is negative, and so would be the sine of the drive
// angle. A fractional power of a negative number is not a number, so the clamp is what leaves a
// small real speed here.
TEST(Performance, HeadToWindTheDriveAngleIsClampedAndTheYachtBarelyMoves) {
    Game g = sailing(12, 0, 1);
    evaluatePerformance(g, 1);
    EXPECT_NEAR(g.work.boatSpeed, 0.7336f, 0.001f);
}

// A tack is recognised by its time being equal to the clock. The speed is then divided by 1.1,
// which takes off about 9 percent.
TEST(Performance, ATackInThisStepCostsATenth) {
    Game clear = sailing(12, 45 * DEG, 1);
    evaluatePerformance(clear, 1);
    Game tacked = sailing(12, 45 * DEG, 1);
    tacked.yacht(1).lastTackTime = tacked.clock.clockHours;
    evaluatePerformance(tacked, 1);
    EXPECT_FLOAT_EQ(tacked.work.boatSpeed, clear.work.boatSpeed / 1.1f);
}

// Both angles are under 90 before rounding, yet only 89.4 suffers: 89.6 becomes 90 and counts as
// abeam. Testing the unrounded angle would slow both.
TEST(Performance, PlayersSpinnakerForwardOfTheBeamIsJudgedOnTheRoundedAngle) {
    Game abeam = sailing(6, 89.6f * DEG, 0);
    evaluatePerformance(abeam, 1);
    EXPECT_EQ(abeam.work.playerTrueWindAngle, 90);
    EXPECT_NEAR(abeam.work.boatSpeed, 5.467f, 0.002f);

    Game forward = sailing(6, 89.4f * DEG, 0);
    evaluatePerformance(forward, 1);
    EXPECT_EQ(forward.work.playerTrueWindAngle, 89);
    EXPECT_NEAR(forward.work.boatSpeed, 3.482f, 0.002f);
}

// The broach replaces the computed speed with exactly 1 knot, and playerSpeed carries it too,
// unlike the lower limit of 0.01 knots, which shows in boatSpeed alone.
TEST(Performance, ASpinnakerHeelingBeyondHalfARadianBroaches) {
    Game g = sailing(25, 100 * DEG, 0);
    evaluatePerformance(g, 1);
    EXPECT_GT(g.yacht(1).heel, 0.5f);
    EXPECT_EQ(g.work.boatSpeed, 1.0f);
    EXPECT_EQ(g.work.playerSpeed, 1.0f);
}

TEST(Performance, PlayersInstrumentValues) {
    // Head to wind in 12 knots the apparent wind is 17.95 knots: 19 shown.
    Game ahead = sailing(12, 0, 1);
    evaluatePerformance(ahead, 1);
    EXPECT_EQ(ahead.work.apparentWindSpeedShown, 19);
    EXPECT_EQ(ahead.work.apparentWindAngleShown, 0);
    EXPECT_EQ(ahead.work.playerTrueWindAngle, 0);

    // Running in 12 knots the reckoned speed falls short of the wind: the
    // apparent wind comes from abaft the beam, the arctangent's -x is shown as 180-x.
    Game running = sailing(12, 150 * DEG, 1);
    evaluatePerformance(running, 1);
    EXPECT_EQ(running.work.playerTrueWindAngle, 150);
    // The wind along the course is -10.39 + 5.95 = -4.45 and across it 6, so the arctangent is
    // about -53.5 degrees and the instrument shows 127.
    const float along = 12 * std::cos(150 * DEG) + 5.9467f, across = 12 * std::sin(150 * DEG);
    EXPECT_EQ(running.work.apparentWindAngleShown, std::lround(180 + std::atan(across / along) * 57.295f));
    EXPECT_GT(running.work.apparentWindAngleShown, 90);
}

TEST(Performance, SpeedNeverBelowOneHundredthOfAKnot) {
    Game g = sailing(12, 45 * DEG, 1);
    g.yacht(1).heading = 0;
    g.yacht(1).airFactor = 10;
    g.work.localWindSpeed = 0.01f;
    evaluatePerformance(g, 1);
    EXPECT_EQ(g.work.boatSpeed, 0.01f);
    EXPECT_LT(g.work.playerSpeed, 0.01f);
}

struct TrimCase {
    const char* what;
    float wind;
    float a;
    int16_t startPower;
    int16_t airFactor;
    int16_t endPower;
};

// Level 0 is the spinnaker, 1 full sails, and higher numbers carry less sail. Yacht 2 is used
// because the player's sails are not trimmed.
TEST(AutomaticTrim, StopRules) {
    const TrimCase cases[] = {
        {"light wind on the wind stays on full sails", 4, 45 * DEG, 1, 1, 1},
        {"light wind off the wind sets the spinnaker", 4, 120 * DEG, 1, 1, 0},
        {"a spinnaker in light wind stays up", 4, 120 * DEG, 0, 1, 0},
        {"too much heel reefs into the band", 20, 45 * DEG, 1, 1, 6},
        {"a spinnaker in band stays up", 16, 120 * DEG, 0, 1, 0},
        {"too much heel takes the spinnaker down", 22, 120 * DEG, 0, 1, 1},
        {"bad air holds a reef below the band", 8, 45 * DEG, 4, 3, 4},
        {"clear air shakes the reef out", 8, 45 * DEG, 4, 1, 1},
        {"abeam counts as forward of the beam", 4, HALF_PI, 1, 1, 1},
        {"a spinnaker forward of the beam heeling past 0.5 goes back to full sails", 13, 80 * DEG, 0, 1, 1},
    };
    for (const auto& c : cases) {
        Game g = sailing(c.wind, c.a, c.startPower);
        g.yacht(2).airFactor = c.airFactor;
        evaluatePerformance(g, 2);
        const Boat& b = g.yacht(2);
        EXPECT_EQ(b.sailPower, c.endPower) << c.what;
        // A low heel is accepted as well as one in band, since in light wind a yacht on full sails
        // may have nothing more to set and bad air can hold a reef. A heel of 0.5 or more fails
        // either way.
        const bool inBand = b.heel > 0.26f && b.heel < 0.5f;
        EXPECT_TRUE(inBand || b.heel < 0.27f) << c.what << ": heel " << b.heel;
    }
}

TEST(AutomaticTrim, TheSpinnakerComesDownWhenTheWindComesForwardOfTheBeam) {
    // The spinnaker's heel is below 0.5: full sails from now on, this step
    // with the spinnaker's force and the full-sail trim offset.
    const float a = 80 * DEG;
    Game g = sailing(10, a, 0);
    evaluatePerformance(g, 2);
    const Boat& b = g.yacht(2);
    EXPECT_EQ(b.sailPower, 1);
    EXPECT_FLOAT_EQ(b.pointingAngle, 0.768f);

    // The expected values are rebuilt from the formulas so that the mixture shows: 1600 is the
    // spinnaker's force factor, while the trim below is the one for full sails. The heel comes to
    // about 0.33, short of the 0.5 that would have the step worked out again on full sails.
    const float e = estimatedSpeed(10);
    const float q = 0.0033f * ((10 * std::cos(a) + e) * (10 * std::cos(a) + e) + 100 * std::sin(a) * std::sin(a));
    const float force = 1600 * q;
    const float heel = std::cos(a / 2) * force / 1800;
    EXPECT_NEAR(b.heel, heel, 1e-5f);
    // At 80 degrees the slope gives about 1.19, so the limit of 0.35 decides.
    const float trim = std::min(1.604f * a - 1.05f, 0.35f);
    const float drag = (heel * heel * 3.65f + 1) * 1.795f;
    const float speed = std::pow(std::sin(a / 2 + trim) * force / drag, 0.333f) * 1.1f * 1.05f;
    EXPECT_NEAR(g.work.boatSpeed, speed, 1e-4f);
}

TEST(AutomaticTrim, AGaleSettlesOnTheDeepestReef) {
    // Fifty knots of apparent wind: level 8 still heels past 0.5 and level 9
    // hardly at all; the trim stops on 9 instead of going back.
    Game g = sailing(45, 30 * DEG, 1);
    // No level lands in the band here. A trim that reefed above 0.5 and shook out below 0.27 would
    // swap 8 and 9 without end, so this call returning at all is part of the test.
    evaluatePerformance(g, 2);
    EXPECT_EQ(g.yacht(2).sailPower, 9);
    EXPECT_LT(g.yacht(2).heel, 0.27f);
    EXPECT_TRUE(std::isfinite(g.work.boatSpeed));
    EXPECT_GT(g.work.boatSpeed, 0.01f);

    // The next step starts from 9 and comes back to it.
    evaluatePerformance(g, 2);
    EXPECT_EQ(g.yacht(2).sailPower, 9);
}

// In the same wind and at the same angle the computer yacht in StopRules reefs down to level 6.
TEST(AutomaticTrim, OnlyTheComputerYachtsTrim) {
    Game g = sailing(20, 45 * DEG, 1);
    evaluatePerformance(g, 1);
    EXPECT_EQ(g.yacht(1).sailPower, 1);
    EXPECT_GT(g.yacht(1).heel, 0.5f);
    EXPECT_FLOAT_EQ(g.yacht(1).pointingAngle, 45 * DEG);
}

}  // namespace
