// The picture of a whole race: every yacht's track from its start to where
// it stood at the end, in its own colour, with the legend and the results.

#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "support/player.h"
#include "support/set_up.h"
#include "debrief/debrief.h"
#include "pc/font.h"
#include "race_picture/race_picture.h"
#include "race_picture/tracks.h"

namespace {

constexpr uint32_t SEED = 2024;
// The tests sail the race again for themselves from this script and the seed, and the last
// comparison with the program's own file relies on both giving the same race each time.
const std::string SET_UP = setUpScript();

// Where the yachts stood at the last wait before the race: their starts.
class StartWatcher : public Frontend {
public:
    explicit StartWatcher(const Game& g) : game_(g) {}
    std::array<TrackPoint, YACHTS> starts{};
    // Each wait before the first step overwrites the starts, so the last one counts. Once a step
    // has been made nothing is written any more.
    void show(Machine&, Wait) override {
        if (game_.clock.stepCount >= 1) return;
        for (int i = 1; i <= YACHTS; ++i) starts[static_cast<size_t>(i - 1)] = {game_.yacht(i).x, game_.yacht(i).y};
    }
    void pass(Machine&, Micros) override {}
    // The script has to supply every key. When it runs out, the run ends with status 3 instead of
    // waiting for somebody to type.
    void awaitKey(Machine& pc) override { throw RunEnded{3, "no key for " + pc.awaitedInput()}; }
    void tone(const Tone&) override {}

private:
    const Game& game_;
};

// One sailed race with all the tests need of it. The game is kept because the picture is drawn
// from it and the final positions are read from it after the run.
struct Race {
    std::unique_ptr<Game> game = std::make_unique<Game>();
    Written written;
    Tracks tracks;
    Debrief debrief;
    std::array<TrackPoint, YACHTS> starts{};
};

// Sails the race from the script without a screen. The tracking frontend is wrapped around the
// watcher, so one run gives both the tracks and the independent record of the starts, and the
// observer gathers the debrief. The observer is attached before the run so that it misses nothing.
// The keys are pressed while the arguments are evaluated, before the game starts, and that call
// also yields the seed.
Race sail() {
    Race r;
    Game& g = *r.game;
    StartWatcher watcher(g);
    TrackingFrontend tracking(watcher, g);
    DebriefObserver debrief(SEED);
    g.observer = &debrief;
    r.written = runOn(g, tracking, pressRecording(g, "seed " + std::to_string(SEED) + "\n" + SET_UP));
    r.tracks = tracking.tracks();
    r.debrief = debrief.debrief();
    r.starts = watcher.starts;
    return r;
}

// Each yacht's positions as the trace gives them: before its first turn, then
// after every turn that moved it.
Tracks tracedTracks(const std::string& trace) {
    Tracks tracks;
    // Group 1 is the yacht, a single digit; 2 and 3 are its position before the turn, 4 and 5
    // after it. The comma after each y has to be there, so the position must be followed by
    // another field.
    const std::regex turn(R"re("type":"turn".*"yacht":(\d).*"before":\{"x":([^,]+),"y":([^,]+),.*"after":\{"x":([^,]+),"y":([^,]+),)re");
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, turn)) continue;
        auto& track = tracks[static_cast<size_t>(std::stoi(m[1]) - 1)];
        // Only a yacht's first turn gives its start. Later turns begin where the one before ended,
        // and adding that point again would double it.
        if (track.empty()) track.push_back({std::stof(m[2]), std::stof(m[3])});
        const TrackPoint after{std::stof(m[4]), std::stof(m[5])};
        // A turn that leaves the yacht in place adds no point. The tracks under test must follow
        // the same rule, or their lengths differ.
        if (after.x != track.back().x || after.y != track.back().y) track.push_back(after);
    }
    return tracks;
}

