/*
 * Draws a whole race into one pixel buffer: the dimmed chart enlarged to fill the upper part, the
 * course, tracks and name plates over it, and a band of text below. drawRacePicture sizes the
 * buffer, wraps it in a Canvas and calls the painters from back to front; whatever shape they ask
 * for reaches the buffer through Canvas::put. The buffer is also read back: a plate looks for
 * track colours and earlier plates in it to choose its place, so labels have to come after the
 * tracks. legendLines works out the band's text and positions without drawing, and drawLegend
 * paints them.
 */
#include "race_picture/race_picture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "debrief/debrief.h"
#include "pc/font.h"
#include "pc/png.h"
#include "state/game.h"

namespace {

constexpr float SCALE_X = static_cast<float>(RacePicture::WIDTH) / Graphics::WIDTH;
constexpr float SCALE_Y = static_cast<float>(RacePicture::CHART_HEIGHT) / Graphics::HEIGHT;
constexpr int TEXT_SCALE = 2;  // the 8 x 8 font at 16 x 16
constexpr int CHAR_SIZE = 8 * TEXT_SCALE;
static_assert(CHAR_SIZE == LEGEND_CHAR_SIZE);
constexpr uint32_t PANEL = 0x181828;
constexpr uint32_t TEXT = 0xE8E8E8;
constexpr uint32_t COURSE = 0xFFFFFF;
constexpr int ROW = CHAR_SIZE + 2;  // a plate's rows
constexpr int SWATCH = 40;          // a yacht's colour before its row

struct PlateRow {
    std::string text;
    uint32_t colour;
    // 0 for a row without a colour swatch, such as a plate's heading.
    int yacht = 0;
};

class Canvas {
public:
    explicit Canvas(RacePicture& chart) : c_(chart) {}

