#include "power_cut.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

PowerCutVfs::PowerCutVfs() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    asanOptions_ = asan ? asan : "";
    setenv("LD_PRELOAD", KELVANO_POWER_CUT_VFS, 1);
    // The sanitizers' runtime would refuse a library loaded ahead of it.
    setenv("ASAN_OPTIONS", (asanOptions_ + ":verify_asan_link_order=0").c_str(), 1);
}

PowerCutVfs::~PowerCutVfs() {
    unsetenv("LD_PRELOAD");
    setenv("ASAN_OPTIONS", asanOptions_.c_str(), 1);
}

namespace {

// One file's log: what each write overwrote, and a mark of each sync with
// the file's size then; the writes since the last mark are undone, last
// first, and the file cut to that size.
long undo(const std::filesystem::path& file, const std::filesystem::path& log) {
    std::ifstream in(log, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    const auto number = [&] {
        int64_t n = 0;
        bytes.copy(reinterpret_cast<char*>(&n), sizeof n, at);
        at += sizeof n;
        return n;
    };
    int64_t synced = -1;
    struct Overwritten {
        int64_t offset;
        std::string old;
    };
    std::vector<Overwritten> writes;
    // A record the kill cut short came before its write, or its sync's end.
    while (at + 2 * sizeof(int64_t) <= bytes.size()) {
        const int64_t offset = number(), n = number();
        if (offset < 0) {
            synced = n;
            writes.clear();
            continue;
        }
        if (at + static_cast<size_t>(n) > bytes.size()) break;
        writes.push_back({offset, bytes.substr(at, static_cast<size_t>(n))});
        at += static_cast<size_t>(n);
    }
    if (synced < 0) throw std::runtime_error("no size in " + log.string());
    const long dropped = static_cast<long>(writes.size());
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + file.string());
    for (auto w = writes.rbegin(); w != writes.rend(); ++w)
        if (pwrite(fd, w->old.data(), w->old.size(), w->offset) != static_cast<ssize_t>(w->old.size()))
            throw std::runtime_error("cannot undo a write to " + file.string());
    if (ftruncate(fd, synced) != 0) throw std::runtime_error("cannot cut " + file.string());
    ::close(fd);
    std::filesystem::remove(log);
    return dropped;
}

}  // namespace

long dropUnsyncedWrites(const std::filesystem::path& folder) {
    long dropped = 0;
    std::vector<std::filesystem::path> logs;
    for (const auto& f : std::filesystem::directory_iterator(folder))
        if (f.path().string().ends_with("-unsynced")) logs.push_back(f.path());
    for (const auto& log : logs) {
        const std::string file = log.string().substr(0, log.string().size() - std::string("-unsynced").size());
        if (std::filesystem::exists(file)) dropped += undo(file, log);
        else std::filesystem::remove(log);
    }
    // A log made anew and not yet put in place, and the shared memory.
    std::vector<std::filesystem::path> gone;
    for (const auto& f : std::filesystem::directory_iterator(folder))
        if (f.path().string().ends_with("-unsynced.new") || f.path().string().ends_with("-shm")) gone.push_back(f.path());
    for (const auto& f : gone) std::filesystem::remove(f);
    return dropped;
}
