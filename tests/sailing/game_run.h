#pragma once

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
            if (j.at("type") == "turn" && j.at("n").get<int>() == step && j.at("yacht").get<int>() == yacht) return &j;
        return nullptr;
    }
    float clockAt(int step) const {
        for (const Json& j : trace)
            if (j.at("type") == "step" && j.at("n").get<int>() == step) return j.at("clockHours").get<float>();
        return -1;
    }
    int lastStep() const {
        int n = 0;
        for (const Json& j : trace)
            if (j.at("type") == "step") n = j.at("n").get<int>();
        return n;
    }
    const Json* results() const {
        for (const Json& j : trace)
            if (j.at("type") == "results") return &j;
        return nullptr;
    }
    // The screens whose second row begins with a title, in order.
    std::vector<const Json*> screensTitled(const std::string& title) const {
        std::vector<const Json*> found;
        for (const Json& s : screens)
            if (s.at("mode") == "text" && s.at("rows").at(1).get<std::string>().rfind(title, 0) == 0) found.push_back(&s);
        return found;
    }
    // The virtual time, as a script's wait, at which the panel of a step is shown.
    std::string panelTime(const std::string& title, int step) const {
        const auto shown = screensTitled(title);
        if (step < 1 || static_cast<size_t>(step) > shown.size()) return {};
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", shown[static_cast<size_t>(step - 1)]->at("t").get<double>());
        return text;
    }
    // The screens at which the game waited for an entry with this prompt.
    std::vector<const Json*> entriesAfter(const std::string& prompt) const {
        std::vector<const Json*> found;
        for (const Json& s : screens) {
            if (s.at("type") != "screen" || s.at("wait") != "line") continue;
            const Json& cursor = s.at("cursor");
            const std::string row = s.at("rows").at(static_cast<size_t>(cursor.at(0).get<int>() - 1)).get<std::string>();
            const size_t column = static_cast<size_t>(cursor.at(1).get<int>() - 1);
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
