/*
 * Tests the two questions put to the player before the start, the pointing angle and the sail
 * power. Whole lines are typed ahead into the keyboard buffer, the dialog reads them until one is
 * accepted, and the result is read from yacht 1 and from the text screen. selectPointingAngle runs
 * on into the sail power question, so its callers need an answer for both; when the lines run out,
 * RunEnded is thrown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sailing/start_dialogs.h"
#include "state/game.h"

namespace {

void type(Game& g, const std::string& line) {
    for (char ch : line) g.pc.keyboard.press(ch, 0);
    g.pc.keyboard.press(keys::Enter, 0);
}

int rowsStartingWith(const TextScreen& t, const std::string& text) {
    int n = 0;
    for (int row = 1; row <= TextScreen::ROWS; ++row)
        if (t.rowText(row).rfind(text, 0) == 0) ++n;
    return n;
}

struct AngleCase {
    std::vector<std::string> typed;  // the last one is accepted
    float degrees;
    int prompts;
};

TEST(StartDialogs, PointingAngleFromFortyToFifty) {
    const AngleCase cases[] = {
        {{"40"}, 40, 1},
        {{"50"}, 50, 1},
        {{"45.5"}, 45.5f, 1},
        {{"39.9", "50.1", "44"}, 44, 3},
        {{"0", "51", "-45", "40"}, 40, 4},
    };
    for (const auto& c : cases) {
        Game g;
        for (const auto& t : c.typed) type(g, t);
        // This answers the sail power question that follows; without it the call would throw
        // instead of returning.
        type(g, "1");
        selectPointingAngle(g);
        EXPECT_FLOAT_EQ(g.yacht(1).pointingAngle, c.degrees / 57.295f) << c.typed.back();
        EXPECT_TRUE(g.pc.keyboard.empty());
    }
}

TEST(StartDialogs, PointingAngleGoesOnIntoTheSailPower) {
    Game g;
    type(g, "45");
    // A bare Enter is no valid sail power, so the run ends there, with the angle already stored.
    g.pc.keyboard.press(keys::Enter, 0);
    EXPECT_THROW(selectPointingAngle(g), RunEnded);
    EXPECT_EQ(g.yacht(1).pointingAngle, 45.0f / 57.295f);
    EXPECT_EQ(g.pc.text.rowText(10).substr(0, 17), "SELECT SAIL POWER");
}

TEST(StartDialogs, PointingAngleScreen) {
    Game g;
    type(g, "39.9");
    type(g, "50.1");
    EXPECT_THROW(selectPointingAngle(g), RunEnded);
    const TextScreen& t = g.pc.text;
    EXPECT_EQ(t.rowText(10).substr(0, 21), "SELECT POINTING ANGLE");
    EXPECT_EQ(t.rowText(11).substr(0, 34), "ENTER A NUMBER FROM 40 TO 50: 39.9");
    EXPECT_EQ(t.rowText(12).substr(0, 34), "ENTER A NUMBER FROM 40 TO 50: 50.1");
    EXPECT_EQ(t.rowText(13).substr(0, 30), "ENTER A NUMBER FROM 40 TO 50: ");
}

TEST(StartDialogs, SailPowerFromOneToSeven) {
    struct PowerCase {
        std::vector<std::string> typed;
        int16_t power;
    };
    // The answer is rounded before it is checked: 7.4 passes as 7, 7.5 becomes 8 and is refused,
    // 0.4 becomes 0 and is refused, and 0.5 passes as 1.
    const PowerCase cases[] = {
        {{"1"}, 1}, {{"7"}, 7}, {{"7.4"}, 7}, {{"7.5", "0", "8", "3"}, 3}, {{"0.4", "0.5"}, 1},
    };
    for (const auto& c : cases) {
        Game g;
        for (const auto& t : c.typed) type(g, t);
        selectSailPower(g);
        EXPECT_EQ(g.yacht(1).sailPower, c.power) << c.typed.front();
        EXPECT_TRUE(g.pc.keyboard.empty()) << c.typed.front();
    }
}

TEST(StartDialogs, SailPowerScreenListsTheSevenLevels) {
    Game g;
    type(g, "7.5");
    type(g, "x");
    type(g, "2");
    selectSailPower(g);
    const TextScreen& t = g.pc.text;
    const char* lines[] = {"SELECT SAIL POWER", "1 = FULL SAILS", "2 = MEDIUM DRAFT SAILS", "3 = FLAT SAILS",
                           "4 = FIRST REEF", "5 = SECOND REEF", "6 = THIRD REEF", "7 = FOURTH REEF"};
    for (int k = 0; k < 8; ++k) {
        const std::string line = lines[k];
        // Comparing all 40 columns also shows that nothing else is left on the rows of the list.
        EXPECT_EQ(t.rowText(10 + k), line + std::string(40 - line.size(), ' '));
    }
    // Three prompts for three lines: 7.5 is out of range and simply asked again, while "x" is not
    // a number and brings the redo message first.
    EXPECT_EQ(rowsStartingWith(t, "ENTER 1,2,3,4,5,6 OR 7 "), 3);
    EXPECT_EQ(rowsStartingWith(t, "?Redo from start"), 1);
    EXPECT_EQ(g.yacht(1).sailPower, 2);
}

}  // namespace
