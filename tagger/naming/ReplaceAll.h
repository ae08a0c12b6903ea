#pragma once
#include <string>

namespace tagger {

// Replaces every occurrence of find in text, searched from the left without overlap and
// case-sensitive; text brought in by a replacement is not searched again. An empty find
// replaces nothing. Returns the number of occurrences replaced.
size_t ReplaceAll(std::u16string& text, const std::u16string& find, const std::u16string& replace);

} // namespace tagger
