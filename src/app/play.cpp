/*
 * Runs one game from its seed to its exit status and then tells the player how it ended. play()
 * wires the frontend, the outputs and an optional ghost into the game, runs it, and writes the
 * race chart and the debrief; playLive() puts a replay in front of the live frontend when there is
 * one. reportLiveEnd() comes afterwards and closes the outputs.
 */
#include "app/play.h"

#include <filesystem>

#include "app/messages.h"
#include "flow/race.h"
#include "frontends/status/wait_hint.h"
#include "ghost/ghost_overlay.h"
#include "race_picture/race_picture.h"
#include "race_picture/tracks.h"
#include "replay/replay_frontend.h"

namespace {

// The command that sails a day again: `kelvano` where the program is
// installed, `scripts/play` where it runs from the build tree of a clone,
// which has no `kelvano` on the PATH.
std::string againCommand() {
    std::error_code e;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", e);
    // Two steps up from the program: /x/build/kelvano looks for /x/scripts/play. If the link
    // cannot be read or the script is missing, the installed name is used.
    if (!e && std::filesystem::exists(program.parent_path().parent_path() / "scripts/play", e)) return "scripts/play";
    return "kelvano";
}

// The ghost's whole course through its race, for the race chart.
std::vector<TrackPoint> trackOf(const Ghost& ghost) {
    std::vector<TrackPoint> track;
    for (const GhostPoint& p : ghost.track) track.push_back({p.x, p.y});
    return track;
}

}  // namespace

int play(Game& g, Frontend& frontend, uint32_t seed, Outputs& outputs, const std::optional<GhostSource>& ghost) {
    TrackingFrontend tracking(frontend, g);
    g.pc.frontend = outputs.wantsRaceChart() ? &tracking : &frontend;
    // Set before attach(), which starts the debrief observer from this seed.
    g.pc.daySeed = seed;
    outputs.start();
    outputs.attach(g);
    std::optional<GhostOverlay> overlay;
    if (ghost) {
        overlay.emplace(ghost->ghost, g, outputs.debrief());
        g.pc.overlay = &*overlay;
        outputs.sailBeside(*ghost, g);
    }
    // Named so that it lives through runGame(); an unnamed temporary would be gone before the game
    // began.
    const Recording recording(outputs.record(), g, seed);
    const int status = runGame(g);
    // The overlay is a local of this function, so the game must not keep its address.
    g.pc.overlay = nullptr;
    // An empty first track leaves nothing to draw, and no chart is written.
    if (outputs.wantsRaceChart() && !tracking.tracks()[0].empty())
        outputs.writeRaceChart(drawRacePicture(g, tracking.tracks(), outputs.debrief(),
                                               ghost ? trackOf(ghost->ghost) : std::vector<TrackPoint>()));
    outputs.writeDebrief();
    return status;
}

int playLive(const std::optional<Source>& replayed, Game& g, Frontend& live, uint32_t seed, Outputs& outputs,
             const std::optional<GhostSource>& ghost) {
    if (!replayed) return play(g, live, seed, outputs, ghost);
    ReplayFrontend replay(live, replayed->ranOut());
    return play(g, replay, seed, outputs, ghost);
}

std::string dayLine(uint32_t seed) {
    return "kelvano: that was day " + std::to_string(seed) + "; sail it again with: " + againCommand() + " --seed " +
           std::to_string(seed) + "\n";
}

void reportEnd(const Game& g, int status) {
    if (status != 0 && !g.pc.endMessage.empty()) say(g.pc.endMessage);
}

std::string resultLines(const Outputs& outputs) {
    const std::string result = resultLine(outputs.debrief());
    // An empty result stays empty, so no blank line is printed.
    return result.empty() ? result : result + "\n";
}

int reportLiveEnd(const Game& g, int status, uint32_t seed, Outputs& outputs, const std::optional<Source>& replayed) {
    reportEnd(g, status);
    // The replay may change the status before finish() sees it, and a failed file or debrief can
    // still turn it into 1.
    if (replayed) status = replayed->ended(status);
    status = outputs.finish(status);
    outputs.printEndLines(dayLine(seed) + resultLines(outputs));
    return outputs.printDebrief(status);
}
