/*
 * Asks the player on the text screen for a pointing angle and a sail power, repeating each
 * question until the answer is in range, and stores both in yacht 1.
 */
#include "sailing/start_dialogs.h"

#include "state/game.h"

void selectPointingAngle(Game& g) {
    TextScreen& t = g.pc.text;
    t.clear();
    t.locate(10, 1);
    t.printLine("SELECT POINTING ANGLE");
    float degrees = 0;
    do {
        degrees = g.pc.readNumber("ENTER A NUMBER FROM 40 TO 50: ");
    } while (degrees > 50 || degrees < 40);
    // An answer of 45 is stored as 45 / 57.295, about 0.785 radians.
    g.yacht(1).pointingAngle = degrees / DEG_PER_RAD;
    selectSailPower(g);
}

void selectSailPower(Game& g) {
    static constexpr const char* options[] = {
        "1 = FULL SAILS", "2 = MEDIUM DRAFT SAILS", "3 = FLAT SAILS", "4 = FIRST REEF",
        "5 = SECOND REEF", "6 = THIRD REEF", "7 = FOURTH REEF",
    };
    TextScreen& t = g.pc.text;
    t.clear();
    t.locate(10, 1);
    t.printLine("SELECT SAIL POWER");
    for (const char* option : options) t.printLine(option);
    int16_t power = 0;
    // Power 0, the spinnaker, is refused here; offerReachingDialog sets it itself.
    do {
        power = g.pc.readWholeNumber("ENTER 1,2,3,4,5,6 OR 7 ");
    } while (power > 7 || power < 1);
    g.yacht(1).sailPower = power;
}
