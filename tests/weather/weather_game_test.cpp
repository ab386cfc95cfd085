/*
 * Plays whole set-ups through the built program and compares the weather screens in its transcript
 * with the figures in its trace. playDay runs one seed for a single race step and keeps the traced
 * set-up and the three screens as a Day; dayOf keeps each Day, so the tests share the runs, and
 * findDay goes through the seeds for a set-up that fits. The expected rows are rebuilt here from
 * the traced figures, without calling the game's own code, so the screens are checked against a
 * second calculation.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/json.h"
#include "support/run.h"
#include "support/set_up.h"

namespace {

// The set-up of one headless game, through to its first race step: the
// trace's setup values and the three weather screens at their key waits.
struct Day {
    uint32_t seed = 0;
    int status = -1;
    // Stays null when the run traced no set-up; findDay passes over such a day.
    Json setup;
    std::vector<std::string> forecast, tide, windData;  // rows 1 to 25 as rows[0..24]
};

std::vector<std::string> rowsOf(const Json& screen) {
    std::vector<std::string> rows;
    for (const Json& row : screen.at("rows")) rows.push_back(row.get<std::string>());
    return rows;
}

Day playDay(uint32_t seed) {
    // The seed line comes first in the script, ahead of the answers, so that the day's draws
    // follow from it.
    const ProgramRun played = runHeadless("seed " + std::to_string(seed) + "\n" + setUpScript(5, "b"),
                                          {"--max-steps", "1"});
    Day day;
    day.seed = seed;
    day.status = played.status;
    for (const Json& j : played.traced("setup")) day.setup = j;
    for (const Json& j : played.screens()) {
        // The transcript holds other screens too; those kept are text screens that wait for a key,
        // told apart by the title on their second row.
        if (j.at("wait") != "key" || j.at("mode") != "text") continue;
        const std::string title = j.at("rows").at(1).get<std::string>();
        // Finding the title at position 0 means that the row starts with it, so the blanks after
        // it do not matter.
        if (title.rfind("*** WEATHER FORECAST ***", 0) == 0) day.forecast = rowsOf(j);
        if (title.rfind("*** TIDE INFORMATION ***", 0) == 0) day.tide = rowsOf(j);
        if (title.rfind("WIND DATA AT STARTING LINE", 0) == 0) day.windData = rowsOf(j);
    }
    return day;
}

// Days played once and kept for every test.
const Day& dayOf(uint32_t seed) {
    // A day costs a run of the program, so each seed is played once per process. A map does not
    // move its entries when others are added, which keeps the references given out here, and the
    // pointers findDay returns, good for later calls.
    static std::map<uint32_t, Day> days;
    auto found = days.find(seed);
    if (found == days.end()) found = days.emplace(seed, playDay(seed)).first;
    return found->second;
}

constexpr uint32_t SEEDS = 400;

// The first day over the seeds whose set-up shows what is wanted.
const Day* findDay(const std::function<bool(const Json& setup)>& wanted) {
    for (uint32_t seed = 1; seed <= SEEDS; ++seed) {
        const Day& d = dayOf(seed);
        if (d.setup.contains("weather") && wanted(d.setup)) return &d;
    }
    // Null means that none of the seeds fits; callers must assert on it before they use the day.
    return nullptr;
}

std::string padded(std::string text) {
    text.resize(40, ' ');
    return text;
}

// Numbers are printed with a sign or a blank in front and a blank behind: 7 gives " 7 " and -3
// gives "-3 ".
std::string number(int v) { return (v < 0 ? "-" : " ") + std::to_string(std::abs(v)) + " "; }

int octantOf(const Json& s) { return s.at("weather").at("windOctant").get<int>(); }
int pressureOf(const Json& s) { return s.at("weather").at("pressureSystem").get<int>(); }

TEST(WeatherGame, ForecastRowsOfTheSituationsDrawn) {
    struct Case {
        int octant, pressure;
        const char *sky, *humidity, *pressureLine, *windLine;
    };
    const Case cases[] = {
        {3, 1, "RAIN", "HIGH HUMIDITY", "LOW  PRESSURE TO THE SOUTH ", "WIND FROM THE EAST "},
        {1, 2, "SUNSHINE", "LOW HUMIDITY", "HIGH PRESSURE TO THE WEST ", "WIND FROM THE NORTH "},
        {1, 1, "PARTLY CLOUDY", "LOW HUMIDITY", "LOW  PRESSURE TO THE EAST ", "WIND FROM THE NORTH "},
        {8, 1, "PARTLY CLOUDY", "LOW HUMIDITY", "LOW  PRESSURE TO THE NORTH EAST ", "WIND FROM THE NORTH WEST "},
    };
    for (const auto& c : cases) {
        const Day* d = findDay([&](const Json& s) { return octantOf(s) == c.octant && pressureOf(s) == c.pressure; });
        ASSERT_NE(d, nullptr) << "no day from octant " << c.octant << " under pressure " << c.pressure;
        // A screen that was not seen has no rows, so the size is asserted before any is read. Row
        // n of the screen is at index n - 1.
        ASSERT_EQ(d->forecast.size(), 25u) << "seed " << d->seed;
        const Json& w = d->setup.at("weather");
        EXPECT_EQ(d->forecast[1], padded("*** WEATHER FORECAST ***"));
        EXPECT_EQ(d->forecast[5], padded(c.sky)) << "seed " << d->seed;
        EXPECT_EQ(d->forecast[7], padded("HIGH TEMPERATURE OF " + number(w.at("airTemperature").get<int>())));
        EXPECT_EQ(d->forecast[9], padded(c.humidity));
        EXPECT_EQ(d->forecast[11], padded(c.pressureLine));
        EXPECT_EQ(d->forecast[13], padded(c.windLine));
        const float speed = w.at("baseWindSpeed").get<float>();
        // The whole numbers at or below the speed less 3 and plus 2: 6.3 gives 3.3 and 8.3,
        // printed as 3 and 8.
        EXPECT_EQ(d->forecast[14], padded("AT " + number(static_cast<int>(std::floor(speed - 3.0f))) + " TO " +
                                          number(static_cast<int>(std::floor(speed + 2.0f))) + " KNOTS"));
    }
}

// The remark a forecaster would give from the day's figures.
std::string expectedRemark(const Json& s) {
    const Json& w = s.at("weather");
    // The difference between air and water, divided by sky cover times humidity, times 1.1: air
    // 75, water 60, sky 1 and humidity 2 give 15 / 2 * 1.1 = 8.25 knots. The cast keeps the
    // division from dropping its fraction.
    const double breeze = static_cast<double>(w.at("airTemperature").get<int>() - w.at("waterTemperature").get<int>()) /
                          (w.at("skyCover").get<int>() * w.at("humidityLevel").get<int>()) * 1.1;
    const double onshore = s.at("shore").at("shoreSide").get<int>() == 1 ? 3.14159 : 6.28318;
    double off = std::fabs((octantOf(s) - 1) * 3.14159 / 4 - onshore);
    // Takes the shorter way round the circle. A north wind is at 0 and its onshore direction at
    // 6.28318, which would look like a full turn apart; folded back, the difference is 0.
    if (off > 3.14159) off = 6.28318 - off;
    // Octants are about 0.785 apart, so 1.4 parts a wind at most one octant from onshore from one
    // that is two or more away.
    if (off >= 1.4) return breeze >= 5 && w.at("baseWindSpeed").get<double>() <= breeze ? "BECOMING ONSHORE IN THE AFTERNOON" : "";
    return breeze > 5 ? "INCREASING IN THE AFTERNOON" : "";
}

TEST(WeatherGame, AfternoonRemarkMovesTheWaterTemperatureDownARow) {
    std::map<std::string, int> remarks;
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        const Day& d = dayOf(seed);
        ASSERT_EQ(d.forecast.size(), 25u) << "seed " << seed;
        const std::string remark = expectedRemark(d.setup);
        ++remarks[remark];
        const std::string water = padded("WATER TEMPERATURE IS " + number(d.setup.at("weather").at("waterTemperature").get<int>()));
        if (remark.empty()) {
            EXPECT_EQ(d.forecast[15], padded("")) << "seed " << seed;
            EXPECT_EQ(d.forecast[16], water) << "seed " << seed;
        } else {
            EXPECT_EQ(d.forecast[15], padded(remark)) << "seed " << seed;
            EXPECT_EQ(d.forecast[16], padded("")) << "seed " << seed;
            EXPECT_EQ(d.forecast[17], water) << "seed " << seed;
        }
    }
    // Each outcome must turn up among the 150 days, or one of the branches above would pass
    // without having been tried.
    EXPECT_GT(remarks[""], 0);
    EXPECT_GT(remarks["INCREASING IN THE AFTERNOON"], 0);
    EXPECT_GT(remarks["BECOMING ONSHORE IN THE AFTERNOON"], 0);
}

TEST(WeatherGame, TideRowsAndTheGreatestCurrentInItsField) {
    for (const float knots : {0.1f, 1.5f, 2.0f}) {
        const Day* d = findDay([&](const Json& s) { return std::fabs(s.at("tide").at("maxTidalCurrent").get<float>() - knots) < 0.01f; });
        ASSERT_NE(d, nullptr) << "no day with a greatest current of " << knots;
        ASSERT_EQ(d->tide.size(), 25u);
        const Json& t = d->setup.at("tide");
        char field[8];
        // Six columns with one decimal, so 1.5 becomes three blanks and 1.5; with the closing zero
        // that takes seven of the eight bytes.
        std::snprintf(field, sizeof field, "%6.1f", static_cast<double>(knots));
        EXPECT_EQ(d->tide[1], padded("*** TIDE INFORMATION ***"));
        EXPECT_EQ(d->tide[3], padded("HIGH TIDE AT " + number(t.at("highTideHour").get<int>()) + ":00")) << "seed " << d->seed;
        EXPECT_EQ(d->tide[4], padded("LOW TIDE AT " + number(t.at("lowTideHour").get<int>()) + ":00"));
        EXPECT_EQ(d->tide[6], padded(std::string("MAX TIDAL CURRENT IS ") + field + " KNOTS"));
        EXPECT_EQ(d->tide[8], padded("RACE STARTS AT  10 :00"));
    }
}

TEST(WeatherGame, WindDataTenRowsAndTheClockJustPastTen) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        const Day& d = dayOf(seed);
        ASSERT_EQ(d.windData.size(), 25u) << "seed " << seed;
        EXPECT_EQ(d.windData[1], padded("WIND DATA AT STARTING LINE"));
        EXPECT_EQ(d.windData[5], padded("TIME DIRECTION    SPEED"));
        const char* labels[] = {"9:00", "9:06", "9:12", "9:18", "9:24", "9:30", "9:36", "9:42", "9:48", "9:54"};
        // Ten readings, six minutes apart, from row 7 on; the row after them must be blank.
        for (size_t k = 0; k < 10; ++k) {
            const std::string& row = d.windData[6 + k];
            EXPECT_EQ(row.substr(0, 10), padded(labels[k]).substr(0, 10)) << "seed " << seed;
            const int degrees = std::atoi(row.substr(10, 10).c_str());
            EXPECT_GE(degrees, 0);
            EXPECT_LE(degrees, 359);
            // The direction starts at column 10 and the speed's digits come after the blank at
            // column 20. atoi reads an empty field as 0, which the range above accepts, so this
            // check is what catches a missing direction.
            EXPECT_NE(row[10], ' ');
            EXPECT_EQ(row[20], ' ');
            EXPECT_GT(std::atoi(row.substr(21).c_str()), 0) << "seed " << seed << " " << labels[k];
        }
        EXPECT_EQ(d.windData[16], padded(""));
        // The comparison is exact: this is a float four steps above 10, so a clock standing at 10
        // itself would fail.
        EXPECT_EQ(d.setup.at("clockHours").get<float>(), 10.0000038f) << "seed " << seed;
    }
}

}  // namespace
