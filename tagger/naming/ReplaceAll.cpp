/*
 * Replaces in place every occurrence of one string in a text and counts them.
 */
#include "tagger/naming/ReplaceAll.h"

namespace tagger {

size_t ReplaceAll(std::u16string& text, const std::u16string& find, const std::u16string& replace) {
    if (find.empty())
        return 0;
    size_t count = 0;
    for (size_t at = text.find(find); at != std::u16string::npos;
         at = text.find(find, at + replace.size())) {
        text.replace(at, find.size(), replace);
        ++count;
    }
    return count;
}

} // namespace tagger
