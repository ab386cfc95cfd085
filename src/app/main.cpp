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

std::unique_ptr<std::ofstream> openOutput(const std::string& path, const char* what) {
    if (path.empty()) return nullptr;
    auto out = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!*out) throw Fault{std::string("cannot write the ") + what + " " + path + ": " + std::strerror(errno)};
    return out;
}

void makeFolder(const std::string& path) {
    std::error_code e;
    std::filesystem::create_directories(path, e);
    if (e || !std::filesystem::is_directory(path))
        throw Fault{"cannot make the frames folder " + path + (e ? ": " + e.message() : "")};
}

int runHeadless(const Options& o) {
    const auto parsed = parseScript(readFile(o.script));
    if (const auto* e = std::get_if<ScriptError>(&parsed))
        throw Mistake{"script " + o.script + " line " + std::to_string(e->line) + ": " + e->message};
    const Script& script = std::get<Script>(parsed);

    const auto transcriptFile = openOutput(o.transcript, "transcript");
    const auto traceFile = openOutput(o.trace, "trace");
    if (!o.frames.empty()) makeFolder(o.frames);

    auto game = std::make_unique<Game>();
    Game& g = *game;
    HeadlessFrontend headless;
    g.pc.frontend = &headless;
    g.pc.daySeed = o.seed ? *o.seed : script.seed ? *script.seed : secondsIntoHour();
    g.pc.stepLimit = o.maxSteps;
    pressScript(script, g.pc.keyboard);
    std::unique_ptr<Transcript> transcript;
    if (transcriptFile) {
        transcript = std::make_unique<Transcript>(*transcriptFile, o.frames);
        g.pc.transcript = transcript.get();
    }
    attachTrace(g, traceFile.get());

    const int status = runGame(g);
    if (status != 0 && !g.pc.endMessage.empty()) std::cerr << "kelvano: " << g.pc.endMessage << "\n";

    for (std::ofstream* out : {transcriptFile.get(), traceFile.get()}) {
        if (!out) continue;
        out->flush();
        if (!*out) throw Fault{"cannot write the transcript or trace: " + std::string(std::strerror(errno))};
    }
    return status;
}

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

int runInTerminal(const Options& o) {
    if (!TerminalSession::available()) throw Fault{"--terminal needs a terminal on standard input and output"};
    auto game = std::make_unique<Game>();
    Game& g = *game;
    g.pc.daySeed = o.seed ? *o.seed : secondsIntoHour();
    int status = 0;
    {
        TerminalPlay terminal(o.mute);
        g.pc.frontend = &terminal.frontend();
        status = runGame(g);
    }
    if (status != 0 && !g.pc.endMessage.empty()) std::cerr << "kelvano: " << g.pc.endMessage << "\n";
    return status;
}

// The game in a window; nothing when no window can be opened, the reason in `why`.
std::optional<int> runInWindow(const Options& o, std::string& why) {
    const WindowSettings settings{.mute = o.mute, .squarePixels = o.squarePixels, .integerScale = o.integerScale};
    auto window = WindowFrontend::open(settings, why);
    if (!window) return std::nullopt;
    auto game = std::make_unique<Game>();
    Game& g = *game;
    g.pc.daySeed = o.seed ? *o.seed : secondsIntoHour();
    g.pc.frontend = window.get();
    const int status = runGame(g);
    if (status != 0 && !g.pc.endMessage.empty()) std::cerr << "kelvano: " << g.pc.endMessage << "\n";
    return status;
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
    const bool noChoice = !o.headless && !o.window && !o.terminal;
    if (noChoice && !hasDisplay() && !TerminalSession::available()) {
        std::cerr << "kelvano: no display and no terminal to play in\n";
        return 1;
    }
    if (o.window || (noChoice && hasDisplay())) {
        std::string why;
        if (const auto status = runInWindow(o, why)) return *status;
        if (o.window) {
            std::cerr << "kelvano: cannot open a window: " << why << "\n";
            return 1;
        }
    }
    if (o.terminal || noChoice) {
        try {
            return runInTerminal(o);
        } catch (const Fault& e) {
            std::cerr << "kelvano: " << e.message << "\n";
            return 1;
        }
    }
    if (!o.headless) {
        std::cerr << "kelvano: no interactive frontend is built yet; play headless with --headless --script FILE\n";
        return 1;
    }
    try {
        return runHeadless(o);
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
