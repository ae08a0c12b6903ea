#pragma once
#include <string>
#include <sys/stat.h>

namespace platform {

// Opens a path for the analysis or the tag writer: only a regular file. A FIFO, device or
// socket is refused without waiting for a peer (a FIFO named x.mp3 would block the open
// forever), a folder too. Returns the descriptor (close-on-exec) and fills info when given, or
// returns -1 with errno set. Paths longer than PATH_MAX open too.
int OpenRegularFile(const std::string& path, int flags, struct stat* info = nullptr);
// Opens a folder for reading its entries, however long its path; -1 with errno set.
int OpenFolder(const std::string& path);

} // namespace platform
