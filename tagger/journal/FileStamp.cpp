/*
 * Builds a file's size-and-time stamp from stat data, either given or fetched by path, and can
 * write a stamp's modification time back onto a file.
 */
#include "tagger/journal/FileStamp.h"

#include <cerrno>
#include <fcntl.h>

namespace tagger {

FileStamp FileStamp::FromStatus(const struct stat& status) {
    return FileStamp{static_cast<uint64_t>(status.st_size),
                     static_cast<int64_t>(status.st_mtim.tv_sec),
                     static_cast<uint32_t>(status.st_mtim.tv_nsec)};
}

std::optional<FileStamp> FileStamp::Of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FromStatus(status);
}

int FileStamp::RestoreModificationTime(const std::string& path) const {
    struct timespec times[2] = {};
    // UTIME_OMIT in the first slot leaves the access time untouched, so only the second slot, the
    // modification time, is set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>(nanoseconds);
    // With flags 0, utimensat follows a symbolic link to its target. errno is read right after the
    // failed call, before anything else can overwrite it.
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? 0 : errno;
}

} // namespace tagger
