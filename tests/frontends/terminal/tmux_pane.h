#pragma once

// The game played in a tmux pane of a fixed size on a server of its own, and
// the headless run of the same seed that the pane is compared with.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "png_pixels.h"
#include "screen_reader.h"
#include "support/run.h"

namespace terminal {

// What a shell command writes on standard output; it is stopped after two
// minutes, a cap far past what any command here takes on a busy machine.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(("timeout 120 sh -c " + quoted(command)).c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// A folder for one test's files, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        static int count = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("kelvano-terminal-" + std::to_string(getpid()) + "-" + std::to_string(++count));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

class TmuxPane {
public:
    TmuxPane(int columns, int rows, const std::string& command) : columns_(columns), rows_(rows) {
        static int count = 0;
        socket_ = "kelvano-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
        tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
             quoted(command));
        socketPath_ = format("#{socket_path}");
        if (!socketPath_.empty()) socketPath_.pop_back();
    }
    ~TmuxPane() {
        tmux("kill-server");
        if (!socketPath_.empty()) std::filesystem::remove(socketPath_);
    }

    std::string tmux(const std::string& arguments) const {
        return commandOutput("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
    }
    void send(const std::string& keys) const { tmux("send-keys -t 0 " + keys); }
    std::string format(const std::string& f) const { return tmux("display-message -p -t 0 " + quoted(f)); }

    // What the pane shows, colours included.
    ScreenReader screen() const {
        ScreenReader reader(columns_, rows_);
        reader.write(tmux("capture-pane -p -e -N -t 0"));
        return reader;
    }
    std::string text() const { return tmux("capture-pane -p -N -t 0"); }

    // Polls until `shown` holds for what the pane shows; false after `seconds`,
    // by default a cap that only a game that has stopped reaches.
    bool waitFor(const std::function<bool(const ScreenReader&)>& shown, double seconds = 120) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (shown(screen())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return false;
    }
    bool waitForText(const std::string& text, double seconds = 120) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (this->text().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return false;
    }

private:
    std::string socket_, socketPath_;
    int columns_, rows_;
};

// What the pane shows, for the message of a check that failed.
inline std::string describe(const TmuxPane& pane) { return "the pane shows:\n" + pane.text(); }

// After the chart, each as it is asked: the start at the buoy end, pointing
// angle `angle`, full sails.
inline void typeStart(const TmuxPane& pane, int angle) {
    ASSERT_TRUE(pane.waitForText("ENTER C OR B:")) << describe(pane);
    pane.send("B Enter");
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 40 TO 50:")) << describe(pane);
    std::string digits;
    for (const char digit : std::to_string(angle)) digits += std::string(1, digit) + " ";
    pane.send(digits + "Enter");
    ASSERT_TRUE(pane.waitForText("ENTER 1,2,3,4,5,6 OR 7")) << describe(pane);
    pane.send("1 Enter");
}

// One screen of a headless transcript.
struct TranscriptScreen {
    std::string mode, wait;
    std::vector<std::string> rows;        // text screens: the 25 rows
    int cursorRow = 0, cursorColumn = 0;  // 0: no cursor
    std::string png;                      // graphics screens: the frame
};

// The string value of "name" in a JSON line, from its opening quote; the
// game's texts hold no escapes other than \" and \\.
inline std::string jsonString(const std::string& line, size_t& at) {
    std::string s;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] == '\\') ++at;
        s += line[at];
    }
    ++at;
    return s;
}

inline std::string jsonField(const std::string& line, const std::string& name) {
    size_t at = line.find("\"" + name + "\":\"");
    if (at == std::string::npos) return {};
    at += name.size() + 3;
    return jsonString(line, at);
}

inline std::vector<TranscriptScreen> readTranscript(const std::string& path) {
    std::vector<TranscriptScreen> screens;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (jsonField(line, "type") != "screen") continue;
        TranscriptScreen s{jsonField(line, "mode"), jsonField(line, "wait"), {}, 0, 0, jsonField(line, "png")};
        size_t at = line.find("\"rows\":[");
        if (at != std::string::npos) {
            at += 8;
            while (line[at] == '"') {
                s.rows.push_back(jsonString(line, at));
                if (line[at] == ',') ++at;
            }
        }
        at = line.find("\"cursor\":[");
        if (at != std::string::npos)
            std::sscanf(line.c_str() + at, "\"cursor\":[%d,%d]", &s.cursorRow, &s.cursorColumn);
        screens.push_back(s);
    }
    return screens;
}

// The screens of a headless run of `seed` typing the script's keys.
inline std::vector<TranscriptScreen> headlessScreens(const ScratchFolder& folder, unsigned seed,
                                                     const std::string& script) {
    std::ofstream(folder / "keys") << script;
    std::filesystem::create_directories(folder / "frames");
    const std::string command = std::string(KELVANO_BINARY) + " --headless --seed " + std::to_string(seed) +
                                " --script " + quoted(folder / "keys") + " --transcript " +
                                quoted(folder / "transcript") + " --frames " + quoted(folder / "frames") +
                                " >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    return readTranscript(folder / "transcript");
}

// The results stay until Escape or Q: once they show, types Q until `then`
// shows (a Q typed while they still pause waits unread in the key buffer).
inline bool closeTheResults(const TmuxPane& pane, const std::string& then, double seconds = 240) {
    if (!pane.waitForText("RESULTS", seconds)) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (pane.text().find(then) != std::string::npos) return true;
        pane.send("q");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return false;
}

}  // namespace terminal
