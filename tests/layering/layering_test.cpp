// The folders of src/ are layers: a file may include its own folder and the
// folders that docs/architecture.md lists for it in its table of layers, and
// the include graph between folders has no cycle.

#include <gtest/gtest.h>

#include "support/run.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Layers = std::map<std::string, std::set<std::string>>;  // folder: the folders it may include

// The rows of the table under the heading "## Layers": | `folder` | `a`, `b` |
// (a dash for none).
Layers parseLayers(const std::string& markdown) {
    Layers layers;
    bool inSection = false;
    const std::regex row(R"re(^\| `([a-z_/]+)` \|(.*)\|\s*$)re");
    const std::regex name("`([a-z_/]+)`");
    for (const std::string& line : linesOf(markdown)) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## Layers";
        std::smatch m;
        if (!inSection || !std::regex_match(line, m, row)) continue;
        std::set<std::string>& allowed = layers[m[1]];
        const std::string cells = m[2];
        for (std::sregex_iterator it(cells.begin(), cells.end(), name), end; it != end; ++it) allowed.insert((*it)[1]);
    }
    return layers;
}

// The folder a path under src/ belongs to: its first part, or frontends/<name>.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find('/');
    if (slash == std::string::npos) return {};
    const std::string first = path.substr(0, slash);
    if (first != "frontends") return first;
    const size_t next = path.find('/', slash + 1);
    return next == std::string::npos ? std::string() : path.substr(0, next);
}

// The quoted includes of a source file that name a folder.
std::vector<std::string> includesOf(const std::string& text) {
    std::vector<std::string> found;
    const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
    for (const std::string& line : linesOf(text)) {
        std::smatch m;
        if (std::regex_search(line, m, include) && !folderOf(m[1]).empty()) found.push_back(m[1]);
    }
    return found;
}

using Graph = std::map<std::string, std::set<std::string>>;

// A cycle of the graph as its folders in order, the first again at the end; empty when there is none.
std::vector<std::string> findCycle(const Graph& graph) {
    std::map<std::string, int> state;  // 0 unvisited, 1 on the path, 2 done
    std::vector<std::string> path;
    std::vector<std::string> cycle;
    std::function<bool(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        if (const auto it = graph.find(node); it != graph.end()) {
            for (const std::string& next : it->second) {
                if (state[next] == 1) {
                    cycle.assign(std::find(path.begin(), path.end(), next), path.end());
                    cycle.push_back(next);
                    return true;
                }
                if (state[next] == 0 && visit(next)) return true;
            }
        }
        path.pop_back();
        state[node] = 2;
        return false;
    };
    for (const auto& [node, edges] : graph)
        if (state[node] == 0 && visit(node)) return cycle;
    return {};
}

std::string joined(const std::vector<std::string>& names, const char* between) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : between) + n;
    return s;
}

// What breaks the layering: one line for each include that the layers do not
// allow, and one for a cycle among the folders.
std::vector<std::string> breaches(const Layers& layers, const std::map<std::string, std::string>& sources) {
    std::vector<std::string> found;
    Graph includes;
    for (const auto& [path, text] : sources) {
        const std::string from = folderOf(path);
        const auto row = layers.find(from);
        if (row == layers.end()) {
            found.push_back("src/" + from + " has no row in the table of layers");
            continue;
        }
        for (const std::string& included : includesOf(text)) {
            const std::string to = folderOf(included);
            if (to == from || !sources.count(included)) continue;
            includes[from].insert(to);
            if (!row->second.count(to)) found.push_back("src/" + path + " includes " + included + ": " + from + " may not include " + to);
        }
    }
    if (const auto cycle = findCycle(includes); !cycle.empty()) found.push_back("the folders include each other: " + joined(cycle, " -> "));
    Graph allowed(layers.begin(), layers.end());
    if (const auto cycle = findCycle(allowed); !cycle.empty()) found.push_back("the table of layers goes round: " + joined(cycle, " -> "));
    return found;
}

std::map<std::string, std::string> sourcesUnder(const fs::path& src) {
    std::map<std::string, std::string> sources;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            sources[fs::relative(entry.path(), src).generic_string()] = slurp(entry.path());
    }
    return sources;
}

TEST(Layering, EveryIncludeOfTheSourcesKeepsToTheLayersOfTheArchitecture) {
    const fs::path root = KELVANO_SOURCE_DIR;
    const Layers layers = parseLayers(slurp(root / "docs/architecture.md"));
    ASSERT_GE(layers.size(), 10u) << "docs/architecture.md has no table of layers";
    for (const std::string& breach : breaches(layers, sourcesUnder(root / "src"))) ADD_FAILURE() << breach;
}

// The check itself, on a tree of three folders.
const char* const TABLE = R"(# How the code is built

## Layers

| folder | may include |
|---|---|
| `pc` | - |
| `state` | `pc` |
| `flow` | `state`, `pc` |
| `frontends/window` | `pc` |

## Elsewhere

| `pc` | `flow` |
)";

TEST(Layering, TheTableIsReadFromItsOwnSectionOnly) {
    const Layers layers = parseLayers(TABLE);
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_TRUE(layers.at("pc").empty());
    EXPECT_EQ(layers.at("flow"), (std::set<std::string>{"state", "pc"}));
    EXPECT_EQ(layers.at("frontends/window"), std::set<std::string>{"pc"});
}

TEST(Layering, AnIncludeUpwardsIsNamedWithItsFile) {
    const std::map<std::string, std::string> sources = {
        {"pc/machine.h", "#include <string>\n#include \"pc/clock.h\"\n"},
        {"pc/clock.h", ""},
        {"state/game.h", "#include \"pc/machine.h\"\n"},
        {"flow/race.cpp", "#include \"flow/race.h\"\n#include \"state/game.h\"\n"},
        {"flow/race.h", ""},
        {"frontends/window/window.cpp", "  #  include \"pc/machine.h\"\n"},
    };
    const Layers layers = parseLayers(TABLE);
    EXPECT_TRUE(breaches(layers, sources).empty()) << joined(breaches(layers, sources), "\n");

    auto upwards = sources;
    upwards["state/convert.cpp"] = "#include \"flow/race.h\"\n";
    EXPECT_EQ(breaches(layers, upwards),
              (std::vector<std::string>{"src/state/convert.cpp includes flow/race.h: state may not include flow",
                                        "the folders include each other: flow -> state -> flow"}));

    auto unknown = sources;
    unknown["web/page.cpp"] = "#include \"pc/machine.h\"\n";
    EXPECT_EQ(breaches(layers, unknown), std::vector<std::string>{"src/web has no row in the table of layers"});
}

TEST(Layering, ATableThatGoesRoundIsRefused) {
    const Layers round = parseLayers("## Layers\n| `pc` | `state` |\n| `state` | `pc` |\n");
    const std::map<std::string, std::string> sources = {{"pc/a.h", ""}, {"state/b.h", "#include \"pc/a.h\"\n"}};
    EXPECT_EQ(breaches(round, sources), std::vector<std::string>{"the table of layers goes round: pc -> state -> pc"});
}

}  // namespace
