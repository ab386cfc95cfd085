/*
 * Opens a real window on a private X server, reads the icon back through xprop and compares it
 * word for word with WINDOW_ICON, then checks the array by itself. The first test depends on
 * order: the environment is set before the window opens, the property is read while the window
 * lives, and the printed text is parsed afterwards. The second test needs no window or server.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontends/window/window_frontend.h"
#include "frontends/window/window_icon.h"
#include "frontends/window/xvfb.h"

namespace window {
namespace {

// Gives what the command writes to stdout, or an empty string if it cannot be started. The exit
// status is dropped, so the caller has to judge by the text.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    pclose(pipe);
    return out;
}

TEST(WindowIcon, IsTheGamesIconForTheWindowSystem) {
    // The icon is kept by the window system alone: an X server of the test's own.
    const Xvfb x;
    // SDL reads these when it starts video and audio, so they must be set before the window opens.
    setenv("DISPLAY", x.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    auto window = WindowFrontend::open({.mute = true, .title = "kelvano icon test"}, why);
    ASSERT_TRUE(window) << why;
    SDL_PumpEvents();

    // The 32c format makes xprop print the property as unsigned 32-bit decimals with commas
    // between them. Its error text is caught too, to be shown when an assertion fails.
    const std::string said = run("xprop -display " + x.name() +
                                 " -notype -name 'kelvano icon test' -f _NET_WM_ICON 32c _NET_WM_ICON 2>&1");
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("DISPLAY");

    // _NET_WM_ICON = width, height, then the ARGB pixels row by row.
    const size_t equals = said.find(" = ");
    // Without the window or the property there is no " = " in the output.
    ASSERT_NE(equals, std::string::npos) << said;
    std::vector<uint32_t> words;
    std::istringstream in(said.substr(equals + 3));
    // stoul skips the blank after each comma and stops at the final newline, so the pieces need no
    // trimming.
    for (std::string word; std::getline(in, word, ',');) words.push_back(static_cast<uint32_t>(std::stoul(word)));
    ASSERT_EQ(words.size(), 2u + WINDOW_ICON_SIZE * WINDOW_ICON_SIZE);
    EXPECT_EQ(words[0], static_cast<uint32_t>(WINDOW_ICON_SIZE));
    EXPECT_EQ(words[1], static_cast<uint32_t>(WINDOW_ICON_SIZE));
    const std::vector<uint32_t> expected(WINDOW_ICON, WINDOW_ICON + WINDOW_ICON_SIZE * WINDOW_ICON_SIZE);
    EXPECT_EQ(std::vector<uint32_t>(words.begin() + 2, words.end()), expected);
}

// The icon is drawn in the chart's colours alone, on its blue, with clear corners.
TEST(WindowIcon, IsDrawnInTheChartsFourColoursOnItsBlue) {
    const auto at = [](int x, int y) { return WINDOW_ICON[y * WINDOW_ICON_SIZE + x]; };
    for (int i = 0; i < WINDOW_ICON_SIZE * WINDOW_ICON_SIZE; ++i) {
        const uint32_t p = WINDOW_ICON[i];
        // The top byte is alpha: 0 is fully clear and the four colours are opaque.
        EXPECT_TRUE(p == 0 || p == 0xFF0000AA || p == 0xFF55FFFF || p == 0xFFFF55FF || p == 0xFFFFFFFF) << i;
    }
    const int last = WINDOW_ICON_SIZE - 1;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{last, 0}, std::pair{0, last}, std::pair{last, last}})
        EXPECT_EQ(at(x, y), 0u);
    EXPECT_EQ(at(2, WINDOW_ICON_SIZE / 2), 0xFF0000AAu);
    std::map<uint32_t, int> seen;
    for (int i = 0; i < WINDOW_ICON_SIZE * WINDOW_ICON_SIZE; ++i) ++seen[WINDOW_ICON[i]];
    // The first loop admits five values only, so a count of five shows that each is really used.
    EXPECT_EQ(seen.size(), 5u);  // clear, blue, cyan, magenta and white
}

}  // namespace
}  // namespace window
