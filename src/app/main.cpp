#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "flow/race.h"
#include "flow/trace.h"
#include "frontends/headless/headless_frontend.h"
#include "script/script.h"
#include "frontends/terminal/terminal_play.h"
#include "frontends/terminal/terminal_session.h"
#include "pc/frames.h"
#include "pc/printable.h"
#include "pc/transcript.h"
#include "frontends/window/window_frontend.h"
#include "race_picture/race_picture.h"
#include "script/recording.h"
#include "replay/replay_frontend.h"
#include "race_picture/tracks.h"
#include "state/game.h"

namespace {

// A fault of the program's surroundings: status 1 with one line on stderr.
struct Fault {
    std::string message;
};
// A command line or script that is wrong: status 2.
struct Mistake {
    std::string message;
};

// A line on stderr. Whatever it quotes was made printable where it was
// quoted; this holds for the libraries' messages too.
void say(const std::string& message) { std::cerr << "kelvano: " << printable(message, std::string::npos) << "\n"; }

std::string readScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Fault{"cannot read the script " + printable(path) + ": " + std::strerror(errno)};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw Fault{"cannot read the script " + printable(path)};
    return text.str();
}

void makeFolder(const std::string& path) {
    std::error_code e;
    std::filesystem::create_directories(path, e);
    if (e || !std::filesystem::is_directory(path))
        throw Fault{"cannot make the frames folder " + printable(path) + (e ? ": " + e.message() : "")};
}

// The transcript, the trace and the frames of a run, whichever frontend plays it.
class Outputs {
public:
    explicit Outputs(const Options& o)
        : transcriptFile_(open(o.transcript, "transcript")), traceFile_(open(o.trace, "trace")) {
        if (!o.frames.empty()) makeFolder(o.frames);
        if (transcriptFile_)
            transcript_ = std::make_unique<Transcript>(*transcriptFile_, o.frames.empty() ? Transcript::FrameSaver{} : framesInto(o.frames));
    }

    void attach(Game& g) {
        g.pc.transcript = transcript_.get();
        attachTrace(g, traceFile_.get());
    }

    // Everything written out, or a fault.
    void close() {
        for (std::ofstream* out : {transcriptFile_.get(), traceFile_.get()}) {
            if (!out) continue;
            out->flush();
            if (!*out) throw Fault{"cannot write the transcript or trace: " + std::string(std::strerror(errno))};
        }
    }

private:
    static std::unique_ptr<std::ofstream> open(const std::string& path, const char* what) {
        if (path.empty()) return nullptr;
        auto out = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
        if (!*out) throw Fault{std::string("cannot write the ") + what + " " + printable(path) + ": " + std::strerror(errno)};
        return out;
    }

    std::unique_ptr<std::ofstream> transcriptFile_, traceFile_;
    std::unique_ptr<Transcript> transcript_;
};

// The keys of a script or recording, or the mistake on its line.
Script loadScript(const std::string& path) {
    auto parsed = parseScript(readScript(path));
    if (const auto* e = std::get_if<ScriptError>(&parsed))
        throw Mistake{"script " + printable(path) + " line " + std::to_string(e->line) + ": " + e->message};
    const ScriptOrigin origin = scriptOrigin(std::get<Script>(parsed));
    if (!origin.readable) throw Mistake{printable(path) + ": " + origin.note};
    if (!origin.note.empty()) say(origin.note);
    return std::get<Script>(std::move(parsed));
}

// The day: --seed, else the script's seed, else the time of day.
uint32_t daySeed(const Options& o, const std::optional<uint32_t>& scriptSeed) {
    return o.seed ? *o.seed : scriptSeed ? *scriptSeed : secondsIntoHour();
}

// The game as it is played, into the --record file.
class Recording {
public:
    Recording(const Options& o, Game& g, uint32_t seed) : keyboard_(g.pc.keyboard) {
        if (o.record.empty()) return;
        file_.open(o.record, std::ios::binary | std::ios::trunc);
        if (!file_) throw Fault{"cannot write the recording " + printable(o.record) + ": " + std::strerror(errno)};
        recorder_ = std::make_unique<Recorder>(file_, seed);
        keyboard_.onPress = [this](KeyCode key, Micros stamp) { recorder_->key(key, stamp); };
    }
    ~Recording() { keyboard_.onPress = nullptr; }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    void close(const Options& o) {
        if (recorder_ && !file_.flush()) throw Fault{"cannot write the recording " + printable(o.record)};
    }

private:
    Keyboard& keyboard_;
    std::ofstream file_;
    std::unique_ptr<Recorder> recorder_;
};

// One game on a frontend, from the seed to the exit status, and the race
// chart when it is asked for and the race began.
int play(Game& g, Frontend& frontend, uint32_t seed, Outputs& outputs, const Options& o) {
    TrackingFrontend tracking(frontend, g);
    g.pc.frontend = o.raceChart.empty() ? &frontend : &tracking;
    g.pc.daySeed = seed;
    outputs.attach(g);
    const int status = runGame(g);
    outputs.close();
    if (!o.raceChart.empty() && !tracking.tracks()[0].empty()) {
        try {
            writeRacePicture(o.raceChart, drawRacePicture(g, tracking.tracks()));
        } catch (const std::runtime_error& e) {
            throw Fault{e.what()};
        }
    }
    return status;
}

