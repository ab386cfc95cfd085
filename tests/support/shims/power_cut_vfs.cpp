// A power cut for SQLite, as SQLite's own crash tests make one: loaded
// with LD_PRELOAD into a program that uses SQLite, it becomes the default
// VFS, which passes every operation to the system's own but keeps each
// file's writes since its last sync apart, so that they can be dropped
// after the program is killed (tests/board/power_cut.h). It keeps them
// as what each write or truncation overwrote, in FILE-unsynced beside
// the file: (offset, length, old bytes) for each in order, and a mark for
// each sync that succeeded, with the file's size then. The program
// reads its own writes meanwhile, as it would from the system's cache.
//
// A file deleted is taken as gone for good, and the shared memory beside
// a database in WAL mode is no file of the database's (SQLite makes it
// again after a crash): the test removes it.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

sqlite3_vfs* os = nullptr;  // the system's own VFS
sqlite3_vfs vfs;

// What a file's writes since its last sync overwrote, shared by every
// connection of the program to it. Each record is written whole by one
// write, before the write it undoes: one that a kill cuts short came
// before its write. A sync is a record of its own (offset -1, then the
// file's size): what came before it is on the disk. A long log is made
// anew, from that record alone, and put in place by a rename.
struct Unsynced {
    std::mutex mutex;
    std::string path;
    int log = -1;
    int64_t length = 0;

    void append(int64_t offset, int64_t n, const char* bytes) {
        std::string record(2 * sizeof(int64_t), '\0');
        std::memcpy(record.data(), &offset, sizeof offset);
        std::memcpy(record.data() + sizeof offset, &n, sizeof n);
        if (bytes) record.append(bytes, static_cast<size_t>(n));
        const char* p = record.data();
        size_t left = record.size();
        while (left > 0) {
            const ssize_t w = ::write(log, p, left);
            if (w <= 0) return;
            p += w;
            left -= static_cast<size_t>(w);
        }
        length += static_cast<int64_t>(record.size());
    }
    void synced(int64_t size) {
        if (length < (4 << 20)) {
            append(-1, size, nullptr);
            return;
        }
        const std::string fresh = path + ".new";
        const int f = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
        if (f < 0) {
            append(-1, size, nullptr);
            return;
        }
        ::close(log);
        log = f;
        length = 0;
        append(-1, size, nullptr);
        ::rename(fresh.c_str(), path.c_str());
    }
};

std::mutex filesMutex;
std::map<std::string, std::shared_ptr<Unsynced>> files;

struct File {
    sqlite3_file base;  // first, as SQLite takes it
    sqlite3_file* real;
    std::shared_ptr<Unsynced> unsynced;
};

sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// What the file holds from `offset` on, up to `n` bytes, for the log,
// before a write or truncation changes it.
int keep(File& f, int64_t offset, int64_t end) {
    sqlite3_int64 size = 0;
    if (const int r = f.real->pMethods->xFileSize(f.real, &size); r != SQLITE_OK) return r;
    const int64_t upTo = end < 0 || end > size ? size : end;
    const int64_t n = upTo > offset ? upTo - offset : 0;
    std::vector<char> old(static_cast<size_t>(n));
    if (n > 0) {
        if (const int r = f.real->pMethods->xRead(f.real, old.data(), static_cast<int>(n), offset); r != SQLITE_OK)
            return r;
    }
    f.unsynced->append(offset, n, old.data());
    return SQLITE_OK;
}

int closeFile(sqlite3_file* f) {
    File& file = *reinterpret_cast<File*>(f);
    const int r = file.real->pMethods ? file.real->pMethods->xClose(file.real) : SQLITE_OK;
    sqlite3_free(file.real);
    file.unsynced.reset();
    return r;
}

int readFile(sqlite3_file* f, void* buffer, int n, sqlite3_int64 offset) {
    return inner(f)->pMethods->xRead(inner(f), buffer, n, offset);
}

int writeFile(sqlite3_file* f, const void* buffer, int n, sqlite3_int64 offset) {
    File& file = *reinterpret_cast<File*>(f);
    if (!file.unsynced) return file.real->pMethods->xWrite(file.real, buffer, n, offset);
    const std::lock_guard lock(file.unsynced->mutex);
    if (const int r = keep(file, offset, offset + n); r != SQLITE_OK) return r;
    return file.real->pMethods->xWrite(file.real, buffer, n, offset);
}

int truncateFile(sqlite3_file* f, sqlite3_int64 size) {
    File& file = *reinterpret_cast<File*>(f);
    if (!file.unsynced) return file.real->pMethods->xTruncate(file.real, size);
    const std::lock_guard lock(file.unsynced->mutex);
    if (const int r = keep(file, size, -1); r != SQLITE_OK) return r;
    return file.real->pMethods->xTruncate(file.real, size);
}

