/*
 * Helpers for file replacement: following a symbolic link to its final file, syncing a folder, and
 * finding a file's other hard links in its folder.
 */
#include "platform/FileSystemSteps.h"

#include "platform/RegularFile.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string ResolvedTarget(const std::string& path) {
    struct stat info {};
    // Only a path whose last entry is a link is resolved; any lstat or realpath failure returns
    // the path as given.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::vector<std::string> OtherNamesInFolder(const std::string& path, const struct stat& file) {
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const std::string own = slash == std::string::npos ? path : path.substr(slash + 1);
    std::vector<std::string> names;
    const int folderFd = OpenFolder(folder);
    DIR* entries = folderFd < 0 ? nullptr : ::fdopendir(folderFd);
    if (!entries) {
        if (folderFd >= 0)
            ::close(folderFd);
        return names;
    }
    while (const struct dirent* entry = ::readdir(entries)) {
        struct stat status {};
        // The entry's inode number is a cheap filter; fstatat confirms the device, since equal
        // inode numbers elsewhere are other files.
        if (entry->d_ino == file.st_ino && own != entry->d_name &&
            ::fstatat(::dirfd(entries), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            status.st_dev == file.st_dev && status.st_ino == file.st_ino)
            names.push_back(folder + "/" + entry->d_name);
    }
    ::closedir(entries);
    return names;
}

} // namespace platform
