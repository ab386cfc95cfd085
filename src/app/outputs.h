#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ghost_source.h"
#include "app/options.h"
#include "app/output_file.h"
#include "debrief/debrief.h"
#include "pc/transcript.h"
#include "race_picture/race_picture.h"
#include "state/game.h"

// The files of a run, whichever frontend plays it: the recording, the
// transcript with its frames, the trace, the race chart and the debrief, each
// checked before the game, changing nothing, and made when it starts. Their
// faults are told after the game, one line each, and make the exit status 1.
class Outputs {
public:
    // Two options that name one file are a Mistake.
    explicit Outputs(const Options& o);

    // The game starts: the files written during it are made. When one cannot
    // be, after all, those already made are taken away again.
    void start();

    void attach(Game& g);
    OutputFile* record() { return record_.get(); }
    // How the player is told of a fault at once, while the game shows; empty: after the game only.
    void tellFaultsBy(std::function<void(const std::string&)> tell) { tellPlayer_ = std::move(tell); }
    bool wantsRaceChart() const { return raceChart_ != nullptr; }
    void writeRaceChart(const RacePicture& picture);

    const Debrief& debrief() const { return debrief_.debrief(); }
    // The game attached is sailed beside a ghost: the transcript says so, and
    // the debrief gives the splits against it.
    void sailBeside(const GhostSource& ghost, const Game& g);
    // When the game has ended, after the files written during it.
    void writeDebrief();
    // The lines after a game, on standard output unless a file is written there.
    void printEndLines(const std::string& lines) const;
    // `--debrief -`: on standard output, after the lines that end a game.
    int printDebrief(int status);

    // Everything written out; the line of each file that failed on stderr,
    // and the status: 1 when one did.
    int finish(int status);

    OutputFaults faults;

private:
    std::vector<OutputFile*> duringTheGame() const;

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
