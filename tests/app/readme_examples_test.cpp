// The README's examples are what the program makes of their scripts, byte
// for byte: the race chart it shows and the debrief it links to.
#include <gtest/gtest.h>

#include <string>

#include "support/run.h"

namespace {

TEST(ReadmeExamples, TheRaceChartAndTheDebriefAreWhatTheirScriptsSail) {
    const std::string docs = std::string(KELVANO_SOURCE_DIR) + "/docs/";
    const struct {
        std::string script, option, made, shown;
    } cases[] = {
        {"race-chart-day-4.script", "--race-chart", "race.png", "race-chart.png"},
        {"debrief-day-3.script", "--debrief", "debrief.txt", "debrief-day-3.txt"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = runProgram({"--headless", "--play", "script.txt", c.option, c.made}, slurp(docs + c.script));
        EXPECT_EQ(r.status, 0) << r.errors;
        const std::string made = slurp(r.folder / c.made);
        ASSERT_FALSE(made.empty()) << c.script;
        EXPECT_TRUE(made == slurp(docs + c.shown)) << "docs/" << c.shown << " is not what docs/" << c.script
                                                   << " sails: make it again with kelvano --headless --play docs/"
                                                   << c.script << " " << c.option << " docs/" << c.shown;
    }
}

}  // namespace
