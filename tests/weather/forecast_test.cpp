/*
 * Checks the weather forecast screen by running it on seeded games and reading the text rows it
 * leaves. A day follows from its seed and the side of the shore, so findForecast tries seeds in
 * turn until a predicate accepts the finished game, and the tests then compare that game's rows
 * with padded text. The search runs the whole forecast for each seed, so a predicate can look at
 * the screen as well as at the weather figures. The remark about the afternoon is also tested
 * directly, with figures on both sides of its limits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "state/game.h"
#include "weather/forecast.h"

namespace {

using GamePtr = std::unique_ptr<Game>;

// The forecast of a day, left on the screen at its key wait (no key comes).
GamePtr forecastOf(uint32_t seed, int16_t shoreSide) {
    auto g = std::make_unique<Game>();
    g->shore.shoreSide = shoreSide;
    g->pc.random.seed(seed);
    // With no key in the buffer the wait ends the run by throwing, with status 3, and the screen
    // stays as it was drawn. A key would let the forecast return, but with the screen cleared.
    try {
        runWeatherForecast(*g);
    } catch (const RunEnded& e) {
        EXPECT_EQ(e.status, 3);
    }
    return g;
}

// The first day, over the seeds in turn, that shows what is wanted.
GamePtr findForecast(const std::function<bool(const Game&)>& wanted, int16_t shoreSide = 1) {
    for (uint32_t seed = 1; seed < 20000; ++seed) {
        GamePtr g = forecastOf(seed, shoreSide);
        if (wanted(*g)) return g;
    }
    // The failure is recorded without stopping the test, and a real game is still returned, so
    // callers can use the pointer without a null check.
    ADD_FAILURE() << "no day shows it";
    return forecastOf(0, shoreSide);
}

std::string padded(std::string text) {
    // rowText gives the full width of the screen, blanks included, so expected text must be filled
    // out to the same length; a longer text would be cut to it.
    text.resize(TextScreen::COLUMNS, ' ');
    return text;
}

GamePtr findSituation(int16_t octant, int16_t pressure) {
    return findForecast([=](const Game& g) {
        return g.weather.windOctant == octant && g.weather.pressureSystem == pressure;
    });
}

TEST(WeatherForecast, EastUnderLowPressureBringsRainWithTheLowToTheSouth) {
    const GamePtr g = findSituation(3, 1);
    const TextScreen& t = g->pc.text;
    EXPECT_EQ(t.rowText(2), padded("*** WEATHER FORECAST ***"));
    EXPECT_EQ(t.rowText(6), padded("RAIN"));
    EXPECT_EQ(t.rowText(7), padded(""));
    EXPECT_EQ(t.rowText(8), padded("HIGH TEMPERATURE OF  75 "));
    EXPECT_EQ(t.rowText(10), padded("HIGH HUMIDITY"));
    EXPECT_EQ(t.rowText(12), padded("LOW  PRESSURE TO THE SOUTH "));
    EXPECT_EQ(t.rowText(14), padded("WIND FROM THE EAST "));
    // The rows between the lines are checked too, so a line written one row off fails here as well
    // as at its own row.
    for (int row : {1, 3, 4, 5, 9, 11, 13}) EXPECT_EQ(t.rowText(row), padded("")) << "row " << row;
}

TEST(WeatherForecast, PressureCentreByOctantAndPressure) {
    struct Case {
        int16_t octant, pressure;
        const char* pressureLine;
        const char* windLine;
    };
    // Octants run clockwise from 1 for north. A low lies two octants clockwise of the wind's own,
    // a high two the other way: from octant 8, north west, a low is at 10, which wraps to 2, north
    // east; from octant 7, west, a high is at 5, south.
    const Case cases[] = {
        {1, 2, "HIGH PRESSURE TO THE WEST ", "WIND FROM THE NORTH "},
        {1, 1, "LOW  PRESSURE TO THE EAST ", "WIND FROM THE NORTH "},
        {8, 1, "LOW  PRESSURE TO THE NORTH EAST ", "WIND FROM THE NORTH WEST "},
        {7, 2, "HIGH PRESSURE TO THE SOUTH ", "WIND FROM THE WEST "},
        {2, 2, "HIGH PRESSURE TO THE NORTH WEST ", "WIND FROM THE NORTH EAST "},
        {6, 1, "LOW  PRESSURE TO THE NORTH WEST ", "WIND FROM THE SOUTH WEST "},
    };
    for (const auto& c : cases) {
        const GamePtr g = findSituation(c.octant, c.pressure);
        EXPECT_EQ(g->pc.text.rowText(12), padded(c.pressureLine)) << "octant " << c.octant;
        EXPECT_EQ(g->pc.text.rowText(14), padded(c.windLine)) << "octant " << c.octant;
    }
}

TEST(WeatherForecast, SkyHumidityAndTemperatureOfEverySituation) {
    struct Case {
        int16_t octant, pressure;
        const char *sky, *temperature, *humidity;
    };
    // The eight octants under both pressures, sixteen situations. The temperature depends on the
    // octant alone: 65 for 8, 1 and 2, 75 for 3 and 7, 85 for 4 to 6. Its blanks belong to the
    // printed number, one in the place of a sign and one after it.
    const Case cases[] = {
        {1, 2, "SUNSHINE", " 65 ", "LOW"},       {1, 1, "PARTLY CLOUDY", " 65 ", "LOW"},
        {2, 2, "CLOUDY", " 65 ", "LOW"},         {2, 1, "RAIN", " 65 ", "HIGH"},
        {3, 2, "CLOUDY", " 75 ", "MODERATE"},    {3, 1, "RAIN", " 75 ", "HIGH"},
        {4, 2, "PARTLY CLOUDY", " 85 ", "HIGH"}, {4, 1, "CLOUDY", " 85 ", "HIGH"},
        {5, 2, "PARTLY CLOUDY", " 85 ", "HIGH"}, {5, 1, "CLOUDY", " 85 ", "HIGH"},
        {6, 2, "SUNSHINE", " 85 ", "HIGH"},      {6, 1, "PARTLY CLOUDY", " 85 ", "HIGH"},
        {7, 2, "SUNSHINE", " 75 ", "MODERATE"},  {7, 1, "PARTLY CLOUDY", " 75 ", "MODERATE"},
        {8, 2, "SUNSHINE", " 65 ", "LOW"},       {8, 1, "PARTLY CLOUDY", " 65 ", "LOW"},
    };
    for (const auto& c : cases) {
        const GamePtr g = findSituation(c.octant, c.pressure);
        const TextScreen& t = g->pc.text;
        EXPECT_EQ(t.rowText(6), padded(c.sky)) << "octant " << c.octant << " pressure " << c.pressure;
        EXPECT_EQ(t.rowText(8), padded(std::string("HIGH TEMPERATURE OF ") + c.temperature));
        EXPECT_EQ(t.rowText(10), padded(std::string(c.humidity) + " HUMIDITY"));
    }
}

TEST(WeatherForecast, WindRangeFromTheMorningSpeed) {
    // Nine to ten knots under low pressure: 6 to 11; the lightest high, just over 6.3: 3 to 8.
    GamePtr g = findForecast([](const Game& d) { return d.weather.pressureSystem == 1 && d.weather.baseWindSpeed < 10; });
    // The range runs from the whole part of the speed less 3 to that of the speed plus 2: 9.5
    // gives 6.5 and 11.5, so 6 to 11. Any speed from 21 to just under 22 gives 18 to 23 in the
    // same way, which is why the searches can ask for a band of speeds.
    EXPECT_EQ(g->pc.text.rowText(15), padded("AT  6  TO  11  KNOTS"));
    g = findForecast([](const Game& d) { return d.weather.pressureSystem == 2 && d.weather.baseWindSpeed < 7; });
    EXPECT_EQ(g->pc.text.rowText(15), padded("AT  3  TO  8  KNOTS"));
    g = findForecast([](const Game& d) { return d.weather.baseWindSpeed >= 21; });
    EXPECT_EQ(g->pc.text.rowText(15), padded("AT  18  TO  23  KNOTS"));
}

TEST(WeatherForecast, WaterTemperatureFollowsTheWindLinesOrTheRemark) {
    // A blank row 16 means a day without a remark; the water line then stands on row 17. With a
    // remark on row 16, row 17 stays blank and the water line moves to 18.
    const GamePtr plain = findForecast([](const Game& d) { return d.pc.text.rowText(16) == padded(""); });
    EXPECT_EQ(plain->pc.text.rowText(17),
              padded("WATER TEMPERATURE IS " + std::to_string(plain->weather.waterTemperature).insert(0, " ") + " "));
    EXPECT_EQ(plain->pc.text.rowText(18), padded(""));

    for (const char* remark : {"INCREASING IN THE AFTERNOON", "BECOMING ONSHORE IN THE AFTERNOON"}) {
        const GamePtr g = findForecast([&](const Game& d) { return d.pc.text.rowText(16) == padded(remark); });
        EXPECT_EQ(g->pc.text.rowText(17), padded("")) << remark;
        // The first 22 columns hold the label, the blank after it and the blank in the place of a
        // sign, so the temperature itself is not compared here.
        EXPECT_EQ(g->pc.text.rowText(18).substr(0, 22), "WATER TEMPERATURE IS  ") << remark;
    }
}

TEST(WeatherForecast, WaterBetween55And65AndTheSeaBreezeWorkedOutAtTwo) {
    for (uint32_t seed = 1; seed < 300; ++seed) {
        // Odd seeds take shore side 1 and even seeds side 3, so both onshore directions, PI and
        // TWO_PI, are covered in one loop.
        const GamePtr g = forecastOf(seed, seed % 2 ? 1 : 3);
        EXPECT_GE(g->weather.waterTemperature, 55);
        EXPECT_LE(g->weather.waterTemperature, 65);
        // The forecast works out the sea breeze for two in the afternoon and leaves the clock
        // there, so code that runs after it must set its own hour.
        EXPECT_EQ(g->clock.clockHours, 14.0f);
        EXPECT_EQ(g->wind.onshoreDirection, seed % 2 ? PI : TWO_PI);
        EXPECT_NEAR(g->wind.seaBreezeDirection, g->wind.onshoreDirection + 0.4f, 1e-6f);
    }
}

TEST(WeatherForecast, FourDrawsAndTheKeyClearsTheScreen) {
    Game g, expected;
    g.shore.shoreSide = 3;
    g.pc.random.seed(77);
    // A second generator with the same seed follows along: after four draws from it, the next
    // numbers agree only if the forecast drew four times too. One draw more or less would shift
    // the sequence for whatever is drawn later in the game.
    expected.pc.random.seed(77);
    // The key is pressed beforehand, so the forecast finds it at its wait and returns instead of
    // throwing; the empty buffer at the end shows that it was used up.
    g.pc.keyboard.press(' ', 0);
    runWeatherForecast(g);
    for (int draw = 0; draw < 4; ++draw) expected.pc.random.draw();  // octant, pressure, speed, water
    EXPECT_EQ(g.pc.random.draw(), expected.pc.random.draw());
    for (int row = 1; row <= TextScreen::ROWS; ++row) EXPECT_EQ(g.pc.text.rowText(row), padded(""));
    EXPECT_TRUE(g.pc.keyboard.empty());
}

TEST(AfternoonRemark, ThresholdsOfTheSeaBreeze) {
    struct Case {
        float offOnshore, seaBreeze, baseWindSpeed;
        const char* remark;
    };
    // Angles are in radians from the onshore direction, and each limit is tried on both sides. The
    // limit of 1.4 belongs to the wind off the land: at 1.399 a breeze of 12 against 20 knots
    // still freshens the wind, at 1.4 it is too weak to turn it. Exactly 5 knots is enough to turn
    // a wind but not to freshen one, and a breeze equal to the morning wind, 7 against 7, turns
    // it.
    const Case cases[] = {
        // Wind near the onshore direction: a sea breeze over 5 knots freshens it.
        {0, 5.0f, 9, ""},
        {0, 5.001f, 9, "INCREASING IN THE AFTERNOON"},
        {1.399f, 12, 20, "INCREASING IN THE AFTERNOON"},
        // Wind off the land: a sea breeze of 5 knots or more that beats the morning wind turns it.
        {1.4f, 12, 20, ""},
        {1.4f, 7, 6.3f, "BECOMING ONSHORE IN THE AFTERNOON"},
        {PI, 7, 7, "BECOMING ONSHORE IN THE AFTERNOON"},
        {PI, 7, 7.01f, ""},
        {PI, 5, 4, "BECOMING ONSHORE IN THE AFTERNOON"},
        {PI, 4.99f, 4, ""},
        {2, 0, 6.3f, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(afternoonRemark(c.offOnshore, c.seaBreeze, c.baseWindSpeed), c.remark)
            << c.offOnshore << ", " << c.seaBreeze << ", " << c.baseWindSpeed;
}

TEST(WeatherForecast, NoRemarkWithoutWarmAir) {
    // Air at 65 over water at 65: no sea breeze at all.
    const GamePtr g = findForecast([](const Game& d) { return d.weather.airTemperature == 65 && d.weather.waterTemperature == 65; });
    // The air is 65, 75 or 85 and the water 55 to 65, so this is the one pair with no difference
    // between them, and the breeze must be exactly zero.
    EXPECT_EQ(g->wind.seaBreezeSpeed, 0);
    EXPECT_EQ(g->pc.text.rowText(16), padded(""));
}

}  // namespace
