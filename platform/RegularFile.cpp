#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

int OpenRegularFile(const std::string& path, int flags, struct stat* info) {
    // O_NONBLOCK keeps the open of a FIFO from waiting; on a regular file Linux ignores it, so
    // it need not be cleared again (that would cost a system call per file).
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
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

} // namespace platform