    // Points outside the picture are dropped here, so the shapes built on this may run over its
    // edges without checks of their own.
    void put(int x, int y, uint32_t colour) {
        if (x < 0 || y < 0 || x >= RacePicture::WIDTH || y >= RacePicture::HEIGHT) return;
        c_.pixels[static_cast<size_t>(y) * RacePicture::WIDTH + static_cast<size_t>(x)] = colour;
    }
    void rect(int x, int y, int w, int h, uint32_t colour) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) put(i, j, colour);
    }
    void disc(float cx, float cy, float r, uint32_t colour) {
        for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r)); ++y)
            for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::ceil(cx + r)); ++x) {
                // Measured from the pixel's centre, half a pixel in from its corner; without the
                // 0.5 the disc would sit half a pixel off.
                const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
                if (dx * dx + dy * dy <= r * r) put(x, y, colour);
            }
    }
    // A line with round ends, `width` pixels wide.
    void line(float x0, float y0, float x1, float y1, float width, uint32_t colour) {
        const float length = std::hypot(x1 - x0, y1 - y0);
        // Discs at most half a pixel apart leave no gaps: a length of 10 takes 20 steps and 21
        // discs. The minimum of 1 keeps t from dividing by zero when both ends are the same point,
        // which then shows as a dot.
        const int steps = std::max(1, static_cast<int>(std::ceil(length * 2.0f)));
        for (int s = 0; s <= steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2.0f, colour);
        }
    }
    // Made of 48 straight chords; the last one ends at the full turn, where the first began, and
    // the round line ends hide the joints.
    void ring(float cx, float cy, float r, float width, uint32_t colour) {
        constexpr int SEGMENTS = 48;
        for (int s = 0; s < SEGMENTS; ++s) {
            const float a0 = 6.2831853f * static_cast<float>(s) / SEGMENTS;
            const float a1 = 6.2831853f * static_cast<float>(s + 1) / SEGMENTS;
            line(cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1), width, colour);
        }
    }
    // (x, y) is the top left of the first character. The high bit of a glyph's row is its leftmost
    // column, and each set bit becomes a 2 x 2 block. Nothing wraps: text that is too long runs on
    // to the right until put drops it.
    void text(int x, int y, const std::string& s, uint32_t colour) {
        for (const char ch : s) {
            const Glyph& glyph = glyphFor(ch);
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col)
                    if (glyph[static_cast<size_t>(row)] & (0x80 >> col))
                        rect(x + col * TEXT_SCALE, y + row * TEXT_SCALE, TEXT_SCALE, TEXT_SCALE, colour);
            x += CHAR_SIZE;
        }
    }
    // Rows of text on a dark plate beside (x, y), inside the chart, where it
    // covers the fewest track pixels and no other plate; a yacht's row has
    // its track colour before it.
    void plate(float x, float y, const std::vector<PlateRow>& rows) {
        int w = 0;
        for (const PlateRow& r : rows)
            w = std::max(w, static_cast<int>(r.text.size()) * CHAR_SIZE + (r.yacht != 0 ? SWATCH : 0));
        // Four pixels of margin on each side, as for the height below: three rows give 3 * 18 - 2
        // + 8 = 60, where the 2 is the gap that the last row does not need.
        w += 8;
        const int h = static_cast<int>(rows.size()) * ROW - (ROW - CHAR_SIZE) + 8;
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        // Tried in order of preference: right, left, above and below, then the four corners. The
        // corners stand 36 pixels off vertically instead of 24.
        const struct {
            int x, y;
        } places[] = {{px + 24, py - h / 2}, {px - 24 - w, py - h / 2}, {px - w / 2, py - 24 - h},
                      {px - w / 2, py + 24}, {px + 24, py - 36 - h},     {px + 24, py + 36},
                      {px - 24 - w, py - 36 - h}, {px - 24 - w, py + 36}};
        int bestLeft = 0, bestTop = 0, bestCovered = -1;
        for (const auto& p : places) {
            // Pushing a place back inside the chart may bring the plate over its own point. The
            // plate must be no larger than the chart, since std::clamp needs its lower bound not
            // to exceed the upper one.
            const int left = std::clamp(p.x, 0, RacePicture::WIDTH - w);
            const int top = std::clamp(p.y, 0, RacePicture::CHART_HEIGHT - h);
            const int covered = covering(left, top, w, h);
            // Strictly fewer, so that the earlier place wins a tie; the -1 lets the first place in
            // whatever it covers.
            if (bestCovered < 0 || covered < bestCovered) {
                bestLeft = left;
                bestTop = top;
                bestCovered = covered;
            }
        }
        rect(bestLeft, bestTop, w, h, PANEL);
        int top = bestTop + 4;
        for (const PlateRow& r : rows) {
            int left = bestLeft + 4;
            if (r.yacht != 0) {
                const float mid = static_cast<float>(top + CHAR_SIZE / 2);
                line(static_cast<float>(left + 4), mid, static_cast<float>(left + SWATCH - 12), mid,
                     r.yacht == 1 ? 6.0f : 4.0f, trackColour(r.yacht));
                left += SWATCH;
            }
            text(left, top, r.text, r.colour);
            top += ROW;
        }
    }

private:
    // The track pixels under the area; a plate already there counts as many.
    int covering(int left, int top, int w, int h) const {
        int n = 0;
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x) {
                // at() checks no bounds; the area lies inside the picture because plate() has
                // clamped it.
                const uint32_t here = c_.at(x, y);
                // One pixel of an earlier plate weighs as much as 1000 track pixels, so even a
                // slight overlap usually loses to a place that only hides tracks.
                if (here == PANEL) n += 1000;
                for (int i = 1; i <= YACHTS; ++i) n += here == trackColour(i);
            }
        return n;
    }

    RacePicture& c_;
};

// The shift moves the lowest bit of red and green into the top bit of the next channel, and the
// mask clears it: 0x010000 becomes 0x008000 and then 0. No channel comes out above 0x7F, while
// every track colour has one that is, so covering() never takes the chart for a track.
uint32_t dimmed(uint32_t rgb) {
    // The chart stays behind the tracks at half its brightness.
    return (rgb >> 1) & 0x7F7F7F;
}

