#pragma once
#include <string>
#include <vector>

namespace tagger {

// The ".mp3" files of a folder (the extension in any letter case), folders left out, sorted by
// name without regard to case; none when the folder cannot be read. The empty folder is the
// process's current folder. The temporary files that killed tag writes left in it are removed.
class FolderListing {
  public:
    static std::vector<std::string> Mp3Files(const std::string& folder);
};

} // namespace tagger
