#include "course/course.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "state/convert.h"
#include "state/game.h"
#include "weather/wind.h"

namespace {

constexpr float UPWIND_REFERENCE_DISTANCE = 12000;  // pixels, times the wind's unit vector
constexpr int16_t START_LINE_LENGTH = 10;           // pixels from the buoy to the committee boat

// The start line runs east from the buoy when the wind blows from N, NE, S or
// SW, and along the y axis otherwise.
bool horizontalStartLine(const Game& g) {
    const int16_t o = g.weather.windOctant;
    return o == 1 || o == 2 || o == 5 || o == 6;
}

// Along a vertical line the committee boat lies south of the buoy, or north of
// it when the shore lies south.
int16_t verticalLineDirection(const Game& g) { return g.shore.shoreSide == SHORE_SOUTH ? -1 : 1; }

float distanceSqFromUpwind(const Course& c, size_t k) {
    const float dx = c.upwindRefX - static_cast<float>(c.markX[k]);
    const float dy = c.upwindRefY - static_cast<float>(c.markY[k]);
    return dx * dx + dy * dy;
}

// Each mark's distance from the upwind reference point, in whole pixels.
std::array<int16_t, 4> upwindDistances(const Course& c) {
    std::array<int16_t, 4> d{};
    for (size_t k = 0; k < 4; ++k) d[k] = roundToWhole(std::sqrt(distanceSqFromUpwind(c, k)));
    return d;
}

}  // namespace

void layOutCourseFirstHalf(Game& g) {
    Course& c = g.course;
    c.markX = {40, static_cast<int16_t>(CHART_MAX_X - 40), static_cast<int16_t>(CHART_MAX_X - 40), 40};
    c.markY = {40, 40, static_cast<int16_t>(CHART_MAX_Y - 40), static_cast<int16_t>(CHART_MAX_Y - 40)};

    g.clock.clockHours = g.clock.startHour;
    g.clock.timeStep = 0.065f;
    updateWind(g, g.clock.clockHours);

    // A wind from N, E, S or W gets the diamond, so the wind blows along a diagonal.
    if (g.weather.windOctant % 2 == 1) {
        const int16_t midX = roundToWhole(static_cast<float>(CHART_MAX_X - 12) * 0.5f);
        const int16_t midY = roundToWhole(static_cast<float>(CHART_MAX_Y - 12) * 0.5f);
        c.markX = {midX, static_cast<int16_t>(CHART_MAX_X - 25), midX, 25};
        c.markY = {25, midY, static_cast<int16_t>(CHART_MAX_Y - 25), midY};
    }

    c.upwindRefX = g.wind.windEastOut * UPWIND_REFERENCE_DISTANCE / g.weather.baseWindSpeed -
                   static_cast<float>(CHART_MAX_X) * 0.5f;
    c.upwindRefY = g.wind.windNorthOut * -UPWIND_REFERENCE_DISTANCE / g.weather.baseWindSpeed +
                   static_cast<float>(CHART_MAX_Y) * 0.5f;

    // The start buoy is the mark farthest downwind; equal distances keep the earlier mark.
    for (size_t k = 0; k < 4; ++k) c.markDistanceSq[k] = distanceSqFromUpwind(c, k);
    const auto d = upwindDistances(c);
    const auto f = static_cast<size_t>(std::max_element(d.begin(), d.end()) - d.begin());
    c.startBuoyX = c.markX[f];
    c.startBuoyY = c.markY[f];
    c.markDistanceSq[f] = 0;
}

void layOutCourseSecondHalf(Game& g) {
    Course& c = g.course;

    // The windward mark is the mark nearest upwind, judged by the distances
    // as they were before the start buoy's was cleared.
    const auto d = upwindDistances(c);
    const auto n = static_cast<size_t>(std::min_element(d.begin(), d.end()) - d.begin());
    c.windwardMarkX = c.markX[n];
    c.windwardMarkY = c.markY[n];
    c.markDistanceSq[n] = 0;

    // Of the two marks left, the higher-numbered becomes the wing mark.
    for (size_t k = 0; k < 4; ++k) {
        if (c.markDistanceSq[k] > 0.0001f) {
            c.wingMarkX = c.markX[k];
            c.wingMarkY = c.markY[k];
        }
    }
    placeCommitteeBoat(g);
}

void placeCommitteeBoat(Game& g) {
    Course& c = g.course;
    c.committeeBoatX = c.startBuoyX;
    c.committeeBoatY = c.startBuoyY;
    if (horizontalStartLine(g))
        c.committeeBoatX = c.startBuoyX + START_LINE_LENGTH;
    else
        c.committeeBoatY = c.startBuoyY + static_cast<float>(START_LINE_LENGTH * verticalLineDirection(g));
}

void setFirstTargets(Game& g) {
    for (int i = 1; i <= YACHTS; ++i) {
        Boat& b = g.yacht(i);
        b.leg = LEG_WINDWARD;
        b.targetX = g.course.windwardMarkX;
        b.targetY = g.course.windwardMarkY;
    }
}

void placeFleet(Game& g) {
    const Course& c = g.course;
    for (int i = 2; i <= YACHTS; ++i) {
        Boat& b = g.yacht(i);
        const auto along = static_cast<float>(2 * i - 3);  // 1, 3, 5, 7, 9 pixels from the buoy
        b.x = c.startBuoyX;
        b.y = c.startBuoyY;
        if (horizontalStartLine(g))
            b.x = c.startBuoyX + along;
        else
            b.y = c.startBuoyY + along * static_cast<float>(verticalLineDirection(g));
    }
}

void chooseStartEnd(Game& g) {
    TextScreen& t = g.pc.text;
    t.locate(10, 1);
    t.printLine("WHERE ON THE LINE DO YOU WANT TO START ?");
    t.printLine("COMMITTEE BOAT END OR BUOY END?");
    std::string answer;
    for (;;) {
        answer = g.pc.readLine("ENTER C OR B: ");
        if (answer == "C" || answer == "c" || answer == "B" || answer == "b") break;
    }
    Boat& player = g.yacht(1);
    if (answer == "C" || answer == "c") {
        player.x = g.course.committeeBoatX;
        player.y = g.course.committeeBoatY;
    } else {
        player.x = g.course.startBuoyX;
        player.y = g.course.startBuoyY;
    }
}

void setStartValues(Game& g) {
    for (int i = 1; i <= YACHTS; ++i) {
        Boat& b = g.yacht(i);
        b.lastTackTime = g.clock.startHour;
        b.sailPower = 1;
        b.tack = 1;
    }
    g.yacht(2).tack = -1;
    if (g.pc.random.draw() < 0.5f) g.yacht(6).tack = -1;
    for (int i = 2; i <= YACHTS; ++i) g.yacht(i).pointingAngle = 45.0f / DEG_PER_RAD;
}
