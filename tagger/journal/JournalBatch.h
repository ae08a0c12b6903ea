#pragma once
#include "tagger/journal/FileStamp.h"
#include "tagger/journal/JournalEntry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tagger {

// The journal's folder for one save: an entry per file, recorded and synced before the file is
// written, the file's stamp after the write once it succeeded, and a mark once it was undone.
class JournalBatch {
  public:
    // One entry as found in the folder. A record that is there but cannot be decoded is
    // damaged; an entry without a stamp after the save is a write that never finished.
    struct Item {
        std::string name;
        std::optional<JournalEntry> entry;
        std::optional<FileStamp> after;
        bool afterDamaged = false;
    };

    explicit JournalBatch(std::string folder);

    const std::string& Folder() const { return folder_; }
    // When the save began, in seconds since the epoch (from the folder's name).
    int64_t SavedAt() const;

    // Records the file as it is now and syncs the record before returning, so that the write
    // may begin. The entry's number, or nothing with the reason.
    std::optional<int> Record(const std::string& path, std::string& why);
    // Keeps the file's stamp after a successful write.
    bool Complete(int number, const FileStamp& after);
    // Forgets the entry of a file that was not written.
    void Discard(int number);
    // Removes the batch when no file of it was written.
    void Close();

    // Settles the entries of writes that never finished (the program was killed during the
    // save): the temporary files that they left beside their files are removed; a file that
    // now holds the new content gets its stamp after the save, one that is still as recorded
    // loses its entry. Returns how many entries it settled.
    size_t ResolveUnfinished();

    std::vector<Item> Items() const;
    // The number of files that were written (entries with a stamp after the save).
    size_t WrittenFiles() const;
    bool IsUndone() const;
    bool MarkUndone() const;
    uint64_t Bytes() const;
    void Remove() const;

  private:
    std::string PathOf(int number, const char* suffix) const;
    std::vector<std::string> Names() const;

    std::string folder_;
    int next_ = 1;
    int completed_ = 0;
};

} // namespace tagger
