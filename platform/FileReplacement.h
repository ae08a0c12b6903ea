#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace platform {

// Replaces a file with new content in one step: the new content goes to a temporary file
// beside the target (same folder, so the same file system), is synced, and is renamed over
// the target, which keeps its owner, permissions and extended attributes (its ACL among them).
// Until then the target is untouched. The temporary file has no name until the rename where
// the file system allows that, so a killed process leaves nothing behind; elsewhere it has a
// short hidden name, so any target name works. A replacement that does not get that far
// removes its temporary file; a killed one may leave a name (".tagwrite-" and eight letters)
// that the next replacement in that folder removes: each replacement holds a lock on its
// temporary file while it lives, so one that no one holds is abandoned. The target is held with an
// exclusive lock meanwhile, so that an analysis or another write cannot open it; a program that
// ignores the lock and changes the file meanwhile makes the replacement fail rather than lose its
// change.
class FileReplacement {
  public:
    explicit FileReplacement(const std::string& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Opens the target for reading and locks it. False when it is missing, no regular file,
    // read-only (no write permission bit, or no write access for this user), or held by
    // another process.
    bool OpenTarget();
    // Creates the temporary file. False when the folder refuses it.
    bool CreateTemporary();

    uint64_t TargetLength() const { return targetLength_; }
    // The path of the file written (a symbolic link followed) and its open descriptor, for
    // reading it through other means while it is held.
    const std::string& TargetPath() const { return target_; }
    int TargetDescriptor() const { return targetFd_; }
    // The temporary file's open descriptor, to read back what was written.
    int TemporaryDescriptor() const { return temporaryFd_; }
    // The target's status as it was opened: its size and times.
    const struct stat& TargetStatus() const { return opened_; }
    // Reads up to count bytes of the target from the offset; fewer only at its end. Throws
    // platform::FileError.
    size_t ReadTarget(uint64_t offset, void* buffer, size_t count) const;
    // Appends to the temporary file. Throws platform::FileError.
    void Write(std::string_view bytes);
    // The length of the temporary file. Throws platform::FileError.
    uint64_t WrittenLength() const;
    // Gives the temporary file the target's owner, permissions and extended attributes and
    // syncs it to the disk. Throws platform::FileError.
    void Finish();
    // Renames the finished temporary file over the target. False when the target's size,
    // modification or change time is no longer what it was when it was opened, or its path
    // names another file now, or the rename fails; the temporary file is then removed.
    bool Replace();

    // Removes the temporary files in the folder that replacements made and no replacement
    // holds any more (left by a killed process); returns how many. Errors are ignored.
    static size_t RemoveAbandonedTemporaryFiles(const std::string& folder);

  private:
    [[noreturn]] void Fail(const std::string& operation, const std::string& path) const;
    void RemoveTemporary();
    void CopyExtendedAttributes();
    bool TargetUnchanged() const;
    bool LinkTemporary();

    std::string target_;
    std::string temporary_;
    int targetFd_ = -1;
    int temporaryFd_ = -1;
    bool temporaryUnnamed_ = false;
    struct stat opened_ {};
    uint64_t targetLength_ = 0;
};

} // namespace platform
