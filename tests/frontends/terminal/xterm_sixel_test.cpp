// The chart as sixels in xterm, read back from the X server's screen: the
// margin around the chart is the chart's own blue, and the text screens
// after it show nothing of it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "xterm_screen.h"

namespace terminal {

namespace {

constexpr uint32_t CHART_BLUE = 0x0000AA;

bool near(uint32_t a, uint32_t b, int levels) {
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > levels)
            return false;
    return true;
}

bool magenta(uint32_t rgb) { return (rgb & 0x00FF00) == 0 && (rgb >> 16) >= 0x80 && (rgb & 0xFF) == (rgb >> 16); }

struct Region {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    long count = 0;
};

Region where(const ScreenShot& s, bool (*wanted)(uint32_t)) {
    Region r;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (wanted(s.at(x, y))) {
                r.left = std::min(r.left, x), r.right = std::max(r.right, x);
                r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y);
                ++r.count;
            }
    return r;
}

bool chartBlue(uint32_t rgb) { return near(rgb, CHART_BLUE, 2); }
bool lit(uint32_t rgb) { return rgb != 0; }

// Into the race, where the chart and the observations and instruments take turns.
constexpr char RECORDING[] =
    "seed 99\nwait 0.5\nkey 5\nkey Enter\nwait 0.3\nkey Space\nwait 0.3\nkey Space\nwait 0.3\nkey Space\n"
    "wait 1.5\nkey Space\nwait 1.5\nkey B\nkey Enter\nwait 1.5\nkey 4\nkey 5\nkey Enter\nwait 1.5\n"
    "key 1\nkey Enter\nwait 300\nkey x\n";

class XtermSixels : public testing::TestWithParam<const char*> {};

TEST_P(XtermSixels, TheMarginIsTheChartsBlueAndTheTextScreensShowNothingOfTheChart) {
    ScratchFolder folder;
    std::ofstream(folder / "recording") << RECORDING;
    const std::string game = std::string("env -u COLORTERM ") + GetParam() + " TERM=xterm " + KELVANO_BINARY +
                             " --terminal --mute --play " + quoted(folder / "recording");
    XtermScreen xterm(100, 40, game);
    ASSERT_TRUE(xterm.started());

    // Looked at until the chart has come three times: twice in the race.
    int charts = 0, textsAfterChart = 0;
    bool chartShown = false;
    ScreenShot before = xterm.shot();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (charts < 3 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const ScreenShot now = xterm.shot();
        // Only a screen that stood still between two looks: not one half drawn.
        const bool still = now == before && now.width > 0;
        before = now;
        if (!still) continue;
        const Region text = where(now, magenta), blue = where(now, chartBlue);
        if (blue.count > text.count) {
            // The chart: the margin, near the terminal's edges, is its water.
            charts += chartShown ? 0 : 1;
            chartShown = true;
            const Region terminal = where(now, lit);
            const int middle = (terminal.top + terminal.bottom) / 2;
            for (const auto& [x, y] : {std::pair{terminal.left + 8, terminal.top + 8},
                                      std::pair{terminal.right - 8, terminal.top + 8},
                                      std::pair{terminal.left + 8, middle}, std::pair{terminal.right - 8, middle}})
                EXPECT_TRUE(near(now.at(x, y), CHART_BLUE, 2)) << std::hex << now.at(x, y) << " at " << std::dec << x
                                                               << "," << y;
            continue;
        }
        if (charts == 0 || text.count == 0) continue;
        chartShown = false;
        ++textsAfterChart;
        long left = 0;
        for (int y = text.top; y <= text.bottom; ++y)
            for (int x = text.left; x <= text.right; ++x) left += chartBlue(now.at(x, y));
        EXPECT_EQ(left, 0) << "chart-blue pixels on the text screen";
    }
    EXPECT_EQ(charts, 3);
    EXPECT_GE(textsAfterChart, 3);
}

INSTANTIATE_TEST_SUITE_P(ColourModes, XtermSixels, testing::Values("", "COLORTERM=truecolor"),
                         [](const auto& info) { return std::string(*info.param ? "TrueColour" : "SixteenColours"); });

}  // namespace

}  // namespace terminal
