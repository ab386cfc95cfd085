/*
 * Checks the command line through parseOptions, which yields a variant: filled Options when the
 * arguments are accepted, or one line of text when they are not. The tests first take apart
 * accepted lines, then run a table of refused ones against their exact messages. The last test
 * searches the usage text for a line per listed option.
 */
#include <gtest/gtest.h>

#include "app/options.h"

namespace {

std::variant<Options, std::string> parse(std::vector<std::string_view> args) { return parseOptions(args); }

// Recording goes with the terminal here, while playing is given without a mode. Both take a speed,
// since neither runs headless.
TEST(ReplayOptions, RecordPlaySpeedAndRaceChart) {
    const auto r = parse({"--terminal", "--record", "game.txt", "--speed", "2.5", "--race-chart", "race.png"});
    // The streamed std::get runs only when the assertion fails, so it cannot throw on a successful
    // parse; on failure it prints the parser's own message.
    ASSERT_TRUE(std::holds_alternative<Options>(r)) << std::get<std::string>(r);
    const Options& o = std::get<Options>(r);
    EXPECT_EQ(o.record, "game.txt");
    EXPECT_DOUBLE_EQ(o.speed, 2.5);
    EXPECT_EQ(o.raceChart, "race.png");

    const auto p = parse({"--play", "game.txt", "--speed", "0.5"});
    ASSERT_TRUE(std::holds_alternative<Options>(p));
    EXPECT_EQ(std::get<Options>(p).play, "game.txt");
    EXPECT_DOUBLE_EQ(std::get<Options>(p).speed, 0.5);
}

TEST(ReplayOptions, WithoutSpeedTheGameKeepsItsOwnPace) {
    const auto r = parse({});
    ASSERT_TRUE(std::holds_alternative<Options>(r));
    EXPECT_DOUBLE_EQ(std::get<Options>(r).speed, 1.0);
}

// A played recording satisfies --headless in place of --script, and --race-chart and --max-steps
// stay allowed with it. Adding --speed or --record would be refused, as the table below shows.
TEST(ReplayOptions, APlayedScriptRunsHeadlessAsAScriptDoes) {
    const auto r = parse({"--headless", "--play", "game.txt", "--race-chart", "race.png", "--max-steps", "9"});
    ASSERT_TRUE(std::holds_alternative<Options>(r)) << std::get<std::string>(r);
    EXPECT_EQ(std::get<Options>(r).play, "game.txt");
    EXPECT_EQ(std::get<Options>(r).maxSteps, 9);
}

TEST(ReplayOptions, MistakesGiveOneLine) {
    const struct {
        // The views point at string literals, so they outlive the table and each parse.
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
    // A case that parses by mistake ends the whole test at the ASSERT, because reading its string
    // would throw. A wrong wording only fails its own case and the loop goes on.
    for (const auto& c : cases) {
        const auto r = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.message;
        EXPECT_EQ(std::get<std::string>(r), c.message);
    }
}

TEST(ReplayOptions, HelpGivesEveryOptionALineAndAnExample) {
    const std::string text = usage();
    // The search takes in the line break, two spaces of indent and a space after the name, as in
    // "\n  --play ". A mention in the middle of an example line therefore does not count as the
    // option's own line.
    for (const char* option : {"--window", "--terminal", "--headless", "--script", "--play", "--record", "--seed",
                               "--speed", "--race-chart", "--max-steps", "--transcript", "--trace", "--frames",
                               "--mute", "--square-pixels", "--integer-scale", "--help", "--version"})
        EXPECT_NE(text.find("\n  " + std::string(option) + " "), std::string::npos) << option;
    EXPECT_NE(text.find("kelvano --play race.txt --speed 4"), std::string::npos);
}

}  // namespace