// Yacht i's colour within `reach` pixels of the point.
bool colourNear(const RacePicture& chart, TrackPoint p, int i, int reach) {
    // Searches a square of 2 * reach + 1 pixels a side, 25 pixels for a reach of 2. The bounds
    // keep it off the image's edges and out of the legend, where the same colours mark the rows.
    const int cx = static_cast<int>(pictureX(p.x)), cy = static_cast<int>(pictureY(p.y));
    for (int y = cy - reach; y <= cy + reach; ++y)
        for (int x = cx - reach; x <= cx + reach; ++x)
            if (x >= 0 && y >= 0 && x < RacePicture::WIDTH && y < RacePicture::CHART_HEIGHT && chart.at(x, y) == trackColour(i))
                return true;
    return false;
}

TEST(RacePicture, TheTracksAreEveryPositionOfEveryYachtFromStartToFinish) {
    const Race r = sail();
    ASSERT_EQ(r.written.status, 0);
    const Tracks traced = tracedTracks(r.written.trace);
    for (int i = 1; i <= YACHTS; ++i) {
        const auto& track = r.tracks[static_cast<size_t>(i - 1)];
        const auto& expected = traced[static_cast<size_t>(i - 1)];
        // Keeps the test from passing on tracks that are nearly empty.
        ASSERT_GE(track.size(), 10u) << "yacht " << i;
        ASSERT_EQ(track.size(), expected.size()) << "yacht " << i;
        for (size_t k = 0; k < track.size(); ++k) {
            // Compared without tolerance: the trace must print its floats with enough digits to
            // read back the same.
            EXPECT_EQ(track[k].x, expected[k].x) << "yacht " << i << " point " << k;
            EXPECT_EQ(track[k].y, expected[k].y) << "yacht " << i << " point " << k;
        }
        EXPECT_EQ(track.front().x, r.starts[static_cast<size_t>(i - 1)].x) << "yacht " << i;
        EXPECT_EQ(track.front().y, r.starts[static_cast<size_t>(i - 1)].y) << "yacht " << i;
        EXPECT_EQ(track.back().x, r.game->yacht(i).x) << "yacht " << i;
        EXPECT_EQ(track.back().y, r.game->yacht(i).y) << "yacht " << i;
    }
}

TEST(RacePicture, EachYachtsTrackShowsInItsColourFromStartToFinish) {
    const Race r = sail();
    const RacePicture chart = drawRacePicture(*r.game, r.tracks, r.debrief);
    ASSERT_EQ(chart.pixels.size(), static_cast<size_t>(RacePicture::WIDTH) * RacePicture::HEIGHT);
    // The chart without the legend band is 4 to 3, as 640 by 480 would be.
    EXPECT_EQ(RacePicture::WIDTH * 3, RacePicture::CHART_HEIGHT * 4);
    for (int i = 1; i <= YACHTS; ++i) {
        const auto& track = r.tracks[static_cast<size_t>(i - 1)];
        // Your track lies over the others; theirs may cross and cover each other.
        size_t shown = 0;
        // Counts the points of the track at which the yacht's colour can be seen; each true adds
        // one.
        for (const TrackPoint& p : track) shown += colourNear(chart, p, i, 2);
        if (i == 1) {
            EXPECT_EQ(shown, track.size());
        }
        // At least three quarters of the points, in whole numbers: of 40 points 30 must show,
        // since 30 * 4 = 40 * 3.
        EXPECT_GE(shown * 4, track.size() * 3) << "yacht " << i << ": " << shown << " of " << track.size();
        EXPECT_TRUE(colourNear(chart, track.front(), i, 8)) << "the start of yacht " << i;
        EXPECT_TRUE(colourNear(chart, track.back(), i, 2)) << "the finish of yacht " << i;
    }
}

