#pragma once
#include "tagger/journal/JournalBatch.h"
#include "tagger/saving/SaveJob.h"

#include <functional>

namespace tagger {

// Writes the tag of one row of a save: recorded in the journal first when there is a batch,
// its old modification time given back afterwards when asked, its stamp after the write kept
// for Undo Last Save. Nothing that goes wrong ends the batch: every failure, an exception of
// any kind included, becomes the row's outcome.
class RowWriter {
  public:
    // The tag writer's call for the job; true when the file was rewritten.
    using TagWrite = std::function<bool(const SaveJob&)>;

    static SaveOutcome Write(const SaveJob& job, JournalBatch* batch, bool keepFileTime,
                             const TagWrite& write);

  private:
    struct Progress;
    static void WriteSteps(const SaveJob& job, JournalBatch* batch, bool keepFileTime,
                           const TagWrite& write, Progress& progress);
    static void AfterWrite(const SaveJob& job, JournalBatch* batch, bool keepFileTime,
                           Progress& progress);
};

} // namespace tagger
