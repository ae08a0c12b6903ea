#pragma once
#include <string>
#include <string_view>

namespace platform {

// File names are bytes and need not be valid UTF-8 (old Latin-1 archives). Inside the system
// paths are UTF-16, so every byte that is not part of valid UTF-8 becomes a lone surrogate
// U+DC80-U+DCFF on the way in and the same byte again on the way out: every name a folder
// listing gives opens again.
std::u16string PathToWide(std::string_view bytes);
std::string WideToPath(std::u16string_view path);
// A path as a person reads it: each byte that is not part of valid UTF-8 shows as U+FFFD.
std::u16string PathForDisplay(std::u16string_view path);

// The path as given when it exists, else without its double quotes: a quote is a legal name
// character here, while callers may still pass a quoted path.
std::u16string PathAsGivenOrUnquoted(std::u16string path);

} // namespace platform
