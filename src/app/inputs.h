#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/output_file.h"
#include "script/recording.h"
#include "script/script.h"
#include "state/game.h"

// A script or recording file, as its messages name it.
struct Source {
    std::string name;  // "the script race.txt", "the recording race.txt"
    Script script;

    // The beginning of the line that says it was used up while the game waited.
    std::string ranOut() const;
    std::string cut() const;

    // A cut recording never passes for a whole one: whatever the game's end,
    // a line says so and the status is 3 (unless it is already not 0).
    int ended(int status) const;
};

// The keys of a script or recording, or the mistake on its line: a Fault
// when it cannot be read, a Mistake when it is wrong.
Source loadScript(const std::string& path, const char* what);

// The source's keys in the buffer, and whether they end cut short.
void pressSource(const Source& source, Game& g);

// The recording to replay, when there is one.
std::optional<Source> loadReplay(const Options& o);

// The replay's keys in the buffer, locked against the live ones; its seed.
std::optional<uint32_t> pressReplay(const std::optional<Source>& replayed, Game& g);

// The day: --seed or --today, else the script's seed, else the time of day.
uint32_t daySeed(const Options& o, const std::optional<uint32_t>& scriptSeed);

// Today's race by the local date, and that date as 2027-01-04.
struct Today {
    uint32_t day = 0;
    std::string date;
};
Today today();

// The game as it is played, into the recording, while this lives.
class Recording {
public:
    // The end line is the file's ending, written however the game ends.
    Recording(OutputFile* file, Game& g, uint32_t seed);
    ~Recording() { keyboard_.onPress = nullptr; }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

private:
    Keyboard& keyboard_;
    std::unique_ptr<Recorder> recorder_;
};
