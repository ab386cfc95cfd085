#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/json.h"

// The program run headless in a folder of its own, from a script.
struct ProgramRun {
    int status = -1;
    std::string errors;      // what it wrote on stderr
    std::string transcript;  // the files' text, empty when not asked for
    std::string trace;
    std::filesystem::path folder;
    std::shared_ptr<void> cleanup;  // removes the folder with the last copy of the run

    std::vector<Json> screens() const;  // the transcript's screen objects
    std::vector<Json> traced(const std::string& type) const;
    // The shared format checker's verdict on the transcript and trace: 0 when they conform.
    int checkFormats() const;
};

// Runs `kelvano --headless --script script.txt --transcript t.jsonl --trace r.jsonl`
// followed by the extra arguments.
ProgramRun runHeadless(const std::string& script, const std::vector<std::string>& extra = {});
// Runs the program with exactly these arguments.
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& script = {});
