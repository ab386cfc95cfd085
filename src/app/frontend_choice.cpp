#include "app/frontend_choice.h"

#include <memory>
#include <optional>
#include <string>

#include "app/inputs.h"
#include "app/messages.h"
#include "app/modules.h"
#include "app/outputs.h"
#include "app/play.h"
#include "app/window_in_use.h"
#include "app/wrapped_lines.h"
#include "frontends/headless/headless_frontend.h"
#include "frontends/status/wait_hint.h"

namespace {

int runHeadless(const Options& o) {
    const Source source = o.script.empty() ? loadScript(o.play, "the recording") : loadScript(o.script, "the script");
    const Script& script = source.script;
    if (o.today && script.seed)
        throw Mistake{"--today names the day itself, and " + source.name + " names day " + std::to_string(*script.seed)};
    Outputs outputs(o);
    const std::optional<GhostSource> ghost = loadGhost(o, script.seed);
    auto game = std::make_unique<Game>();
    Game& g = *game;
    g.pc.stepLimit = o.maxSteps;
    pressSource(source, g);
    // Nothing looks at its screens unless a transcript or race chart does,
    // and the machine sees to those itself.
    headless::HeadlessFrontend headless(headless::Sight::unseen, source.ranOut());
    int status = play(g, headless, dayOf(ghost, o, script.seed), outputs, ghost);
    reportEnd(g, status);
    status = source.ended(status);
    status = outputs.finish(status);
    outputs.printEndLines(resultLines(outputs));
    return outputs.printDebrief(status);
}

// What a live game starts from, in the order its refusals come: the
// replay read, the files checked, the replay's keys pressed, the ghost
// sailed, and the day.
struct LiveStart {
    std::optional<Source> replayed;
    std::unique_ptr<Outputs> outputs;
    std::unique_ptr<Game> game;
    std::optional<GhostSource> ghost;
    uint32_t seed = 0;
};
LiveStart liveStart(const Options& o) {
    LiveStart s;
    s.replayed = loadReplay(o);
    s.outputs = std::make_unique<Outputs>(o);
    s.game = std::make_unique<Game>();
    const std::optional<uint32_t> replayDay = pressReplay(s.replayed, *s.game);
    s.ghost = loadGhost(o, replayDay);
    s.seed = dayOf(s.ghost, o, replayDay);
    return s;
}

// After a day sailed, a new one: a fresh game on a new seed, into fresh outputs.
void nextDay(LiveStart& s, const Options& o) {
    s.game = std::make_unique<Game>();
    s.seed = daySeed(o, std::nullopt);
    s.outputs = std::make_unique<Outputs>(o);
}

int runInTerminal(const Options& o) {
    const terminal::TerminalModule& terminal = terminalModule();
    if (!terminal.available()) throw Fault{"--terminal needs a terminal: standard input and output are none, and there is no controlling terminal"};
    LiveStart start = liveStart(o);
    int status = 0;
    // The lines of the days sailed before the last, said once the terminal is back.
    std::string earlierDays;
    {
        // Unless the options hold one game, Enter on the results sails another day.
        const std::unique_ptr<terminal::TerminalGame> session = terminal.play(o.mute, 1.0 / o.speed, !holdsOneGame(o));
        for (;;) {
            terminal.setFarewell(wrappedFor(STDOUT_FILENO, earlierDays + dayLine(start.seed)));
            {
                const FaultsShown shown(*start.outputs, [&session](const std::string& fault) { session->tellFault(fault); });
                session->watch(start.game.get());
                status =
                    playLive(start.replayed, *start.game, session->frontend(), start.seed, *start.outputs, start.ghost);
            }
            if (status != 0 || !session->anotherDayAsked()) break;
            earlierDays += dayLine(start.seed) + resultLines(*start.outputs);
            nextDay(start, o);
        }
    }
    start.outputs->printEndLines(earlierDays);
    return reportLiveEnd(*start.game, status, start.seed, *start.outputs, start.replayed);
}

// The game in a window; nothing when no window can be opened, the reason in
// `why`. Unless the options hold one game, Enter on the results sails
// another day, on a new seed, in the same window.
std::optional<int> runInWindow(const Options& o, std::string& why) {
    // A replay's status line names the day it replays.
    const auto title = [&o](uint32_t seed) { return status::dayTitle(seed, !o.play.empty()); };
    LiveStart start = liveStart(o);
    const window::WindowSettings settings{.mute = o.mute,
                                          .squarePixels = o.squarePixels,
                                          .integerScale = o.integerScale,
                                          .realSecondsPerVirtualSecond = 1.0 / o.speed,
                                          .title = title(start.seed),
                                          .anotherDay = !holdsOneGame(o)};
    WindowInUse shown(windowModule(), settings, why);
    if (!shown.open()) return std::nullopt;
    for (;;) {
        shown.window().watch(start.game.get());
        const int status = shown.play(*start.outputs, [&](Frontend& frontend) {
            return playLive(start.replayed, *start.game, frontend, start.seed, *start.outputs, start.ghost);
        });
        if (status != 0 || !shown.window().anotherDayAsked()) {
            shown.close();
            return reportLiveEnd(*start.game, status, start.seed, *start.outputs, start.replayed);
        }
        start.outputs->printEndLines(dayLine(start.seed) + resultLines(*start.outputs));
        nextDay(start, o);
        shown.window().setTitle(title(start.seed));
    }
}

}  // namespace

int runChosenFrontend(const Options& o) {
    // A run that writes pictures has the writer before the game, or is refused.
    if (!o.frames.empty() || !o.raceChart.empty()) pngModule();
    if (o.headless) return runHeadless(o);
    const bool noChoice = !o.window && !o.terminal;
    const bool display = window::displayNamed();
    if (noChoice && !display && !terminalModule().available()) throw Fault{"no display and no terminal to play in"};
    if (o.window || (noChoice && display)) {
        std::string why;
        if (const auto status = runInWindow(o, why)) return *status;
        if (o.window) throw Fault{"cannot open a window: " + why};
    }
    return runInTerminal(o);
}