std::string upper(std::string s) {
    // The cast matters because toupper is undefined for a negative char.
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// Every glyph pixel of every line in the line's colour, and the track
// colour before a yacht's row.
void expectDrawn(const RacePicture& chart, const std::vector<LegendLine>& legend) {
    // Glyphs are 8 by 8, so each glyph pixel becomes a square of this many pixels a side.
    const int scale = LEGEND_CHAR_SIZE / 8;
    for (const LegendLine& line : legend) {
        if (line.yacht != 0) {
            EXPECT_EQ(chart.at(40, line.y + 8), trackColour(line.yacht)) << line.text;
        }
        for (size_t k = 0; k < line.text.size(); ++k) {
            const Glyph& glyph = glyphFor(line.text[k]);
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col) {
                    // The highest bit is the leftmost pixel: column 0 tests 0x80, column 7 tests
                    // 0x01.
                    const bool set = glyph[static_cast<size_t>(row)] & (0x80 >> col);
                    // Looks at the top left pixel of each enlarged glyph pixel only; findText
                    // below compares whole cells.
                    const uint32_t shown = chart.at(line.x + static_cast<int>(k) * LEGEND_CHAR_SIZE + col * scale,
                                                    line.y + row * scale);
                    // Works both ways: a set pixel must have the line's colour, and a clear one
                    // must not, so a filled block would not pass for a letter.
                    ASSERT_EQ(shown == line.colour, set) << "'" << line.text[k] << "' of " << line.text;
                }
        }
    }
}

// Every line inside the band, none over another.
void expectLaidOut(const std::vector<LegendLine>& legend) {
    for (size_t a = 0; a < legend.size(); ++a) {
        const LegendLine& l = legend[a];
        const int right = l.x + static_cast<int>(l.text.size()) * LEGEND_CHAR_SIZE;
        EXPECT_GE(l.x, 8) << l.text;
        EXPECT_LE(right, RacePicture::WIDTH - 8) << l.text;
        EXPECT_GE(l.y, RacePicture::CHART_HEIGHT + 8) << l.text;
        EXPECT_LE(l.y + LEGEND_CHAR_SIZE, RacePicture::HEIGHT - 8) << l.text;
        for (size_t b = a + 1; b < legend.size(); ++b) {
            const LegendLine& m = legend[b];
            // Two lines are clear of each other if they are a character's height apart or if one
            // ends before the other begins. Either is enough, so lines may stand side by side.
            const bool apartDown = std::abs(l.y - m.y) >= LEGEND_CHAR_SIZE;
            const bool apartAcross = right <= m.x || m.x + static_cast<int>(m.text.size()) * LEGEND_CHAR_SIZE <= l.x;
            EXPECT_TRUE(apartDown || apartAcross) << l.text << " | " << m.text;
        }
    }
}

TEST(RacePicture, TheLegendHoldsTheResultTheRoundingsAndTheLegs) {
    const Race r = sail();
    ASSERT_TRUE(r.debrief.finished);
    const auto legend = legendLines(r.debrief);
    ASSERT_FALSE(legend.empty());
    EXPECT_EQ(legend.front().text, upper(resultLine(r.debrief)));
    // Unlike the first line and the table rows, this is compared without upper(): it holds
    // commands to type, and their case counts.
    EXPECT_EQ(legend.back().text,
              "AGAIN: kelvano --seed " + std::to_string(SEED) + " or scripts/play --seed " + std::to_string(SEED));
    // Each yacht has its row in the table of roundings, then in the table of legs.
    const FleetTable tables[] = {roundingTable(r.debrief), sailingTable(r.debrief)};
    for (int i = 1; i <= YACHTS; ++i) {
        std::vector<std::string> rows;
        for (const LegendLine& l : legend)
            if (l.yacht == i) rows.push_back(l.text);
        // Stops here if a row is missing, as the next line reads both.
        ASSERT_EQ(rows.size(), 2u) << "yacht " << i;
        for (size_t t = 0; t < 2; ++t) EXPECT_EQ(rows[t], upper(tables[t].rows[static_cast<size_t>(i - 1)]));
    }
    for (const LegendLine& l : legend)
        if (l.yacht != 0) {
            // Your row is in your track colour, and no other yacht's row may use it; the others
            // are told apart by the swatch in front.
            EXPECT_EQ(l.colour == trackColour(1), l.yacht == 1) << l.text;
        }
    expectLaidOut(legend);
    expectDrawn(drawRacePicture(*r.game, r.tracks, r.debrief), legend);
}

