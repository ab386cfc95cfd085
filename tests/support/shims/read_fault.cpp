// An I/O error part-way through a file, for the tests: loaded with
// LD_PRELOAD, a read of a file whose name ends in ".eio" fails with EIO once
// KELVANO_READ_FAULT_AFTER bytes of it have been read.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool faulty(int fd) {
    char link[64], path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n < 4) return false;
    path[n] = '\0';
    return std::strcmp(path + n - 4, ".eio") == 0;
}

long delivered = 0;

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    using Read = ssize_t (*)(int, void*, size_t);
    static const Read real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    if (!faulty(fd)) return real(fd, buffer, count);
    const char* after = std::getenv("KELVANO_READ_FAULT_AFTER");
    const long limit = after ? std::atol(after) : 0;
    if (delivered >= limit) {
        errno = EIO;
        return -1;
    }
    const size_t room = static_cast<size_t>(limit - delivered);
    const ssize_t n = real(fd, buffer, count < room ? count : room);
    if (n > 0) delivered += n;
    return n;
}
