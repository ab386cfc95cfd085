#include "app/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <streambuf>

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

// The file written beside `path`, to be renamed over it once complete.
std::string besidePath(const std::string& path) {
    const std::filesystem::path p(path);
    return (p.parent_path() / ("." + p.filename().string() + ".XXXXXX")).string();
}

int makeBeside(const std::string& path, std::string& made) {
    made = besidePath(path);
    const int fd = mkstemp(made.data());
    if (fd < 0) return -1;
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

}  // namespace

void OutputFaults::add(std::string line) {
    lines_.push_back(std::move(line));
    if (onFault) onFault(lines_.back());
}

// A stream buffer that writes only whole lines at a flush, and, when a write
// fails, cuts the file back to the last whole line it held and takes no more.
class OutputFile::Lines : public std::streambuf {
public:
    Lines(int fd, OutputFile& file) : fd_(fd), file_(file) {}
    ~Lines() override { close(); }

    void close() {
        writeOut(pending_.size());
        if (fd_ >= 0 && ::close(fd_) != 0 && !file_.failed_) file_.fail(errno);
        fd_ = -1;
    }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char one = traits_type::to_char_type(c);
            append(std::string_view(&one, 1));
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        append(std::string_view(s, static_cast<size_t>(n)));
        return n;
    }
    int sync() override {
        const size_t end = pending_.rfind('\n');
        if (end != std::string::npos) writeOut(end + 1);
        return 0;
    }

private:
    // A long run of text without a flush is written in whole lines as it grows.
    static constexpr size_t HELD = 1 << 16;

    void append(std::string_view s) {
        if (file_.failed_) return;
        pending_ += s;
        if (pending_.size() >= HELD) sync();
    }

    void writeOut(size_t size) {
        if (file_.failed_ || fd_ < 0) {
            pending_.clear();
            return;
        }
        if (const int error = writeAll(fd_, std::string_view(pending_).substr(0, size))) {
            // A part of a line may have gone out: a reader of the file sees whole lines only.
            [[maybe_unused]] const int cut = ftruncate(fd_, written_);
            pending_.clear();
            file_.fail(error);
            return;
        }
        written_ += static_cast<off_t>(size);
        pending_.erase(0, size);
    }

    int fd_;
    OutputFile& file_;
    std::string pending_;
    off_t written_ = 0;
};

OutputFile::OutputFile(std::string what, std::string path, When when, OutputFaults& faults)
    : what_(std::move(what)), path_(std::move(path)), faults_(faults) {
    const auto refuse = [&](int error) {
        throw std::runtime_error("cannot write " + what_ + " " + printable(path_) + ": " + reason(error));
    };
    if (when == When::duringTheGame) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) refuse(errno);
        lines_ = std::make_unique<Lines>(fd, *this);
        stream_ = std::make_unique<std::ostream>(lines_.get());
        return;
    }
    // A file already there that is no plain file (a device, a pipe) is
    // written into; anything else is replaced once the new one is complete.
    struct stat there{};
    const bool found = ::stat(path_.c_str(), &there) == 0;
    if (found && S_ISDIR(there.st_mode)) refuse(EISDIR);
    replace_ = !found || S_ISREG(there.st_mode);
    if (!replace_) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) refuse(errno);
        ::close(fd);
        return;
    }
    std::string made;
    const int fd = makeBeside(path_, made);
    if (fd < 0) refuse(errno);
    ::close(fd);
    ::unlink(made.c_str());
}

OutputFile::~OutputFile() { close(); }

std::ostream& OutputFile::stream() { return *stream_; }

void OutputFile::close() {
    if (!lines_) return;
    stream_->flush();
    lines_->close();
}

void OutputFile::fail(int error) {
    if (failed_) return;
    failed_ = true;
    faults_.add("cannot write " + what_ + " " + printable(path_) + ": " + reason(error));
}

void OutputFile::write(std::string_view bytes) {
    if (failed_) return;
    if (!replace_) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return fail(errno);
        if (const int error = writeAndClose(fd, bytes)) fail(error);
        return;
    }
    std::string made;
    const int fd = makeBeside(path_, made);
    if (fd < 0) return fail(errno);
    int error = writeAndClose(fd, bytes);
    if (!error && ::rename(made.c_str(), path_.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(made.c_str());
        fail(error);
    }
}

OutputFolder::OutputFolder(std::string what, std::string path, OutputFaults& faults)
    : what_(std::move(what)), path_(std::move(path)), faults_(faults) {
    std::error_code e;
    std::filesystem::create_directories(path_, e);
    if (e || !std::filesystem::is_directory(path_))
        throw std::runtime_error("cannot make " + what_ + " " + printable(path_) +
                                 (e ? ": " + reason(e.value()) : ": " + reason(ENOTDIR)));
}

std::string OutputFolder::write(const std::string& name, std::string_view bytes) {
    const std::string path = path_ + "/" + name;
    if (failed_) return path;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const int error = fd < 0 ? errno : writeAndClose(fd, bytes);
    if (error) {
        failed_ = true;
        faults_.add("cannot write into " + what_ + " " + printable(path_) + " (" + printable(name) + "): " + reason(error));
    }
    return path;
}