// Where the text is drawn in the colour inside the chart, glyph by glyph.
std::vector<std::pair<int, int>> findText(const RacePicture& chart, const std::string& text, uint32_t colour) {
    const int scale = LEGEND_CHAR_SIZE / 8;
    std::vector<std::pair<int, int>> found;
    const int width = static_cast<int>(text.size()) * LEGEND_CHAR_SIZE;
    for (int y = 0; y + LEGEND_CHAR_SIZE <= RacePicture::CHART_HEIGHT; ++y)
        for (int x = 0; x + width <= RacePicture::WIDTH; ++x) {
            bool same = true;
            for (size_t k = 0; k < text.size() && same; ++k) {
                const Glyph& glyph = glyphFor(text[k]);
                // Every pixel of the glyph's cell, so that a match off by one pixel is none.
                for (int row = 0; row < 8 * scale && same; ++row)
                    for (int col = 0; col < 8 * scale && same; ++col) {
                        // Dividing by the scale turns a picture pixel back into its glyph pixel:
                        // with a scale of 2, columns 0 and 1 both read bit 0x80.
                        const bool set = glyph[static_cast<size_t>(row / scale)] & (0x80 >> (col / scale));
                        const uint32_t shown = chart.at(x + static_cast<int>(k) * LEGEND_CHAR_SIZE + col, y + row);
                        same = (shown == colour) == set;
                    }
            }
            if (same) found.emplace_back(x, y);
        }
    return found;
}

TEST(RacePicture, EachMarkShowsWhoRoundedItWhenInTheOrderOfRounding) {
    const Race r = sail();
    const RacePicture chart = drawRacePicture(*r.game, r.tracks, r.debrief);
    // The colour of ordinary text, taken from the legend so that the test does not repeat its
    // value.
    const uint32_t text = legendLines(r.debrief).front().colour;
    // In the order of the legs, from leg 1, and read with leg - 1, so there has to be a name for
    // each leg.
    const char* const names[] = {"WINDWARD MARK", "WING MARK", "START AND FINISH"};
    for (int leg = 1; leg <= LEGS; ++leg) {
        SCOPED_TRACE(names[leg - 1]);
        std::vector<int> order;
        for (int i = 1; i <= YACHTS; ++i)
            if (r.debrief.yacht(i).onLeg(leg).rounded) order.push_back(i);
        // Yachts that rounded in the same step keep the order of their numbers, as they were
        // pushed in that order and the sort is stable. The rows in the picture are expected to
        // break ties in the same way.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return r.debrief.yacht(a).onLeg(leg).roundedStep < r.debrief.yacht(b).onLeg(leg).roundedStep;
        });
        ASSERT_FALSE(order.empty());
        const auto name = findText(chart, names[leg - 1], 0xFFFFFF);
        // The name must be there exactly once, since its position is the base for finding the
        // rows.
        ASSERT_EQ(name.size(), 1u);
        // Under the name, a row a yacht: its colour, then its time.
        int below = name[0].second;
        for (const int i : order) {
            const LegDebrief& l = r.debrief.yacht(i).onLeg(leg);
            int found = -1;
            // Two yachts may show the same time, and a time may also stand at another mark, so a
            // match alone proves nothing. It counts if the yacht's swatch is within 40 pixels to
            // its left, it lies below the previous row, and it starts less than 64 pixels right of
            // the name's left edge. Of several, the topmost is taken.
            for (const auto& [x, y] : findText(chart, clockText(l.roundedClock), i == 1 ? trackColour(1) : text)) {
                bool swatch = false;
                for (int left = x - 40; left < x; ++left) swatch = swatch || chart.at(left, y + 8) == trackColour(i);
                if (swatch && y > below && x >= name[0].first && x < name[0].first + 64 && (found < 0 || y < found)) found = y;
            }
            ASSERT_GE(found, 0) << "yacht " << i << " at " << clockText(l.roundedClock);
            // The next yacht has to be found below this row, which is what checks the order.
            below = found;
        }
    }
}

