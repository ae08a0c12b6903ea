#pragma once
#include <string>

namespace platform {

// The sentence a person reads about a failed file operation, by the kind of error, naming the
// file: "Access to /m/a.mp3 was denied.", "/m/a.mp3 was not found.", ...
std::u16string FileErrorMessage(int errorNumber, const std::u16string& path);

} // namespace platform
