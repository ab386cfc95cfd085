#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/text_sink.h"

// The files a run writes never fail silently, and a run that does not start
// touches none of them. Each is checked when it is named, changing nothing:
// one the user could not write is refused before the game starts
// (std::runtime_error, naming the file and the reason). A write that fails
// later does not stop the game: the first fault of each file is kept here,
// one line naming the file and the reason, for the player at once
// (`onFault`) and on standard error after the game.
class OutputFaults {
public:
    std::function<void(const std::string& line)> onFault;

    void add(std::string line);
    const std::vector<std::string>& lines() const { return lines_; }
    bool any() const { return !lines_.empty(); }

private:
    std::vector<std::string> lines_;
};

// One file of the run, named by a path that may be a symbolic link: what is
// written goes to the file it leads to.
//
// A plain file (or a new one) is written beside itself, as NAME.PID.partial
// in its folder (PID the run's process number, so that each run has its own),
// and renamed into place, keeping the old one's mode, once it is finished.
// While a run writes it, from the start check until it is in place, the run
// holds a lock on NAME.lock beside it, a file removed again when the lock is
// let go; a second run that names it is refused at the start. Written during the game (the recording, the transcript, the
// trace), it is a sink whose every flush writes its whole lines, from the
// start of the game until the game ends by any route: then it is finished,
// by close() or, when a signal ends the program, by finishOutputsAtSignal().
// A write that fails leaves the old file as it was and what was written,
// cut at its last whole line, as NAME.PID.partial; so does a program killed
// outright (whose lock goes with it, leaving NAME.lock unlocked). Written at the end (the race chart, the debrief), it replaces
// the old one only when complete, and a fault leaves nothing beside it.
//
// Anything else (a pipe, a terminal, /dev/stdout), a plain file whose folder
// takes no new file, and another's file in a sticky folder (as /tmp), which
// could not be renamed over, is written in place: a pipe is checked without
// being opened, and opened when it is written; a plain file written in place
// is locked itself.
class OutputFile {
public:
    enum class When { duringTheGame, atTheEnd };
    // `what` names it in messages: "the recording".
    OutputFile(std::string what, std::string path, When when, OutputFaults& faults);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Once every file of the run has been checked: the lock taken, or a
    // std::runtime_error ("another game is writing NAME").
    void hold();
    // During the game: the game starts, the file is made (or opened in place).
    void start();
    TextSink& sink();
    // The last line, written when the file is finished unless a write failed:
    // the recording's end line.
    void setEnding(std::string_view line);
    void close();  // the game over: what is left, the ending, and the file into place
    // The game did not start after all: what start() made is removed.
    void abandon();

    void write(std::string_view bytes);  // at the end: the whole file
    bool failed() const { return failed_; }
    // The file it writes, where that is a plain file (or a new one), for
    // telling two options that name one file; empty for any other.
    std::string plainFile() const;
    std::string name() const;  // for messages: "the trace r.jsonl"
    // The files it makes beside its own, for telling an option that names
    // one of them; empty when it makes none.
    std::string temporaryFile() const;
    std::string lockFile() const;

private:
    class Lines;
    int open();  // the file written: NAME.PID.partial made afresh, or the file in place
    void fail(int error);
    void release();  // the lock let go, once the file is in place

    std::string what_, path_;
    OutputFaults& faults_;
    When when_;
    std::string target_;   // the path resolved through its links
    std::string partial_;  // NAME.PID.partial beside the target; empty when written in place
    std::string lock_;     // NAME.lock beside the target, with partial_
    bool plain_ = false;   // a plain file (or a new one), which is locked
    int lockFd_ = -1;
    int lockSlot_ = -1;    // its lock file's place among those a signal removes
    unsigned mode_ = 0;    // the old file's permissions, kept; 0 for a new file
    int owner_ = -1, group_ = -1;  // the old file's
    std::string ending_;
    bool failed_ = false;
    int slot_ = -1;  // its place among the files a signal finishes
    std::unique_ptr<Lines> lines_;
};

// What a signal that ends the program does to the files still being written:
// each is finished as close() would, by async-signal-safe calls only.
void finishOutputsAtSignal();

// A folder of files written during the game (the frames), checked when it
// is named and made, if missing, when the game starts. Each file is written
// under a temporary name and renamed once whole. After the first fault
// nothing more is written into it.
class OutputFolder {
public:
    OutputFolder(std::string what, std::string path, OutputFaults& faults);
    void start();
    // Writes the file `name` in the folder and returns its path; none when
    // it was not written.
    std::optional<std::string> write(const std::string& name, std::string_view bytes);

private:
    std::string what_, path_;
    OutputFaults& faults_;
    bool failed_ = false;
};
