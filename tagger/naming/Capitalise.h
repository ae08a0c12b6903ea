#pragma once
#include <string>

namespace tagger {

// Upper-cases the first character of the text and the first character after each space that
// the search finds, stepping over one "(", "[", "/" or "\" there. The search for the next space
// starts behind the character that follows a space, so of two spaces in a row only the first
// counts. Only a to z are upper-cased; nothing is lowered. Sets changed when the result
// differs from the text.
std::u16string Capitalise(const std::u16string& text, bool& changed);

} // namespace tagger
