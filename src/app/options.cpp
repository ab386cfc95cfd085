/*
 * Turns the command line into an Options, or into one line saying what is wrong with it.
 * parseOptions() looks each argument up in the two tables or among the numeric options, and checks
 * how the options go together only once all are read, so their order does not matter. The date
 * arithmetic behind --today and the help text are here too.
 */
#include "app/options.h"

#include <cctype>

#include "pc/printable.h"
#include "pc/random.h"

namespace {

std::optional<int32_t> parseStepCount(std::string_view text) {
    // Nine digits at most keep the value within 999999999, so the int32_t sum below cannot
    // overflow.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int32_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    // Zero, also written as 000, is refused here.
    if (v < 1) return std::nullopt;
    return v;
}

// The options that are a flag, each with the field it sets.
struct FlagOption {
    std::string_view name;
    // A pointer to member: applied to an Options as o.*field, it lets one table row reach its bool
    // without a branch for each option.
    bool Options::*field;
};
// Two names may share a field: --help and -h do, so giving both counts as giving the option twice.
constexpr FlagOption FLAGS[] = {
    {"--help", &Options::help},         {"-h", &Options::help},
    {"--version", &Options::version},   {"--headless", &Options::headless},
    {"--window", &Options::window},     {"--terminal", &Options::terminal},
    {"--mute", &Options::mute},         {"--square-pixels", &Options::squarePixels},
    {"--integer-scale", &Options::integerScale}, {"--today", &Options::today},
    {"--print-day", &Options::printDay},
};

// The options that name a file or a folder, each with the field it fills
// and what it needs, for the message when it is missing.
struct PathOption {
    std::string_view name;
    std::string Options::*field;
    const char* needs;
};
// A new option that names a file needs only a row here and its field in Options; parseOptions()
// finds it by name. Rules on what it may be combined with go after the parsing loop.
constexpr PathOption PATHS[] = {
    {"--script", &Options::script, "a file"},         {"--play", &Options::play, "a file"},
    {"--ghost", &Options::ghost, "a file"},           {"--record", &Options::record, "a file"},
    {"--race-chart", &Options::raceChart, "a file"},  {"--transcript", &Options::transcript, "a file"},
    {"--trace", &Options::trace, "a file"},           {"--frames", &Options::frames, "a folder"},
    {"--debrief", &Options::debrief, "a file"},
};

// The array's size is deduced, so one search serves both tables. The pointer leads into the table
// itself, and is null when the name is not in it.
template <typename Option, size_t N>
const Option* named(const Option (&options)[N], std::string_view name) {
    for (const Option& option : options)
        if (option.name == name) return &option;
    return nullptr;
}

}  // namespace

// Reads the digits by hand, so signs, exponents and spaces are refused and the locale plays no
// part. With 12.25 the whole part gives 12, then 2 * 0.1 and 5 * 0.01 are added.
std::optional<double> parseSpeed(std::string_view text) {
    const size_t point = text.find('.');
    // Without a point, find() gives npos and substr() takes the whole text.
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // One side of the point may be empty, so .5 and 2. are speeds, but a lone point is not. Four
    // whole digits are enough for 1000.
    if ((whole.empty() && fraction.empty()) || whole.size() > 4 || fraction.size() > 6) return std::nullopt;
    double v = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    double scale = 0.1;
    for (const char c : fraction) {
        if (c < '0' || c > '9') return std::nullopt;
        v += (c - '0') * scale;
        scale /= 10;
    }
    // Checked on the finished value: 0.0 has valid digits but is no speed, and 1000.5 passes the
    // length test yet is above MAX_SPEED.
    if (v <= 0 || v > MAX_SPEED) return std::nullopt;
    return v;
}

