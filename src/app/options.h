#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The command line. With no options the program is the game as it always
// was; the rest serve testing, replays and the choice of frontend.
struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool window = false;
    bool terminal = false;
    bool mute = false;
    bool squarePixels = false;
    bool integerScale = false;
    bool today = false;      // sail the day named by today's local date
    bool printDay = false;   // with today: print today's day and date, and sail nothing
    std::string script;      // headless: the keys to type
    std::string play;        // a recorded game to replay, in any frontend
    std::string ghost;       // a recording of the day to sail beside, shown as a ghost
    std::string record;      // window and terminal: where the game is recorded as a script
    std::string raceChart;   // where the picture of the whole race goes; empty: none
    double speed = 1.0;      // live frontends: virtual seconds played per real second
    std::string transcript;  // where the transcript goes; empty: none
    std::string trace;       // where the trace goes; empty: none
    std::string frames;      // the folder for the PNG frames; empty: none
    std::string debrief;     // where the debrief goes when the race ends: JSON for .json, "-" standard output; empty: none
    std::optional<uint32_t> seed;
    int32_t maxSteps = 0;    // headless: race steps before the run ends with status 4
};

constexpr int32_t DEFAULT_MAX_STEPS = 20000;
constexpr double MAX_SPEED = 1000.0;

// The arguments after the program's name, or a one-line message naming the
// option that is wrong.
std::variant<Options, std::string> parseOptions(const std::vector<std::string_view>& arguments);

// A speed such as 2, 0.5 or 8 (digits, optionally a point and more digits),
// above 0 and at most MAX_SPEED; nullopt when it is not one.
std::optional<double> parseSpeed(std::string_view text);

// The extension of another picture format than PNG that a file's name ends
// in (jpg, gif...), as the race chart must not be named; none for .png, for
// another extension or for none.
std::optional<std::string> otherImageFormat(std::string_view path);

// The options name one game, its day or one of its files: the program ends
// after its results. Without them the window offers another day.
bool holdsOneGame(const Options& o);

// The day --today sails on this date: the days since 2000-01-01, the same
// race for everyone on that date.
uint32_t dayOfDate(int year, int month, int day);

// The text of --help. An option it lists is also explained in the man page
// (data/kelvano.6.in), the README's table and synopsis, and bash completion
// (data/completion/kelvano); tests/install/options_test.cpp holds them to it.
std::string usage();
