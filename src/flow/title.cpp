/*
 * Shows the title page and fills in the difficulties: yacht 1's from the keyboard, the others' by
 * random draw.
 */
#include "flow/title.h"

#include "screen/pause.h"
#include "state/convert.h"
#include "state/game.h"

void showTitle(Game& g) {
    TextScreen& t = g.pc.text;
    t.clear();
    t.locate(10, 5);
    t.printLine("*** KELVANO ***");
    t.newLine();
    t.locate(12, 5);
    t.printLine("A SAILING RACE FOR ONE SKIPPER");
    t.newLine();
    t.locate(14, 5);
    t.printLine("AGAINST FIVE COMPUTER YACHTS");
    // The length depends on yacht 1's difficulty, so that has to be set before the title is shown.
    pause(g, SHORT_PAUSE);
}

void askDifficulty(Game& g) {
    TextScreen& t = g.pc.text;
    t.clear();
    t.locate(10, 1);
    t.printLine("SELECT DEGREE OF DIFFICULTY");
    t.newLine();
    t.printLine("1 IS EASY   10 IS HARD");
    t.newLine();
    int16_t n = 0;
    do {
        n = g.pc.readWholeNumber("ENTER A NUMBER FROM 1 TO 10 :");
    } while (n < 1 || n > 10);
    g.yacht(1).difficulty = n;
}

void chooseComputerDifficulties(Game& g) {
    // A draw of 0.5 gives 5.5, cut to 5; draws from 0 to just under 1 give 1 to 9.
    for (int i = 2; i <= YACHTS; ++i) g.yacht(i).difficulty = floorToWhole(g.pc.random.draw() * 9.0f + 1.0f);
}