// Stops at the first error in the loop, in the order of the arguments. The lambdas each return an
// error text, or nullopt when the option was taken.
std::variant<Options, std::string> parseOptions(const std::vector<std::string_view>& arguments) {
    Options o;
    bool maxStepsGiven = false;
    bool speedGiven = false;
    bool seedGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // A value comes as the next argument or, as GNU tools take it, after
        // an equals sign: --seed 1234 or --seed=1234.
        const std::string_view argument = arguments[i];
        // Only arguments with two dashes are split: --seed=1234 gives the name --seed and the
        // value 1234, while -h=1 stays whole and is unknown.
        const size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
        const std::string_view a = argument.substr(0, equals);
        // An optional, so that --script= (a value, but empty) differs from --script (the value
        // comes next).
        const std::optional<std::string_view> attached =
            equals == std::string_view::npos ? std::nullopt : std::optional(argument.substr(equals + 1));
        const std::string name(a);
        // The option's value, or nullopt at the end of the line.
        const auto next = [&]() -> std::optional<std::string_view> {
            if (attached) return attached;
            if (i + 1 >= arguments.size()) return std::nullopt;
            // Moves the loop's own index on, so the value is not read again as an option. It is
            // taken whatever it looks like, which lets --debrief - through.
            return arguments[++i];
        };
        const auto flag = [&](bool& field) -> std::optional<std::string> {
            if (attached) return name + " takes no value";
            // The field itself tells whether the flag was given, which works because each flag
            // starts out false.
            if (field) return name + " is given twice";
            field = true;
            return std::nullopt;
        };
        const auto text = [&](std::string& field, const char* what) -> std::optional<std::string> {
            if (!field.empty()) return name + " is given twice";
            const auto v = next();
            // An empty value is refused because an empty field means the option was not given,
            // here and in the checks after the loop.
            if (!v || v->empty()) return name + " needs " + what;
            field = std::string(*v);
            return std::nullopt;
        };
        const auto number = [&](bool& given, auto parse, auto& field, const char* what) -> std::optional<std::string> {
            if (given) return name + " is given twice";
            // Number options need a marker of their own: speed starts at 1.0, so its value cannot
            // tell whether --speed was given.
            given = true;
            const auto v = next();
            // A missing value and one that does not parse both end as nullopt, and so share one
            // message.
            const auto n = v ? parse(*v) : std::nullopt;
            if (!n) return name + " needs " + what;
            field = *n;
            return std::nullopt;
        };

        std::optional<std::string> error;
        if (const FlagOption* f = named(FLAGS, a)) {
            error = flag(o.*(f->field));
        } else if (const PathOption* p = named(PATHS, a)) {
            error = text(o.*(p->field), p->needs);
        } else if (a == "--speed") {
            error = number(speedGiven, parseSpeed, o.speed, "a number above 0 and at most 1000, such as 0.5 or 2");
        } else if (a == "--seed") {
            // The field is an optional, so --seed 0 sets a day and is not taken for no seed.
            error = number(seedGiven, parseSeed, o.seed, "a whole number from 0 to 4294967295");
        } else if (a == "--max-steps") {
            // The bounds in this text repeat those parseStepCount() keeps; change them together.
            error = number(maxStepsGiven, parseStepCount, o.maxSteps, "a whole number from 1 to 999999999");
        } else if (a.starts_with("-")) {
            return "unknown option " + printable(name);
        } else {
            return "unexpected argument \"" + printable(name) + "\"";
        }
        if (error) return *error;
    }

    // Help and version skip the checks on combinations, but not the loop: an unknown option beside
    // --help is still an error.
    if (o.help || o.version) return o;
    // Repeats were refused above, so two arguments with both fields set can only be --today and
    // --print-day.
    if (o.printDay && !(o.today && arguments.size() == 2)) return "--print-day goes with --today alone";
    if (int(o.headless) + int(o.window) + int(o.terminal) > 1) return "choose one of --headless, --window and --terminal";
    if (!o.script.empty() && !o.play.empty()) return "choose one of --script and --play";
    if (o.headless && o.script.empty() && o.play.empty()) return "--headless needs --script FILE or --play FILE";
    if (!o.headless && !o.script.empty()) return "--script works only with --headless";
    if (!o.headless && maxStepsGiven) return "--max-steps works only with --headless";
    if (o.headless && !o.record.empty()) return "--record works only in the window or the terminal";
    if (!o.record.empty() && !o.play.empty()) return "choose one of --record and --play";
    if (o.headless && speedGiven) return "--speed works only in the window or the terminal";
    if (!o.frames.empty() && o.transcript.empty()) return "--frames works only with --transcript";
    // Also reached without a race chart: an empty path has no extension and gives nullopt.
    if (const auto other = otherImageFormat(o.raceChart))
        return "--race-chart saves a PNG picture: name it with .png, not ." + *other;
    // A headless script may leave its day to --today; one that names a day is refused as it is read.
    if (o.today && (o.seed || !o.play.empty()))
        return "--today names the day itself: leave out --seed and --play";
    // Filled in after the checks, so that the default is never taken for a --max-steps the user
    // gave. Outside headless runs the field stays 0.
    if (o.headless && !maxStepsGiven) o.maxSteps = DEFAULT_MAX_STEPS;
    return o;
}

// Looks only at the last part of the path: for charts.v2/race.JPG that is race.JPG, and the result
// is jpg, in small letters.
std::optional<std::string> otherImageFormat(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
    const size_t point = name.rfind('.');
    // A name that starts with its only point, such as .jpg, is a hidden file without an extension.
    if (point == std::string_view::npos || point == 0) return std::nullopt;
    std::string extension;
    // tolower() is undefined for negative values, which a plain char outside ASCII can have; hence
    // the cast to unsigned char.
    for (const char c : name.substr(point + 1)) extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* other : {"jpg", "jpeg", "gif", "bmp", "webp", "tif", "tiff"})
        if (extension == other) return extension;
    return std::nullopt;
}

bool holdsOneGame(const Options& o) {
    // A new option that ties the run to one day or writes a file of one game belongs in this list.
    // Options for look, sound and speed do not count.
    return o.seed || o.today || !o.record.empty() || !o.play.empty() || !o.ghost.empty() || !o.trace.empty() ||
           !o.transcript.empty() || !o.frames.empty() || !o.raceChart.empty() || !o.debrief.empty();
}

