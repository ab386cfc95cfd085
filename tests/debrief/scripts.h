#pragma once

// Headless scripts for whole races: the set-up answered and the helm left
// alone, or keys in the race that open the helm dialogs and change the boat;
// and the JSON debrief such a race writes.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/run.h"
#include "support/set_up.h"

// Whichever dialog a key opens takes the answers it can and refuses the
// rest: tacks, new pointing angles and sail power, the spinnaker, steering
// high, low or for the mark.
inline std::string helmScript() {
    std::string s = setUpScript(3);
    const char* const answers[] = {
        "line Y\nline 42\nline 3\nline y\nline H\nline 10\n",
        "line n\nline Y\nline 48\nline 2\nline n\nline 4\nline y\n",
        "line Y\nline N\nline N\nline n\nline L\nline 5\n",
        "line n\nline y\nline 40\nline 5\nline y\nline n\nline H\nline 15\n",
        "line y\nline y\nline 50\nline 1\nline n\nline 2\nline n\nline L\nline 8\n",
    };
    int wait = 20;
    for (int k = 0; k < 10; ++k, wait += 25) s += "wait " + std::to_string(wait) + "\nkey x\n" + answers[k % 5];
    for (int k = 0; k < 12; ++k) s += "line N\n";  // no to whatever is still being asked
    return s;
}

// A JSON debrief: one object on one line.
inline Json readDebrief(const std::filesystem::path& p) {
    auto lines = parseJsonLines(slurp(p));
    if (lines.size() != 1) throw std::runtime_error("the debrief is not one line of JSON: " + p.string());
    return lines[0];
}
