#pragma once

#include <string>

namespace platform {

// The file a replacement writes: a symbolic link is followed, so that replacing the file keeps
// the link.
std::string ResolvedTarget(const std::string& path);

// Makes a finished rename or a new entry survive a crash of the machine; errors are ignored,
// since the change itself has happened either way.
void SyncFolder(const std::string& folder);

} // namespace platform
