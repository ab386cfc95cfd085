// The chart as sixels in xterm, read back from the X server's screen: the
// margin around the chart is the chart's own blue, and the text screens
// after it show nothing of it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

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

bool chartBlue(uint32_t rgb) { return near(rgb, CHART_BLUE, 2); }

class XtermSixels : public testing::TestWithParam<const char*> {};

TEST_P(XtermSixels, TheMarginIsTheChartsBlueAndTheTextScreensShowNothingOfTheChart) {
    ScratchFolder folder;
    std::ofstream(folder / "recording") << INTO_THE_RACE;
    const std::string game = std::string("env -u COLORTERM ") + GetParam() + " TERM=xterm " + KELVANO_BINARY +
                             " --terminal --mute --play " + quoted(folder / "recording");
    XtermScreen xterm(100, 40, game);
    ASSERT_TRUE(xterm.started());

    // Looked at until the chart has come three times: twice in the race.
    int charts = 0, textsAfterChart = 0;
    bool chartShown = false;
    xterm.watchStill(std::chrono::seconds(40), [&] { return charts >= 3; }, [&](const ScreenShot& now) {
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
            return;
        }
        if (charts == 0 || text.count == 0) return;
        chartShown = false;
        ++textsAfterChart;
        long left = 0;
        for (int y = text.top; y <= text.bottom; ++y)
            for (int x = text.left; x <= text.right; ++x) left += chartBlue(now.at(x, y));
        EXPECT_EQ(left, 0) << "chart-blue pixels on the text screen";
    });
    EXPECT_EQ(charts, 3);
    EXPECT_GE(textsAfterChart, 3);
}

INSTANTIATE_TEST_SUITE_P(ColourModes, XtermSixels, testing::Values("", "COLORTERM=truecolor"),
                         [](const auto& info) { return std::string(*info.param ? "TrueColour" : "SixteenColours"); });

}  // namespace

}  // namespace terminal