int syncFile(sqlite3_file* f, int flags) {
    File& file = *reinterpret_cast<File*>(f);
    if (!file.unsynced) return file.real->pMethods->xSync(file.real, flags);
    const std::lock_guard lock(file.unsynced->mutex);
    const int r = file.real->pMethods->xSync(file.real, flags);
    sqlite3_int64 size = 0;
    if (r == SQLITE_OK && file.real->pMethods->xFileSize(file.real, &size) == SQLITE_OK) file.unsynced->synced(size);
    return r;
}

int fileSize(sqlite3_file* f, sqlite3_int64* size) { return inner(f)->pMethods->xFileSize(inner(f), size); }
int lockFile(sqlite3_file* f, int level) { return inner(f)->pMethods->xLock(inner(f), level); }
int unlockFile(sqlite3_file* f, int level) { return inner(f)->pMethods->xUnlock(inner(f), level); }
int reserved(sqlite3_file* f, int* out) { return inner(f)->pMethods->xCheckReservedLock(inner(f), out); }
int control(sqlite3_file* f, int op, void* arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); }
int sectorSize(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int device(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
    return inner(f)->pMethods->xShmMap(inner(f), region, size, extend, p);
}
int shmLock(sqlite3_file* f, int offset, int n, int flags) { return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags); }
void shmBarrier(sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int shmUnmap(sqlite3_file* f, int remove) { return inner(f)->pMethods->xShmUnmap(inner(f), remove); }
// No mapping of the file into memory: every read goes through read().
int fetch(sqlite3_file*, sqlite3_int64, int, void** p) {
    *p = nullptr;
    return SQLITE_OK;
}
int unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods METHODS = {3,        closeFile,  readFile,  writeFile, truncateFile, syncFile, fileSize,
                                    lockFile, unlockFile, reserved,  control,   sectorSize,   device,   shmMap,
                                    shmLock,  shmBarrier, shmUnmap,  fetch,     unfetch};

std::shared_ptr<Unsynced> unsyncedOf(const std::string& path, sqlite3_file* opened) {
    const std::lock_guard lock(filesMutex);
    auto& u = files[path];
    if (!u) {
        // The file as it is now is what the disk holds: this program has
        // written nothing to it yet.
        u = std::make_shared<Unsynced>();
        u->path = path + "-unsynced";
        u->log = ::open(u->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
        sqlite3_int64 size = 0;
        opened->pMethods->xFileSize(opened, &size);
        u->append(-1, size, nullptr);
    }
    return u;
}

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File& file = *reinterpret_cast<File*>(f);
    new (&file.unsynced) std::shared_ptr<Unsynced>();
    file.base.pMethods = nullptr;
    file.real = static_cast<sqlite3_file*>(sqlite3_malloc(os->szOsFile));
    if (!file.real) return SQLITE_NOMEM;
    std::memset(file.real, 0, static_cast<size_t>(os->szOsFile));
    const int r = os->xOpen(os, name, file.real, flags, outFlags);
    if (r != SQLITE_OK) {
        sqlite3_free(file.real);
        return r;
    }
    // Files of no name are temporary, gone with the program anyway.
    if (name) file.unsynced = unsyncedOf(name, file.real);
    file.base.pMethods = &METHODS;
    return SQLITE_OK;
}

int deleteFile(sqlite3_vfs*, const char* name, int syncDir) {
    {
        const std::lock_guard lock(filesMutex);
        if (const auto at = files.find(name); at != files.end()) {
            ::unlink((std::string(name) + "-unsynced").c_str());
            files.erase(at);
        }
    }
    return os->xDelete(os, name, syncDir);
}

int accessFile(sqlite3_vfs*, const char* name, int flags, int* out) { return os->xAccess(os, name, flags, out); }
int fullPath(sqlite3_vfs*, const char* name, int n, char* out) { return os->xFullPathname(os, name, n, out); }
int randomness(sqlite3_vfs*, int n, char* out) { return os->xRandomness(os, n, out); }
int sleepFor(sqlite3_vfs*, int micros) { return os->xSleep(os, micros); }
int now(sqlite3_vfs*, double* t) { return os->xCurrentTime(os, t); }
int lastError(sqlite3_vfs*, int n, char* out) { return os->xGetLastError(os, n, out); }
int nowInt64(sqlite3_vfs*, sqlite3_int64* t) { return os->xCurrentTimeInt64(os, t); }

__attribute__((constructor)) void install() {
    sqlite3_initialize();
    os = sqlite3_vfs_find(nullptr);
    if (!os) return;
    vfs = {};
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(File));
    vfs.mxPathname = os->mxPathname;
    vfs.zName = "power-cut";
    vfs.xOpen = openFile;
    vfs.xDelete = deleteFile;
    vfs.xAccess = accessFile;
    vfs.xFullPathname = fullPath;
    vfs.xRandomness = randomness;
    vfs.xSleep = sleepFor;
    vfs.xCurrentTime = now;
    vfs.xGetLastError = lastError;
    vfs.xCurrentTimeInt64 = nowInt64;
    sqlite3_vfs_register(&vfs, 1);
}

}  // namespace
