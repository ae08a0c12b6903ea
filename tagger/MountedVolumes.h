#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tagger {

// The volumes a file manager shows, as the drives of the folder tree: "/" first, then every
// other mounted folder whose source is a real device under /dev/ and that can be read now,
// each once, in path order. Each is its mount point ending in "/".
class MountedVolumes {
  public:
    static std::vector<std::string> List();
    // The same from the text of /proc/self/mountinfo; `isReady` tells whether a mount point is
    // a folder that can be read now.
    static std::vector<std::string> FromMountInfo(std::string_view mountInfo,
                                                  bool (*isReady)(const std::string& mountPoint));
};

} // namespace tagger
