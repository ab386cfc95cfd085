/*
 * Turns posted bytes into a result the board works out itself: readRecording parses and checks
 * them, then sailRecording replays the script and reads the result off the debrief gathered on the
 * way. What either refuses comes back as a Refusal with status 422. sailRecording dereferences the
 * seed without a test, so it relies on readRecording having turned away a script that has none.
 */
#include "board/verify.h"

#include <memory>

#include "board/text.h"
#include "debrief/debrief.h"
#include "ghost/unseen_sail.h"
#include "state/game.h"

namespace board {

namespace {

constexpr int STATUS_UNPROCESSABLE = 422;
constexpr int OLDEST_RECORDING_FORMAT = 2;
constexpr int EXIT_SCRIPT_RAN_OUT = 3, EXIT_STEP_LIMIT = 4;

Refusal unprocessable(std::string reason) { return {STATUS_UNPROCESSABLE, std::move(reason)}; }

}  // namespace

std::variant<Script, Refusal> readRecording(std::string_view bytes) {
    auto parsed = parseScript(bytes);
    if (const auto* e = std::get_if<ScriptError>(&parsed))
        return unprocessable("not a recording: line " + std::to_string(e->line) + ": " + e->message);
    Script& script = std::get<Script>(parsed);
    const ScriptOrigin origin = scriptOrigin(script);
    // Tested before the format and the seed, so that a recording from a later format is told so,
    // and not that it lacks something.
    if (!origin.readable) return unprocessable("a later format than this board reads: " + origin.note);
    if (script.format < OLDEST_RECORDING_FORMAT)
        return unprocessable("not a recording: it names no format 2 or later, as the game's recordings do");
    if (!script.seed) return unprocessable("not a recording: it names no seed");
    // The script is a reference into parsed, so without the move it would be copied.
    return std::move(script);
}

std::variant<VerifiedRace, Refusal> sailRecording(const Script& recording, int32_t stepCap) {
    // As `kelvano --headless --play` sails it, the debrief gathered alongside.
    auto game = std::make_unique<Game>();
    Game& g = *game;
    DebriefObserver observer(*recording.seed);
    std::string consumed = "day " + std::to_string(*recording.seed) + "\ncut " +
                           (recording.cutAfterLine.has_value() ? "yes" : "no") + "\n";
    // Set before the replay starts, so that no key is missed. With seed 12, no cut, and key 65
    // taken at read 7, the lines hashed are "day 12", "cut no" and "7 65".
    g.pc.onTake = [&consumed](KeyCode key, int64_t read) {
        consumed += std::to_string(read) + " " + std::to_string(key) + "\n";
    };
    const int status = sailUnseen(g, recording, stepCap, observer);
    const Debrief& d = observer.debrief();
    // The step limit is tested first: a race stopped by it may be unfinished too, and the next
    // test would blame the recording for ending early.
    if (status == EXIT_STEP_LIMIT)
        return unprocessable("the race does not finish within " + std::to_string(stepCap) + " steps");
    if (status == EXIT_SCRIPT_RAN_OUT || !d.finished)
        return unprocessable("the recording ends before the race does");
    if (status != 0) return unprocessable("the recording does not replay: " + g.pc.endMessage);
    return VerifiedRace{.day = d.day,
                        .format = recording.format,
                        .recordedBy = recording.version.value_or(""),
                        .cut = recording.cutAfterLine.has_value(),
                        .difficulty = d.difficulty,
                        .place = d.playerPlace(),
                        .score = d.score,
                        .raceMinutes = d.raceMinutes(),
                        .debrief = debriefText(d),
                        .key = sha256Hex(consumed)};
}

}  // namespace board
