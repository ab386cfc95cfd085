#include "app/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "pc/printable.h"

namespace {

// 0 when every byte is written, else the error.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

// 0 when every byte is written and the file closed, else the first error.
int writeAndClose(int fd, std::string_view bytes) {
    const int error = writeAll(fd, bytes);
    if (::close(fd) != 0 && !error) return errno;
    return error;
}

std::string reason(int error) { return std::strerror(error); }

// One file being written, as a signal handler sees it: set in the
// program's course, read by finishOutputsAtSignal().
struct SignalSlot {
    volatile sig_atomic_t state = 0;  // FREE, WRITING or FINISHED
    volatile sig_atomic_t failed = 0;
    int fd = -1;
    bool seekable = false;
    bool discard = false;      // written at the end: removed, as it is not yet complete
    volatile off_t whole = 0;  // the bytes of whole lines written
    char partial[PATH_MAX] = {};  // empty: written in place
    char target[PATH_MAX] = {};
    char ending[64] = {};
    volatile sig_atomic_t endingSize = 0;
};
constexpr sig_atomic_t FREE = 0, WRITING = 1, FINISHED = 2;
SignalSlot signalSlots[8];  // the files being written

// The lock files beside the files a run writes, as a signal handler sees
// them: it removes them once the files are finished.
struct HeldLock {
    volatile sig_atomic_t held = 0;
    char path[PATH_MAX] = {};
};
HeldLock heldLocks[8];

int takeSlot(int fd, bool seekable, bool discard, const std::string& partial, const std::string& target) {
    for (int k = 0; k < static_cast<int>(std::size(signalSlots)); ++k) {
        SignalSlot& p = signalSlots[k];
        if (p.state != FREE) continue;
        if (partial.size() >= sizeof p.partial || target.size() >= sizeof p.target) return -1;
        p.failed = 0;
        p.fd = fd;
        p.seekable = seekable;
        p.discard = discard;
        p.whole = 0;
        p.endingSize = 0;
        std::copy_n(partial.c_str(), partial.size() + 1, p.partial);
        std::copy_n(target.c_str(), target.size() + 1, p.target);
        p.state = WRITING;
        return k;
    }
    return -1;
}

// A signal waits while a file is finished in the program's course, so that
// the two never finish one file.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

// Where a path leads, link by link (the path itself when it is no link):
// 0, or the error.
int resolveLinks(const std::string& path, std::string& resolved) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            resolved = p;
            return 0;
        }
        char link[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), link, sizeof link);
        if (n < 0) return errno;
        if (static_cast<size_t>(n) == sizeof link) return ENAMETOOLONG;
        std::string next(link, static_cast<size_t>(n));
        if (next.front() != '/') {
            const size_t slash = p.rfind('/');
            if (slash != std::string::npos) next = p.substr(0, slash + 1) + next;
        }
        p = next;
    }
    return ELOOP;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// 0 when the user may make files in the folder, else why not.
