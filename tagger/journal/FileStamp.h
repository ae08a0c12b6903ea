#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace tagger {

// What tells one state of a file from another without reading it: its size and its
// modification time to the nanosecond.
struct FileStamp {
    uint64_t size = 0;
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;

    bool operator==(const FileStamp&) const = default;

    static FileStamp FromStatus(const struct stat& status);
    // Nothing when the file cannot be reached.
    static std::optional<FileStamp> Of(const std::string& path);
    // Gives the file this modification time back; its access time stays. 0 or the errno.
    int RestoreModificationTime(const std::string& path) const;
};

} // namespace tagger
