#pragma once
#include "platform/Profile.h"
#include "tagger/commands/TrackList.h"

#include <optional>
#include <string>

namespace tagger {

// The commands that change the cells of the selected rows, in list order, with the progress
// window: tags from file names, files renamed from tags, renumbering and corrections. Each asks
// for its dialog first and does nothing when no row is selected or the dialog is cancelled.
// Changed rows get the modified mark; the tags are written by Save Tags.
class TagCommands {
  public:
    TagCommands(TrackList& list, platform::Profile& settings) : list_(list), settings_(settings) {}

    void FileNameToTag();
    // Renames the files; the first rename that fails ends the command with a message naming
    // the old file, and renames done before it stay. A rename never replaces another file.
    void FileRename();
    void RenumberTracks();
    void TagCorrections();

  private:
    // Renames one row's file; the message for the user when that failed.
    std::optional<std::u16string> RenameRow(int row, const QString& newName);

    TrackList& list_;
    platform::Profile& settings_;
};

} // namespace tagger