int folderTakesFiles(const std::string& folder) {
    struct stat st{};
    if (::stat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// The file beside the target, made afresh: whatever had its name (a file
// left by a killed run of the same process number, a link) is removed first.
int makePartial(const std::string& partial, unsigned mode) {
    ::unlink(partial.c_str());
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 && mode != 0) ::fchmod(fd, static_cast<mode_t>(mode));
    return fd;
}

// The descriptor locked, or closed and -1 with errno (EWOULDBLOCK: another holds the lock).
int locked(int fd) {
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

// The lock on a file written beside its place: a file of its own beside it,
// NAME.lock, which no rename of NAME drops. It is made if need be, locked,
// and checked to be the one its name still leads to, since a run that ends
// removes it. The descriptor, or -1 and errno (EWOULDBLOCK: another holds it).
int lockBeside(const std::string& lock) {
    for (int tries = 0; tries < 100; ++tries) {
        const int fd = locked(::open(lock.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd < 0) return -1;
        struct stat held{}, named{};
        if (::fstat(fd, &held) == 0 && ::stat(lock.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// The lock on a file written in place, which is never renamed: the file's own.
int lockInPlace(const std::string& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = ::open(file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return locked(fd);
}

// In a sticky folder (as /tmp) only root, the folder's owner and the file's
// may rename over the file.
bool mayReplace(const struct stat& file, const std::string& folder) {
    struct stat dir{};
    if (::stat(folder.c_str(), &dir) != 0 || !(dir.st_mode & S_ISVTX)) return true;
    const uid_t me = ::geteuid();
    return me == 0 || file.st_uid == me || dir.st_uid == me;
}

std::string nameIn(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string canonical(const std::string& path) {
    if (path.empty()) return {};
    std::error_code e;
    return std::filesystem::weakly_canonical(path, e).string();
}

}  // namespace


// A sink that writes only whole lines at a flush, and, when a write fails,
// cuts the file back to the last whole line it held and takes no more.
class OutputFile::Lines final : public TextSink {
public:
    Lines(int fd, OutputFile& file, SignalSlot* slot) : fd_(fd), file_(file), atSignal_(slot) {}
    ~Lines() { close({}); }
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;

    // What is left, then the ending unless a write failed; the file closed.
    void close(std::string_view ending) {
        writeOut(unwritten_.size());
        if (!ending.empty() && !file_.failed_ && fd_ >= 0) {
            unwritten_ = ending;
            writeOut(unwritten_.size());
        }
        if (fd_ >= 0 && ::close(fd_) != 0 && !file_.failed_) file_.fail(errno);
        fd_ = -1;
    }

    void write(std::string_view s) override {
        if (file_.failed_) return;
        unwritten_ += s;
        if (unwritten_.size() >= HELD) flush();
    }
    void flush() override {
        const size_t end = unwritten_.rfind('\n');
        if (end != std::string::npos) writeOut(end + 1);
    }

private:
    // A long run of text without a flush is written in whole lines as it grows.
    static constexpr size_t HELD = 1 << 16;

    void writeOut(size_t size) {
        if (file_.failed_ || fd_ < 0) {
            unwritten_.clear();
            return;
        }
        if (const int error = writeAll(fd_, std::string_view(unwritten_).substr(0, size))) {
            // A part of a line may have gone out: a reader of the file sees whole lines only.
            [[maybe_unused]] const int cut = ftruncate(fd_, written_);
            unwritten_.clear();
            file_.fail(error);
            return;
        }
        written_ += static_cast<off_t>(size);
        if (atSignal_) atSignal_->whole = written_;
        unwritten_.erase(0, size);
    }

    int fd_;
    OutputFile& file_;
    SignalSlot* atSignal_;  // what a signal handler sees of it; none when there was no room
    std::string unwritten_;  // the text not yet written: at most a part line after a flush
    off_t written_ = 0;
};

void OutputFaults::add(std::string line) {
    lines_.push_back(std::move(line));
    if (onFault) onFault(lines_.back());
}

OutputFile::OutputFile(std::string what, std::string path, When when, OutputFaults& faults)
    : what_(std::move(what)), path_(std::move(path)), faults_(faults), when_(when) {
    const auto refuse = [&](int error) {
        throw std::runtime_error("cannot write " + what_ + " " + printable(path_) + ": " + reason(error));
    };
    // Through any links, as opening it would go (/dev/stdout, /proc/self/fd/1 included).
    struct stat there{};
    const bool found = ::stat(path_.c_str(), &there) == 0;
    if (!found && errno != ENOENT) refuse(errno);
    if (found && S_ISDIR(there.st_mode)) refuse(EISDIR);
    target_ = path_;
    if (found && !S_ISREG(there.st_mode)) {
        // A pipe is not opened here: a reader would take the open and close for the end.
        if (::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) refuse(errno);
        return;
    }
    if (const int error = resolveLinks(path_, target_)) refuse(error);
    // A file reached through /proc (/dev/stdout when it is a file) is one the
    // program already holds open, for whoever opened it: in place.
    if (target_ != path_ && (path_.starts_with("/dev/") || path_.starts_with("/proc/"))) {
        target_ = path_;
        return;
    }
    const int folder = folderTakesFiles(folderOf(target_));
    if (!found) {
        if (folder) refuse(folder);
    } else {
        // What the user could not overwrite is not replaced either.
        if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) refuse(errno);
        mode_ = there.st_mode & 07777;
        owner_ = static_cast<int>(there.st_uid);
        group_ = static_cast<int>(there.st_gid);
        plain_ = true;
        if (folder) return;  // a file the user may write in a folder that takes no new one: in place
        // Another's file in a sticky folder cannot be replaced: in place too.
        if (!mayReplace(there, folderOf(target_))) return;
    }
    plain_ = true;
    // Of this run alone: another run's, killed, stays as it was left.
    partial_ = target_ + "." + std::to_string(::getpid()) + ".partial";
    lock_ = target_ + ".lock";
    long longest = ::pathconf(folderOf(target_).c_str(), _PC_NAME_MAX);
    if (longest <= 0) longest = NAME_MAX;
    if (nameIn(partial_).size() > static_cast<size_t>(longest) || partial_.size() >= PATH_MAX)
        throw std::runtime_error("cannot write " + what_ + " " + printable(path_) +
                                 ": its temporary file's name would be too long");
}

OutputFile::~OutputFile() {
    close();
    release();
}

void OutputFile::hold() {
    if (!plain_ || lockFd_ >= 0) return;
    lockFd_ = partial_.empty() ? lockInPlace(target_) : lockBeside(lock_);
    if (lockFd_ < 0 && (errno == EWOULDBLOCK || errno == EAGAIN))
        throw std::runtime_error("another game is writing " + printable(path_));
    if (lockFd_ < 0) throw std::runtime_error("cannot write " + what_ + " " + printable(path_) + ": " + reason(errno));
    if (partial_.empty()) return;
    const SignalsHeld held;
    for (int k = 0; k < static_cast<int>(std::size(heldLocks)); ++k) {
        if (heldLocks[k].held) continue;
        std::copy_n(lock_.c_str(), lock_.size() + 1, heldLocks[k].path);
        heldLocks[k].held = 1;
        lockSlot_ = k;
        break;
    }
}

void OutputFile::release() {
    if (lockFd_ < 0) return;
    const SignalsHeld held;
    if (!partial_.empty()) ::unlink(lock_.c_str());
    ::close(lockFd_);
    lockFd_ = -1;
    if (lockSlot_ >= 0) heldLocks[lockSlot_].held = 0;
    lockSlot_ = -1;
}

std::string OutputFile::temporaryFile() const { return canonical(partial_); }

std::string OutputFile::lockFile() const { return partial_.empty() ? std::string() : canonical(lock_); }

int OutputFile::open() {
    // In place the file is there: opened without O_CREAT, which a sticky folder may refuse for another's file.
    if (partial_.empty()) return ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const int fd = makePartial(partial_, mode_);
    // Root writing another's file gives it back to its owner; for anyone else this changes nothing or fails.
    if (fd >= 0 && owner_ >= 0)
        [[maybe_unused]] const int kept = ::fchown(fd, static_cast<uid_t>(owner_), static_cast<gid_t>(group_));
    return fd;
}

void OutputFile::start() {
    const int fd = open();
    if (fd < 0) throw std::runtime_error("cannot write " + what_ + " " + printable(path_) + ": " + reason(errno));
    struct stat opened{};
    const bool seekable = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    slot_ = takeSlot(fd, seekable, false, partial_, target_);
    lines_ = std::make_unique<Lines>(fd, *this, slot_ >= 0 ? &signalSlots[slot_] : nullptr);
}

TextSink& OutputFile::sink() { return *lines_; }

void OutputFile::setEnding(std::string_view line) {
    ending_ = line;
    if (slot_ < 0) return;
    SignalSlot& p = signalSlots[slot_];
    p.endingSize = 0;
    const size_t size = std::min(line.size(), sizeof p.ending);
    std::copy_n(line.data(), size, p.ending);
    p.endingSize = static_cast<sig_atomic_t>(size);
}

void OutputFile::close() {
    if (!lines_) return;
    const SignalsHeld held;
    lines_->close(ending_);
    lines_.reset();
    if (!failed_ && !partial_.empty() && ::rename(partial_.c_str(), target_.c_str()) != 0) fail(errno);
    if (slot_ >= 0) signalSlots[slot_].state = FREE;
    slot_ = -1;
    release();
}

void OutputFile::abandon() {
    if (!lines_) return;
    const SignalsHeld held;
    failed_ = true;  // nothing more is written
    lines_.reset();
    if (!partial_.empty()) ::unlink(partial_.c_str());
    if (slot_ >= 0) signalSlots[slot_].state = FREE;
    slot_ = -1;
}

void OutputFile::fail(int error) {
    if (failed_) return;
    failed_ = true;
    if (slot_ >= 0) signalSlots[slot_].failed = 1;
    std::string line = "cannot write " + what_ + " " + printable(path_) + ": " + reason(error);
    // Beside the file, or beside the one its link leads to.
    if (when_ == When::duringTheGame && !partial_.empty()) line += "; what was written is in " + printable(partial_);
    faults_.add(std::move(line));
}

void OutputFile::write(std::string_view bytes) {
    if (failed_) return;
    const int fd = open();
    if (fd < 0) return fail(errno);
    if (partial_.empty()) {
        const int error = writeAndClose(fd, bytes);
        release();
        if (error) fail(error);
        return;
    }
    {
        const SignalsHeld held;
        slot_ = takeSlot(fd, true, true, partial_, target_);
    }
    int error = writeAndClose(fd, bytes);
    const SignalsHeld held;
    if (!error && ::rename(partial_.c_str(), target_.c_str()) != 0) error = errno;
    if (error) ::unlink(partial_.c_str());
    if (slot_ >= 0) signalSlots[slot_].state = FREE;
    slot_ = -1;
    release();
    if (error) fail(error);
}

std::string OutputFile::name() const { return what_ + " " + printable(path_); }

std::string OutputFile::plainFile() const { return plain_ ? canonical(target_) : std::string(); }

void finishOutputsAtSignal() {
    for (SignalSlot& p : signalSlots) {
        if (p.state != WRITING) continue;
        p.state = FINISHED;
        if (p.discard) {
            ::unlink(p.partial);
            continue;
        }
        if (p.failed) continue;
        const std::string_view ending(p.ending, static_cast<size_t>(p.endingSize));
        if (p.seekable) {
            // The signal may have come in the middle of a line.
            [[maybe_unused]] const int cut = ftruncate(p.fd, p.whole);
            lseek(p.fd, p.whole, SEEK_SET);
        }
        if (writeAll(p.fd, ending) == 0 && p.partial[0] != '\0') ::rename(p.partial, p.target);
    }
    // Then their lock files: the locks themselves end with the program.
    for (HeldLock& l : heldLocks)
        if (l.held) ::unlink(l.path);
}

OutputFolder::OutputFolder(std::string what, std::string path, OutputFaults& faults)
    : what_(std::move(what)), path_(std::move(path)), faults_(faults) {
    // The folder, or else the nearest folder above it that is there, must take new files.
    std::filesystem::path p(path_);
    std::error_code e;
    while (!std::filesystem::exists(std::filesystem::symlink_status(p, e)) && p.has_parent_path() && p != p.parent_path())
        p = p.parent_path();
    const std::string there = std::filesystem::exists(p, e) ? p.string() : ".";
    if (const int error = folderTakesFiles(there))
        throw std::runtime_error("cannot make " + what_ + " " + printable(path_) + ": " + reason(error));
}

void OutputFolder::start() {
    std::error_code e;
    std::filesystem::create_directories(path_, e);
    if (e || !std::filesystem::is_directory(path_))
        throw std::runtime_error("cannot make " + what_ + " " + printable(path_) +
                                 (e ? ": " + reason(e.value()) : ": " + reason(ENOTDIR)));
}

std::optional<std::string> OutputFolder::write(const std::string& name, std::string_view bytes) {
    if (failed_) return std::nullopt;
    const std::string path = path_ + "/" + name, partial = path + ".partial";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    int error = fd < 0 ? errno : writeAndClose(fd, bytes);
    if (!error && ::rename(partial.c_str(), path.c_str()) != 0) error = errno;
    if (!error) return path;
    if (fd >= 0) ::unlink(partial.c_str());
    failed_ = true;
    faults_.add("cannot write into " + what_ + " " + printable(path_) + " (" + printable(name) + "): " + reason(error));
    return std::nullopt;
}
