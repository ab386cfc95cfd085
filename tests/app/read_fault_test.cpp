// An I/O error part-way through a recording is a fault, never a shorter
// game: the run ends before the game with one line and status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/files_support.h"
#include "script/script.h"
#include "support/run.h"

namespace {

TEST(ReadFault, AnErrorPartWayThroughARecordingEndsTheRunBeforeTheGame) {
    files::Folder f;
    const size_t keys = std::get<Script>(parseScript(files::wholeRace())).keys.size();
    f.write("race.eio", "version " + std::string(programVersion()) + "\nformat 3\n" + files::wholeRace() + "end " + std::to_string(keys) + "\n");
    for (const char* after : {"0", "40", "100"}) {
        // The sanitizers' runtime would refuse a library loaded ahead of it.
        const int status = files::shellStatus(
            "cd " + quoted(f.path()) + " && env ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" LD_PRELOAD=" +
            quoted(KELVANO_READ_FAULT) + " KELVANO_READ_FAULT_AFTER=" + after + " " + quoted(KELVANO_BINARY) +
            " --headless --play race.eio --trace r.jsonl >/dev/null 2>errors.txt");
        EXPECT_EQ(status, 1) << after;
        EXPECT_EQ(slurp(f / "errors.txt"), "kelvano: cannot read the recording race.eio: Input/output error\n") << after;
        EXPECT_FALSE(std::filesystem::exists(f / "r.jsonl")) << after;
    }
    // Read whole, the same recording sails the race to the results.
    EXPECT_EQ(files::shellStatus("cd " + quoted(f.path()) + " && " + quoted(KELVANO_BINARY) +
                                 " --headless --play race.eio >/dev/null 2>errors.txt"),
              0)
        << slurp(f / "errors.txt");
}

}  // namespace