// The longest day numbers and race times the legend may have to hold.
TEST(RacePicture, TheLegendFitsHoweverTheRaceEnds) {
    struct Case {
        const char* name;
        uint32_t day;
        bool finished, youWon;
        double minutes;
    };
    for (const Case& c : {Case{"you won", 9852, true, true, 291}, Case{"you won, long day", 4294967295u, true, true, 779},
                          Case{"a competitor won", 4294967295u, true, false, 779},
                          Case{"stopped", 4294967295u, false, false, 779}}) {
        // The debrief is filled in by hand, as no single sailed race would give all these endings
        // with such wide numbers.
        Debrief d;
        d.day = c.day;
        d.started = true;
        d.finished = c.finished;
        d.startClock = 600;
        // With 779 minutes the race ends at 600 + 779 = 1379, just short of 23 hours.
        d.clock = 600 + c.minutes;
        d.steps = 200;
        d.boatsBeaten = c.youWon ? 5 : 0;
        d.score = c.youWon ? 100 : 0;
        for (int i = 1; i <= YACHTS; ++i) {
            YachtDebrief& y = d.yacht(i);
            // At most one yacht finishes. If you won it is yacht 1; if a competitor won, the first
            // test rules out yacht 1 and the limit leaves yacht 2; in a stopped race it is none.
            y.finished = c.finished && (i == 1) == c.youWon && i <= 2;
            y.leg = y.finished ? LEGS : 2;
            y.place = c.finished ? i : 0;
            for (int leg = 1; leg <= y.leg; ++leg) {
                LegDebrief& l = y.onLeg(leg);
                l.begun = true;
                // A yacht that did not finish has rounded leg 1 and only begun leg 2, so the
                // tables also have to lay out a leg still open.
                l.rounded = leg < y.leg || y.finished;
                // Spreads the roundings evenly over three legs. The minutes are a double, so
                // nothing is lost in the division: for 779 the first is at about 859.7 and the
                // third at 1379, the end of the race.
                l.roundedClock = 600 + c.minutes * leg / 3;
                l.place = i;
                l.minutes = c.minutes / 3;
                // Wide values, to stretch the columns of the tables as far as they are expected to
                // go.
                l.tacks = 99;
                l.badAirMinutes = l.slowedMinutes = 999;
                l.sailedMiles = 9.9;
                l.straightMiles = 1;
            }
        }
        SCOPED_TRACE(c.name);
        const auto legend = legendLines(d);
        expectLaidOut(legend);
        // Looks for a line with exactly this text, so a longer line that merely contains it does
        // not count.
        const bool saysYouWon = std::any_of(legend.begin(), legend.end(), [](const LegendLine& l) { return l.text == "YOU WON"; });
        EXPECT_EQ(saysYouWon, c.youWon);
        if (!c.finished) {
            EXPECT_NE(legend.front().text.find("THE RACE DID NOT FINISH"), std::string::npos);
        }
    }
}

// The other tests recognise a yacht by its colour alone, so two alike would make their answers
// worthless.
TEST(RacePicture, TheColoursAreDistinct) {
    for (int i = 1; i <= YACHTS; ++i)
        for (int j = i + 1; j <= YACHTS; ++j) EXPECT_NE(trackColour(i), trackColour(j)) << i << " " << j;
}

// Reads a PNG of any kind as 0xRRGGBB, row by row, to compare directly with the picture's pixels.
// A failure returns an empty vector; if the file cannot even be opened, the width and height stay
// as the caller set them.
std::vector<uint32_t> readPng(const std::string& path, png_uint_32& width, png_uint_32& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
    image.format = PNG_FORMAT_RGB;
    width = image.width;
    height = image.height;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return pixels;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        pixels.push_back(static_cast<uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]));
    return pixels;
}

