/*
 * Picks the row's keys by what takes the input: an open help outranks a replay, and a replay
 * outranks whatever the game waits for.
 */
#include "frontends/web/key_row.h"

namespace web {

namespace {

bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The two letters of a question "... X OR Y ...", or nothing.
std::string lettersAsked(std::string_view prompt) {
    for (size_t at = prompt.find(" OR "); at != std::string_view::npos; at = prompt.find(" OR ", at + 1)) {
        const size_t before = at - 1, after = at + 4;
        // With at 0, before has wrapped round to a huge index, so that test must precede the
        // reads.
        if (at == 0 || after >= prompt.size() || !isLetter(prompt[before]) || !isLetter(prompt[after])) continue;
        // In "ENTER Y OR N " at is 7 and the letters at 6 and 11 stand alone, giving "Y N"; "PORT
        // OR STARBOARD" gives nothing.
        const bool alone = (before == 0 || !isLetter(prompt[before - 1])) &&
                           (after + 1 == prompt.size() || !isLetter(prompt[after + 1]));
        if (alone) return std::string{prompt[before], ' ', prompt[after]};
    }
    return {};
}

}  // namespace

std::string fittingKeys(const Awaited& a) {
    if (a.helpShown) return "Space Backspace F1 Escape";  // Space and Backspace turn its pages
    if (a.replay) return "F1";
    switch (a.wait) {
    case Wait::key: return "Space Enter F1";
    case Wait::line: {
        const std::string letters = lettersAsked(a.prompt);
        return (letters.empty() ? "0 1 2 3 4 5 6 7 8 9 . -" : letters) + " Backspace Enter F1";
    }
    case Wait::pause: return a.helm ? "Space F1" : "F1";
    case Wait::end: return "Enter F1";
    }
    return "F1";
}

}  // namespace web
