/*
 * Keeps small shared text files whole under concurrent use. Update locks a companion ".name.lock"
 * file beside the target, reads the current content and lets the caller's Change compute the new
 * content. Only when that content differs does it call WriteReplacement, which writes, syncs and
 * renames a uniquely named temporary file over the target. Replace takes the same write path
 * without the lock, and KeepCopy hard-links the current file under a second name.
 */
#include "platform/AtomicTextFile.h"

#include "platform/FileSystemSteps.h"
#include "platform/RegularFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Closes a descriptor at the end of a scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Clears fd_ before closing so the destructor cannot close the number a second time. A
    // descriptor that is already closed counts as success.
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

// "/x/y" gives "/x", "/a" gives "/", and a bare name gives ".".
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The pid, a process-wide counter and a per-thread random number keep apart the temporary names of
// concurrent writers. If a name still collides, O_EXCL makes the open fail instead of sharing the
// file.
std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937 random{std::random_device{}()};
    return std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(random());
}

bool WriteAllBytes(int fd, const std::string& content) {
    size_t written = 0;
    while (written < content.size()) {
        // write may store fewer bytes than asked, so the loop resumes where it stopped; an
        // interrupted call is retried.
        ssize_t done = ::write(fd, content.data() + written, content.size() - written);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<size_t>(done);
    }
    return true;
}

bool LockExclusive(int fd) {
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

} // namespace

bool AtomicTextFile::ReadAll(int fd, std::string& content) {
    content.clear();
    char chunk[65536];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        content.append(chunk, static_cast<size_t>(got));
    }
}

std::optional<std::string> AtomicTextFile::Read(const std::string& path) {
    FileDescriptor fd(OpenRegularFile(path, O_RDONLY));
    if (fd.get() < 0)
        return std::nullopt;
    std::string content;
    if (!ReadAll(fd.get(), content))
        return std::nullopt;
    return content;
}

bool AtomicTextFile::CreateFolders(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    std::string parent = FolderOf(folder);
    if (parent != folder && !CreateFolders(parent))
        return false;
    // EEXIST covers another process creating the folder between the stat and the mkdir. The
    // recursion ends at "/" or ".", whose parent is themselves.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool AtomicTextFile::WriteReplacement(const std::string& path, const std::string& content,
                                      mode_t mode) {
    std::string folder = FolderOf(path);
    // The temporary file sits in the target's folder so that the rename stays within one file
    // system and replaces the target in one step.
    std::string temporary = folder + "/." + NameOf(path) + "." + UniqueSuffix() + ".tmp";
    FileDescriptor fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (fd.get() < 0)
        return false;
    struct stat old {};
    // Each step runs only if the previous one succeeded. An existing target passes its permission
    // bits to the temporary file; a new file keeps the mode given to open, less the umask.
    bool ok = (::stat(path.c_str(), &old) != 0 || ::fchmod(fd.get(), old.st_mode & 07777) == 0) &&
              WriteAllBytes(fd.get(), content) && ::fsync(fd.get()) == 0 && fd.Close() &&
              ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        // errno is saved around unlink so that Replace reports the step that failed.
        int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    // Make the rename itself durable.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return true;
}

bool AtomicTextFile::Update(const std::string& path, const Change& change, mode_t newFileMode) {
    std::string target = ResolvedTarget(path);
    std::string folder = FolderOf(target);
    if (!CreateFolders(folder))
        return false;
    std::string lockPath = folder + "/." + NameOf(target) + ".lock";
    // A separate lock file that is never renamed over. The flock is released when this descriptor
    // closes at return.
    FileDescriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0 || !LockExclusive(lock.get()))
        return false;

    std::string current;
    bool exists = false;
    FileDescriptor fd(OpenRegularFile(target, O_RDONLY));
    if (fd.get() >= 0) {
        if (!ReadAll(fd.get(), current))
            return false;
        exists = true;
    } else if (errno != ENOENT) {
        return false;
    }
    fd.Close();

    std::optional<std::string> replacement = change(exists ? &current : nullptr);
    // No new content, or the same content, leaves the file untouched and still counts as success.
    if (!replacement || (exists && *replacement == current))
        return true;
    return WriteReplacement(target, *replacement, newFileMode);
}

int AtomicTextFile::Replace(const std::string& path, const std::string& content,
                            mode_t newFileMode) {
    return WriteReplacement(ResolvedTarget(path), content, newFileMode) ? 0 : errno;
}

bool AtomicTextFile::KeepCopy(const std::string& path, const std::string& copyPath) {
    ::unlink(copyPath.c_str());
    return ::link(path.c_str(), copyPath.c_str()) == 0;
}

} // namespace platform
