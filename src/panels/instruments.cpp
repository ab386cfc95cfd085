#include "panels/instruments.h"

#include "screen/pause.h"
#include "screen/text_mode.h"
#include "pc/number_format.h"
#include "state/convert.h"
#include "state/game.h"

namespace {

void printInstruments(Game& g) {
    const Boat& player = g.yacht(1);
    const TurnWork& w = g.work;
    TextScreen& t = g.pc.text;
    t.clear();

    // The minutes are rounded, so the last half minute of an hour reads as the next hour.
    int16_t hours = floorToWhole(g.clock.clockHours);
    int16_t minutes = roundToWhole((g.clock.clockHours - static_cast<float>(hours)) * 60.0f);
    if (minutes == 60) {
        hours = static_cast<int16_t>(hours + 1);
        minutes = 0;
    }

    t.locate(2, 1);
    t.printLine("      *** INSTRUMENTS ***");
    t.newLine();
    t.newLine();
    t.printLine("    HEEL  " + runningNumber(floorToWhole(player.heel * DEG_PER_RAD)));
    t.newLine();
    t.print("    SPEED ");
    t.locate(7, 11);
    t.printLine(fieldNumber(w.playerSpeed));
    t.newLine();
    t.newLine();
    t.printLine("    APPARENT WIND SPEED  " + runningNumber(w.apparentWindSpeedShown));
    t.newLine();
    t.printLine("    APPARENT WIND ANGLE  " + runningNumber(w.apparentWindAngleShown));
    t.newLine();
    t.newLine();
    t.printLine("    COMPASS HEADING   " + runningNumber(floorToWhole(player.heading * DEG_PER_RAD)));
    t.newLine();
    t.printLine("    DIRECTION TO MARK  " + runningNumber(w.markBearingDegrees));
    t.newLine();
    t.newLine();
    t.printLine("     TIME    " + runningNumber(hours) + " HR   " + runningNumber(minutes) + " MIN");
}

}  // namespace

void showInstruments(Game& g) {
    showTextScreen(g);
    // Nothing of the panel is read back: unseen, its figures are not even written out.
    if (g.pc.text.drawn()) printInstruments(g);
    pause(g, LONG_PAUSE);
}
