#pragma once

#include <filesystem>
#include <string>

// The power-cut VFS (tests/support/shims/power_cut_vfs.cpp), for a board
// started while it lives: SQLite in the board keeps each file's unsynced
// writes apart.
class PowerCutVfs {
public:
    PowerCutVfs();
    ~PowerCutVfs();
    PowerCutVfs(const PowerCutVfs&) = delete;
    PowerCutVfs& operator=(const PowerCutVfs&) = delete;

private:
    std::string asanOptions_;
};

// What a power cut leaves of the SQLite files in `folder` once the program
// that wrote them under the VFS is dead: every write since each file's
// last sync dropped, and the shared memory beside a database gone. The
// number of writes dropped.
long dropUnsyncedWrites(const std::filesystem::path& folder);
