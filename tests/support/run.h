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
    std::string output;      // what it wrote on stdout
    std::string transcript;  // the files' text, empty when not asked for
    std::string trace;
    std::filesystem::path folder;
    std::shared_ptr<void> cleanup;  // removes the folder with the last copy of the run

    std::vector<Json> screens() const;  // the transcript's screen objects
    std::vector<Json> traced(const std::string& type) const;
};

// What the schema validator made of a JSON Lines file.
struct SchemaVerdict {
    int status = -1;     // 0 every line conforms, 1 a line is refused, 2 the files could not be read
    std::string report;  // one line for each line refused, naming the field and why
};

// Validates every line of a file against docs/formats/SCHEMA.schema.json
// (transcript-line or trace-line).
SchemaVerdict validateLines(const std::string& schema, const std::filesystem::path& lines);

// The whole of a file as bytes; empty when it cannot be read.
std::string slurp(const std::filesystem::path& p);
// A word for sh, in single quotes: the text exactly as it is.
std::string quoted(const std::string& s);
// The lines of a text, without their line ends.
std::vector<std::string> linesOf(const std::string& text);
// The temporary file that the first line of `errors` naming one ("...; what
// was written is in NAME.PID.partial") names, as it spells it, when it is
// `name` followed by a run's process number; empty when there is none.
std::string writtenIn(const std::string& errors, const std::string& name);

// Runs `kelvano --headless --script script.txt --transcript t.jsonl --trace r.jsonl`
// followed by the extra arguments.
ProgramRun runHeadless(const std::string& script, const std::vector<std::string>& extra = {});
// Runs the program with exactly these arguments; `launcher`, a shell command
// put before it, may run it under limits ("prlimit --fsize=1000").
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& script = {},
                      const std::string& launcher = {});
