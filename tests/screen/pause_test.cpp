#include <gtest/gtest.h>

#include "screen/pause.h"
#include "state/constants.h"
#include "state/game.h"

namespace {

struct PauseCase {
    int16_t difficulty;
    int16_t countShort;
    int32_t passesShort;
    int16_t countLong;
    int32_t passesLong;
};

// The counts follow from the difficulty factor in single precision, truncated
// (at difficulty 6 the factor is 2.0999999, so the short count is 125, not
// 126). A pause makes ten passes a unit of its count less ten, plus one
// where 0.1 summed in single precision falls just short of a whole number.
const PauseCase cases[] = {
    {1, 210, 2090, 420, 4190},  {2, 193, 1920, 386, 3850}, {3, 176, 1750, 352, 3510},
    {4, 159, 1580, 319, 3180},  {5, 142, 1411, 285, 2840}, {6, 125, 1241, 251, 2500},
    {7, 109, 1081, 218, 2170},  {8, 92, 911, 184, 1830},   {9, 75, 741, 151, 1500},
    {10, 58, 571, 117, 1161},
};

TEST(Pause, CountsOfEveryDifficultyAndLength) {
    for (const auto& c : cases) {
        EXPECT_EQ(pauseCount(c.difficulty, SHORT_PAUSE), c.countShort) << "difficulty " << c.difficulty;
        EXPECT_EQ(pauseCount(c.difficulty, LONG_PAUSE), c.countLong) << "difficulty " << c.difficulty;
    }
}

TEST(Pause, PassesOfEveryDifficultyAndLength) {
    for (const auto& c : cases) {
        EXPECT_EQ(pausePasses(c.difficulty, SHORT_PAUSE), c.passesShort) << "difficulty " << c.difficulty;
        EXPECT_EQ(pausePasses(c.difficulty, LONG_PAUSE), c.passesLong) << "difficulty " << c.difficulty;
    }
}

TEST(Pause, DifficultyFiveShortPauseMakesOnePassMore) {
    EXPECT_EQ(pausePasses(5, SHORT_PAUSE), 10 * (142 - 1) + 1);
    EXPECT_EQ(pausePasses(4, SHORT_PAUSE), 10 * (159 - 1));
}

TEST(Pause, ACountOfOneOrLessStillMakesOnePass) {
    EXPECT_EQ(pausePasses(10, 1), 1);
    EXPECT_EQ(pausePasses(1, 0), 1);
}

TEST(Pause, APassIsOneMillisecondAndKeysStayInTheBuffer) {
    Game g;
    g.yacht(1).difficulty = 10;
    g.pc.keyboard.press('x', 0);
    pause(g, LONG_PAUSE);
    EXPECT_EQ(g.pc.clock.now(), 1161 * 1000);
    EXPECT_EQ(g.pc.pollKey(), 'x');
}

TEST(Pause, TheWaitAfterTheInstrumentsIsFixed) {
    Game g;
    for (const int16_t d : {1, 10}) {
        g.yacht(1).difficulty = d;
        const Micros before = g.pc.clock.now();
        fixedWait(g);
        EXPECT_EQ(g.pc.clock.now() - before, 250'000);
    }
}

}  // namespace
