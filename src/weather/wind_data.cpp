/*
 * Prints a table of wind direction and speed at the start buoy, ten readings six minutes apart
 * from 9:00. All fall before the sea breeze's hours, so updateSeaBreeze returns early and
 * localWindSpeedAt works with the onshore direction left by an earlier call, such as the
 * forecast's. The clock and yacht 5's position are not put back afterwards.
 */
#include "weather/wind_data.h"

#include <string>

#include "pc/number_format.h"
#include "weather/local_wind.h"
#include "state/convert.h"
#include "state/game.h"
#include "weather/wind.h"

namespace {

constexpr float FIRST_READING = 9.0f;     // hours
constexpr float READING_INTERVAL = 0.1f;  // hours: six minutes
constexpr int READING_YACHT = 5;          // lent to the buoy for the readings
constexpr int DIRECTION_COLUMN = 10;
constexpr int SPEED_COLUMN = 21;

// Holds only for the hour from nine: 9.1 gives 6 and "9:06", but 10.0 would give "9:60". Rounding
// absorbs the clock's single precision error.
std::string timeLabel(float clockHours) {
    const int16_t minutes = roundToWhole(clockHours * 60.0f - 540.0f);
    return (minutes < 10 ? "9:0" : "9:") + std::to_string(minutes);
}

}  // namespace

void runWindDataScreen(Game& g) {
    TextScreen& text = g.pc.text;
    text.clear();
    text.locate(2, 1);
    text.print("WIND DATA AT STARTING LINE");
    text.locate(6, 1);
    text.print("TIME");
    text.print(" ");
    text.print("DIRECTION");
    text.print("    SPEED");
    text.newLine();

    // The clock steps in single precision: its tenth reading is 9.9000034 and
    // the next step, 10.0000038, ends the table.
    Boat& reader = g.yacht(READING_YACHT);
    for (g.clock.clockHours = FIRST_READING; g.clock.clockHours <= 10.0f;
         g.clock.clockHours = g.clock.clockHours + READING_INTERVAL) {
        // Must come before localWindSpeedAt, which reads the true wind set here.
        updateWind(g, g.clock.clockHours);
        reader.x = g.course.startBuoyX;
        reader.y = g.course.startBuoyY;
        const float speed = localWindSpeedAt(g, READING_YACHT);
        const int row = text.row();
        text.print(timeLabel(g.clock.clockHours));
        text.locate(row, DIRECTION_COLUMN);
        text.print(runningNumber(floorToWhole(g.wind.trueWindDirection * DEG_PER_RAD)));
        text.locate(row, SPEED_COLUMN);
        text.print(runningNumber(floorToWhole(speed)));
        text.newLine();
    }
    g.pc.waitKey();
}
