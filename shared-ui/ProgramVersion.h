#pragma once
#include <string>

namespace sharedui {

// The FileVersion string of the version block built into a program file (see
// SONO_VERSION_RESOURCE), through its first translation; empty when anything fails. Needs no
// window system, so console modes print it too.
std::string ProgramFileVersion(const std::string& programPath);

} // namespace sharedui