void paintChart(Canvas& c, const Graphics& graphics) {
    const auto colours = graphics.shownColours();
    for (int y = 0; y < RacePicture::CHART_HEIGHT; ++y) {
        // The limit keeps the row on the chart even if the float division rounds up at the bottom
        // edge.
        const int chartY = std::min(Graphics::HEIGHT - 1, static_cast<int>(static_cast<float>(y) / SCALE_Y));
        for (int x = 0; x < RacePicture::WIDTH; ++x) {
            const int chartX = static_cast<int>(static_cast<float>(x) / SCALE_X);
            c.put(x, y, dimmed(colours[static_cast<size_t>(graphics.pixel(chartX, chartY))]));
        }
    }
}

struct Mark {
    float x, y;  // in the picture
    const char* name;
    int leg;  // the leg it ends
};

std::array<Mark, 2> marksOf(const Course& course) {
    return {Mark{pictureX(course.windwardMarkX), pictureY(course.windwardMarkY), "WINDWARD MARK", 1},
            Mark{pictureX(course.wingMarkX), pictureY(course.wingMarkY), "WING MARK", 2}};
}

// The name, then the yachts in the order they rounded, each with its time.
std::vector<PlateRow> roundingPlate(const char* name, const Debrief& d, int leg) {
    std::vector<int> order;
    for (int i = 1; i <= YACHTS; ++i)
        if (d.yacht(i).onLeg(leg).rounded) order.push_back(i);
    // Stable, so that yachts which rounded in the same step stay in the order of their numbers.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return d.yacht(a).onLeg(leg).roundedStep < d.yacht(b).onLeg(leg).roundedStep;
    });
    std::vector<PlateRow> rows{{name, COURSE}};
    for (const int i : order)
        rows.push_back({clockText(d.yacht(i).onLeg(leg).roundedClock),
                        i == 1 ? trackColour(1) : TEXT, i});
    return rows;
}

void drawCourse(Canvas& c, const Course& course) {
    const float bx = pictureX(course.startBuoyX), by = pictureY(course.startBuoyY);
    const float cx = pictureX(course.committeeBoatX), cy = pictureY(course.committeeBoatY);
    c.line(bx, by, cx, cy, 3, COURSE);
    c.ring(bx, by, 7, 2, COURSE);
    c.rect(static_cast<int>(cx) - 6, static_cast<int>(cy) - 6, 12, 12, COURSE);
    for (const Mark& m : marksOf(course)) c.ring(m.x, m.y, 14, 3, COURSE);
}

// The names of the marks and the line, over the tracks so that they read,
// with who rounded and finished when.
void labelCourse(Canvas& c, const Course& course, const Debrief& d) {
    const float bx = pictureX(course.startBuoyX), by = pictureY(course.startBuoyY);
    const float cx = pictureX(course.committeeBoatX), cy = pictureY(course.committeeBoatY);
    // The finish ends the last leg, so the yachts listed here are those that completed it. With
    // none, the plate carries the name alone.
    c.plate((bx + cx) / 2, (by + cy) / 2, roundingPlate("START AND FINISH", d, LEGS));
    for (const Mark& m : marksOf(course)) c.plate(m.x, m.y, roundingPlate(m.name, d, m.leg));
}

void paintTracks(Canvas& c, const Tracks& tracks) {
    // The computer yachts first, yours on top of them and wider.
    for (int i = YACHTS; i >= 1; --i) {
        const auto& track = tracks[static_cast<size_t>(i - 1)];
        const float width = i == 1 ? 6.0f : 4.0f;
        // Starting from 1 also covers short tracks: an empty one draws nothing, and a single point
        // gets only the disc below.
        for (size_t k = 1; k < track.size(); ++k)
            c.line(pictureX(track[k - 1].x), pictureY(track[k - 1].y), pictureX(track[k].x), pictureY(track[k].y), width,
                   trackColour(i));
        // The line's width serves as the radius here, so the disc marking the last position is
        // twice as broad as the track.
        if (!track.empty()) c.disc(pictureX(track.back().x), pictureY(track.back().y), width, trackColour(i));
    }
}

