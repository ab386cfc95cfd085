/*
 * Checks the keys that fittingKeys names for what the game waits on, first by the wording of a
 * line entry's prompt, then by the kind of wait and its flags. The whole string is compared, so
 * the order of the keys counts too.
 */
#include "frontends/web/key_row.h"

#include <gtest/gtest.h>

namespace {

using web::Awaited;
using web::fittingKeys;

// Also expected where the prompt is empty or offers no single letters; the digits a prompt lists
// do not narrow it, so "1,2,3,4,5,6 OR 7" still lights 8 and 9.
constexpr const char* NUMBER = "0 1 2 3 4 5 6 7 8 9 . - Backspace Enter F1";

TEST(KeyRow, AnEntryLightsTheKeysItsQuestionTakes) {
    struct Case {
        const char* prompt;
        const char* fits;
    } cases[] = {
        {"ENTER A NUMBER FROM 1 TO 10 :", NUMBER},
        {"ENTER A NUMBER FROM 40 TO 50: ", NUMBER},
        {"ENTER 1,2,3,4,5,6 OR 7 ", NUMBER},
        {"ENTER ANGLE  ", NUMBER},
        {"ENTER C OR B: ", "C B Backspace Enter F1"},
        {"ENTER Y OR N ", "Y N Backspace Enter F1"},
        {"ENTER Y OR N  ", "Y N Backspace Enter F1"},
        {"ENTER H OR L ", "H L Backspace Enter F1"},
        {"Y OR N", "Y N Backspace Enter F1"},
        // Words joined by OR are no letters to type.
        {"SAILS OR OARS ", NUMBER},
        {"", NUMBER},
    };
    for (const Case& c : cases) EXPECT_EQ(fittingKeys({.wait = Wait::line, .prompt = c.prompt}), c.fits) << c.prompt;
}

TEST(KeyRow, OtherWaitsLightGoOnEnterOrTheHelpAlone) {
    // A replay leaves F1 alone and the shown help brings its own keys, whichever wait lies
    // beneath; helm adds Space to a pause.
    struct Case {
        Wait wait;
        bool helm, replay, helpShown;
        const char* fits;
    } cases[] = {
        {Wait::key, false, false, false, "Space Enter F1"},
        {Wait::pause, false, false, false, "F1"},
        {Wait::pause, true, false, false, "Space F1"},
        {Wait::end, false, false, false, "Enter F1"},
        {Wait::line, false, true, false, "F1"},
        {Wait::key, false, true, false, "F1"},
        {Wait::line, false, false, true, "Space Backspace F1 Escape"},
        {Wait::end, false, false, true, "Space Backspace F1 Escape"},
    };
    for (const Case& c : cases) {
        // The prompt stays the same throughout, so the line rows prove that replay and help
        // override it: without them it would give "Y N Backspace Enter F1".
        const Awaited a{.wait = c.wait, .prompt = "ENTER Y OR N ", .helm = c.helm, .replay = c.replay, .helpShown = c.helpShown};
        EXPECT_EQ(fittingKeys(a), c.fits) << static_cast<int>(c.wait) << c.helm << c.replay << c.helpShown;
    }
}

}  // namespace
