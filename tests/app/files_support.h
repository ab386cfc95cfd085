#pragma once

// The files of a run as they lie in a folder, before and after: what a
// refused run must leave as it was, and what a finished one leaves.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "support/json.h"
#include "support/run.h"

namespace files {

namespace fs = std::filesystem;

// The program under test, quoted for a shell line.
inline std::string program() { return quoted(KELVANO_BINARY); }

// A folder of its own under the temporary folder, removed with it; open to
// every user, for the runs under another user's name.
class Folder {
public:
    Folder() {
        std::string name = (fs::temp_directory_path() / "kelvano-files-XXXXXX").string();
        if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a folder for the test");
        path_ = name;
        fs::permissions(path_, fs::perms::all);
    }
    ~Folder() { fs::remove_all(path_); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::string& bytes, fs::perms mode = fs::perms(0644)) const {
        fs::create_directories((path_ / name).parent_path());
        std::ofstream(path_ / name, std::ios::binary) << bytes;
        fs::permissions(path_ / name, mode);
    }

private:
    fs::path path_;
};

// Every entry under a folder: its kind, permissions and bytes, or where a link leads.
inline std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(e.path(), folder).string();
        const fs::file_status s = fs::symlink_status(e.path());
        const std::string mode = std::to_string(static_cast<unsigned>(s.permissions()));
        if (fs::is_symlink(s))
            entries[name] = "link to " + fs::read_symlink(e.path()).string();
        else if (fs::is_regular_file(s))
            entries[name] = "file " + mode + ": " + slurp(e.path());
        else
            entries[name] = "other " + mode;
    }
    return entries;
}

// A shell command's exit status, or 128 + N for signal N.
inline int shellStatus(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// The program, with the PNG writer's module it loads from beside it, in the
// folder as ./kelvano, where any user may run it.
inline void programForAnyone(const Folder& f) {
    for (const char* file : {"kelvano", "kelvano-png.so"}) {
        fs::copy_file(fs::path(KELVANO_BINARY).parent_path() / file, f.path() / file);
        fs::permissions(f.path() / file, fs::perms(0755));
    }
}

// Every line whole and JSON.
inline bool wholeJsonLines(const std::string& text) {
    if (text.empty() || text.back() != '\n') return false;
    for (const std::string& line : linesOf(text))
        if (!Json::accept(line)) return false;
    return true;
}

// A whole race from the set-up alone, to the results, on day 3.
inline std::string wholeRace() {
    return "seed 3\nline 5\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nline B\nline 45\nline 1\n";
}

}  // namespace files
