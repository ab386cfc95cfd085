#include <gtest/gtest.h>

#include "flow/pause.h"
#include "state/constants.h"

namespace {

struct PauseCase {
    int16_t difficulty;
    int32_t countShort, countLong;
};

// The counts of the pause loop: the difficulty factor in single precision,
// truncated. At difficulty 6 the factor is 2.0999999, so the short count is 125.
const PauseCase cases[] = {
    {1, 210, 420}, {2, 193, 386}, {3, 176, 352}, {4, 159, 319}, {5, 142, 285},
    {6, 125, 251}, {7, 109, 218}, {8, 92, 184},  {9, 75, 151},  {10, 58, 117},
};

TEST(Pause, PassesFollowTheCountOfEachDifficulty) {
    for (const auto& c : cases) {
        // About ten passes a unit of the count; a few counts need one more.
        const int32_t s = pausePasses(c.difficulty, SHORT_PAUSE);
        const int32_t l = pausePasses(c.difficulty, LONG_PAUSE);
        EXPECT_GE(s, 10 * (c.countShort - 1)) << "difficulty " << c.difficulty;
        EXPECT_LE(s, 10 * (c.countShort - 1) + 1) << "difficulty " << c.difficulty;
        EXPECT_GE(l, 10 * (c.countLong - 1)) << "difficulty " << c.difficulty;
        EXPECT_LE(l, 10 * (c.countLong - 1) + 1) << "difficulty " << c.difficulty;
    }
}

TEST(Pause, SomeCountsNeedOnePassMore) {
    EXPECT_EQ(pausePasses(5, SHORT_PAUSE), 10 * (142 - 1) + 1);
}

TEST(Pause, DifficultySixShortCountIs125Not126) {
    EXPECT_LT(pausePasses(6, SHORT_PAUSE), 10 * (126 - 1));
}

}  // namespace
