#pragma once
#include <string>
#include <sys/stat.h>

namespace platform {

// Opens a path for the analysis or the tag writer: only a regular file. A FIFO, device or
// socket is refused without waiting for a peer (a FIFO named x.mp3 would block the open
// forever), a folder too. Returns the descriptor (close-on-exec) and fills info when given, or
// returns -1 with errno set.
int OpenRegularFile(const std::string& path, int flags, struct stat* info = nullptr);

} // namespace platform
