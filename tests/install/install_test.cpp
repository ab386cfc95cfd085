// What a player gets from installing the game: files that the desktop's own
// checkers accept, one version everywhere, a prefix that holds the whole
// layout and a program that plays from it alone, loading each frontend from
// its module only to play in it, and bash completion.
#include <gtest/gtest.h>

#include "support/run.h"
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string ID = KELVANO_APP_ID;
const fs::path SOURCE = KELVANO_SOURCE_DIR;
const fs::path DATA = fs::path(KELVANO_BUILD_DIR) / "data";
const std::string MODULES = KELVANO_MODULE_INSTALL_DIR;  // under the prefix

struct Shell {
    int status;
    std::string output;  // stdout and stderr together
};

// Runs a command line in sh.
Shell shell(const std::string& command) {
    Shell r{-1, {}};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) r.output.append(chunk, n);
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return r;
}

std::string firstMatch(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

// The words bash completion offers for a command line that ends where the
// cursor is (a trailing blank starts an empty word).
std::set<std::string> completions(const std::string& line) {
    const std::string script = "source " + quoted((SOURCE / "data/completion/kelvano").string()) +
                               "; read -ra COMP_WORDS <<<" + quoted(line) +
                               (line.ends_with(" ") ? "; COMP_WORDS+=('')" : "") +
                               "; COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_LINE=" + quoted(line) +
                               "; COMP_POINT=${#COMP_LINE}; $(complete -p kelvano | sed -n 's/.*-F \\([^ ]*\\) .*/\\1/p')"
                               "; printf '%s\\n' \"${COMPREPLY[@]}\"";
    const Shell r = shell("bash -c " + quoted(script));
    EXPECT_EQ(r.status, 0) << r.output;
    std::set<std::string> words;
    std::istringstream in(r.output);
    for (std::string w; std::getline(in, w);)
        if (!w.empty()) words.insert(w);
    return words;
}

// The options of a form of the synopsis in --help, the one whose first
// option is `first`, or of every form when `first` is empty.
std::set<std::string> synopsisOptions(const std::string& first) {
    const Shell help = shell(quoted(KELVANO_BINARY) + " --help");
    EXPECT_EQ(help.status, 0);
    std::set<std::string> options;
    bool inForm = false;
    std::istringstream in(help.output);
    for (std::string line; std::getline(in, line) && !line.empty();) {
        const std::string start = firstMatch(line, R"(^(?:usage:)?\s*kelvano\s+[[(]?(--[a-z-]+))");
        if (!start.empty()) inForm = first.empty() || start == first;
        if (!inForm) continue;
        const std::regex option("--[a-z][a-z-]*");
        for (auto i = std::sregex_iterator(line.begin(), line.end(), option); i != std::sregex_iterator(); ++i)
            options.insert(i->str());
    }
    return options;
}

TEST(ManPage, PassesTheLinterWithoutAWarning) {
    const Shell r = shell("mandoc -T lint -W warning " + quoted((DATA / "kelvano.6").string()));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
}

TEST(DesktopEntry, PassesTheValidatorAndStartsTheWindowFromTheGamesMenu) {
    const fs::path entry = DATA / (ID + ".desktop");
    const Shell r = shell("desktop-file-validate " + quoted(entry.string()));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    const std::string text = slurp(entry);
    EXPECT_EQ(firstMatch(text, "\nExec=([^\n]*)"), "kelvano --window");
    EXPECT_EQ(firstMatch(text, "\nCategories=([^\n]*)"), "Game;SportsGame;");
    EXPECT_EQ(firstMatch(text, "\nTerminal=([^\n]*)"), "false");
    EXPECT_EQ(firstMatch(text, "\nIcon=([^\n]*)"), ID);
}

TEST(Metainfo, PassesTheValidator) {
    const Shell r = shell("appstreamcli validate --no-net " + quoted((DATA / (ID + ".metainfo.xml")).string()));
    EXPECT_EQ(r.status, 0) << r.output;
}

// --version, the newest AppStream release, the man page's footer and the
// Debian changelog all name the one version.
TEST(Version, IsTheSameInTheProgramItsMetainfoManPageAndDebianChangelog) {
    const Shell said = shell(quoted(KELVANO_BINARY) + " --version");
    ASSERT_EQ(said.status, 0);
    const std::string version = firstMatch(said.output, R"(^kelvano ([0-9]+\.[0-9]+\.[0-9]+)\n$)");
    ASSERT_NE(version, "") << said.output;
    EXPECT_EQ(firstMatch(slurp(DATA / (ID + ".metainfo.xml")), R"re(<release version="([^"]*)")re"), version);
    EXPECT_EQ(firstMatch(slurp(DATA / "kelvano.6"), R"re(^\.TH [^\n]*"kelvano ([^"]*)")re"), version);
    EXPECT_EQ(firstMatch(slurp(SOURCE / "debian/changelog"), R"(^kelvano \(([^)]*)\))"), version);
}

// `cmake --install` into a prefix of its own: the whole layout, and a program
// that needs nothing else to play a race from the installed example.
TEST(Install, IntoAPrefixGivesTheLayoutAndAProgramThatPlaysFromIt) {
    const fs::path prefix = fs::temp_directory_path() / ("kelvano-install-" + std::to_string(getpid()));
    fs::remove_all(prefix);
    const Shell install = shell(quoted(KELVANO_CMAKE) + " --install " + quoted(KELVANO_BUILD_DIR) + " --prefix " +
                                quoted(prefix.string()));
    ASSERT_EQ(install.status, 0) << install.output;

    std::set<std::string> files;
    for (const auto& f : fs::recursive_directory_iterator(prefix))
        if (f.is_regular_file()) files.insert(fs::relative(f.path(), prefix).string());
    std::set<std::string> expected = {
        "bin/kelvano",
        "bin/kelvano-board",
        MODULES + "/kelvano-window.so",
        MODULES + "/kelvano-terminal.so",
        MODULES + "/kelvano-png.so",
        "share/man/man6/kelvano.6",
        "share/man/man6/kelvano-board.6",
        "share/applications/" + ID + ".desktop",
        "share/metainfo/" + ID + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/" + ID + ".svg",
        "share/bash-completion/completions/kelvano",
        "share/doc/kelvano/README.md",
        "share/doc/kelvano/examples/race.txt",
    };
    for (const int size : {16, 32, 48, 128, 256})
        expected.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" + ID +
                        ".png");
    EXPECT_EQ(files, expected);

    const std::string program = quoted((prefix / "bin/kelvano").string());
    const Shell version = shell(program + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("kelvano ", 0), 0u) << version.output;
    const fs::path trace = prefix / "race.jsonl";
    const Shell race = shell("cd / && " + program + " --headless --script " +
                             quoted((prefix / "share/doc/kelvano/examples/race.txt").string()) + " --trace " +
                             quoted(trace.string()));
    EXPECT_EQ(race.status, 0) << race.output;
    EXPECT_NE(slurp(trace).find("{\"type\":\"results\""), std::string::npos);

    // Each frontend comes from the prefix's module: the lines below are its own.
    const Shell terminal = shell("setsid -w " + program + " --terminal </dev/null");
    EXPECT_EQ(terminal.status, 1);
    EXPECT_EQ(terminal.output.rfind("kelvano: --terminal needs a terminal", 0), 0u) << terminal.output;
    const Shell window = shell("DISPLAY=:999 SDL_VIDEODRIVER=x11 " + program + " --window");
    EXPECT_EQ(window.status, 1);
    EXPECT_NE(window.output.find("kelvano: cannot open a window: "), std::string::npos) << window.output;
    // Installed, the line after a game names the program itself to sail the day again.
    // Q, typed again and again, closes the results (the replay's own keys take no other).
    const Shell replayed = shell("cd / && (while sleep 0.5; do printf q; done) | TERM=xterm script -qec " +
                                 quoted(program + " --terminal --mute --speed 1000 --play " +
                                        quoted((prefix / "share/doc/kelvano/examples/race.txt").string())) +
                                 " /dev/null");
    EXPECT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_NE(replayed.output.find("; sail it again with: kelvano --seed "), std::string::npos) << replayed.output;
    fs::remove_all(prefix);
}

// Without its module the window, the terminal or a run that writes pictures
// is one line that names the file, and status 1, before the game; a headless
// race without pictures still plays.
TEST(Install, AMissingModuleIsOneLineNamingIt) {
    const fs::path prefix = fs::temp_directory_path() / ("kelvano-modules-" + std::to_string(getpid()));
    fs::remove_all(prefix);
    const Shell install = shell(quoted(KELVANO_CMAKE) + " --install " + quoted(KELVANO_BUILD_DIR) + " --prefix " +
                                quoted(prefix.string()));
    ASSERT_EQ(install.status, 0) << install.output;
    const std::string program = quoted((prefix / "bin/kelvano").string());
    const std::string race = " --headless --script " + quoted((prefix / "share/doc/kelvano/examples/race.txt").string());
    const fs::path chart = prefix / "chart.png";
    const struct {
        std::string module, what, arguments;
    } cases[] = {
        {"kelvano-window.so", "window", " --window"},
        {"kelvano-terminal.so", "terminal", " --terminal"},
        {"kelvano-png.so", "PNG writer", race + " --race-chart " + quoted(chart.string())},
        {"kelvano-png.so", "PNG writer", race + " --transcript /dev/null --frames " + quoted((prefix / "frames").string())},
    };
    for (const auto& c : cases) {
        const fs::path module = prefix / MODULES / c.module;
        fs::remove(module);
        const Shell r = shell("DISPLAY=:999 " + program + c.arguments + " </dev/null");
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_EQ(r.output, "kelvano: cannot load the " + c.what + ": " + module.string() +
                                ": cannot open shared object file: No such file or directory\n");
    }
    EXPECT_FALSE(fs::exists(chart));
    EXPECT_FALSE(fs::exists(prefix / "frames"));
    const Shell played = shell(program + race);
    EXPECT_EQ(played.status, 0) << played.output;
    fs::remove_all(prefix);
}

// The shared libraries a run loads, as the dynamic loader tells them.
std::set<std::string> librariesLoaded(const std::string& arguments, const std::string& environment = {}) {
    const Shell r = shell("{ LD_DEBUG=files " + environment + " " + quoted(KELVANO_BINARY) + " " + arguments +
                          " >/dev/null </dev/null; }");
    std::set<std::string> loaded;
    const std::regex file(R"(\bfile=([^ ]+) +\[[0-9]+\]; +(needed|dynamically loaded) by)");
    for (auto i = std::sregex_iterator(r.output.begin(), r.output.end(), file); i != std::sregex_iterator(); ++i)
        loaded.insert(fs::path((*i)[1].str()).filename().string());
    return loaded;
}

bool anyOf(const std::set<std::string>& libraries, const std::string& pattern) {
    return std::any_of(libraries.begin(), libraries.end(),
                       [&](const std::string& name) { return std::regex_search(name, std::regex(pattern)); });
}

// --version, --help and a headless race load nothing of the window, the
// terminal or the PNG writer; playing in a window loads the window's, and a
// race chart the writer's.
TEST(Program, LoadsTheLibrariesOfAFrontendOrThePngWriterOnlyToUseThem) {
    const std::string others = "SDL2|sixel|X11|xcb|wayland|asound|pulse|png|libz|kelvano-";
    const std::string race = "--headless --script " + quoted((SOURCE / "data/examples/race.txt").string());
    for (const std::string& arguments : {std::string("--version"), std::string("--help"), race}) {
        const std::set<std::string> loaded = librariesLoaded(arguments);
        EXPECT_TRUE(anyOf(loaded, "^libc\\.so")) << arguments;
        EXPECT_FALSE(anyOf(loaded, others)) << arguments;
    }
    const std::set<std::string> window = librariesLoaded("--window", "DISPLAY=:999 SDL_VIDEODRIVER=x11");
    EXPECT_TRUE(anyOf(window, "^kelvano-window\\.so$"));
    EXPECT_TRUE(anyOf(window, "^libSDL2"));
    EXPECT_TRUE(anyOf(window, "^libX11"));
    EXPECT_FALSE(anyOf(window, "png"));
    const fs::path chart = fs::temp_directory_path() / ("kelvano-loads-" + std::to_string(getpid()) + ".png");
    const std::set<std::string> charted = librariesLoaded(race + " --race-chart " + quoted(chart.string()));
    EXPECT_TRUE(anyOf(charted, "^kelvano-png\\.so$"));
    EXPECT_TRUE(anyOf(charted, "^libpng"));
    EXPECT_FALSE(anyOf(charted, "SDL2|X11|sixel"));
    EXPECT_TRUE(fs::exists(chart));
    fs::remove(chart);
}

TEST(Completion, IsRegisteredForTheProgram) {
    const Shell r = shell("bash -c " + quoted("source " + quoted((SOURCE / "data/completion/kelvano").string()) +
                                              "; complete -p kelvano"));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find(" kelvano\n"), std::string::npos) << r.output;
}

TEST(Completion, CompletesAnOptionsBeginning) {
    EXPECT_EQ(completions("kelvano --he"), (std::set<std::string>{"--headless", "--help"}));
    EXPECT_EQ(completions("kelvano --trac"), (std::set<std::string>{"--trace"}));
}

// After --headless only what the headless form of --help's synopsis lists;
// after --window what the live form lists, without --headless.
TEST(Completion, OffersOnlyTheOptionsOfTheFormBegun) {
    std::set<std::string> headless = synopsisOptions("--headless");
    ASSERT_TRUE(headless.erase("--headless"));
    EXPECT_EQ(completions("kelvano --headless "), headless);
    EXPECT_EQ(completions("kelvano --headless --"), headless);

    std::set<std::string> live = synopsisOptions("--window");
    ASSERT_TRUE(live.erase("--window"));
    ASSERT_TRUE(live.erase("--terminal"));
    EXPECT_EQ(completions("kelvano --window --"), live);
    EXPECT_EQ(completions("kelvano --terminal --"), live);
    for (const std::string& option : completions("kelvano --headless --"))
        EXPECT_TRUE(headless.contains(option)) << option;
}

TEST(Completion, OffersAnOptionOnlyOnceAndNotAgainstOneGiven) {
    const std::set<std::string> offered = completions("kelvano --headless --seed 3 --");
    EXPECT_FALSE(offered.contains("--seed"));
    EXPECT_TRUE(offered.contains("--trace"));
    EXPECT_TRUE(offered.contains("--play"));
    EXPECT_FALSE(completions("kelvano --headless --script s.txt --").contains("--play"));
    EXPECT_FALSE(completions("kelvano --headless --play s.txt --").contains("--script"));
    EXPECT_FALSE(completions("kelvano --play s.txt --").contains("--record"));
    EXPECT_FALSE(completions("kelvano --record s.txt --").contains("--play"));
    EXPECT_FALSE(completions("kelvano --today --").contains("--seed"));
    EXPECT_FALSE(completions("kelvano --today --").contains("--play"));
    EXPECT_TRUE(completions("kelvano --today --").contains("--record"));
    EXPECT_FALSE(completions("kelvano --seed 5 --").contains("--today"));
}

// The value of a file option is a file name; --frames takes a folder.
TEST(Completion, CompletesFilesAndFolders) {
    const std::string examples = (SOURCE / "data/examples").string();
    EXPECT_EQ(completions("kelvano --headless --script " + examples + "/ra"),
              (std::set<std::string>{examples + "/race.txt"}));
    const std::string data = (SOURCE / "data").string();
    EXPECT_EQ(completions("kelvano --frames " + data + "/exa"), (std::set<std::string>{data + "/examples"}));
    EXPECT_EQ(completions("kelvano --frames " + examples + "/"), (std::set<std::string>{}));
    // --script=data/examples/ra, which bash splits at the equals sign
    EXPECT_EQ(completions("kelvano --headless --script = " + examples + "/ra"),
              (std::set<std::string>{examples + "/race.txt"}));
    EXPECT_EQ(completions("kelvano --headless --script ="), completions("kelvano --headless --script "));
}

}  // namespace
