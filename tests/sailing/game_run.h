#pragma once

#include <gtest/gtest.h>


#include <cstdio>
#include <string>
#include <vector>

#include "support/json.h"
#include "support/run.h"

// One headless game played from a script, read back from its transcript and trace.
struct GameRun {
    int status = -1;
    std::vector<Json> screens;  // the transcript's screens, in order
    std::vector<Json> trace;
    std::string traceText;

    // The turn of a yacht in a race step; nullptr when there is none.
    const Json* turn(int step, int yacht) const {
        for (const Json& j : trace)
            if (j["type"].text == "turn" && j["n"].asInt() == step && j["yacht"].asInt() == yacht) return &j;
        return nullptr;
    }
    float clockAt(int step) const {
        for (const Json& j : trace)
            if (j["type"].text == "step" && j["n"].asInt() == step) return j["clockHours"].asFloat();
        return -1;
    }
    int lastStep() const {
        int n = 0;
        for (const Json& j : trace)
            if (j["type"].text == "step") n = j["n"].asInt();
        return n;
    }
    const Json* results() const {
        for (const Json& j : trace)
            if (j["type"].text == "results") return &j;
        return nullptr;
    }
    // The screens whose second row begins with a title, in order.
    std::vector<const Json*> screensTitled(const std::string& title) const {
        std::vector<const Json*> found;
        for (const Json& s : screens)
            if (s["mode"].text == "text" && s["rows"][1].text.rfind(title, 0) == 0) found.push_back(&s);
        return found;
    }
    // The virtual time, as a script's wait, at which the panel of a step is shown.
    std::string panelTime(const std::string& title, int step) const {
        const auto shown = screensTitled(title);
        if (step < 1 || static_cast<size_t>(step) > shown.size()) return {};
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", (*shown[static_cast<size_t>(step - 1)])["t"].number);
        return text;
    }
    // The screens at which the game waited for an entry with this prompt.
    std::vector<const Json*> entriesAfter(const std::string& prompt) const {
        std::vector<const Json*> found;
        for (const Json& s : screens) {
            if (s["type"].text != "screen" || s["wait"].text != "line") continue;
            const Json& cursor = s["cursor"];
            const std::string& row = s["rows"][static_cast<size_t>(cursor[0].asInt() - 1)].text;
            const size_t column = static_cast<size_t>(cursor[1].asInt() - 1);
            if (column >= prompt.size() && row.compare(column - prompt.size(), prompt.size(), prompt) == 0)
                found.push_back(&s);
        }
        return found;
    }
};

inline GameRun playScript(const std::string& script) {
    const ProgramRun played = runHeadless(script);
    GameRun run;
    run.status = played.status;
    run.screens = played.screens();
    run.traceText = played.trace;
    run.trace = parseJsonLines(played.trace);
    return run;
}
