/*
 * Checks how command-line arguments become either a filled `Options` or a single error message,
 * and which combinations are refused. Most tests stay in-process: `parse` keeps both outcomes,
 * while `good` unwraps the successful one and reports a failure otherwise. Tables of arguments and
 * expected text drive the refusals, and the help text is searched for its entries. Near the end
 * one test launches the real program, reads the day it prints and feeds that into what it expects
 * of a headless run.
 */
#include <gtest/gtest.h>

#include "app/options.h"

#include <regex>
#include <string>

#include "support/run.h"
#include "support/set_up.h"

namespace {

// The message side of the result carries no program name and no line break. The in-process tests
// compare against that bare text, while the program run further down shows it after "kelvano: ".
std::variant<Options, std::string> parse(std::vector<std::string_view> args) { return parseOptions(args); }

// A refusal is recorded as a non-fatal failure, since the fatal macros need a function returning
// void. The caller then goes on with default `Options`, so later expectations in the same test may
// fail as well; the message reported here is the one to read first.
Options good(std::vector<std::string_view> args) {
    auto r = parse(args);
    // `get_if` points into `r`, so the result must be a named local that outlives `e`.
    if (const auto* e = std::get_if<std::string>(&r)) {
        ADD_FAILURE() << *e;
        return {};
    }
    return std::get<Options>(r);
}

// No arguments at all is valid input. `maxSteps` stays 0 here, because the default limit is filled
// in for a headless run, and an absent seed is an empty optional rather than 0.
TEST(Options, NoneIsTheGameItself) {
    const Options o = good({});
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_EQ(o.maxSteps, 0);
}

TEST(Options, AHeadlessRunWithEverything) {
    // 4294967295 is the largest value a 32-bit unsigned seed can hold; the next number up is among
    // the refused cases below.
    const Options o = good({"--headless", "--script", "s.txt", "--seed", "4294967295", "--max-steps", "50",
                            "--transcript", "t.jsonl", "--trace", "r.jsonl", "--frames", "out"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.maxSteps, 50);
    EXPECT_EQ(o.transcript, "t.jsonl");
    EXPECT_EQ(o.trace, "r.jsonl");
    EXPECT_EQ(o.frames, "out");
}

TEST(Options, AHeadlessRaceStopsAfter20000StepsUnlessTold) {
    // The first line ties the parser to the constant, the second ties the constant to its number,
    // so changing the limit has to be done knowingly here too.
    EXPECT_EQ(good({"--headless", "--script", "s"}).maxSteps, DEFAULT_MAX_STEPS);
    EXPECT_EQ(DEFAULT_MAX_STEPS, 20000);
}

TEST(Options, AGhostSailsBesideAnyFrontend) {
    // The first list spells out its type because nested bare braces give the loop nothing to
    // deduce from; the others then convert to it.
    for (const std::vector<std::string_view>& args : {std::vector<std::string_view>{"--ghost", "g.txt"},
                                                     {"--window", "--ghost", "g.txt"},
                                                     {"--terminal", "--ghost=g.txt", "--play", "r.txt"},
                                                     {"--headless", "--script", "s.txt", "--ghost", "g.txt"}})
        EXPECT_EQ(good(args).ghost, "g.txt");
    EXPECT_EQ(std::get<std::string>(parse({"--ghost"})), "--ghost needs a file");
}

TEST(Options, FrontendSwitches) {
    const Options o = good({"--window", "--mute", "--square-pixels", "--integer-scale", "--seed", "0"});
    EXPECT_TRUE(o.window);
    EXPECT_TRUE(o.mute);
    EXPECT_TRUE(o.squarePixels);
    EXPECT_TRUE(o.integerScale);
    // An empty optional never equals a number, so this also proves that a seed of 0 counts as
    // given.
    EXPECT_EQ(o.seed, 0u);
    EXPECT_TRUE(good({"--terminal"}).terminal);
}

// Switches that choose a frontend or change sound, scaling or pace leave the answer false. One
// option that fixes the day or names one of the listed files is enough to make it true.
TEST(Options, ADayOrAFileHoldsOneGame) {
    EXPECT_FALSE(holdsOneGame(good({})));
    EXPECT_FALSE(holdsOneGame(good({"--window", "--mute", "--square-pixels", "--integer-scale", "--speed", "2"})));
    // `--frames` appears only together with `--transcript`, since it is refused without it.
    const std::vector<std::vector<std::string_view>> one = {
        {"--seed", "0"},          {"--record", "r.txt"},  {"--play", "r.txt"},         {"--trace", "t.jsonl"},
        {"--transcript", "t.jsonl"}, {"--transcript", "t.jsonl", "--frames", "f"}, {"--race-chart", "c.png"},
        {"--today"},              {"--debrief", "d.txt"}, {"--ghost", "g.txt"},
    };
    for (const auto& args : one) EXPECT_TRUE(holdsOneGame(good(args))) << args[0];
}

TEST(Options, HelpAndVersion) {
    EXPECT_TRUE(good({"--help"}).help);
    EXPECT_TRUE(good({"--version"}).version);
    EXPECT_NE(usage().find("--max-steps"), std::string::npos);
}

TEST(Options, AValueMayFollowAnEqualsSignAsWithGnuTools) {
    // The two spellings are compared with each other, which would not notice a value lost from
    // both; other tests hold the separated form against literal values.
    const Options apart = good({"--headless", "--script", "s.txt", "--seed", "1234", "--max-steps", "50",
                                "--transcript", "t.jsonl", "--trace", "r.jsonl", "--frames", "out",
                                "--race-chart", "c.png"});
    const Options joined = good({"--headless", "--script=s.txt", "--seed=1234", "--max-steps=50",
                                 "--transcript=t.jsonl", "--trace=r.jsonl", "--frames=out", "--race-chart=c.png"});
    EXPECT_EQ(joined.script, apart.script);
    EXPECT_EQ(joined.seed, apart.seed);
    EXPECT_EQ(joined.maxSteps, apart.maxSteps);
    EXPECT_EQ(joined.transcript, apart.transcript);
    EXPECT_EQ(joined.trace, apart.trace);
    EXPECT_EQ(joined.frames, apart.frames);
    EXPECT_EQ(joined.raceChart, apart.raceChart);

    // These need a parse of their own, as `--speed` and `--record` are refused in a headless run.
    const Options live = good({"--terminal", "--speed=0.5", "--record=r.txt"});
    EXPECT_DOUBLE_EQ(live.speed, 0.5);
    EXPECT_EQ(live.record, "r.txt");
    EXPECT_EQ(good({"--play=r.txt"}).play, "r.txt");
    // Only the first equals sign splits: the rest belongs to the value.
    EXPECT_EQ(good({"--headless", "--script=a=b.txt"}).script, "a=b.txt");
}

TEST(Options, MistakesNameTheOption) {
    // `named` is a fragment the message must contain, not the whole of it. It is the option to
    // blame, which may be one that was never typed: `--frames out` must point to the missing
    // `--transcript`. An empty value after the equals sign counts as missing, and a repeat is
    // caught even when the two uses are spelled differently.
    const struct {
        std::vector<std::string_view> args;
        const char* named;
    } cases[] = {
        {{"--speed"}, "--speed"},
        {{"play"}, "play"},
        {{"--seed"}, "--seed"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--seed", "1", "--seed", "2"}, "--seed"},
        {{"--headless"}, "--script"},
        {{"--headless", "--script"}, "--script"},
        {{"--script", "s"}, "--script"},
        {{"--headless", "--script", "s", "--max-steps", "0"}, "--max-steps"},
        {{"--headless", "--script", "s", "--max-steps", "x"}, "--max-steps"},
        {{"--max-steps", "5"}, "--max-steps"},
        {{"--headless", "--window", "--script", "s"}, "--window"},
        {{"--window", "--terminal"}, "--terminal"},
        {{"--transcript"}, "--transcript"},
        {{"--mute", "--mute"}, "--mute"},
        {{"--frames", "out"}, "--transcript"},
        {{"--seed="}, "--seed needs a whole number"},
        {{"--seed=x"}, "--seed needs a whole number"},
        {{"--seed=1", "--seed", "2"}, "--seed is given twice"},
        {{"--speed="}, "--speed needs a number"},
        {{"--headless", "--script="}, "--script needs a file"},
        {{"--headless", "--script=s", "--max-steps="}, "--max-steps needs a whole number"},
        {{"--mute=yes"}, "--mute takes no value"},
        {{"--colour=red"}, "unknown option --colour"},
    };
    for (const auto& c : cases) {
        const auto r = parse(c.args);
        const auto* e = std::get_if<std::string>(&r);
        // Fatal, because the next lines dereference `e`; the first case wrongly accepted therefore
        // ends the table.
        ASSERT_NE(e, nullptr) << c.named;
        EXPECT_NE(e->find(c.named), std::string::npos) << *e;
        EXPECT_EQ(e->find('\n'), std::string::npos) << *e;
    }
}

TEST(Options, RecordPlaySpeedAndRaceChart) {
    const auto r = parse({"--terminal", "--record", "game.txt", "--speed", "2.5", "--race-chart", "race.png"});
    // The streamed message is evaluated only when the assertion fails, so `std::get` cannot throw
    // on a successful parse.
    ASSERT_TRUE(std::holds_alternative<Options>(r)) << std::get<std::string>(r);
    const Options& o = std::get<Options>(r);
    EXPECT_EQ(o.record, "game.txt");
    EXPECT_DOUBLE_EQ(o.speed, 2.5);
    EXPECT_EQ(o.raceChart, "race.png");

    // A second parse is needed because `--record` and `--play` exclude each other.
    const auto p = parse({"--play", "game.txt", "--speed", "0.5"});
    ASSERT_TRUE(std::holds_alternative<Options>(p));
    EXPECT_EQ(std::get<Options>(p).play, "game.txt");
    EXPECT_DOUBLE_EQ(std::get<Options>(p).speed, 0.5);
}

TEST(Options, WithoutSpeedTheGameKeepsItsOwnPace) {
    const auto r = parse({});
    ASSERT_TRUE(std::holds_alternative<Options>(r));
    EXPECT_DOUBLE_EQ(std::get<Options>(r).speed, 1.0);
}

TEST(Options, APlayedScriptRunsHeadlessAsAScriptDoes) {
    // `--play` meets the need of `--headless` for a script, and the given 9 replaces the default
    // of 20000 steps.
    const auto r = parse({"--headless", "--play", "game.txt", "--race-chart", "race.png", "--max-steps", "9"});
    ASSERT_TRUE(std::holds_alternative<Options>(r)) << std::get<std::string>(r);
    EXPECT_EQ(std::get<Options>(r).play, "game.txt");
    EXPECT_EQ(std::get<Options>(r).maxSteps, 9);
}

TEST(Options, RecordingAndReplayMistakesGiveOneLine) {
    // Here the whole message must match. A missing, non-numeric or out-of-range speed gives the
    // same text. `--headless --play a --record b` breaks two rules at once, and the table fixes
    // which is told: the frontend, not the choice between the two files.
    const struct {
        std::vector<std::string_view> args;
        const char* message;
    } cases[] = {
        {{"--speed", "0"}, "--speed needs a number above 0 and at most 1000, such as 0.5 or 2"},
        {{"--speed", "-2"}, "--speed needs a number above 0 and at most 1000, such as 0.5 or 2"},
        {{"--speed", "fast"}, "--speed needs a number above 0 and at most 1000, such as 0.5 or 2"},
        {{"--speed", "1001"}, "--speed needs a number above 0 and at most 1000, such as 0.5 or 2"},
        {{"--speed"}, "--speed needs a number above 0 and at most 1000, such as 0.5 or 2"},
        {{"--speed", "2", "--speed", "3"}, "--speed is given twice"},
        {{"--record"}, "--record needs a file"},
        {{"--play"}, "--play needs a file"},
        {{"--race-chart"}, "--race-chart needs a file"},
        {{"--record", "a", "--play", "b"}, "choose one of --record and --play"},
        {{"--headless", "--script", "a", "--play", "b"}, "choose one of --script and --play"},
        {{"--headless", "--play", "a", "--record", "b"}, "--record works only in the window or the terminal"},
        {{"--headless", "--play", "a", "--speed", "2"}, "--speed works only in the window or the terminal"},
        {{"--headless"}, "--headless needs --script FILE or --play FILE"},
    };
    for (const auto& c : cases) {
        const auto r = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.message;
        EXPECT_EQ(std::get<std::string>(r), c.message);
    }
}

TEST(Options, HelpGivesEveryOptionALineAndAnExample) {
    const std::string text = usage();
    for (const char* option : {"--window", "--terminal", "--headless", "--script", "--play", "--record", "--seed",
                               "--today", "--speed", "--race-chart", "--debrief", "--max-steps", "--transcript",
                               "--trace", "--frames", "--mute", "--square-pixels", "--integer-scale", "--print-day",
                               "--help", "--version"})
        EXPECT_NE(text.find("\n  " + std::string(option) + " "), std::string::npos) << option;
    EXPECT_NE(text.find("kelvano --play race.txt --speed 4"), std::string::npos);
}

// The keys of the game, and what ends it in each frontend.
TEST(Options, HelpGivesTheKeysAndWhatEndsTheGame) {
    const std::string text = usage();
    // Entries with a leading line break must start a line, while the plain words may stand
    // anywhere in the text.
    for (const char* key : {"\n  any key ", "\n  F1 ", "\n  F11, Alt+Enter ", "\n  Ctrl+M ", "Escape", "take the helm",
                            "\nwhat ends the game:\n", "\n  the window ", "\n  the terminal ", "\n  the page "})
        EXPECT_NE(text.find(key), std::string::npos) << key;
}

TEST(Options, TheDebriefAndTodaysRace) {
    const Options o = good({"--today", "--debrief", "race.json"});
    EXPECT_TRUE(o.today);
    EXPECT_EQ(o.debrief, "race.json");
    // A lone dash after the equals sign is kept as the value.
    EXPECT_EQ(good({"--headless", "--play", "r.txt", "--debrief=-"}).debrief, "-");
}

TEST(Options, TodayNamesTheDayItselfSoNoOtherDayGoesWithIt) {
    // Both orders are tried with `--seed`, so the clash must be found whichever option comes
    // first.
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"--today", "--seed", "5"}, {"--seed=5", "--today"}, {"--today", "--play", "r.txt"},
          {"--headless", "--play", "r.txt", "--today"}}) {
        const auto r = parse(args);
        const auto* e = std::get_if<std::string>(&r);
        ASSERT_NE(e, nullptr) << args.size();
        EXPECT_NE(e->find("--today"), std::string::npos) << *e;
    }
    // A headless script may leave its day to --today; whether it names one is told as it is read.
    EXPECT_TRUE(good({"--headless", "--script", "s.txt", "--today"}).today);
}

