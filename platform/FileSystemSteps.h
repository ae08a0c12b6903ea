#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>

namespace platform {

// The file a replacement writes: a symbolic link is followed, so that replacing the file keeps
// the link.
std::string ResolvedTarget(const std::string& path);

// Makes a finished rename or a new entry survive a crash of the machine; errors are ignored,
// since the change itself has happened either way.
void SyncFolder(const std::string& folder);

// The other names of the file in its own folder (hard links to it), as paths; the file's status
// tells which file it is.
std::vector<std::string> OtherNamesInFolder(const std::string& path, const struct stat& file);

} // namespace platform
