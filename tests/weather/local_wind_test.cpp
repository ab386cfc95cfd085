/*
 * Checks the wind speed at a yacht by its distance from a straight coast, under both wind
 * profiles, and then the gust cycle and the choice of profile. straightCoast gives a true wind of
 * 10 knots, so each expected speed is 10 times the factor in its case, and windAt moves one yacht
 * to the distance asked for before taking its wind. The distance tests run at ten o'clock, when
 * the gust cycle adds nothing, and the gust test at a distance where the profile adds nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "weather/local_wind.h"
#include "state/game.h"

namespace {

// A straight coast along the north edge: the water edge is at y = 5, so a
// yacht at y is y - 5 pixels off it. The onshore direction is south.
Game straightCoast(int16_t profile, float windFrom) {
    Game g;
    g.shore.shoreSide = 1;
    g.shore.shoreAmplitude = 0;
    g.shore.shoreWavelength = 400;
    g.windProfile = profile;
    g.wind.onshoreDirection = PI;
    g.wind.trueWindDirection = windFrom;
    g.wind.trueWindSpeed = 10;
    g.wind.shiftCycles = 1;
    g.weather.skyCover = 1;
    g.clock.clockHours = 10.0f;
    return g;
}

// The game is taken by reference because the call moves the yacht and leaves the speed in the
// game's work figures. The coast is straight, so x does not change the distance.
float windAt(Game& g, float distance, int i = 4) {
    g.yacht(i).x = 160;
    g.yacht(i).y = 5 + distance;
    return localWindSpeedAt(g, i);
}

TEST(LocalWind, CosineProfileIsUniformOnshoreAndSwingsOffshore) {
    struct Case {
        float windFrom, distance, factor;
    };
    // The offshore factors fit 1 + 0.5 cos(2 PI d / 800): 1.5 at the edge, 1 at 200 pixels, 0.5 at
    // 400 and 1.5 again at 800. Ashore the curve simply goes on, 1.4938 at -20. Along the shore
    // the swing is half as large, and straight onshore it is nil.
    const Case cases[] = {
        {PI, 0, 1},     {PI, 100, 1},    {PI, 777, 1},       // straight onshore
        {0, 0, 1.5f},   {0, 200, 1},     {0, 400, 0.5f},     // straight offshore
        {0, 800, 1.5f}, {0, -20, 1.4938f},
        {HALF_PI, 0, 1.25f},                                 // along the shore
    };
    for (const auto& c : cases) {
        Game g = straightCoast(0, c.windFrom);
        EXPECT_NEAR(windAt(g, c.distance), 10 * c.factor, 1e-3f) << "from " << c.windFrom << " at " << c.distance;
        EXPECT_EQ(g.work.localWindSpeed, windAt(g, c.distance));
    }
}

TEST(LocalWind, GrowingProfileReachesTheTrueWind250PixelsOut) {
    struct Case {
        float windFrom, distance, factor;
    };
    // Onshore and offshore the factors fit (d / 250) to the power 0.14: 125 pixels give 0.9075 and
    // 500 give 1.1019. Along the shore the factor stays 1 at both distances tried.
    const Case cases[] = {
        {PI, 250, 1},        {0, 250, 1},           {PI, 125, 0.9075f}, {0, 125, 0.9075f},
        {PI, 500, 1.1019f},  {HALF_PI, 10, 1},      {HALF_PI, 190, 1},  {PI, 25, 0.7244f},
    };
    for (const auto& c : cases) {
        Game g = straightCoast(1, c.windFrom);
        EXPECT_NEAR(windAt(g, c.distance), 10 * c.factor, 1e-3f) << "from " << c.windFrom << " at " << c.distance;
    }
}

TEST(LocalWind, GrowingProfileOnTheWaterEdgeOrAshoreKeepsTheWindJustOffIt) {
    for (float windFrom : {0.0f, PI, 2.5f}) {
        Game g = straightCoast(1, windFrom);
        const float justOff = windAt(g, 1);
        EXPECT_GT(justOff, 0);
        // A fractional power of a negative distance is not a number, and zero would give no wind
        // at all. Distances of zero or less must therefore give exactly the speed at one pixel, (1
        // / 250) to the power 0.14, or 0.4616 of the true wind.
        for (float distance : {0.0f, -0.5f, -2.0f, -13.0f}) {
            const float w = windAt(g, distance);
            EXPECT_TRUE(std::isfinite(w));
            EXPECT_EQ(w, justOff) << "from " << windFrom << " at " << distance;
        }
    }
    Game g = straightCoast(1, PI);
    EXPECT_NEAR(windAt(g, 0), 10 * 0.4616f, 1e-3f);
}

TEST(LocalWind, GustCycleIsNothingAtTheStart) {
    for (int16_t cycles = 1; cycles <= 3; ++cycles) {
        Game g = straightCoast(0, PI);
        g.wind.shiftCycles = cycles;
        EXPECT_EQ(windAt(g, 50), 10);
    }
}

TEST(LocalWind, GustCycleSwingsALessOnshoreOrUnderCloud) {
    struct Case {
        float windFrom;
        int16_t sky;
        float clock, factor;
    };
    // One cycle in four hours: the gust is strongest at eleven, a lull at one.
    const Case cases[] = {
        {0, 1, 11, 1.26f},        {0, 2, 11, 1.26f},       {0, 3, 11, 1.13f},  {0, 4, 11, 1.13f},
        {PI, 1, 11, 1.13f},       {HALF_PI, 1, 11, 1.26f}, {HALF_PI, 3, 11, 1.13f},
        {0, 1, 13, 0.74f},        {PI, 1, 13, 0.87f},      {0, 1, 12, 1},
    };
    for (const auto& c : cases) {
        // At 250 pixels the growing profile gives 1, so the factor is the gust alone. The full
        // swing is 0.26; an onshore wind or a sky of 3 or more halves it to 0.13, so an onshore
        // lull at one o'clock gives 0.87.
        Game g = straightCoast(1, c.windFrom);
        g.weather.skyCover = c.sky;
        g.clock.clockHours = c.clock;
        EXPECT_NEAR(windAt(g, 250), 10 * c.factor, 1e-4f) << "from " << c.windFrom << " sky " << c.sky << " at " << c.clock;
    }
}

TEST(WindProfile, EachProfileFromOneDraw) {
    int seen[2] = {};
    for (uint32_t seed = 0; seed < 100; ++seed) {
        Game g, expected;
        g.pc.random.seed(seed);
        expected.pc.random.seed(seed);
        chooseWindProfile(g);
        // A twin generator with the same seed predicts the choice, below 0.5 for profile 0; the
        // next draws then agree only if the choice took a single draw.
        EXPECT_EQ(g.windProfile, expected.pc.random.draw() < 0.5f ? 0 : 1);
        EXPECT_EQ(g.pc.random.draw(), expected.pc.random.draw());
        ++seen[g.windProfile];
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

}  // namespace
