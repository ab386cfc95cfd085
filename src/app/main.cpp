#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ending_signals.h"
#include "app/modules.h"
#include "app/options.h"
#include "debrief/debrief.h"
#include "app/output_file.h"
#include "frontends/status/last_words.h"
#include "frontends/status/wait_hint.h"
#include "flow/race.h"
#include "flow/trace.h"
#include "frontends/headless/headless_frontend.h"
#include "script/script.h"
#include "pc/frames.h"
#include "pc/printable.h"
#include "pc/transcript.h"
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
void say(const std::string& message) {
    const std::string line = "kelvano: " + printable(message, std::string::npos) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Text on standard output, written out at once; false when it could not be.
bool print(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

// The files of a run, whichever frontend plays it: the recording, the
// transcript with its frames, the trace, the race chart and the debrief, each
// checked before the game, changing nothing, and made when it starts. Their
// faults are told after the game, one line each, and make the exit status 1.
class Outputs {
public:
    explicit Outputs(const Options& o) {
        // Were a signal to end the game, these lines still come.
        faults.onFault = [this](const std::string& fault) {
            std::string text;
            for (const std::string& line : faults.lines()) text += "kelvano: " + line + "\n";
            status::setLastWords(text);
            if (tellPlayer_) tellPlayer_(fault);
        };
        using When = OutputFile::When;
        const auto file = [&](const char* what, const std::string& path, When when) {
            return path.empty() ? nullptr : std::make_unique<OutputFile>(what, path, when, faults);
        };
        record_ = file("the recording", o.record, When::duringTheGame);
        transcriptFile_ = file("the transcript", o.transcript, When::duringTheGame);
        trace_ = file("the trace", o.trace, When::duringTheGame);
        raceChart_ = file("the race chart", o.raceChart, When::atTheEnd);
        debriefJson_ = o.debrief.ends_with(".json");
        debriefToOutput_ = o.debrief == "-";
        if (!debriefToOutput_) debriefFile_ = file("the debrief", o.debrief, When::atTheEnd);
        if (!o.frames.empty()) frames_ = std::make_unique<OutputFolder>("the frames folder", o.frames, faults);
        // A file that is standard output itself (--transcript /dev/stdout)
        // keeps it to itself: the lines after the game would break it.
        struct stat out{};
        if (fstat(STDOUT_FILENO, &out) == 0)
            for (const std::string* path : {&o.record, &o.transcript, &o.trace, &o.raceChart, &o.debrief}) {
                struct stat file{};
                if (*path != "-" && !path->empty() && stat(path->c_str(), &file) == 0 &&
                    file.st_dev == out.st_dev && file.st_ino == out.st_ino)
                    standardOutputTaken_ = true;
            }
        // Two files written into one would each spoil the other.
        const OutputFile* files[] = {record_.get(), transcriptFile_.get(), trace_.get(), raceChart_.get(), debriefFile_.get()};
        for (size_t a = 0; a < std::size(files); ++a)
            for (size_t b = a + 1; b < std::size(files); ++b)
                if (files[a] && files[b] && !files[a]->plainFile().empty() && files[a]->plainFile() == files[b]->plainFile())
                    throw Mistake{files[a]->name() + " and " + files[b]->name() + " are one file"};
    }

    // The game starts: the files written during it are made. When one cannot
    // be, after all, those already made are taken away again.
    void start() {
        try {
            for (OutputFile* f : duringTheGame()) f->start();
            if (frames_) frames_->start();
        } catch (const std::exception&) {
            for (OutputFile* f : duringTheGame()) f->abandon();
            throw;
        }
        if (!transcriptFile_) return;
        Transcript::FrameSaver frames;
        if (frames_)
            frames = numberedFrames([this](const std::string& name, const std::vector<uint8_t>& png) {
                return frames_->write(name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
            });
        transcript_ = std::make_unique<Transcript>(transcriptFile_->sink(), std::move(frames));
    }

    void attach(Game& g) {
        g.pc.transcript = transcript_.get();
        attachTrace(g, trace_ ? &trace_->sink() : nullptr);
        debrief_ = DebriefObserver(g.pc.daySeed);
        g.observer = &debrief_;
    }
    OutputFile* record() { return record_.get(); }
    // How the player is told of a fault at once, while the game shows; empty: after the game only.
    void tellFaultsBy(std::function<void(const std::string&)> tell) { tellPlayer_ = std::move(tell); }
    bool wantsRaceChart() const { return raceChart_ != nullptr; }
    void writeRaceChart(const RacePicture& picture) {
        const std::vector<uint8_t> png = racePicturePng(picture);
        raceChart_->write(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    }

    const Debrief& debrief() const { return debrief_.debrief(); }
    // When the game has ended, after the files written during it.
    void writeDebrief() {
        if (debriefFile_) debriefFile_->write(debriefJson_ ? debriefJson(debrief()) : debriefText(debrief()));
    }
    // The lines after a game, on standard output unless a file is written there.
    void printEndLines(const std::string& lines) const {
        if (!standardOutputTaken_) print(lines);
    }
    // `--debrief -`: on standard output, after the lines that end a game.
    int printDebrief(int status) {
        if (!debriefToOutput_) return status;
        if (print(debriefText(debrief()))) return status;
        say("cannot write the debrief to standard output: " + std::string(std::strerror(errno)));
        return 1;
    }

    // Everything written out; the line of each file that failed on stderr,
    // and the status: 1 when one did.
    int finish(int status) {
        for (OutputFile* f : duringTheGame()) f->close();
        for (const std::string& line : faults.lines()) say(line);
        return faults.any() ? 1 : status;
    }

    OutputFaults faults;

private:
    std::vector<OutputFile*> duringTheGame() const {
        std::vector<OutputFile*> files;
        for (OutputFile* f : {record_.get(), transcriptFile_.get(), trace_.get()})
            if (f) files.push_back(f);
        return files;
    }

    // Before the files, which may still report a fault as they close.
    std::function<void(const std::string&)> tellPlayer_;
    std::unique_ptr<OutputFile> record_, transcriptFile_, trace_, raceChart_, debriefFile_;
    bool debriefJson_ = false, debriefToOutput_ = false, standardOutputTaken_ = false;
    DebriefObserver debrief_{0};  // of the game attached
    std::unique_ptr<OutputFolder> frames_;
    std::unique_ptr<Transcript> transcript_;
};

// Faults told on a live frontend's status line while it lives.
class FaultsShown {
public:
    FaultsShown(Outputs& outputs, std::function<void(const std::string&)> tell) : outputs_(outputs) {
        outputs.tellFaultsBy(std::move(tell));
    }
    ~FaultsShown() { outputs_.tellFaultsBy({}); }
    FaultsShown(const FaultsShown&) = delete;
    FaultsShown& operator=(const FaultsShown&) = delete;

private:
    Outputs& outputs_;
};

// A script or recording file, as its messages name it.
struct Source {
    std::string name;  // "the script race.txt", "the recording race.txt"
    Script script;

    // The beginning of the line that says it was used up while the game waited.
    std::string ranOut() const {
        return script.cutAfterLine ? cut() + ", and ran out" : name + " ran out";
    }
    std::string cut() const { return name + " is cut after line " + std::to_string(*script.cutAfterLine); }

    // A cut recording never passes for a whole one: whatever the game's end,
    // a line says so and the status is 3 (unless it is already not 0).
    int ended(int status) const {
        if (!script.cutAfterLine || status == 3) return status;
        say(cut());
        return status == 0 ? 3 : status;
    }
};

// The keys of a script or recording, or the mistake on its line.
Source loadScript(const std::string& path, const char* what) {
    const std::string name = std::string(what) + " " + printable(path);
    const ScriptText read = readScriptFile(path);
    if (!read.fault.empty()) throw Fault{"cannot read " + name + ": " + read.fault};
    auto parsed = parseScript(read.text);
    if (const auto* e = std::get_if<ScriptError>(&parsed))
        throw Mistake{"script " + printable(path) + " line " + std::to_string(e->line) + ": " + e->message};
    const ScriptOrigin origin = scriptOrigin(std::get<Script>(parsed));
    if (!origin.readable) throw Mistake{printable(path) + ": " + origin.note};
    if (!origin.note.empty()) say(origin.note);
    return {name, std::get<Script>(std::move(parsed))};
}

// Today's race: the day named by the local date.
uint32_t today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) throw Fault{"cannot tell today's date"};
    return dayOfDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The day: --seed or --today, else the script's seed, else the time of day.
uint32_t daySeed(const Options& o, const std::optional<uint32_t>& scriptSeed) {
    if (o.today) return today();
    return o.seed ? *o.seed : scriptSeed ? *scriptSeed : secondsIntoHour();
}

// The game as it is played, into the recording, while this lives.
class Recording {
public:
    // The end line is the file's ending, written however the game ends.
    Recording(OutputFile* file, Game& g, uint32_t seed) : keyboard_(g.pc.keyboard) {
        if (!file) return;
        recorder_ = std::make_unique<Recorder>(file->sink(), seed);
        file->setEnding(recorder_->endLine());
        keyboard_.onPress = [this, file](KeyCode key, Micros stamp) {
            recorder_->key(key, stamp);
            file->setEnding(recorder_->endLine());
        };
    }
    ~Recording() { keyboard_.onPress = nullptr; }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

private:
    Keyboard& keyboard_;
    std::unique_ptr<Recorder> recorder_;
};

// One game on a frontend, from the seed to the exit status, and the race
// chart when it is asked for and the race began.
int play(Game& g, Frontend& frontend, uint32_t seed, Outputs& outputs) {
    TrackingFrontend tracking(frontend, g);
    g.pc.frontend = outputs.wantsRaceChart() ? &tracking : &frontend;
    g.pc.daySeed = seed;
    outputs.start();
    outputs.attach(g);
    const Recording recording(outputs.record(), g, seed);
    const int status = runGame(g);
    if (outputs.wantsRaceChart() && !tracking.tracks()[0].empty())
        outputs.writeRaceChart(drawRacePicture(g, tracking.tracks(), outputs.debrief()));
    outputs.writeDebrief();
    return status;
}

// A live game, played or replayed: the replay's frontend around the one that shows it.
int playLive(const std::optional<Source>& replayed, Game& g, Frontend& live, uint32_t seed, Outputs& outputs) {
    if (!replayed) return play(g, live, seed, outputs);
    ReplayFrontend replay(live, replayed->ranOut());
    return play(g, replay, seed, outputs);
}

// After a live game, on the normal screen: the day and how to sail it again.
std::string dayLine(uint32_t seed) {
    return "kelvano: that was day " + std::to_string(seed) + "; sail it again with: kelvano --seed " +
           std::to_string(seed) + "\n";
}

void reportEnd(const Game& g, int status) {
    if (status != 0 && !g.pc.endMessage.empty()) say(g.pc.endMessage);
}

// After a game that finished: the player's result, to share.
std::string resultLines(const Outputs& outputs) {
    const std::string result = resultLine(outputs.debrief());
    return result.empty() ? result : result + "\n";
}

// The end of a live game, on the normal screen: why it ended early, the
// files that failed, the day, the player's result to share, and the debrief.
int reportLiveEnd(const Game& g, int status, uint32_t seed, Outputs& outputs, const std::optional<Source>& replayed) {
    reportEnd(g, status);
    if (replayed) status = replayed->ended(status);
    status = outputs.finish(status);
    outputs.printEndLines(dayLine(seed) + resultLines(outputs));
    return outputs.printDebrief(status);
}

int runHeadless(const Options& o) {
    const Source source = o.script.empty() ? loadScript(o.play, "the recording") : loadScript(o.script, "the script");
    const Script& script = source.script;
    Outputs outputs(o);
    auto game = std::make_unique<Game>();
    Game& g = *game;
    g.pc.stepLimit = o.maxSteps;
    pressScript(script, g.pc.keyboard);
    // Nothing looks at its screens unless a transcript or race chart does,
    // and the machine sees to those itself.
    headless::HeadlessFrontend headless(headless::Sight::unseen, source.ranOut());
    int status = play(g, headless, daySeed(o, script.seed), outputs);
    reportEnd(g, status);
    status = source.ended(status);
    status = outputs.finish(status);
    outputs.printEndLines(resultLines(outputs));
    return outputs.printDebrief(status);
}

// The recording to replay, when there is one.
std::optional<Source> loadReplay(const Options& o) {
    if (o.play.empty()) return std::nullopt;
    return loadScript(o.play, "the recording");
}

// The replay's keys in the buffer, locked against the live ones; its seed.
std::optional<uint32_t> pressReplay(const std::optional<Source>& replayed, Game& g) {
    if (!replayed) return std::nullopt;
    pressScript(replayed->script, g.pc.keyboard);
    g.pc.keyboard.lock();
    return replayed->script.seed;
}

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

int runInTerminal(const Options& o) {
    const terminal::TerminalModule& terminal = terminalModule();
    if (!terminal.available()) throw Fault{"--terminal needs a terminal: standard input and output are none, and there is no controlling terminal"};
    const std::optional<Source> replayed = loadReplay(o);
    Outputs outputs(o);
    auto game = std::make_unique<Game>();
    Game& g = *game;
    const uint32_t seed = daySeed(o, pressReplay(replayed, g));
    int status = 0;
    terminal.setFarewell(dayLine(seed));
    {
        const std::unique_ptr<terminal::TerminalGame> session = terminal.play(o.mute, 1.0 / o.speed);
        const FaultsShown shown(outputs, [&session](const std::string& fault) { session->tellFault(fault); });
        status = playLive(replayed, g, session->frontend(), seed, outputs);
    }
    return reportLiveEnd(g, status, seed, outputs, replayed);
}

// What the libraries write on stderr while `run` runs, held back, one line
// each without our own prefix: they are said by the program's rule, or
// joined to the line that says why the window failed.
std::vector<std::string> libraryLines(const std::function<void()>& run) {
    std::fflush(stderr);
    const int held = memfd_create("kelvano-library-lines", MFD_CLOEXEC);
    const int kept = held < 0 ? -1 : dup(STDERR_FILENO);
    if (kept < 0) {
        if (held >= 0) close(held);
        run();
        return {};
    }
    dup2(held, STDERR_FILENO);
    const auto giveBack = [&] {
        std::fflush(stderr);
        dup2(kept, STDERR_FILENO);
        close(kept);
    };
    try {
        run();
    } catch (...) {
        giveBack();
        close(held);
        throw;
    }
    giveBack();
    std::string text;
    char buffer[4096];
    ssize_t n;
    for (off_t at = 0; (n = pread(held, buffer, sizeof buffer, at)) > 0; at += n) text.append(buffer, static_cast<size_t>(n));
    close(held);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("kelvano: ")) line.erase(0, 9);
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The game in a window; nothing when no window can be opened, the reason in
// `why`. Unless the options hold one game, Enter on the results sails
// another day, on a new seed, in the same window.
std::optional<int> runInWindow(const Options& o, std::string& why) {
    // A replay's status line names the day it replays.
    const auto title = [&o](uint32_t seed) { return status::dayTitle(seed, !o.play.empty()); };
    const std::optional<Source> replayed = loadReplay(o);
    auto outputs = std::make_unique<Outputs>(o);
    auto game = std::make_unique<Game>();
    uint32_t seed = daySeed(o, pressReplay(replayed, *game));
    const window::WindowSettings settings{.mute = o.mute,
                                  .squarePixels = o.squarePixels,
                                  .integerScale = o.integerScale,
                                  .realSecondsPerVirtualSecond = 1.0 / o.speed,
                                  .title = title(seed),
                                  .anotherDay = !holdsOneGame(o)};
    const window::WindowModule& module = windowModule();
    std::unique_ptr<window::Window> frontend;
    leaveClosingSignalsToTheWindow();
    const std::vector<std::string> said = libraryLines([&] { frontend = module.open(settings, why); });
    if (!frontend) {
        handleEndingSignals();
        for (const std::string& line : said) why += "; " + line;
        return std::nullopt;
    }
    for (const std::string& line : said) say(line);
    for (;;) {
        int status = 0;
        {
            const FaultsShown shown(*outputs, [&frontend](const std::string& fault) { frontend->tellFault(fault); });
            status = playLive(replayed, *game, frontend->frontend(), seed, *outputs);
        }
        if (status != 0 || !frontend->anotherDayAsked()) {
            frontend.reset();
            handleEndingSignals();  // the window's library has given them back
            return reportLiveEnd(*game, status, seed, *outputs, replayed);
        }
        outputs->printEndLines(dayLine(seed) + resultLines(*outputs));
        game = std::make_unique<Game>();
        seed = daySeed(o, std::nullopt);
        frontend->setTitle(title(seed));
        outputs = std::make_unique<Outputs>(o);
    }
}

// Headless when asked; else the window when asked or when there is a
// display, and the terminal when asked or when no window could be opened.
int runChosenFrontend(const Options& o) {
    // A run that writes pictures has the writer before the game, or is refused.
    if (!o.frames.empty() || !o.raceChart.empty()) pngModule();
    if (o.headless) return runHeadless(o);
    const bool noChoice = !o.window && !o.terminal;
    if (noChoice && !hasDisplay() && !terminalModule().available()) throw Fault{"no display and no terminal to play in"};
    if (o.window || (noChoice && hasDisplay())) {
        std::string why;
        if (const auto status = runInWindow(o, why)) return *status;
        if (o.window) throw Fault{"cannot open a window: " + why};
    }
    return runInTerminal(o);
}

}  // namespace

int main(int argc, char** argv) {
    openClosedStandardStreams();
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto parsed = parseOptions(arguments);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        say(*error + " (kelvano --help lists the options)");
        return 2;
    }
    const Options& o = std::get<Options>(parsed);
    if (o.help) {
        print(usage());
        return 0;
    }
    if (o.version) {
        print("kelvano " KELVANO_VERSION "\n");
        return 0;
    }
    handleEndingSignals();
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
