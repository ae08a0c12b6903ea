#pragma once
#include <string>

namespace platform {

// Renames a file without ever replacing another: a new name that exists fails with EEXIST and
// both files stay as they were. Returns 0 or the errno of the failure.
int RenameWithoutReplacing(const std::string& from, const std::string& to);

} // namespace platform
