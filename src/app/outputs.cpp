/*
 * Turns the options of a run into output files, checks them against each other and routes the
 * game's data into them. The constructor names and locks the files, start() opens those written
 * during play, attach() points the game at the transcript, the trace and the debrief observer, and
 * finish() closes them and settles the exit status. The race chart and the debrief are written
 * whole after the game. A null pointer marks an output with no file, and all files report into one
 * list of faults.
 */
#include "app/outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "app/ending_signals.h"
#include "app/messages.h"
#include "app/wrapped_lines.h"
#include "flow/trace.h"
#include "frontends/status/last_words.h"
#include "pc/frames.h"

Outputs::Outputs(const Options& o) {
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
    // With `-` no debrief file is made; printDebrief() writes it after the game instead, as text.
    if (!debriefToOutput_) debriefFile_ = file("the debrief", o.debrief, When::atTheEnd);
    if (!o.frames.empty()) frames_ = std::make_unique<OutputFolder>("the frames folder", o.frames, faults);
    // A file that is standard output itself (--transcript /dev/stdout)
    // keeps it to itself: the lines after the game would break it.
    struct stat out{};
    if (fstat(STDOUT_FILENO, &out) == 0)
        for (const std::string* path : {&o.record, &o.transcript, &o.trace, &o.raceChart, &o.debrief}) {
            // Device and inode are compared rather than names, so a link to the same file counts
            // too. A `-` is skipped, as that debrief shares standard output with the end lines.
            struct stat file{};
            if (*path != "-" && !path->empty() && stat(path->c_str(), &file) == 0 &&
                file.st_dev == out.st_dev && file.st_ino == out.st_ino)
                standardOutputTaken_ = true;
        }
    // Two files written into one would each spoil the other, and a file
    // named as another's temporary or lock file would be replaced or removed under it.
    OutputFile* files[] = {record_.get(), transcriptFile_.get(), trace_.get(), raceChart_.get(), debriefFile_.get()};
    for (size_t a = 0; a < std::size(files); ++a)
        for (size_t b = a + 1; b < std::size(files); ++b)
            if (files[a] && files[b] && !files[a]->plainFile().empty() && files[a]->plainFile() == files[b]->plainFile())
                throw Mistake{files[a]->name() + " and " + files[b]->name() + " are one file"};
    for (const OutputFile* a : files)
        for (const OutputFile* b : files) {
            // Both orders of a pair are tried, since the temporary and lock names belong to one
            // side only. A file with no plain name is skipped, or its empty string would equal the
            // empty temporary name of a file written in place.
            if (!a || !b || a == b || b->plainFile().empty()) continue;
            if (b->plainFile() == a->temporaryFile())
                throw Mistake{b->name() + " and the temporary file of " + a->name() + " are one file"};
            if (b->plainFile() == a->lockFile()) throw Mistake{b->name() + " and the lock file of " + a->name() + " are one file"};
        }
    // Locks come last, so a Mistake thrown above leaves none taken.
    for (OutputFile* f : files)
        if (f) f->hold();
}

void Outputs::start() {
    try {
        for (OutputFile* f : duringTheGame()) f->start();
        if (frames_) frames_->start();
    } catch (const std::exception&) {
        // This also reaches files whose start() was not called because an earlier one threw.
        for (OutputFile* f : duringTheGame()) f->abandon();
        throw;
    }
    // The frame saver is handed to the transcript alone, so without a transcript no frame is
    // written.
    if (!transcriptFile_) return;
    Transcript::FrameSaver frames;
    if (frames_)
        frames = numberedFrames([this](const std::string& name, const std::vector<uint8_t>& png) {
            return frames_->write(name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        });
    transcript_ = std::make_unique<Transcript>(transcriptFile_->sink(), std::move(frames));
}

// Must follow attach(), which puts a new observer into debrief_ and would drop the ghost's legs.
void Outputs::sailBeside(const GhostSource& ghost, const Game& g) {
    debrief_.sailBeside(ghostLegs(ghost.ghost));
    if (transcript_) transcript_->ghost(g.pc.clock.now(), ghost.name, ghost.ghost.day, ghost.ghost.cut);
}

// Must follow start(), which makes the transcript, and the setting of the day seed. The game keeps
// plain pointers into this object, which has to outlive the play.
void Outputs::attach(Game& g) {
    g.pc.transcript = transcript_.get();
    attachTrace(g, trace_ ? &trace_->sink() : nullptr);
    debrief_ = DebriefObserver(g.pc.daySeed);
    g.observer = &debrief_;
}

// Call only when wantsRaceChart() is true; otherwise there is no file to write to.
void Outputs::writeRaceChart(const RacePicture& picture) {
    const std::vector<uint8_t> png = racePicturePng(picture);
    raceChart_->write(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

void Outputs::writeDebrief() {
    if (debriefFile_) debriefFile_->write(debriefJson_ ? debriefJson(debrief()) : debriefText(debrief()));
}

void Outputs::printEndLines(const std::string& lines) const {
    // On a terminal, broken at blanks rather than wherever the terminal wraps them.
    if (!standardOutputTaken_) print(wrappedFor(STDOUT_FILENO, lines));
}

int Outputs::printDebrief(int status) {
    if (!debriefToOutput_) return status;
    if (print(debriefText(debrief()))) return status;
    say("cannot write the debrief to standard output: " + std::string(std::strerror(errno)));
    return 1;
}

int Outputs::finish(int status) {
    // Closing can add a fault, so the list is read only afterwards.
    for (OutputFile* f : duringTheGame()) f->close();
    for (const std::string& line : faults.lines()) say(line);
    status::setLastWords({});  // said once, whatever ends the program now
    // A fault replaces whatever status came in: 0 and 3 both become 1.
    if (faults.any()) status = 1;
    if (status != 0) keepTheStatusOnAClosedPipe();
    return status;
}

// Absent files are left out, so callers use each pointer without a test.
std::vector<OutputFile*> Outputs::duringTheGame() const {
    std::vector<OutputFile*> files;
    for (OutputFile* f : {record_.get(), transcriptFile_.get(), trace_.get()})
        if (f) files.push_back(f);
    return files;
}
