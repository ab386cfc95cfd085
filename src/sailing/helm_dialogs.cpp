#include "sailing/helm_dialogs.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "chart/chart_screen.h"
#include "screen/text_mode.h"
#include "sailing/start_dialogs.h"
#include "state/game.h"

namespace {

bool isYes(const std::string& a) { return a == "Y" || a == "y"; }
bool isNo(const std::string& a) { return a == "N" || a == "n"; }
bool isHigh(const std::string& a) { return a == "H" || a == "h"; }
bool isLow(const std::string& a) { return a == "L" || a == "l"; }

// Any key of the player's opens a dialog, if one is waiting; the look consumes it.
bool keyPending(Game& g) { return g.pc.pollKey().has_value(); }

void openDialogScreen(Game& g, HelmDialog dialog) {
    g.work.dialog = dialog;
    showTextScreen(g);
    g.pc.text.clear();
}

// Asks until the answer is one of the single letters Y or N, in either case.
bool answeredYes(Game& g, std::string_view prompt) {
    for (;;) {
        const std::string answer = g.pc.readLine(prompt);
        if (isYes(answer)) return true;
        if (isNo(answer)) return false;
    }
}

void showQuestion(Game& g, int row, std::string_view text) {
    g.pc.text.clear();
    g.pc.text.locate(row, 1);
    g.pc.text.printLine(text);
}

}  // namespace

void offerTackDialog(Game& g) {
    if (!keyPending(g)) return;
    Boat& player = g.yacht(1);
    openDialogScreen(g, HelmDialog::tack);

    g.pc.text.locate(10, 1);
    g.pc.text.printLine("WANT TO TACK?");
    if (answeredYes(g, "ENTER Y OR N ")) {
        player.tack = static_cast<int16_t>(-player.tack);
        player.lastTackTime = g.clock.clockHours;
    }

    showQuestion(g, 10, "CHANGE POINTING ANGLE");
    g.pc.text.printLine("OR SAIL POWER?");
    if (answeredYes(g, "ENTER Y OR N ")) selectPointingAngle(g);

    restoreChart(g);
}

void offerReachingDialog(Game& g) {
    if (!keyPending(g)) return;
    Boat& player = g.yacht(1);
    TextScreen& t = g.pc.text;
    std::string reply;
    openDialogScreen(g, HelmDialog::reaching);

    // With the wind from 80 degrees aft the spinnaker is offered instead of
    // the sail power; a refused question is asked again below the last one.
    if (g.work.playerTrueWindAngle < 80) {
        for (;;) {
            t.newLine();
            t.newLine();
            t.printLine("CHANGE SAIL POWER ?");
            reply = g.pc.readLine("ENTER Y OR N  ");
            if (isYes(reply) || isNo(reply)) break;
        }
        if (isYes(reply)) selectSailPower(g);
    } else {
        t.newLine();
        t.printLine("WANT SPINNAKER?");
        reply = g.pc.readLine("ENTER Y OR N ");
        if (isYes(reply))
            player.sailPower = 0;
        else if (isNo(reply))
            selectSailPower(g);
    }

    showQuestion(g, 2, "HEAD DIRECTLY FOR MARK?");
    if (answeredYes(g, "ENTER Y OR N ")) {
        player.headingOffset = 0;
        restoreChart(g);
        return;
    }

    showQuestion(g, 2, "HIGH OR LOW ?");
    do {
        reply = g.pc.readLine("ENTER H OR L ");
    } while (!isHigh(reply) && !isLow(reply));

    showQuestion(g, 2, "HOW MANY DEGREES ?");
    const int32_t degrees = g.pc.readWholeNumber("ENTER ANGLE  ");

    // High turns towards the wind on either tack: on starboard tack the wind
    // comes from the right of the bow, where a positive offset turns.
    // The degrees are negated while whole, so that 0 stays an unsigned 0.
    const bool towardsRight = isHigh(reply) == (player.tack > 0);
    player.headingOffset = static_cast<float>(towardsRight ? degrees : -degrees) / DEG_PER_RAD;

    restoreChart(g);
}
