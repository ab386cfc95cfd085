// Every script of scripts/ given --help or -h prints its usage and the words
// at its top, and does nothing else: run with no command on its PATH, it
// reaches none, builds nothing and installs nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/run.h"

namespace {

namespace fs = std::filesystem;

struct Said {
    int status = -1;
    std::string output, errors;
};

// The script run by bash alone, in an empty environment whose PATH holds nothing.
Said helpOf(const fs::path& script, const char* option, const fs::path& scratch) {
    const fs::path errors = scratch / "errors";
    const std::string command = "env -i PATH=" + quoted((scratch / "nothing").string()) + " HOME=" +
                                quoted(scratch.string()) + " /bin/bash " + quoted(script.string()) + " " + option +
                                " 2>" + quoted(errors.string());
    Said said;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return said;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) said.output.append(buffer, n);
    const int status = pclose(pipe);
    said.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    said.errors = slurp(errors);
    return said;
}

TEST(ScriptsHelp, EveryScriptPrintsItsUsageAndDoesNothingElse) {
    const fs::path scratch = fs::temp_directory_path() / ("kelvano-scripts-help-" + std::to_string(getpid()));
    fs::create_directories(scratch / "nothing");
    int scripts = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(KELVANO_SOURCE_DIR) / "scripts")) {
        if (!e.is_regular_file() || access(e.path().c_str(), X_OK) != 0) continue;
        ++scripts;
        const std::string name = e.path().filename().string();
        for (const char* option : {"--help", "-h"}) {
            const Said said = helpOf(e.path(), option, scratch);
            EXPECT_EQ(said.status, 0) << name << " " << option << "\n" << said.errors;
            EXPECT_EQ(said.errors, "") << name << " " << option;
            EXPECT_TRUE(said.output.starts_with("usage: scripts/" + name)) << name << " " << option << "\n" << said.output;
            // The usage line, a blank one, then the words at the script's top.
            EXPECT_GT(linesOf(said.output).size(), 3u) << name << "\n" << said.output;
        }
    }
    EXPECT_GE(scripts, 10);
    // Nothing was written where it ran.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch), fs::directory_iterator()), 2) << "beside the errors";
    fs::remove_all(scratch);
}

}  // namespace