// The ghost's course, dashed so that it is told from every yacht's, and a
// diamond where it ended.
void paintGhost(Canvas& c, const std::vector<TrackPoint>& track) {
    constexpr float DASH = 14, WIDTH = 4;
    // The length drawn so far carries over from one segment to the next; restarted at each point,
    // the dashes would merge into a solid line wherever the segments are shorter than a dash.
    float along = 0;
    for (size_t k = 1; k < track.size(); ++k) {
        const float x0 = pictureX(track[k - 1].x), y0 = pictureY(track[k - 1].y);
        const float x1 = pictureX(track[k].x), y1 = pictureY(track[k].y);
        const float length = std::hypot(x1 - x0, y1 - y0);
        const int steps = std::max(1, static_cast<int>(std::ceil(length * 2.0f)));
        for (int s = 0; s <= steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            // The pattern repeats every 28 pixels, the first 14 of them drawn: 20 along plus 10
            // into this segment is 30, which leaves 2 and is drawn, while 40 leaves 12 and 45
            // leaves 17, a gap.
            if (std::fmod(along + t * length, 2 * DASH) < DASH) c.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, WIDTH / 2, GHOST_TRACK_COLOUR);
        }
        along += length;
    }
    if (track.empty()) return;
    const float x = pictureX(track.back().x), y = pictureY(track.back().y);
    // One horizontal stroke per row, from a dot at the top through 10 pixels to either side in the
    // middle to a dot at the bottom.
    for (int d = -10; d <= 10; ++d) {
        const float across = 10.0f - static_cast<float>(std::abs(d));
        c.line(x - across, y + static_cast<float>(d), x + across, y + static_cast<float>(d), 1, GHOST_TRACK_COLOUR);
    }
}

// The ghost named on a plate beside where it ended, with how its race went.
void labelGhost(Canvas& c, const std::vector<TrackPoint>& track, const Debrief& d) {
    if (track.empty()) return;
    std::vector<PlateRow> rows{{"GHOST, DASHED", GHOST_TRACK_COLOUR}};
    if (d.ghost && d.ghost->cut) rows.push_back({"ITS RECORDING CUT", GHOST_TRACK_COLOUR});
    c.plate(pictureX(track.back().x), pictureY(track.back().y), rows);
}

constexpr int LEFT = 24;         // of the band's text
constexpr int TABLE_LEFT = 72;   // after the track colour
constexpr int LINE_HEIGHT = 20;  // the 16 pixels of a line and a gap
constexpr int GAP = 10;          // between the parts of the legend

std::string upper(std::string s) {
    // Through unsigned char, because std::toupper is undefined for the negative values a plain
    // char may hold.
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

void drawLegend(Canvas& c, const Debrief& d) {
    // Filling the band also covers any part of a track or mark that reached below the chart.
    c.rect(0, RacePicture::CHART_HEIGHT, RacePicture::WIDTH, RacePicture::HEIGHT - RacePicture::CHART_HEIGHT, PANEL);
    for (const LegendLine& line : legendLines(d)) {
        if (line.yacht != 0) {
            const float y = static_cast<float>(line.y + CHAR_SIZE / 2);
            c.line(LEFT + 4, y, TABLE_LEFT - 16, y, line.yacht == 1 ? 6.0f : 4.0f, trackColour(line.yacht));
        }
        c.text(line.x, line.y, line.text, line.colour);
    }
}

}  // namespace

// The half puts a whole coordinate in the middle of the block its chart pixel is enlarged to, not
// at the block's corner.
float pictureX(float chartX) { return (chartX + 0.5f) * SCALE_X; }
float pictureY(float chartY) { return (chartY + 0.5f) * SCALE_Y; }

std::string againLine(uint32_t day) {
    // The installed program's command, and the clone's, which builds it first.
    const std::string seed = " --seed " + std::to_string(day);
    return "AGAIN: kelvano" + seed + " or scripts/play" + seed;
}

