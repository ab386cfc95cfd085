#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "race_picture/tracks.h"

struct Debrief;
struct Game;

// The picture of a whole race to keep: the chart as it stood at the end,
// shown 4:3 as the monitor showed it, every yacht's whole track in a colour
// of its own, the marks and the start line, and below it the legend: the
// day and the result, each yacht's rounding of every mark and how it sailed
// every leg.
struct RacePicture {
    static constexpr int WIDTH = 1280;
    static constexpr int CHART_HEIGHT = 960;
    static constexpr int HEIGHT = CHART_HEIGHT + 480;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * WIDTH + static_cast<size_t>(x)]; }
};

// Where a point of the chart lies in the picture.
float pictureX(float chartX);
float pictureY(float chartY);

// Yacht i's colour, 1 to 6.
uint32_t trackColour(int i);

// The legend's last line: how to sail the day again, installed or in a
// clone of the source. 66 characters for the highest day, which the band's
// width holds with "YOU WON" after them.
std::string againLine(uint32_t day);

// A line of the legend, in the 8 x 8 font at 16 x 16: its top left corner,
// and the yacht whose track colour is drawn before it, if any.
struct LegendLine {
    int x = 0, y = 0;
    std::string text;
    uint32_t colour = 0;
    int yacht = 0;
};
constexpr int LEGEND_CHAR_SIZE = 16;
std::vector<LegendLine> legendLines(const Debrief& d);

// With a ghost's track, the ghost's course too, dashed in a colour of its
// own and named on a plate beside where it ended.
RacePicture drawRacePicture(const Game& g, const Tracks& tracks, const Debrief& d,
                            const std::vector<TrackPoint>& ghost = {});

// The ghost's colour on the race chart.
constexpr uint32_t GHOST_TRACK_COLOUR = 0x40E8FF;

// As an RGB PNG file's bytes.
std::vector<uint8_t> racePicturePng(const RacePicture& chart);
