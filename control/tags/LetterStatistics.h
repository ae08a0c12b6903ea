#pragma once
#include <cstddef>
#include <string_view>

namespace control {

// What is known about how often letters occur in names and titles, for telling a right
// decoding of short tag text from a wrong one. Costs are rough negative log-likelihoods: low
// for what real text is full of, high for what only a wrong decoding produces.
class LetterStatistics {
  public:
    // A lower-case Cyrillic letter by its frequency in Russian text; letters of the other
    // Cyrillic alphabets cost as a rare Russian letter does.
    static double CyrillicCost(char32_t lowerLetter);
    // A lower-case Greek letter by its frequency in Greek text.
    static double GreekCost(char32_t lowerLetter);
    // Whether a Han character is among the most frequent ones (simplified or traditional
    // form), a Hangul syllable among the most frequent Korean ones, a kanji among the most
    // frequent Japanese ones.
    static bool IsFrequentHan(char32_t character);
    static bool IsFrequentHangul(char32_t character);
    // The lower-case accented Latin letters of each language whose names fill record
    // collections. A decoding whose accented letters no single language uses is unlikely.
    static const std::u32string_view* LatinAlphabets(size_t& count);
};

} // namespace control
