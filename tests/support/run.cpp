/*
 * Runs the built program through the shell in a fresh temporary folder and collects its exit
 * status, output and JSON Lines files as strings for tests to examine. Each command line is pieced
 * together from words quoted for sh, run with std::system, and its redirected output read back
 * from disk once it ends. The same pattern drives the Python schema validator.
 */
#include "support/run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// A death by signal takes the shell's own form, so signal 9 gives 137 whether sh reports it or is
// itself the process killed.
int exitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

}  // namespace

std::string quoted(const std::string& s) {
    std::string q = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string writtenIn(const std::string& errors, const std::string& name) {
    const std::string said = "; what was written is in " + name + ".";
    for (const std::string& line : linesOf(errors)) {
        const size_t at = line.find(said);
        if (at == std::string::npos) continue;
        const std::string rest = line.substr(at + said.size());
        const size_t digits = rest.find_first_not_of("0123456789");
        // The number must be there and .partial must end the line: "4711.partial" has digits = 4
        // and passes. The first line with the phrase decides, so a bad ending returns empty
        // without trying later lines.
        if (digits == 0 || digits == std::string::npos || rest.substr(digits) != ".partial") return {};
        return name + "." + rest;
    }
    return {};
}

std::vector<Json> ProgramRun::screens() const {
    std::vector<Json> s;
    for (Json& j : parseJsonLines(transcript))
        if (j.at("type") == "screen") s.push_back(std::move(j));
    return s;
}

std::vector<Json> ProgramRun::traced(const std::string& type) const {
    std::vector<Json> s;
    for (Json& j : parseJsonLines(trace))
        if (j.at("type").get<std::string>() == type) s.push_back(std::move(j));
    return s;
}

SchemaVerdict validateLines(const std::string& schema, const std::filesystem::path& lines) {
    const std::string source = KELVANO_SOURCE_DIR;
    const std::filesystem::path report = lines.string() + ".refused";
    const std::string command = quoted(KELVANO_PYTHON3) + " " + quoted(source + "/tests/support/validate_lines.py") + " " +
                                quoted(source + "/docs/formats/" + schema + ".schema.json") + " " +
                                quoted(lines.string()) + " >" + quoted(report.string()) + " 2>&1";
    SchemaVerdict v;
    v.status = exitStatus(std::system(command.c_str()));
    v.report = slurp(report);
    std::filesystem::remove(report);
    return v;
}

ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& script, const std::string& launcher) {
    ProgramRun r;
    std::string name = (std::filesystem::temp_directory_path() / "kelvano-run-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a folder for the run");
    r.folder = name;
    // The pointer is null, but a shared_ptr given a deleter still calls it when the last copy
    // goes. The path is captured by value, as the run may be gone by then.
    r.cleanup = std::shared_ptr<void>(nullptr, [folder = r.folder](void*) { std::filesystem::remove_all(folder); });
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the program starts.
    std::ofstream(r.folder / "script.txt", std::ios::binary) << script;
    // The launcher stays unquoted so that sh splits it into a command and its options.
    std::string command = "cd " + quoted(r.folder.string()) + " && " + launcher + " " + quoted(KELVANO_BINARY);
    for (const auto& a : arguments) command += " " + quoted(a);
    command += " </dev/null 2>errors.txt >output.txt";
    r.status = exitStatus(std::system(command.c_str()));
    r.errors = slurp(r.folder / "errors.txt");
    r.output = slurp(r.folder / "output.txt");
    // Only these two names are read back, so arguments naming other files leave both fields empty.
    r.transcript = slurp(r.folder / "t.jsonl");
    r.trace = slurp(r.folder / "r.jsonl");
    return r;
}

ProgramRun runHeadless(const std::string& script, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--headless", "--script", "script.txt", "--transcript", "t.jsonl", "--trace", "r.jsonl"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runProgram(args, script);
}
