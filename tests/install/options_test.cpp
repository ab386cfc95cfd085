// The options as --help lists them are the ones the man page, the README and
// bash completion know, form by form of the synopsis. A new option fails
// here until all four are told of it: data/kelvano.6.in, README.md and
// data/completion/kelvano besides src/app/options.cpp.
#include <gtest/gtest.h>

#include "support/run.h"
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Options = std::set<std::string>;

std::string output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

// A man page's text as read: \- is a hyphen.
std::string unescaped(std::string line) {
    for (size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
    return line;
}

Options optionsIn(const std::string& text) {
    Options found;
    static const std::regex option("--[a-z][a-z-]*");
    for (auto i = std::sregex_iterator(text.begin(), text.end(), option); i != std::sregex_iterator(); ++i)
        found.insert(i->str());
    return found;
}

std::string firstOption(const std::string& line) {
    const Options o = optionsIn(line.substr(0, line.find_first_of(" \t", line.find("--"))));
    return o.empty() ? "" : *o.begin();
}

// The lines between `from` and the first line after it that `to` matches.
std::vector<std::string> section(const std::vector<std::string>& all, const std::string& from, const std::regex& to) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& line : all) {
        if (in && std::regex_search(line, to)) break;
        if (in) out.push_back(line);
        if (line == from) in = true;
    }
    EXPECT_FALSE(out.empty()) << "no section " << from;
    return out;
}

// The forms of a synopsis, each the options of the lines from one that
// starts with `start` to the next.
std::vector<Options> forms(const std::vector<std::string>& synopsis, const std::regex& start) {
    std::vector<Options> out;
    for (const std::string& line : synopsis) {
        if (std::regex_search(line, start)) out.emplace_back();
        if (!out.empty())
            for (const std::string& o : optionsIn(line)) out.back().insert(o);
    }
    return out;
}

struct Help {
    Options options;            // the lines that each explain an option
    std::vector<Options> forms; // the usage's forms
};

Help help() {
    const std::vector<std::string> all = linesOf(output(std::string(KELVANO_BINARY) + " --help"));
    Help h;
    std::vector<std::string> usage;
    for (const std::string& line : all) {
        if (line.empty()) break;
        usage.push_back(line);
    }
    h.forms = forms(usage, std::regex(R"(^(usage:)?\s*kelvano )"));
    for (const std::string& line : all)
        if (line.starts_with("  --")) h.options.insert(firstOption(line));
    return h;
}

std::vector<std::string> manPage() {
    std::vector<std::string> out;
    for (const std::string& line : linesOf(slurp(std::string(KELVANO_SOURCE_DIR) + "/data/kelvano.6.in")))
        out.push_back(unescaped(line));
    return out;
}

const std::regex NEXT_MAN_SECTION("^\\.SH ");

TEST(Documented, TheManPageExplainsEveryOptionThatHelpLists) {
    const std::vector<std::string> options = section(manPage(), ".SH OPTIONS", NEXT_MAN_SECTION);
    Options explained;
    for (size_t i = 0; i + 1 < options.size(); ++i)
        if (options[i] == ".TP") explained.insert(firstOption(options[i + 1]));
    explained.erase("");
    EXPECT_EQ(explained, help().options) << "OPTIONS in data/kelvano.6.in";
}

TEST(Documented, TheManPagesSynopsisHasTheFormsOfHelps) {
    const std::vector<std::string> synopsis = section(manPage(), ".SH SYNOPSIS", NEXT_MAN_SECTION);
    EXPECT_EQ(forms(synopsis, std::regex("^\\.SY ")), help().forms) << "SYNOPSIS in data/kelvano.6.in";
}

std::vector<std::string> readmeCommandLine() {
    return section(linesOf(slurp(std::string(KELVANO_SOURCE_DIR) + "/README.md")), "## Command line",
                   std::regex("^## "));
}

TEST(Documented, TheReadmesTableHasEveryOptionThatHelpLists) {
    Options table;
    for (const std::string& line : readmeCommandLine())
        if (line.starts_with("| `--")) table.insert(firstOption(line));
    EXPECT_EQ(table, help().options) << "the table under \"Command line\" in README.md";
}

TEST(Documented, TheReadmesSynopsisHasTheFormsOfHelps) {
    std::vector<std::string> block;
    bool in = false;
    for (const std::string& line : readmeCommandLine()) {
        if (line.starts_with("```")) {
            if (in) break;
            in = true;
        } else if (in) {
            block.push_back(line);
        }
    }
    EXPECT_EQ(forms(block, std::regex("^kelvano ")), help().forms) << "the synopsis under \"Command line\" in README.md";
}

// Every option is offered somewhere: before a form is chosen, or after
// --headless or --window has chosen it.
TEST(Documented, BashCompletesEveryOptionThatHelpLists) {
    Options offered;
    for (const std::string words : {"kelvano --", "kelvano --headless --", "kelvano --window --"}) {
        const std::string script = "source " + std::string(KELVANO_SOURCE_DIR) + "/data/completion/kelvano; COMP_WORDS=(" +
                                   words + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _kelvano; echo \"${COMPREPLY[@]}\"";
        std::istringstream said(output("bash -c '" + script + "'"));
        for (std::string word; said >> word;) offered.insert(word);
    }
    EXPECT_EQ(offered, help().options) << "data/completion/kelvano";
}

}  // namespace
