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
#include "platform/headless/headless_frontend.h"
#include "platform/headless/script.h"
#include "platform/terminal/terminal_play.h"
#include "platform/terminal/terminal_session.h"
#include "platform/transcript.h"
#include "platform/window/window_frontend.h"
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

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Fault{"cannot read the script " + path + ": " + std::strerror(errno)};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw Fault{"cannot read the script " + path};
    return text.str();
}

void makeFolder(const std::string& path) {
    std::error_code e;
    std::filesystem::create_directories(path, e);
    if (e || !std::filesystem::is_directory(path))
        throw Fault{"cannot make the frames folder " + path + (e ? ": " + e.message() : "")};
}

// The transcript, the trace and the frames of a run, whichever frontend plays it.
class Outputs {
public:
    explicit Outputs(const Options& o)
        : transcriptFile_(open(o.transcript, "transcript")), traceFile_(open(o.trace, "trace")) {
        if (!o.frames.empty()) makeFolder(o.frames);
        if (transcriptFile_) transcript_ = std::make_unique<Transcript>(*transcriptFile_, o.frames);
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
        if (!*out) throw Fault{std::string("cannot write the ") + what + " " + path + ": " + std::strerror(errno)};
        return out;
    }

    std::unique_ptr<std::ofstream> transcriptFile_, traceFile_;
    std::unique_ptr<Transcript> transcript_;
};

// One game on a frontend, from the seed to the exit status.
int play(Game& g, Frontend& frontend, uint32_t seed, Outputs& outputs) {
    g.pc.frontend = &frontend;
    g.pc.daySeed = seed;
    outputs.attach(g);
    const int status = runGame(g);
    outputs.close();
    return status;
}

void reportEnd(const Game& g, int status) {
    if (status != 0 && !g.pc.endMessage.empty()) std::cerr << "kelvano: " << g.pc.endMessage << "\n";
}

int runHeadless(const Options& o) {
    const auto parsed = parseScript(readFile(o.script));
    if (const auto* e = std::get_if<ScriptError>(&parsed))
        throw Mistake{"script " + o.script + " line " + std::to_string(e->line) + ": " + e->message};
    const Script& script = std::get<Script>(parsed);

    Outputs outputs(o);
    auto game = std::make_unique<Game>();
    Game& g = *game;
    g.pc.stepLimit = o.maxSteps;
    pressScript(script, g.pc.keyboard);
    HeadlessFrontend headless;
    const int status = play(g, headless, o.seed ? *o.seed : script.seed ? *script.seed : secondsIntoHour(), outputs);
    reportEnd(g, status);
    return status;
}

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

int runInTerminal(const Options& o) {
    if (!TerminalSession::available()) throw Fault{"--terminal needs a terminal on standard input and output"};
    Outputs outputs(o);
    auto game = std::make_unique<Game>();
    Game& g = *game;
    int status = 0;
    {
        TerminalPlay terminal(o.mute);
        status = play(g, terminal.frontend(), o.seed ? *o.seed : secondsIntoHour(), outputs);
    }
    reportEnd(g, status);
    return status;
}

// The game in a window; nothing when no window can be opened, the reason in `why`.
std::optional<int> runInWindow(const Options& o, std::string& why) {
    const WindowSettings settings{.mute = o.mute, .squarePixels = o.squarePixels, .integerScale = o.integerScale};
    auto window = WindowFrontend::open(settings, why);
    if (!window) return std::nullopt;
    Outputs outputs(o);
    auto game = std::make_unique<Game>();
    Game& g = *game;
    const int status = play(g, *window, o.seed ? *o.seed : secondsIntoHour(), outputs);
    reportEnd(g, status);
    return status;
}

// Headless when asked; else the window when asked or when there is a
// display, and the terminal when asked or when no window could be opened.
int runChosenFrontend(const Options& o) {
    if (o.headless) return runHeadless(o);
    const bool noChoice = !o.window && !o.terminal;
    if (noChoice && !hasDisplay() && !TerminalSession::available()) throw Fault{"no display and no terminal to play in"};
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
        std::cerr << "kelvano: " << *error << " (kelvano --help lists the options)\n";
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
        std::cerr << "kelvano: " << e.message << "\n";
        return 2;
    } catch (const Fault& e) {
        std::cerr << "kelvano: " << e.message << "\n";
        return 1;
    } catch (const RunEnded& e) {
        std::cerr << "kelvano: " << e.message << "\n";
        return e.status;
    } catch (const std::exception& e) {
        std::cerr << "kelvano: " << e.what() << "\n";
        return 1;
    }
}