TEST(RacePicture, TheProgramWritesItAtTheEndOfTheRace) {
    const auto folder = std::filesystem::temp_directory_path() / ("kelvano-race-chart-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The stream is closed at the end of this statement, so the script is complete when the
    // program reads it. It has the same seed line and script as sail().
    std::ofstream(folder / "keys") << "seed " << SEED << "\n" << SET_UP;
    const std::string command = std::string(KELVANO_BINARY) + " --headless --script " + (folder / "keys").string() +
                                " --race-chart " + (folder / "race.png").string();
    EXPECT_EQ(std::system(command.c_str()), 0);
    png_uint_32 width = 0, height = 0;
    const auto pixels = readPng((folder / "race.png").string(), width, height);
    EXPECT_EQ(width, static_cast<png_uint_32>(RacePicture::WIDTH));
    EXPECT_EQ(height, static_cast<png_uint_32>(RacePicture::HEIGHT));

    const Race r = sail();
    // Compared as one truth value, since a plain equality check would try to print the pixels of
    // both pictures when they differ.
    EXPECT_TRUE(pixels == drawRacePicture(*r.game, r.tracks, r.debrief).pixels) << "the file is not the picture of the race";
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// Beside a ghost the picture draws its course, dashed in its own colour,
// under the fleet's tracks; without one that colour is nowhere.
TEST(RacePicture, AGhostsCourseIsDashedInItsOwnColourInTheChartAlone) {
    const Race r = sail();
    const RacePicture alone = drawRacePicture(*r.game, r.tracks, r.debrief);
    // The ghost: the player's own course, moved across the chart.
    std::vector<TrackPoint> ghost;
    // The shift keeps the ghost clear of the player's own track, which would otherwise cover it.
    for (const TrackPoint& p : r.tracks[0]) ghost.push_back({p.x + 40, p.y});
    Debrief beside = r.debrief;
    // The debrief has to say that there is a ghost, while its course is handed over separately;
    // the picture here gets both.
    beside.ghost = GhostLegs{};
    const RacePicture drawn = drawRacePicture(*r.game, r.tracks, beside, ghost);
    const auto count = [](const RacePicture& p) { return std::count(p.pixels.begin(), p.pixels.end(), GHOST_TRACK_COLOUR); };
    // Counts over the whole image, legend included, so the ghost's colour may not be used for
    // anything else when there is no ghost.
    EXPECT_EQ(count(alone), 0);
    EXPECT_GT(count(drawn), 500);
    for (int i = 1; i <= YACHTS; ++i) EXPECT_NE(trackColour(i), GHOST_TRACK_COLOUR);
    // Dashed: along its course the ghost's colour comes and goes.
    int changes = 0;
    bool was = false;
    for (size_t k = 1; k < ghost.size(); ++k)
        for (int s = 0; s < 8; ++s) {
            const float t = static_cast<float>(s) / 8.0f;
            const int x = static_cast<int>(pictureX(ghost[k - 1].x + (ghost[k].x - ghost[k - 1].x) * t));
            const int y = static_cast<int>(pictureY(ghost[k - 1].y + (ghost[k].y - ghost[k - 1].y) * t));
            const bool is = drawn.at(x, y) == GHOST_TRACK_COLOUR;
            // Counts both the start and the end of a dash. A solid line in open water would change
            // just once, at its beginning, so more than ten changes call for real gaps.
            changes += is != was;
            was = is;
        }
    EXPECT_GT(changes, 10);
    // The legend band below the chart is the same: the ghost is named on a plate in the chart.
    for (int y = RacePicture::CHART_HEIGHT; y < RacePicture::HEIGHT; ++y)
        for (int x = 0; x < RacePicture::WIDTH; ++x) ASSERT_EQ(drawn.at(x, y), alone.at(x, y)) << x << "," << y;
}

}  // namespace
