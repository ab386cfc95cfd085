#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace terminal {

// What of a farewell `text` a buffer of `room` bytes keeps: all of it, else
// its last whole lines that fit, for the line naming the day being sailed
// comes last.
std::string_view farewellWithin(std::string_view text, size_t room);

// How a terminal draws pictures in pixels, if it does.
enum class ImageProtocol { none, sixels, kitty };

// The terminal on standard input and output (or a given pair), in raw mode on the alternate
// screen with the cursor hidden, from construction until restore(). Every way
// out gives the terminal back as it was: restore(), the destructor, exit(),
// and every signal that ends the program (Ctrl+C, SIGTERM, SIGHUP, a crash,
// SIGPIPE...), which restores it and then goes to the program's own handler
// for that signal, if it has one, or else leaves the program's last words
// (status::setLastWords) and takes its course. Ctrl+Z gives it back while the
// program is stopped. Meanwhile what goes to stderr, when stderr is a
// terminal, is held and written after the terminal is restored.
class TerminalSession {
public:
    // There is a terminal to play in: standard input and output, or else
    // the controlling terminal (/dev/tty).
    static bool available();
    static bool onStandardStreams();  // both standard input and output are terminals
    static int openControlling();     // the controlling terminal, or -1

    // One session at a time: the signal handlers restore it.
    explicit TerminalSession(int input = 0, int output = 1);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    void restore();  // the normal screen and the saved modes back; again is harmless
    // A line for standard output when Ctrl+C has ended the program and the
    // terminal is given back: its last word to a player who quits that way.
    static void setFarewell(std::string_view line);
    void write(std::string_view bytes) const;

    struct Size {
        // The most a terminal is taken to have, whatever it says: far more
        // than a screen of the smallest legible cells.
        static constexpr int MOST_COLUMNS = 1000, MOST_ROWS = 500;
        int columns = 80, rows = 24;
        int cellWidth = 0, cellHeight = 0;  // pixels of a cell; 0 when the terminal does not say
    };
    Size size() const;

    // What arrived while waiting.
    struct Events {
        std::string bytes;     // typed
        bool changed = false;  // resized, or back from a stop: draw everything again
    };
    // Up to timeoutMs milliseconds (-1: no limit) for input or a change; the
    // program sleeps meanwhile. Ends the run with status 1 when input has ended.
    Events wait(int timeoutMs);

    // Asks the terminal how it draws images: kitty's way, when `askKitty`
    // and it says so, else in sixels when its device attributes say so. It
    // waits a short while for the answers; keys typed around them are kept
    // in typeahead.
    ImageProtocol drawsImages(std::string& typeahead, bool askKitty);
};

// What a terminal has answered so far to drawsImages' questions, once its
// device attributes have come (a terminal answers in the order asked, so
// kitty's answer, if any, came before): how it draws images, and what was
// typed around the answers.
struct ImageAnswer {
    ImageProtocol protocol = ImageProtocol::none;
    std::string typed;
};
std::optional<ImageAnswer> readImageAnswer(std::string_view got);

// Whether to ask for kitty's images. Not on the Linux console, which prints
// the question, nor inside tmux or screen, which take it for a title and keep
// the images from the terminal.
bool asksForKitty(const char* term, const char* tmux);

}  // namespace terminal
