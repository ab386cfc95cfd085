#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "flow/race.h"
#include "pc/text_sink.h"
#include "pc/transcript.h"
#include "state/game.h"
#include "support/set_up.h"

namespace {

// The set-up answered and the helm left alone: start at the buoy, point at
// 45 degrees on full sails.
void answerSetUp(Game& g, uint32_t seed) {
    g.pc.daySeed = seed;
    g.pc.stepLimit = 2000;
    pressSetUp(g);
}

// What differs between the screen and the last snapshot, pixel by pixel.
struct Difference {
    int count = 0;
    int notWhite = 0;  // pixels the screen shows in another colour than white
    int left = 320, right = -1, top = 200, bottom = -1;
};

Difference fromSnapshot(const Game& g) {
    Difference d;
    for (int y = 0; y < Graphics::HEIGHT; ++y)
        for (int x = 0; x < Graphics::WIDTH; ++x) {
            const size_t at = static_cast<size_t>(y * Graphics::WIDTH + x);
            const int shown = g.pc.graphics.pixels()[at];
            if (shown == g.display.chartImage[at]) continue;
            ++d.count;
            if (shown != 3) ++d.notWhite;
            d.left = std::min(d.left, x);
            d.right = std::max(d.right, x);
            d.top = std::min(d.top, y);
            d.bottom = std::max(d.bottom, y);
        }
    return d;
}

// Looks at the chart in every pause of the race, as a player would.
class ChartWatcher : public Frontend {
public:
    explicit ChartWatcher(const Game& g) : g_(g) {}

    struct Pause {
        float step;
        Difference overSnapshot;
        Graphics::Image snapshot;
    };
    std::vector<Pause> pauses;

    void show(Machine& pc, Wait wait) override {
        if (wait == Wait::pause && pc.graphicsShown() && g_.clock.stepCount >= 1)
            pauses.push_back({g_.clock.stepCount, fromSnapshot(g_), g_.display.chartImage.pixels()});
    }
    void pass(Machine&, Micros) override {}
    void awaitKey(Machine&) override { throw RunEnded{3, "a key was awaited that the test does not give"}; }
    void tone(const Tone&) override {}

private:
    const Game& g_;
};

class RacePicture : public testing::TestWithParam<uint32_t> {};

TEST_P(RacePicture, EveryStepShowsTheCurrentArrowThenTheHeelPicture) {
    Game g;
    ChartWatcher watcher(g);
    g.pc.frontend = &watcher;
    answerSetUp(g, GetParam());
    ASSERT_EQ(runGame(g), 0) << g.pc.endMessage;
    const int steps = static_cast<int>(g.clock.stepCount);
    ASSERT_GT(steps, 10);
    ASSERT_EQ(watcher.pauses.size(), static_cast<size_t>(2 * steps));
    for (int s = 0; s < steps; ++s) {
        const auto& withArrow = watcher.pauses[static_cast<size_t>(2 * s)];
        const auto& withYacht = watcher.pauses[static_cast<size_t>(2 * s + 1)];
        SCOPED_TRACE(testing::Message() << "step " << s + 1);
        EXPECT_EQ(withArrow.step, static_cast<float>(s + 1));
        EXPECT_EQ(withYacht.step, static_cast<float>(s + 1));
        // The first pause shows the snapshot with the arrow about (160, 99) in white.
        const Difference& a = withArrow.overSnapshot;
        EXPECT_GE(a.count, 10);
        EXPECT_EQ(a.notWhite, 0);
        EXPECT_GE(a.left, 160 - 18);
        EXPECT_LE(a.right, 160 + 18);
        EXPECT_GE(a.top, 99 - 18);
        EXPECT_LE(a.bottom, 99 + 18);
        // The second shows the heel picture about the waterline's centre at
        // (160, 115), the arrow erased: the masthead lies 83 pixels from it,
        // the deck's corners and the keel less than 19.
        const Difference& h = withYacht.overSnapshot;
        EXPECT_GT(h.count, 100);
        EXPECT_GE(h.left, 160 - 84);
        EXPECT_LE(h.right, 160 + 84);
        EXPECT_GE(h.top, 115 - 84);
        EXPECT_LE(h.bottom, 115 + 19);
        // The tracks advance: each step's snapshot holds the segments of the step before.
        if (s > 0) {
            EXPECT_NE(withArrow.snapshot, watcher.pauses[static_cast<size_t>(2 * s - 2)].snapshot);
        }
    }
}

std::vector<std::string> graphicsHashes(uint32_t seed) {
    Game g;
    StringSink out;
    Transcript transcript(out);
    g.pc.transcript = &transcript;
    answerSetUp(g, seed);
    runGame(g);
    std::vector<std::string> hashes;
    const std::string text = out.text();
    const std::regex hash("\"mode\":\"graphics\"[^\\n]*\"hash\":\"([0-9a-f]+)\"");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), hash); m != std::sregex_iterator(); ++m)
        hashes.push_back((*m)[1]);
    return hashes;
}

TEST_P(RacePicture, SameSeedAndKeysGiveTheSameCharts) {
    const std::vector<std::string> first = graphicsHashes(GetParam());
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(graphicsHashes(GetParam()), first);
}

// A coast to the north with two contour lines, and one to the south with three.
INSTANTIATE_TEST_SUITE_P(Seeds, RacePicture, testing::Values(1234u, 77u));

}  // namespace
