#pragma once
#include "tagger/journal/JournalBatch.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tagger {

// The journal of saved batches that Undo Last Save draws on: a folder per save under
// $XDG_STATE_HOME/<company>/<program>/journal/ (~/.local/state when that is unset, the home
// from the password database when $HOME is unset), named
// after the time the save began. It keeps the newest batches up to a count and a total size;
// the newest batch stays whatever its size, so that the last save can always be undone.
class SaveJournal {
  public:
    static constexpr size_t KeptBatches = 20;
    static constexpr uint64_t KeptBytes = uint64_t{64} * 1024 * 1024;

    static std::string FolderFor(const std::string& company, const std::string& program);
    explicit SaveJournal(std::string folder);

    const std::string& Folder() const { return folder_; }
    // A new, empty batch folder, synced with the folders above it. Nothing with the reason
    // when it cannot be made, or when the journal's folder or one of the two above it is not
    // the user's own or is writable by others.
    std::optional<JournalBatch> BeginBatch(std::string& why) const;
    // The newest batch that was not undone yet.
    std::optional<JournalBatch> NewestToUndo() const;
    // Settles what saves that were killed left (see JournalBatch::ResolveUnfinished); a batch
    // in which nothing was written goes. Called when the program starts.
    void ResolveUnfinished() const;
    // Drops the oldest batches beyond the count and the size.
    void Prune() const;
    // Oldest first.
    std::vector<JournalBatch> Batches() const;

  private:
    std::string folder_;
};

} // namespace tagger
