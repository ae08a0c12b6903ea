#include "platform/FileReplacement.h"

#include "platform/FileError.h"
#include "platform/FileSystemSteps.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

constexpr char TemporaryPrefix[] = ".tagwrite-";
constexpr size_t TemporaryPrefixLength = sizeof TemporaryPrefix - 1;
constexpr size_t UniqueLetters = 8;   // a name given to an unnamed file
constexpr size_t FallbackLetters = 6; // mkostemp's

// A short hidden name: the target's own name may leave no room for a longer one.
std::string UniqueName(const std::string& folder) {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof Letters - 2);
    std::string name = folder + "/" + TemporaryPrefix;
    for (size_t i = 0; i < UniqueLetters; ++i)
        name.push_back(Letters[pick(random)]);
    return name;
}

bool IsTemporaryName(std::string_view name) {
    const size_t letters = name.size() - std::min(name.size(), TemporaryPrefixLength);
    if (name.substr(0, TemporaryPrefixLength) != TemporaryPrefix ||
        (letters != UniqueLetters && letters != FallbackLetters))
        return false;
    for (char c : name.substr(TemporaryPrefixLength))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool SameFileStatus(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the entry when it is a temporary file that no replacement holds: its lock can be had.
bool RemoveIfAbandoned(int folderFd, const char* name) {
    const int fd = ::openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat opened {};
    struct stat named {};
    // Still the same file under the name once it is locked: no other cleaner took it meanwhile.
    const bool abandoned = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                           ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                           SameFileStatus(opened, named);
    const bool removed = abandoned && ::unlinkat(folderFd, name, 0) == 0;
    ::close(fd);
    return removed;
}

// The path through which an open file can be linked into a folder.
std::string SelfLink(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

constexpr char AccessAcl[] = "system.posix_acl_access";

// The names of a file's extended attributes; none where the file system has none.
std::vector<std::string> AttributeNames(int fd) {
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size <= 0)
            return {};
        std::string list(static_cast<size_t>(size), '\0');
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE)
            continue; // grew meanwhile
        if (got < 0)
            return {};
        list.resize(static_cast<size_t>(got));
        std::vector<std::string> names;
        for (size_t start = 0; start < list.size();) {
            const size_t end = list.find('\0', start);
            names.push_back(list.substr(start, end - start));
            start = end == std::string::npos ? list.size() : end + 1;
        }
        return names;
    }
}

void CloseQuietly(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return SameFileStatus(a, b);
}

} // namespace

FileReplacement::FileReplacement(const std::string& path) : target_(ResolvedTarget(path)) {}

FileReplacement::~FileReplacement() {
    RemoveTemporary();
    CloseQuietly(targetFd_);
}

void FileReplacement::Fail(const std::string& operation, const std::string& path) const {
    throw platform::FileError(errno, path, operation);
}

