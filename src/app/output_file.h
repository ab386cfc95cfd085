#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The files a run writes never fail silently. One that cannot be opened is
// refused before the game starts (std::runtime_error, naming the file and the
// reason). A write that fails later does not stop the game: the first fault of
// each file is kept here, one line naming the file and the reason, for the
// player at once (`onFault`) and on standard error after the game.
class OutputFaults {
public:
    std::function<void(const std::string& line)> onFault;

    void add(std::string line);
    const std::vector<std::string>& lines() const { return lines_; }
    bool any() const { return !lines_.empty(); }

private:
    std::vector<std::string> lines_;
};

// One file of the run. Written during the game (the recording, the transcript,
// the trace), it is a stream whose every flush writes its whole lines, so
// that a fault leaves it complete up to its last whole line. Written at the
// end (the race chart), it is checked when opened without touching a file
// already there, and replaced only by a complete new one: it is written
// beside the old one and renamed over it.
class OutputFile {
public:
    enum class When { duringTheGame, atTheEnd };
    // `what` names it in messages: "the recording".
    OutputFile(std::string what, std::string path, When when, OutputFaults& faults);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& stream();               // during the game
    void write(std::string_view bytes);   // at the end: the whole file
    void close();                         // during the game: what is left written, the file closed
    bool failed() const { return failed_; }

private:
    class Lines;
    void fail(int error);

    std::string what_, path_;
    OutputFaults& faults_;
    bool failed_ = false;
    bool replace_ = false;  // at the end, through a file beside it
    std::unique_ptr<Lines> lines_;
    std::unique_ptr<std::ostream> stream_;
};

// A folder of files written during the game (the frames), made if missing
// when it is opened. After the first fault nothing more is written into it.
class OutputFolder {
public:
    OutputFolder(std::string what, std::string path, OutputFaults& faults);
    // Writes the file `name` in the folder and returns its path.
    std::string write(const std::string& name, std::string_view bytes);

private:
    std::string what_, path_;
    OutputFaults& faults_;
    bool failed_ = false;
};