TEST(Options, PrintDayGoesWithTodayAlone) {
    const Options o = good({"--print-day", "--today"});
    EXPECT_TRUE(o.printDay && o.today);
    EXPECT_TRUE(good({"--today", "--print-day"}).printDay);
    // Refused are `--print-day` without `--today`, with a seed, with any third option even one as
    // harmless as `--mute`, and given twice.
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"--print-day"}, {"--print-day", "--seed", "5"}, {"--print-day", "--today", "--mute"},
          {"--print-day", "--today", "--print-day"}}) {
        const auto r = parse(args);
        const auto* e = std::get_if<std::string>(&r);
        ASSERT_NE(e, nullptr) << args.size();
        EXPECT_NE(e->find("--print-day"), std::string::npos) << *e;
    }
}

TEST(Options, TodaysDayIsTheDaysSinceTheFirstOfJanuary2000) {
    // Day 0 is the first of January 2000, so 1 March 2000 is 31 + 29 = 60. For 29 February 2024,
    // 24 years of 365 days make 8760, the 6 earlier leap days 8766, and 31 + 28 more give 8825.
    // For 1 March 2100 it is 36500 + 25 + 59 = 36584.
    const struct {
        int year, month, day;
        uint32_t number;
    } dates[] = {
        {2000, 1, 1, 0},     {2000, 1, 2, 1},       {2000, 2, 28, 58},     {2000, 2, 29, 59},  // a leap day counts
        {2000, 3, 1, 60},    {2000, 12, 31, 365},   {2001, 1, 1, 366},     {2024, 2, 29, 8825},
        {2024, 3, 1, 8826},  {2026, 12, 22, 9852},  {2026, 12, 23, 9853},  {2100, 3, 1, 36584},  // 2100 has no leap day
    };
    for (const auto& d : dates)
        EXPECT_EQ(dayOfDate(d.year, d.month, d.day), d.number) << d.year << "-" << d.month << "-" << d.day;
}

