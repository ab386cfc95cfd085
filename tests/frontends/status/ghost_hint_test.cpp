/*
 * Checks that the words of the machine's chart overlay join the status line between the game's
 * part and the keys', and leave it when the overlay is gone.
 */
#include "frontends/status/ghost_hint.h"

#include <gtest/gtest.h>

#include <string>

#include "frontends/status/game_hints.h"
#include "frontends/status/status_line.h"
#include "pc/chart_overlay.h"
#include "state/game.h"

namespace {

using status::GameHints;
using status::StatusLine;

// An overlay that draws nothing and says what it is given.
class Saying : public ChartOverlay {
public:
    explicit Saying(std::string words) : words_(std::move(words)) {}
    const Graphics::Image& over(const Graphics::Image& screen) const override { return screen; }
    std::optional<Machine::Pixel> mark() const override { return std::nullopt; }
    std::string words() const override { return words_; }

private:
    std::string words_;
};

TEST(GhostHint, TheGhostsWordsStandBetweenTheGamesAndTheKeysAndGoWithIt) {
    Game g;
    GameHints hints;
    hints.watch(&g);
    g.clock.stepCount = 3;
    g.pc.pollKey();
    StatusLine line;
    const Saying ghost("2 min behind the ghost");
    g.pc.overlay = &ghost;
    hints.begin(g.pc, Wait::pause);
    hints.note(line, g.pc, {});
    // The words are read from the machine's overlay at this call, so it is made again after the
    // overlay changes.
    status::noteGhost(line, g.pc);
    // The whole line is 22 + 3 + 22 = 47 characters, so the 30 columns below hold only the ghost's
    // 22.
    EXPECT_EQ(line.shown(), "2 min behind the ghost \xC2\xB7 any key: take the helm");
    // Narrow, the keys give way before the ghost.
    EXPECT_EQ(line.shownWithin(30), "2 min behind the ghost");
    g.pc.overlay = nullptr;
    status::noteGhost(line, g.pc);
    EXPECT_EQ(line.shown(), "any key: take the helm");
}

}  // namespace
