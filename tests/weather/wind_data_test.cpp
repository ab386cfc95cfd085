#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "weather/local_wind.h"
#include "state/game.h"
#include "weather/wind.h"
#include "weather/wind_data.h"

namespace {

// A steady northerly of 12.5 knots off a straight coast to the north, with
// the buoy 250 pixels out so the buoy has the true wind but for the gusts.
std::unique_ptr<Game> northerlyDay() {
    auto g = std::make_unique<Game>();
    g->shore.shoreSide = 1;
    g->shore.shoreAmplitude = 0;
    g->shore.shoreWavelength = 400;
    g->weather.windOctant = 1;
    g->weather.pressureSystem = 1;
    g->weather.baseWindSpeed = 12.5f;
    g->weather.airTemperature = 65;
    g->weather.waterTemperature = 60;
    g->weather.skyCover = 1;
    g->weather.humidityLevel = 1;
    g->wind.onshoreDirection = PI;
    g->wind.shiftCycles = 2;
    g->wind.shiftDivisor = 2;
    g->windProfile = 1;
    g->course.startBuoyX = 154;
    g->course.startBuoyY = 255;
    g->clock.clockHours = 10.0f;
    return g;
}

void showWindData(Game& g) {
    try {
        runWindDataScreen(g);
    } catch (const RunEnded& e) {
        EXPECT_EQ(e.status, 3);
    }
}

std::string padded(std::string text) {
    text.resize(TextScreen::COLUMNS, ' ');
    return text;
}

TEST(WindData, HeadingsAndTenReadingsFromNineToNineFiftyFour) {
    auto g = northerlyDay();
    showWindData(*g);
    const TextScreen& t = g->pc.text;
    EXPECT_EQ(t.rowText(1), padded(""));
    EXPECT_EQ(t.rowText(2), padded("WIND DATA AT STARTING LINE"));
    EXPECT_EQ(t.rowText(6), padded("TIME DIRECTION    SPEED"));
    const char* labels[] = {"9:00", "9:06", "9:12", "9:18", "9:24", "9:30", "9:36", "9:42", "9:48", "9:54"};
    for (int k = 0; k < 10; ++k) {
        const std::string row = t.rowText(7 + k);
        EXPECT_EQ(row.substr(0, 9), padded(labels[k]).substr(0, 9)) << "row " << 7 + k;
        EXPECT_EQ(row[9], ' ');    // the direction's sign
        EXPECT_NE(row[10], ' ');   // its digits
        EXPECT_EQ(row[20], ' ');   // the speed's sign
        EXPECT_NE(row[21], ' ');
    }
    EXPECT_EQ(t.rowText(17), padded(""));
}

TEST(WindData, ReadingsOfTheShiftingNortherly) {
    // Two shift cycles in two hours, half a radian either way, and gusts of
    // one cycle in two hours: at 9:00 both are at nothing; at 9:06 the wind
    // has veered 0.29 radian in a lull; at 9:30 the shift is a hair below
    // nothing, so the direction is just short of a full turn, in the deepest
    // lull; at 9:54 it has backed 0.29 radian.
    auto g = northerlyDay();
    showWindData(*g);
    const TextScreen& t = g->pc.text;
    EXPECT_EQ(t.rowText(7), padded("9:00      0          12 "));
    EXPECT_EQ(t.rowText(8), padded("9:06      16         11 "));
    EXPECT_EQ(t.rowText(12), padded("9:30      359        9 "));
    EXPECT_EQ(t.rowText(16), padded("9:54      343        11 "));
}

TEST(WindData, SpeedsAreRoundedDownEvenBelowTheFourKnotFloor) {
    // Four and a half knots in the deepest lull at 9:30: 3.33 knots shows as 3.
    auto g = northerlyDay();
    g->weather.baseWindSpeed = 4.5f;
    showWindData(*g);
    EXPECT_EQ(g->pc.text.rowText(12), padded("9:30      359        3 "));
    EXPECT_EQ(g->pc.text.rowText(7), padded("9:00      0          4 "));
}

TEST(WindData, EveryReadingIsTheWindAtTheBuoyThen) {
    for (int16_t octant = 1; octant <= 8; ++octant) {
        auto g = northerlyDay();
        g->weather.windOctant = octant;
        g->windProfile = octant % 2;
        g->course.startBuoyY = 40.0f + 15.0f * octant;
        auto reference = northerlyDay();
        *reference = *g;
        showWindData(*g);
        float clock = 9.0f;
        for (int k = 0; k < 10; ++k, clock = clock + 0.1f) {
            updateWind(*reference, clock);
            reference->clock.clockHours = clock;
            reference->yacht(5).x = reference->course.startBuoyX;
            reference->yacht(5).y = reference->course.startBuoyY;
            const float speed = localWindSpeedAt(*reference, 5);
            const int degrees = static_cast<int>(reference->wind.trueWindDirection * DEG_PER_RAD);
            const std::string row = g->pc.text.rowText(7 + k);
            EXPECT_EQ(row.substr(10, 10), padded(std::to_string(degrees)).substr(0, 10)) << "octant " << octant << " row " << k;
            EXPECT_EQ(row.substr(21), padded(std::to_string(static_cast<int>(speed))).substr(0, 19));
        }
        EXPECT_EQ(g->wind.trueWindDirection, reference->wind.trueWindDirection);  // left as at 9:54
        EXPECT_EQ(g->wind.shiftDivisor, reference->wind.shiftDivisor);
    }
}

TEST(WindData, LeavesTheClockJustPastTenAndYachtFiveOnTheBuoy) {
    auto g = northerlyDay();
    g->pc.keyboard.press(' ', 0);
    runWindDataScreen(*g);
    EXPECT_EQ(g->clock.clockHours, 10.0000038f);
    EXPECT_GT(g->clock.clockHours, 10.0f);
    EXPECT_EQ(g->yacht(5).x, 154);
    EXPECT_EQ(g->yacht(5).y, 255);
    EXPECT_TRUE(g->pc.keyboard.empty());
    EXPECT_EQ(g->pc.text.rowText(2), padded("WIND DATA AT STARTING LINE"));  // not cleared by the key
}

TEST(WindData, ShiftDivisorCanChangeBeforeTheRace) {
    // A southerly off the sea with the coast to the north: the shifts shrink on this screen.
    auto g = northerlyDay();
    g->weather.windOctant = 5;
    g->pc.keyboard.press(' ', 0);
    runWindDataScreen(*g);
    EXPECT_EQ(g->wind.shiftDivisor, 5);
}

}  // namespace
