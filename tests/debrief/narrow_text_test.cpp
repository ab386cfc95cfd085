// The debrief narrower than its tables, as a phone's page shows it: each
// leg under the one before, every line within the width, nothing of the
// wide tables lost.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "debrief/debrief.h"
#include "flow/race.h"
#include "state/game.h"
#include "support/set_up.h"

namespace {

std::vector<std::string> linesIn(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

Debrief sailed(uint32_t seed) {
    auto g = std::make_unique<Game>();
    pressSetUp(*g);
    DebriefObserver observer(seed);
    g->observer = &observer;
    g->pc.daySeed = seed;
    g->pc.stepLimit = 3000;
    runGame(*g);
    return observer.debrief();
}

TEST(NarrowDebrief, EachLegUnderTheOneBeforeWithinFortyColumns) {
    for (const uint32_t seed : {7u, 1575u}) {
        const Debrief d = sailed(seed);
        ASSERT_TRUE(d.finished) << seed;
        const std::string narrow = debriefText(d, 40);
        const std::vector<std::string> lines = linesIn(narrow);
        for (const std::string& line : lines) EXPECT_LE(line.size(), 40u) << seed << ": " << line;
        // Every cell of the wide tables, on the row of its yacht under its leg.
        const FleetTable wide[] = {roundingTable(d), sailingTable(d)};
        const size_t cellWidth[] = {18, 20}, gap[] = {3, 2};
        for (size_t t = 0; t < 2; ++t)
            for (int leg = 0; leg < LEGS; ++leg)
                for (const std::string& row : wide[t].rows) {
                    const size_t at = 10 + static_cast<size_t>(leg) * (cellWidth[t] + gap[t]);
                    const std::string cell = row.size() > at ? row.substr(at, cellWidth[t]) : "";
                    const std::string expected = trimmed(row.substr(0, 10) + cell);
                    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
                        << seed << ": " << expected << "\n" << narrow;
                }
        // The legs come one after another: the windward mark, the wing mark, the finish.
        const auto where = [&](const std::string& title) {
            return std::find(lines.begin(), lines.end(), std::string(10, ' ') + title) - lines.begin();
        };
        EXPECT_LT(where("windward mark"), where("beat"));
        EXPECT_LT(where("beat"), where("wing mark"));
        EXPECT_LT(where("wing mark"), where("reach"));
        EXPECT_LT(where("reach"), where("finish"));
        EXPECT_LT(where("finish"), where("home"));
        EXPECT_LT(where("home"), static_cast<long>(lines.size()));
        // At 80 columns it is the debrief as ever.
        EXPECT_EQ(debriefText(d, 80), debriefText(d));
    }
}

}  // namespace
