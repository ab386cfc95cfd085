// The processor time the window takes while it holds a screen: a pause on
// the text screen, a key wait with the blinking cursor, a pause on the chart.
// Prints the share of one core for each; run it on a display (or under Xvfb).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "chart/chart_screen.h"
#include "geometry/shore.h"
#include "flow/title.h"
#include "frontends/window/window_frontend.h"
#include "state/game.h"

namespace {

double processorSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

template <typename Hold>
void measure(const char* what, Hold hold) {
    const double cpu0 = processorSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    hold();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = processorSeconds() - cpu0;
    std::printf("%-34s %5.1f s held, %6.3f s of processor: %5.2f %% of one core\n", what, wall, cpu,
                100 * cpu / wall);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    std::string why;
    auto frontend = window::WindowFrontend::open(window::WindowSettings{}, why);
    if (!frontend) {
        std::fprintf(stderr, "window_hold: cannot open a window: %s\n", why.c_str());
        return 1;
    }
    auto game = std::make_unique<Game>();
    Game& g = *game;
    g.pc.frontend = frontend.get();
    g.pc.text.setColours(7, 5, 5);
    g.pc.text.clear();
    g.pc.text.locate(10, 5);
    g.pc.text.printLine("*** KELVANO ***");
    g.pc.text.showCursor(false);
    const auto passes = static_cast<int32_t>(seconds * 1000);
    measure("pause on the text screen", [&] { g.pc.pause(passes); });

    g.pc.text.print("ENTER A NUMBER FROM 1 TO 10 :");
    g.pc.text.showCursor(true);
    std::thread typist([seconds] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.text[0] = '5';
        SDL_PushEvent(&e);
    });
    measure("key wait with the blinking cursor", [&] { g.pc.waitKey(); });
    typist.join();

    g.pc.random.seed(1234);
    chooseShore(g);
    drawChart(g);
    measure("pause on the chart", [&] { g.pc.pause(passes); });
    return 0;
}
