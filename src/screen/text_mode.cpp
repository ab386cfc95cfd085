/*
 * Selects the text screen, then sets its colours and border.
 */
#include "screen/text_mode.h"

#include "state/game.h"

void showTextScreen(Game& g) {
    constexpr int WHITE = 7, MAGENTA = 5;
    g.pc.selectText();
    g.pc.text.setColours(WHITE, MAGENTA, MAGENTA);
}