// Counts both dates from the same far origin and subtracts. 2027-01-04 gives 740290 and 2000-01-01
// gives 730425, so the day is 9865. A date before 2000 wraps round to a large unsigned number.
uint32_t dayOfDate(int year, int month, int day) {
    // Days from 1 March of year 0 in the proleptic Gregorian calendar, so
    // that the leap day ends a year.
    const auto daysFromCivil = [](int64_t y, int64_t m, int64_t d) {
        // January and February count with the year before: 2027-01-04 is reckoned in 2026.
        y -= m <= 2;
        // Division truncates toward zero, so a negative year is first shifted by 399 to round
        // down; yearOfEra then stays within 0 to 399.
        const int64_t era = (y >= 0 ? y : y - 399) / 400;
        const int64_t yearOfEra = y - era * 400;
        // Months are numbered from March as 0, and the fraction gives the days before each: April
        // (1) gives 31, January (10) gives 306. So 4 January is day 309, counted from 0.
        const int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
        // For 2026, yearOfEra is 26: 9490 days, plus 6 leap days, less 0 for centuries, plus 309
        // makes 9805.
        const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        // Each 400 years hold 146097 days: five eras make 730485, and 9805 more make 740290.
        return era * 146097 + dayOfEra;
    };
    return static_cast<uint32_t>(daysFromCivil(year, month, day) - daysFromCivil(2000, 1, 1));
}

// The limits and defaults are typed into the text: a change to MAX_SPEED or DEFAULT_MAX_STEPS must
// be repeated here by hand.
std::string usage() {
    return "usage: kelvano [--window | --terminal] [--seed N | --today] [--speed F]\n"
           "               [--record FILE | --play FILE] [--ghost FILE] [--mute] [--square-pixels]\n"
           "               [--integer-scale] [--race-chart FILE.png] [--debrief FILE]\n"
           "               [--transcript FILE] [--trace FILE] [--frames DIR]\n"
           "       kelvano --headless (--script FILE [--seed N | --today] | --play FILE [--seed N]) [--max-steps N]\n"
           "               [--ghost FILE] [--race-chart FILE.png] [--debrief FILE]\n"
           "               [--transcript FILE] [--trace FILE] [--frames DIR]\n"
           "       kelvano --print-day --today\n"
           "       kelvano --help | --version\n"
           "\n"
           "  --window            play in a window\n"
           "  --terminal          play in the terminal\n"
           "  --headless          play from a script, with no screen, sound or real time\n"
           "  --script FILE       the keys a headless run types (seed, line, key and wait lines)\n"
           "  --play FILE         replay a recorded game at its own pace; live keys do not change it\n"
           "  --record FILE       write the game, key by key, as a script to replay\n"
           "  --ghost FILE        sail beside a recording of the day, its yacht shown as a ghost\n"
           "  --seed N            the day, 0 to 4294967295: the same number sails the same race again\n"
           "  --today             sail today's race, the same for everyone on this date; headless,\n"
           "                      with a script that names no seed\n"
           "  --print-day         with --today: print today's day and date (9865 2027-01-04)\n"
           "  --speed F           play F times as fast in real time (0.5 half as fast), up to 1000\n"
           "  --race-chart FILE   when the race ends, save a PNG of every yacht's whole track\n"
           "  --debrief FILE      when the race ends, write its debrief (FILE.json: as JSON; -: to stdout)\n"
           "  --max-steps N       end a headless race still running after N steps (default 20000)\n"
           "  --transcript FILE   write every screen, tone and the end as JSON Lines\n"
           "  --trace FILE        write the game state, step by step, as JSON Lines\n"
           "  --frames DIR        save every graphics screen of the transcript as a PNG in DIR\n"
           "  --mute              no sound, no audio device opened\n"
           "  --square-pixels     show the chart with square pixels\n"
           "  --integer-scale     sharp whole multiples across and down: of those that fit the\n"
           "                      window, the pair nearest the monitor's pixel, 1.2 times as\n"
           "                      tall as wide (5 across, 6 down)\n"
           "  --help              this text\n"
           "  --version           the program's version\n"
           "\n"
           "a value follows its option or an equals sign: --seed 1234 or --seed=1234\n"
           "\n"
           "keys in the game:\n"
           "  any key             in the race: take the helm at your next turn\n"
           "  Enter               ends an answer; on the results, another day (the window, the page)\n"
           "  F1                  the help's pages, which Space turns; F1 or Escape goes back\n"
           "  F11, Alt+Enter      fullscreen or not (the page: F11)\n"
           "  Ctrl+M              the window, the page: sound off or on\n"
           "\n"
           "what ends the game:\n"
           "  the window          closing it, or Escape or Q on the results (Enter sails\n"
           "                      another day); Ctrl+C in the shell that started it\n"
           "  the terminal        Ctrl+C, or Escape or Q on the results (Enter sails another day)\n"
           "  the page            closing it\n"
           "\n"
           "examples:\n"
           "  kelvano --seed 1234 --record race.txt    sail day 1234 and keep the game\n"
           "  kelvano --play race.txt --speed 4        watch it again, four times as fast\n"
           "  kelvano --ghost race.txt                 sail that day against it, its yacht a ghost\n"
           "  kelvano --headless --play race.txt --race-chart race.png\n"
           "                                           its chart of the whole race, with no screen\n";
}