void FileReplacement::RemoveTemporary() {
    CloseQuietly(temporaryFd_);
    if (!temporary_.empty() && !temporaryUnnamed_)
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool FileReplacement::OpenTarget() {
    // Without blocking: opening a FIFO for reading would wait for a writer forever.
    targetFd_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (targetFd_ < 0)
        return false;
    struct stat opened {};
    if (::fstat(targetFd_, &opened) != 0 || !S_ISREG(opened.st_mode))
        return false;
    // Read-only as the user sees it: no write bit at all (which even root respects here), or
    // no write access for this user.
    if ((opened.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    if (::flock(targetFd_, LOCK_EX | LOCK_NB) != 0)
        return false;
    // Another writer may have replaced the file between our open and our lock.
    struct stat current {};
    if (::stat(target_.c_str(), &current) != 0 || !SameFile(opened, current))
        return false;
    opened_ = opened;
    targetLength_ = static_cast<uint64_t>(opened.st_size);
    return true;
}

bool FileReplacement::CreateTemporary() {
    const std::string folder = FolderOf(target_);
    // What killed writes left here goes before this one adds its own.
    RemoveAbandonedTemporaryFiles(folder);
    temporaryFd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // The unnamed file gets its name through /proc at the end: without /proc, a named one.
    // Locked for as long as this replacement lives, so that a name it gets later is never taken
    // for one that a killed process left.
    if (temporaryFd_ >= 0 && ::access(SelfLink(temporaryFd_).c_str(), F_OK) == 0 &&
        ::flock(temporaryFd_, LOCK_EX | LOCK_NB) == 0) {
        temporary_ = folder + "/(unnamed)";
        temporaryUnnamed_ = true;
        return true;
    }
    CloseQuietly(temporaryFd_);
    // A cleaner in another process may take a named file in the instant before it is locked:
    // then the name no longer names it, and another one is made.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/" + TemporaryPrefix + std::string(FallbackLetters, 'X');
        temporaryFd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (temporaryFd_ < 0)
            return false;
        struct stat opened {};
        struct stat named {};
        if (::flock(temporaryFd_, LOCK_EX | LOCK_NB) == 0 && ::fstat(temporaryFd_, &opened) == 0 &&
            ::stat(name.c_str(), &named) == 0 && SameFile(opened, named)) {
            temporary_ = name;
            return true;
        }
        CloseQuietly(temporaryFd_);
    }
    return false;
}

size_t FileReplacement::RemoveAbandonedTemporaryFiles(const std::string& folder) {
    const int folderFd = OpenFolder(folder);
    if (folderFd < 0)
        return 0;
    DIR* entries = ::fdopendir(folderFd);
    if (!entries) {
        ::close(folderFd);
        return 0;
    }
    std::vector<std::string> candidates;
    while (const struct dirent* entry = ::readdir(entries))
        if (IsTemporaryName(entry->d_name))
            candidates.emplace_back(entry->d_name);
    size_t removed = 0;
    for (const std::string& name : candidates)
        if (RemoveIfAbandoned(::dirfd(entries), name.c_str()))
            ++removed;
    if (removed > 0)
        SyncFolder(folder);
    ::closedir(entries);
    return removed;
}

size_t FileReplacement::ReadTarget(uint64_t offset, void* buffer, size_t count) const {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(targetFd_, static_cast<char*>(buffer) + done, count - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail("Reading", target_);
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

void FileReplacement::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(temporaryFd_, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            Fail("Writing", temporary_);
        bytes.remove_prefix(static_cast<size_t>(done));
    }
}

uint64_t FileReplacement::WrittenLength() const {
    struct stat info {};
    if (::fstat(temporaryFd_, &info) != 0)
        Fail("Measuring", temporary_);
    return static_cast<uint64_t>(info.st_size);
}

void FileReplacement::CopyExtendedAttributes() {
    std::string value;
    bool hasAccessAcl = false;
    for (const std::string& name : AttributeNames(targetFd_)) {
        ssize_t size = -1;
        do { // the value may grow between the two calls
            const ssize_t needed = ::fgetxattr(targetFd_, name.c_str(), nullptr, 0);
            if (needed < 0)
                break;
            value.resize(static_cast<size_t>(needed));
            size = ::fgetxattr(targetFd_, name.c_str(), value.data(), value.size());
        } while (size < 0 && errno == ERANGE);
        if (size < 0 && errno == ENODATA)
            continue; // removed meanwhile
        if (size < 0)
            Fail("Reading the attributes of", target_);
        if (::fsetxattr(temporaryFd_, name.c_str(), value.data(), static_cast<size_t>(size), 0) !=
            0)
            Fail("Setting the attributes of", temporary_);
        hasAccessAcl = hasAccessAcl || name == AccessAcl;
    }
    // A default ACL of the folder gave the new file an ACL that the target does not have.
    if (!hasAccessAcl && ::fremovexattr(temporaryFd_, AccessAcl) != 0 && errno != ENODATA &&
        errno != ENOTSUP)
        Fail("Setting the attributes of", temporary_);
}

void FileReplacement::Finish() {
    // Only root can hand a file to another owner; everyone else keeps the target's group
    // where the system allows it and its own ownership otherwise.
    if (::fchown(temporaryFd_, opened_.st_uid, opened_.st_gid) != 0)
        static_cast<void>(::fchown(temporaryFd_, static_cast<uid_t>(-1), opened_.st_gid) == 0);
    CopyExtendedAttributes();
    // After the ACL: the mode's group bits are the ACL's mask, which this leaves as it is.
    if (::fchmod(temporaryFd_, opened_.st_mode & 07777) != 0)
        Fail("Setting the permissions of", temporary_);
    if (::fsync(temporaryFd_) != 0)
        Fail("Syncing", temporary_);
}

// Another program may have written to the file without asking for its lock: an append or an
// edit in place changes its size or times, a replacement the file that its path names.
bool FileReplacement::TargetUnchanged() const {
    struct stat now {};
    struct stat named {};
    return ::fstat(targetFd_, &now) == 0 && now.st_size == opened_.st_size &&
           SameTime(now.st_mtim, opened_.st_mtim) && SameTime(now.st_ctim, opened_.st_ctim) &&
           ::stat(target_.c_str(), &named) == 0 && SameFile(named, opened_);
}

// Gives the unnamed temporary file a name for the rename.
bool FileReplacement::LinkTemporary() {
    const std::string folder = FolderOf(target_);
    const std::string self = SelfLink(temporaryFd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = UniqueName(folder);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = name;
            temporaryUnnamed_ = false;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool FileReplacement::Replace() {
    if (!TargetUnchanged() || (temporaryUnnamed_ && !LinkTemporary())) {
        RemoveTemporary();
        return false;
    }
    // The rename follows the link at once: a kill between the two is the only moment that
    // leaves a name behind, and then it names the whole new file.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        RemoveTemporary();
        return false;
    }
    temporary_.clear();
    // The data was synced before; a late close error cannot take back what is in place.
    CloseQuietly(temporaryFd_);
    SyncFolder(FolderOf(target_));
    return true;
}

} // namespace platform