// The program prints today's day and its date, and a headless script that
// names no day sails it; one that names a day is refused in one line.
TEST(Options, ThePrintedDayIsTheOneTodaySails) {
    const ProgramRun printed = runProgram({"--print-day", "--today"});
    ASSERT_EQ(printed.status, 0) << printed.errors;
    // The matches are iterators into `printed.output`, so `printed` must stay alive and unchanged
    // until the last use of `m` below.
    std::smatch m;
    ASSERT_TRUE(std::regex_match(printed.output, m, std::regex(R"(([0-9]+) ([0-9]{4})-([0-9]{2})-([0-9]{2})\n)")))
        << printed.output;
    // The day number is worked out again from the date printed beside it, so the test never
    // consults a clock itself.
    EXPECT_EQ(std::stoul(m[1]), dayOfDate(std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])));
    EXPECT_EQ(printed.errors, "");

    const ProgramRun sailed = runProgram({"--headless", "--script", "script.txt", "--today"}, setUpScript());
    EXPECT_EQ(sailed.status, 0) << sailed.errors;
    EXPECT_TRUE(sailed.output.starts_with("KELVANO day " + std::string(m[1]) + ": ")) << sailed.output;

    // The added `seed 7` line makes the script name a day. The arguments alone are valid, so this
    // clash shows only once the script is read; it ends with status 2 and nothing on standard
    // output.
    const ProgramRun refused = runProgram({"--headless", "--script", "script.txt", "--today"}, "seed 7\n" + setUpScript());
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.errors, "kelvano: --today names the day itself, and the script script.txt names day 7\n");
    EXPECT_EQ(refused.output, "");
}

}  // namespace