std::vector<LegendLine> legendLines(const Debrief& d) {
    std::vector<LegendLine> out;
    int y = RacePicture::CHART_HEIGHT + 14;
    // Each call moves y down a line, so the order of the calls is the layout; the GAPs added
    // between them separate the parts.
    const auto add = [&](int x, const std::string& text, uint32_t colour, int yacht = 0) {
        out.push_back({x, y, text, colour, yacht});
        y += LINE_HEIGHT;
    };
    if (d.finished) {
        add(LEFT, upper(resultLine(d)), TEXT);
    } else {
        add(LEFT, "KELVANO DAY " + std::to_string(d.day) + ": THE RACE DID NOT FINISH; IT STOPPED AFTER " + upper(raceTimeText(d.raceMinutes())), TEXT);
    }
    // Yours in your colour, so that your row is found at once.
    for (const FleetTable& table : {roundingTable(d), sailingTable(d)}) {
        y += GAP;
        for (const std::string& heading : table.heading) add(TABLE_LEFT, upper(heading), TEXT);
        for (int i = 1; i <= YACHTS; ++i)
            add(TABLE_LEFT, upper(table.rows[static_cast<size_t>(i - 1)]), i == 1 ? trackColour(1) : TEXT, i);
    }
    y += GAP;
    // The key is wrapped to the characters that fit between the margins: (1280 - 72 - 24) / 16 =
    // 74.
    for (const std::string& key : tableKey((RacePicture::WIDTH - TABLE_LEFT - LEFT) / CHAR_SIZE))
        add(TABLE_LEFT, upper(key), TEXT);
    y += GAP;
    add(LEFT, againLine(d.day), TEXT);
    if (d.yacht(1).finished) {
        // After the result when it fits there, else at the end of the last line.
        const std::string won = "YOU WON";
        // This refers into out, so it must not be used after a push_back, which may move the
        // lines. Both calls below read what they need before the vector grows.
        const LegendLine& title = out.front();
        // Two blank characters separate it from the title. The seven letters take 112 pixels, so a
        // title of up to 68 characters leaves room: 24 + 70 * 16 + 112 = 1256, just the right
        // margin.
        const int after = title.x + static_cast<int>(title.text.size() + 2) * CHAR_SIZE;
        const int width = static_cast<int>(won.size()) * CHAR_SIZE;
        if (after + width <= RacePicture::WIDTH - LEFT)
            out.push_back({after, title.y, won, trackColour(1), 0});
        else
            out.push_back({RacePicture::WIDTH - LEFT - width, out.back().y, won, trackColour(1), 0});
    }
    return out;
}

// i indexes the table directly and must be 1 to YACHTS, so callers test for a row's yacht 0 first.
// The colours must stay distinct from each other and from PANEL, since covering() recognises
// tracks by colour alone.
uint32_t trackColour(int i) {
    static constexpr uint32_t colours[YACHTS] = {0xFFFF00, 0xFF3030, 0x30E030, 0xFF9A00, 0xC080FF, 0xFF8CD0};
    return colours[i - 1];
}

RacePicture drawRacePicture(const Game& g, const Tracks& tracks, const Debrief& d, const std::vector<TrackPoint>& ghost) {
    RacePicture chart;
    // put() writes by index, so the buffer needs its full size before anything is drawn.
    chart.pixels.assign(static_cast<size_t>(RacePicture::WIDTH) * RacePicture::HEIGHT, 0);
    Canvas c(chart);
    paintChart(c, g.pc.graphics);
    drawCourse(c, g.course);
    // Under the yachts' tracks, which cover the ghost where they cross.
    paintGhost(c, ghost);
    paintTracks(c, tracks);
    labelCourse(c, g.course, d);
    // After the course's plates, so that this one can avoid them.
    labelGhost(c, ghost, d);
    drawLegend(c, d);
    return chart;
}

std::vector<uint8_t> racePicturePng(const RacePicture& chart) {
    return rgbPng(RacePicture::WIDTH, RacePicture::HEIGHT, chart.pixels);
}
