/*
 * Checks parseOptions, which turns the arguments, without the program's name, into either an
 * Options or an error text. Accepted command lines go through good(), which unwraps the result;
 * refused ones go through parse(), and their text is searched for the option at fault. The rules
 * covered are value ranges, repeated options, options that exclude or require each other, and the
 * two ways to write a value.
 */
#include <gtest/gtest.h>

#include "app/options.h"

namespace {

// The vector lets a test write its arguments as a braced list. The views point at string literals,
// which outlive the call.
std::variant<Options, std::string> parse(std::vector<std::string_view> args) { return parseOptions(args); }

// A refused command line is recorded as a failure with its error text, and default Options come
// back so that the test runs on instead of throwing from std::get.
Options good(std::vector<std::string_view> args) {
    auto r = parse(args);
    if (const auto* e = std::get_if<std::string>(&r)) {
        ADD_FAILURE() << *e;
        return {};
    }
    return std::get<Options>(r);
}

TEST(Options, NoneIsTheGameItself) {
    const Options o = good({});
    EXPECT_FALSE(o.headless);
    // The seed is optional, so that no seed differs from seed 0, which is a valid one.
    EXPECT_FALSE(o.seed.has_value());
    // Zero can only mean that no limit was set, as --max-steps 0 is refused.
    EXPECT_EQ(o.maxSteps, 0);
}

TEST(Options, AHeadlessRunWithEverything) {
    // 4294967295 is the largest 32-bit seed; one more is among the mistakes below.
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
    // The script is there because a headless run without one is refused.
    EXPECT_EQ(good({"--headless", "--script", "s"}).maxSteps, DEFAULT_MAX_STEPS);
    EXPECT_EQ(DEFAULT_MAX_STEPS, 20000);
}

TEST(Options, FrontendSwitches) {
    const Options o = good({"--window", "--mute", "--square-pixels", "--integer-scale", "--seed", "0"});
    EXPECT_TRUE(o.window);
    EXPECT_TRUE(o.mute);
    EXPECT_TRUE(o.squarePixels);
    EXPECT_TRUE(o.integerScale);
    // An empty optional does not equal 0u, so this also shows that the seed was set.
    EXPECT_EQ(o.seed, 0u);
    EXPECT_TRUE(good({"--terminal"}).terminal);
}

TEST(Options, HelpAndVersion) {
    EXPECT_TRUE(good({"--help"}).help);
    EXPECT_TRUE(good({"--version"}).version);
    EXPECT_NE(usage().find("--max-steps"), std::string::npos);
}

TEST(Options, AValueMayFollowAnEqualsSignAsWithGnuTools) {
    // The same run is written both ways and compared field by field, so a value lost or cut in one
    // form shows up.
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

    const Options live = good({"--terminal", "--speed=0.5", "--record=r.txt"});
    EXPECT_DOUBLE_EQ(live.speed, 0.5);
    EXPECT_EQ(live.record, "r.txt");
    // --play is accepted with no frontend named.
    EXPECT_EQ(good({"--play=r.txt"}).play, "r.txt");
    // Only the first equals sign splits: the rest belongs to the value.
    EXPECT_EQ(good({"--headless", "--script=a=b.txt"}).script, "a=b.txt");
}

TEST(Options, MistakesNameTheOption) {
    // named is a part of the text that the error must contain, not the whole of it. Where a
    // required option is absent, the absent one is looked for: --headless alone must bring up
    // --script. An empty value after an equals sign is a mistake too, as in --seed= with nothing
    // behind it.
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
        // This has to be an ASSERT, because e is dereferenced next; the first case wrongly
        // accepted ends the test.
        ASSERT_NE(e, nullptr) << c.named;
        EXPECT_NE(e->find(c.named), std::string::npos) << *e;
        // The error must stay on one line, with no newline of its own.
        EXPECT_EQ(e->find('\n'), std::string::npos) << *e;
    }
}

}  // namespace