namespace {

TEST(Options, TheRaceChartIsRefusedUnderAnotherPictureFormatsName) {
    // Only the last extension of the file name counts, and it is reported in lower case:
    // `a.b.webp` gives webp and `x.JPEG` gives jpeg. A dot in a folder name or at the start of the
    // name makes no extension, and one outside the refused formats, such as svg or fifo, is taken.
    const struct {
        const char* path;
        const char* refused;  // the extension named, or null when taken
    } cases[] = {
        {"x.jpg", "jpg"},   {"x.JPEG", "jpeg"},     {"out/race.gif", "gif"}, {"race.bmp", "bmp"},
        {"a.b.webp", "webp"}, {"scan.tif", "tif"},  {"race.png", nullptr},   {"race", nullptr},
        {"chart.fifo", nullptr}, {"pictures.jpg/race", nullptr}, {".jpg", nullptr}, {"race.svg", nullptr},
    };
    for (const auto& c : cases) {
        const auto r = parseOptions({"--headless", "--script", "s.txt", "--race-chart", c.path});
        const auto* e = std::get_if<std::string>(&r);
        if (c.refused) {
            ASSERT_NE(e, nullptr) << c.path;
            EXPECT_EQ(*e, std::string("--race-chart saves a PNG picture: name it with .png, not .") + c.refused);
        } else {
            // `*e` is read only if the expectation fails, which is exactly when `e` is not null.
            EXPECT_EQ(e, nullptr) << c.path << ": " << *e;
        }
    }
}

}  // namespace