// A live game, played or replayed: the recording, the replay's keys and the
// frontend around the one that shows it.
int playLive(const Options& o, Game& g, Frontend& live, uint32_t seed, Outputs& outputs) {
    if (o.play.empty()) {
        Recording recording(o, g, seed);
        const int status = play(g, live, seed, outputs, o);
        recording.close(o);
        return status;
    }
    ReplayFrontend replay(live);
    return play(g, replay, seed, outputs, o);
}

// After a live game, on the normal screen: the day and how to sail it again.
std::string dayLine(uint32_t seed) {
    return "kelvano: that was day " + std::to_string(seed) + "; sail it again with: kelvano --seed " +
           std::to_string(seed) + "\n";
}

void reportEnd(const Game& g, int status) {
    if (status != 0 && !g.pc.endMessage.empty()) say(g.pc.endMessage);
}

// The end of a live game, on the normal screen: why it ended early, and the day.
int reportLiveEnd(const Game& g, int status, uint32_t seed) {
    reportEnd(g, status);
    std::cout << dayLine(seed) << std::flush;
    return status;
}

int runHeadless(const Options& o) {
    const Script script = loadScript(o.script.empty() ? o.play : o.script);
    Outputs outputs(o);
    auto game = std::make_unique<Game>();
    Game& g = *game;
    g.pc.stepLimit = o.maxSteps;
    pressScript(script, g.pc.keyboard);
    headless::HeadlessFrontend headless;
    const int status = play(g, headless, daySeed(o, script.seed), outputs, o);
    reportEnd(g, status);
    return status;
}

// The replay's keys in the buffer, locked against the live ones; its seed.
std::optional<uint32_t> loadReplay(const Options& o, Game& g) {
    if (o.play.empty()) return std::nullopt;
    const Script script = loadScript(o.play);
    pressScript(script, g.pc.keyboard);
    g.pc.keyboard.lock();
    return script.seed;
}

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

int runInTerminal(const Options& o) {
    if (!terminal::TerminalSession::available()) throw Fault{"--terminal needs a terminal on standard input and output"};
    Outputs outputs(o);
    auto game = std::make_unique<Game>();
    Game& g = *game;
    const uint32_t seed = daySeed(o, loadReplay(o, g));
    int status = 0;
    terminal::TerminalSession::setFarewell(dayLine(seed));
    {
        terminal::TerminalPlay session(o.mute, 1.0 / o.speed);
        status = playLive(o, g, session.frontend(), seed, outputs);
    }
    return reportLiveEnd(g, status, seed);
}

// The game in a window; nothing when no window can be opened, the reason in `why`.
std::optional<int> runInWindow(const Options& o, std::string& why) {
    auto game = std::make_unique<Game>();
    Game& g = *game;
    const uint32_t seed = daySeed(o, loadReplay(o, g));
    const window::WindowSettings settings{.mute = o.mute,
                                  .squarePixels = o.squarePixels,
                                  .integerScale = o.integerScale,
                                  .realSecondsPerVirtualSecond = 1.0 / o.speed,
                                  .title = "KELVANO - day " + std::to_string(seed)};
    auto frontend = window::WindowFrontend::open(settings, why);
    if (!frontend) return std::nullopt;
    Outputs outputs(o);
    const int status = playLive(o, g, *frontend, seed, outputs);
    frontend.reset();
    return reportLiveEnd(g, status, seed);
}

// Headless when asked; else the window when asked or when there is a
// display, and the terminal when asked or when no window could be opened.
int runChosenFrontend(const Options& o) {
    if (o.headless) return runHeadless(o);
    const bool noChoice = !o.window && !o.terminal;
    if (noChoice && !hasDisplay() && !terminal::TerminalSession::available()) throw Fault{"no display and no terminal to play in"};
    if (o.window || (noChoice && hasDisplay())) {
        std::string why;
        if (const auto status = runInWindow(o, why)) return *status;
        if (o.window) throw Fault{"cannot open a window: " + why};
    }
    return runInTerminal(o);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto parsed = parseOptions(arguments);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        say(*error + " (kelvano --help lists the options)");
        return 2;
    }
    const Options& o = std::get<Options>(parsed);
    if (o.help) {
        std::cout << usage();
        return 0;
    }
    if (o.version) {
        std::cout << "kelvano " << KELVANO_VERSION << "\n";
        return 0;
    }
    try {
        return runChosenFrontend(o);
    } catch (const Mistake& e) {
        say(e.message);
        return 2;
    } catch (const Fault& e) {
        say(e.message);
        return 1;
    } catch (const RunEnded& e) {
        say(e.message);
        return e.status;
    } catch (const std::exception& e) {
        say(e.what());
        return 1;
    }
}
