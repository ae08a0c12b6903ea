#pragma once
#include "tagger/journal/JournalBatch.h"

#include <string>
#include <vector>

namespace tagger {

// Puts the files of a saved batch back as they were: the old tag bytes in front of the same
// audio, through the same atomic replacement as the tag writer, with the old modification
// time. A file is only touched when it is still exactly what the save left (size, time and
// audio digest); anything else is reported and left alone.
class BatchUndo {
  public:
    struct Report {
        std::vector<std::string> restored;
        // Changed since the save, or a save that never finished: left as they are.
        std::vector<std::string> changed;
        // No longer at their path (renamed, moved or deleted since the save).
        std::vector<std::string> missing;
        // Could not be written now (locked, read-only, a file error): worth another try.
        std::vector<std::string> failed;
        // Journal records that cannot be trusted, by their file in the journal.
        std::vector<std::string> damaged;
    };

    // Undoes the batch and marks it undone unless a file failed, so that another try takes
    // the same batch again.
    static Report Run(const JournalBatch& batch);

  private:
    enum class Outcome { Restored, Changed, Missing, Failed };
    static Outcome Restore(const JournalEntry& entry, const std::optional<FileStamp>& after);
};

} // namespace tagger
