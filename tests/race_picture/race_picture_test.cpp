// The picture of a whole race: every yacht's track from its start to where
// it stood at the end, in its own colour, with the legend and the results.

#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "support/player.h"
#include "support/set_up.h"
#include "race_picture/race_picture.h"
#include "race_picture/tracks.h"

namespace {

constexpr uint32_t SEED = 2024;
const std::string SET_UP = setUpScript();

// Where the yachts stood at the last wait before the race: their starts.
class StartWatcher : public Frontend {
public:
    explicit StartWatcher(const Game& g) : game_(g) {}
    std::array<TrackPoint, YACHTS> starts{};
    void show(Machine&, Wait) override {
        if (game_.clock.stepCount >= 1) return;
        for (int i = 1; i <= YACHTS; ++i) starts[static_cast<size_t>(i - 1)] = {game_.yacht(i).x, game_.yacht(i).y};
    }
    void pass(Machine&, Micros) override {}
    void awaitKey(Machine& pc) override { throw RunEnded{3, "no key for " + pc.awaitedInput()}; }
    void tone(const Tone&) override {}

private:
    const Game& game_;
};

struct Race {
    std::unique_ptr<Game> game = std::make_unique<Game>();
    Written written;
    Tracks tracks;
    std::array<TrackPoint, YACHTS> starts{};
};

Race sail() {
    Race r;
    Game& g = *r.game;
    StartWatcher watcher(g);
    TrackingFrontend tracking(watcher, g);
    r.written = runOn(g, tracking, pressRecording(g, "seed " + std::to_string(SEED) + "\n" + SET_UP));
    r.tracks = tracking.tracks();
    r.starts = watcher.starts;
    return r;
}

// Each yacht's positions as the trace gives them: before its first turn, then
// after every turn that moved it.
Tracks tracedTracks(const std::string& trace) {
    Tracks tracks;
    const std::regex turn(R"re("type":"turn".*"yacht":(\d).*"before":\{"x":([^,]+),"y":([^,]+),.*"after":\{"x":([^,]+),"y":([^,]+),)re");
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, turn)) continue;
        auto& track = tracks[static_cast<size_t>(std::stoi(m[1]) - 1)];
        if (track.empty()) track.push_back({std::stof(m[2]), std::stof(m[3])});
        const TrackPoint after{std::stof(m[4]), std::stof(m[5])};
        if (after.x != track.back().x || after.y != track.back().y) track.push_back(after);
    }
    return tracks;
}

// Yacht i's colour within `reach` pixels of the point.
bool colourNear(const RacePicture& chart, TrackPoint p, int i, int reach) {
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
        ASSERT_GE(track.size(), 10u) << "yacht " << i;
        ASSERT_EQ(track.size(), expected.size()) << "yacht " << i;
        for (size_t k = 0; k < track.size(); ++k) {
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
    const RacePicture chart = drawRacePicture(*r.game, r.tracks);
    ASSERT_EQ(chart.pixels.size(), static_cast<size_t>(RacePicture::WIDTH) * RacePicture::HEIGHT);
    EXPECT_EQ(RacePicture::WIDTH * 3, RacePicture::CHART_HEIGHT * 4);
    for (int i = 1; i <= YACHTS; ++i) {
        const auto& track = r.tracks[static_cast<size_t>(i - 1)];
        // Your track lies over the others; theirs may cross and cover each other.
        size_t shown = 0;
        for (const TrackPoint& p : track) shown += colourNear(chart, p, i, 2);
        if (i == 1) {
            EXPECT_EQ(shown, track.size());
        }
        EXPECT_GE(shown * 4, track.size() * 3) << "yacht " << i << ": " << shown << " of " << track.size();
        EXPECT_TRUE(colourNear(chart, track.front(), i, 8)) << "the start of yacht " << i;
        EXPECT_TRUE(colourNear(chart, track.back(), i, 2)) << "the finish of yacht " << i;
        // The legend's line in the yacht's colour.
        EXPECT_EQ(chart.at(50, RacePicture::CHART_HEIGHT + 44 + (i - 1) * 24 + 8), trackColour(i)) << "yacht " << i;
    }
}

TEST(RacePicture, TheColoursAreDistinct) {
    for (int i = 1; i <= YACHTS; ++i)
        for (int j = i + 1; j <= YACHTS; ++j) EXPECT_NE(trackColour(i), trackColour(j)) << i << " " << j;
}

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
    std::ofstream(folder / "keys") << "seed " << SEED << "\n" << SET_UP;
    const std::string command = std::string(KELVANO_BINARY) + " --headless --script " + (folder / "keys").string() +
                                " --race-chart " + (folder / "race.png").string();
    EXPECT_EQ(std::system(command.c_str()), 0);
    png_uint_32 width = 0, height = 0;
    const auto pixels = readPng((folder / "race.png").string(), width, height);
    EXPECT_EQ(width, static_cast<png_uint_32>(RacePicture::WIDTH));
    EXPECT_EQ(height, static_cast<png_uint_32>(RacePicture::HEIGHT));

    const Race r = sail();
    EXPECT_TRUE(pixels == drawRacePicture(*r.game, r.tracks).pixels) << "the file is not the picture of the race";
    std::filesystem::remove_all(folder);
}

}  // namespace
