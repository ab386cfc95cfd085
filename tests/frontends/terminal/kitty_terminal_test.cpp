// The chart in a terminal of kitty's graphics protocol: one that the test
// plays itself on a pseudo-terminal, reading what the game sends, and kitty
// itself under Xvfb, read back from the X server's screen.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "kitty_commands.h"
#include "pc/graphics.h"
#include "xterm_screen.h"

namespace terminal {

namespace {

using namespace std::chrono_literals;

constexpr unsigned SEED = 99;
constexpr uint32_t CHART_BLUE = 0x0000AA, WHITE = 0xFFFFFF;
// The difficulty, the forecast, the tide, the wind data, the chart.
const std::string SETUP_KEYS = "line 5\nkey\nkey\nkey\nkey\n";

// The set-up chart of the day as the headless game draws it.
std::vector<uint32_t> setUpChart(const ScratchFolder& folder) {
    for (const TranscriptScreen& s : headlessScreens(folder, SEED, SETUP_KEYS))
        if (s.mode == "graphics") return readFrame(s.png);
    return {};
}

// The game on a pseudo-terminal of 100 x 40 cells of 9 x 18 pixels, which
// answers kitty's question as kitty does.
class KittyTerminal {
public:
    KittyTerminal() {
        winsize size{40, 100, 900, 720};
        child_ = forkpty(&master_, nullptr, nullptr, &size);
        if (child_ == 0) {
            execlp("env", "env", "-u", "TMUX", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "TERM=xterm-kitty",
                   "COLORTERM=truecolor", "timeout", "300", KELVANO_BINARY, "--terminal", "--mute", "--seed",
                   std::to_string(SEED).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~KittyTerminal() {
        if (child_ > 0) {
            kill(child_, SIGTERM);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    bool started() const { return child_ > 0; }

    // Reads until `text` has come since `from`; false after two minutes.
    bool waitFor(const std::string& text, size_t from = 0) {
        const auto until = std::chrono::steady_clock::now() + 120s;
        while (output_.find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= until) return false;
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char buffer[65536];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) return false;
            output_.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    void type(const std::string& bytes) {
        [[maybe_unused]] const ssize_t n = write(master_, bytes.data(), bytes.size());
    }
    // The terminal's window made another size: the game is told by SIGWINCH.
    void resize(unsigned short columns, unsigned short rows) {
        const winsize size{rows, columns, static_cast<unsigned short>(columns * 9),
                           static_cast<unsigned short>(rows * 18)};
        ioctl(master_, TIOCSWINSZ, &size);
    }
    const std::string& output() const { return output_; }

private:
    pid_t child_ = -1;
    int master_ = -1;
    std::string output_;
};

// The terminal answers kitty's question, and the set-up is typed up to the
// chart, until the chart has been sent whole after `from`.
void toTheChart(KittyTerminal& terminal, size_t& from) {
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitFor("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c")) << "kitty's question";
    terminal.type("\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
    // The answer is no key: the difficulty takes the 5 alone.
    ASSERT_TRUE(terminal.waitFor("ENTER A NUMBER FROM 1 TO 10"));
    terminal.type("5\r");
    ASSERT_TRUE(terminal.waitFor("WEATHER FORECAST")) << "the difficulty was refused";
    for (const char* next : {"TIDE INFORMATION", "WIND DATA AT STARTING LINE"}) {
        terminal.type(" ");
        ASSERT_TRUE(terminal.waitFor(next, terminal.output().size()));
    }
    from = terminal.output().size();
    terminal.type(" ");
    ASSERT_TRUE(terminal.waitFor("i=2,", from)) << "the chart";
    ASSERT_TRUE(terminal.waitFor("m=0;", terminal.output().find("i=2,", from))) << "the chart, whole";
}

// The chart's transmissions among the commands.
std::vector<KittyTransmission> chartsSent(const std::string& sent) {
    std::vector<KittyTransmission> charts;
    for (const KittyTransmission& t : kittyTransmissions(kittyCommands(sent)))
        if (t.first.key("i") == "2") charts.push_back(t);
    return charts;
}

TEST(KittyTerminal, TheChartIsTheEmulatedScreenAndGoesWithIt) {
    ScratchFolder folder;
    const std::vector<uint32_t> frame = setUpChart(folder);
    ASSERT_EQ(frame.size(), size_t{Graphics::WIDTH * Graphics::HEIGHT});

    KittyTerminal terminal;
    size_t beforeChart = 0;
    toTheChart(terminal, beforeChart);
    if (HasFatalFailure()) return;
    // Once the chart is whole, a key goes on to the start.
    std::this_thread::sleep_for(300ms);
    terminal.type(" ");
    ASSERT_TRUE(terminal.waitFor("ENTER C OR B", beforeChart));

    const std::string sent = terminal.output().substr(beforeChart);
    const auto charts = chartsSent(sent);
    ASSERT_EQ(charts.size(), 1u) << "the chart, once";
    // 100 x 38 cells of 9 x 18 pixels: 900 x 684, as near 4:3 as whole cells come.
    EXPECT_EQ(charts[0].first.key("c"), "100");
    EXPECT_EQ(charts[0].first.key("r"), "38");
    const DecodedPng chart = decodePng(fromBase64(charts[0].data));
    ASSERT_EQ(chart.width, Graphics::WIDTH);
    ASSERT_EQ(chart.height, Graphics::HEIGHT);
    size_t differ = 0;
    for (size_t k = 0; k < frame.size(); ++k) differ += chart.pixels[k] != frame[k];
    EXPECT_EQ(differ, 0u) << "pixels unlike the emulated screen's";

    const size_t deleted = sent.find("\x1b_Ga=d,d=A,q=2\x1b\\");
    ASSERT_NE(deleted, std::string::npos) << "the chart is deleted";
    EXPECT_GT(deleted, charts[0].first.at);
    EXPECT_LT(deleted, sent.find("ENTER C OR B"));
}

// Too small, the terminal shows no chart but the request for room; given
// room again, it shows the chart again at its new size.
TEST(KittyTerminal, ResizedTheChartGoesAndComesBackToTheNewSize) {
    KittyTerminal terminal;
    size_t from = 0;
    toTheChart(terminal, from);
    if (HasFatalFailure()) return;
    const size_t small = terminal.output().size();
    terminal.resize(30, 20);
    ASSERT_TRUE(terminal.waitFor("Enlarge to 40 x 20", small));
    const std::string asked = terminal.output().substr(small);
    const size_t deleted = asked.find("\x1b_Ga=d,d=A,q=2\x1b\\");
    ASSERT_NE(deleted, std::string::npos) << "the chart is deleted";
    EXPECT_LT(deleted, asked.find("Enlarge to 40 x 20"));
    EXPECT_TRUE(chartsSent(asked).empty());

    const size_t large = terminal.output().size();
    terminal.resize(120, 45);
    ASSERT_TRUE(terminal.waitFor("i=2,", large));
    ASSERT_TRUE(terminal.waitFor("m=0;", terminal.output().find("i=2,", large)));
    const auto charts = chartsSent(terminal.output().substr(large));
    ASSERT_EQ(charts.size(), 1u);
    // 1080 x 792 pixels above the last row: 117 x 44 cells, 1053 x 792, are 4:3.
    EXPECT_EQ(charts[0].first.key("c"), "117");
    EXPECT_EQ(charts[0].first.key("r"), "44");
    EXPECT_EQ(decodePng(fromBase64(charts[0].data)).pixels.size(), size_t{Graphics::WIDTH * Graphics::HEIGHT});
}

bool chartBlue(uint32_t rgb) { return rgb == CHART_BLUE; }
bool white(uint32_t rgb) { return rgb == WHITE; }

class KittyScreenShots : public testing::TestWithParam<const char*> {};

// The first chart seen is the set-up chart: each of its pixels, at the
// middle of the cells' pixels it takes on the screen, is the emulated
// screen's exactly, in the monitor's proportions; the margin around it is
// its own blue, and the text screens after it show nothing of it.
TEST_P(KittyScreenShots, TheChartIsTheEmulatedScreenInFourByThreeAndTheTextScreensShowNothingOfIt) {
    if (commandOutput("command -v kitty").empty()) GTEST_SKIP() << "no kitty here (scripts/install-deps test)";
    ScratchFolder folder;
    const std::vector<uint32_t> frame = setUpChart(folder);
    ASSERT_EQ(frame.size(), size_t{Graphics::WIDTH * Graphics::HEIGHT});
    const Region frameWhite = where(ScreenShot{Graphics::WIDTH, Graphics::HEIGHT, frame}, white);

    std::ofstream(folder / "recording") << INTO_THE_RACE;
    const std::string game = std::string("env -u TMUX -u COLORTERM ") + GetParam() + " " + KELVANO_BINARY +
                             " --terminal --mute --play " + quoted(folder / "recording");
    KittyScreen kitty(100, 40, game);
    ASSERT_TRUE(kitty.started());

    int charts = 0, textsAfterChart = 0;
    bool chartShown = false;
    // Until it has seen what it checks: the replay's race lasts minutes, so a
    // busy machine that draws slowly still shows three charts in it.
    kitty.watchStill(280s, [&] { return charts >= 3; }, [&](const ScreenShot& now) {
        const Region blue = where(now, chartBlue), terminal = where(now, lit);
        if (blue.count * 2 > terminal.count) {
            if (!chartShown && charts++ == 0) {
                // The chart's white pixels from the screen's, scaled.
                const Region shown = where(now, white);
                const double kx = (shown.right + 1.0 - shown.left) / (frameWhite.right + 1 - frameWhite.left);
                const double ky = (shown.bottom + 1.0 - shown.top) / (frameWhite.bottom + 1 - frameWhite.top);
                EXPECT_NEAR(kx * Graphics::WIDTH / (ky * Graphics::HEIGHT), 4.0 / 3.0, 0.03) << kx << " x " << ky;
                const double x0 = shown.left - frameWhite.left * kx, y0 = shown.top - frameWhite.top * ky;
                long differ = 0;
                for (int y = 0; y < Graphics::HEIGHT; ++y)
                    for (int x = 0; x < Graphics::WIDTH; ++x) {
                        const int sx = static_cast<int>(x0 + (x + 0.5) * kx);
                        const int sy = static_cast<int>(y0 + (y + 0.5) * ky);
                        differ += now.at(sx, sy) != frame[static_cast<size_t>(y * Graphics::WIDTH + x)];
                    }
                EXPECT_EQ(differ, 0) << "pixels unlike the emulated screen's";
                // The margin: the rest of the picture's cells, above the status line.
                long margin = 0, unlike = 0;
                for (int y = blue.top; y <= blue.bottom; ++y)
                    for (int x = blue.left; x <= blue.right; ++x) {
                        const bool inChart =
                            x >= x0 && x < x0 + Graphics::WIDTH * kx && y >= y0 && y < y0 + Graphics::HEIGHT * ky;
                        if (inChart) continue;
                        ++margin;
                        unlike += now.at(x, y) != CHART_BLUE;
                    }
                EXPECT_GT(margin, 0);
                EXPECT_EQ(unlike, 0) << "margin pixels not the chart's blue";
            }
            chartShown = true;
            return;
        }
        if (charts == 0 || terminal.count == 0) return;
        chartShown = false;
        ++textsAfterChart;
        EXPECT_EQ(blue.count, 0) << "chart-blue pixels on a text screen";
    });
    EXPECT_EQ(charts, 3);
    EXPECT_GE(textsAfterChart, 2);
}

INSTANTIATE_TEST_SUITE_P(ColourModes, KittyScreenShots, testing::Values("", "COLORTERM=truecolor"),
                         [](const auto& info) { return std::string(*info.param ? "TrueColour" : "SixteenColours"); });

}  // namespace

}  // namespace terminal
