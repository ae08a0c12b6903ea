#include "platform/RegularFile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// The system refuses paths of PATH_MAX bytes or more; deep folders still hold files. Such a
// path is opened in steps of less than PATH_MAX bytes, each relative to the folder before.
int OpenAnyLength(const std::string& path, int flags) {
    if (path.size() < PATH_MAX)
        return ::open(path.c_str(), flags);
    int folder = AT_FDCWD;
    size_t at = 0;
    while (path.size() - at >= PATH_MAX) {
        const size_t cut = path.rfind('/', at + PATH_MAX - 2);
        const int next = cut == std::string::npos || cut < at
                             ? -1
                             : ::openat(folder, path.substr(at, cut - at + 1).c_str(),
                                        O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int error = cut == std::string::npos || cut < at ? ENAMETOOLONG : errno;
        if (folder != AT_FDCWD)
            ::close(folder);
        if (next < 0) {
            errno = error;
            return -1;
        }
        folder = next;
        at = cut + 1;
    }
    const int fd = ::openat(folder, path.c_str() + at, flags);
    const int error = errno;
    ::close(folder);
    errno = error;
    return fd;
}

} // namespace

int OpenRegularFile(const std::string& path, int flags, struct stat* info) {
    // O_NONBLOCK keeps the open of a FIFO from waiting; on a regular file Linux ignores it, so
    // it need not be cleared again (that would cost a system call per file).
    const int fd = OpenAnyLength(path, flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened {};
    int error = EINVAL; // a FIFO, device or socket
    if (::fstat(fd, &opened) != 0) {
        error = errno;
    } else if (S_ISREG(opened.st_mode)) {
        if (info)
            *info = opened;
        return fd;
    } else if (S_ISDIR(opened.st_mode)) {
        error = EISDIR;
    }
    ::close(fd);
    errno = error;
    return -1;
}

int OpenFolder(const std::string& path) {
    return OpenAnyLength(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace platform
