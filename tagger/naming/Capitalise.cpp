/*
 * Capitalises the start of each space-separated word in UTF-16 text, touching only ASCII a to z,
 * and reports through a flag whether anything changed.
 */
#include "tagger/naming/Capitalise.h"

namespace tagger {
namespace {

void UpperCaseAt(std::u16string& text, size_t position) {
    if (position < text.size() && text[position] >= u'a' && text[position] <= u'z')
        text[position] = static_cast<char16_t>(text[position] - u'a' + u'A');
}

bool IsOpening(char16_t c) {
    return c == u'(' || c == u'[' || c == u'/' || c == u'\\';
}

} // namespace

std::u16string Capitalise(const std::u16string& text, bool& changed) {
    std::u16string result = text;
    if (result.empty())
        return result;
    UpperCaseAt(result, 0);
    size_t word = 0;
    for (;;) {
        size_t space = result.find(u' ', word + 1);
        if (space == std::u16string::npos)
            break;
        word = space + 1;
        // For example, "x (y" has a space at 1; position 2 holds "(", so 3 is upper-cased, giving
        // "X (Y".
        if (word < result.size() && IsOpening(result[word]))
            ++word;
        UpperCaseAt(result, word);
    }
    if (result != text)
        changed = true;
    return result;
}

} // namespace tagger
