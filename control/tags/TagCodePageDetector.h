#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace control {

// A code page and how unlikely a file's 8-bit tag text is when read with it: the sum of the
// costs of its characters and of the shapes they form. Lower is likelier.
struct CodePageCost {
    uint32_t codePage;
    double cost;
};

struct DetectedCodePage {
    // The page to decode with: the detected one, or the fallback the caller gave.
    uint32_t codePage = 0;
    // True when the text shows that page clearly: it beats the fallback and every other
    // candidate by a wide margin. A file without 8-bit text shows nothing.
    bool clear = false;
};

// Finds the code page of a file's 8-bit tag text (ID3v1 fields, ID3v2 frames marked ISO-8859-1,
// APE items not marked UTF-8), all fields of one file judged together. A title is too short for
// a general detector's statistics, so each candidate page decodes the whole text and the
// decoding is judged as text: which scripts and alphabets it uses, whether its letters and
// characters are frequent ones, whether its words are shaped as words of one script are. The
// fallback page (the user's choice; 0 is the locale's page) keeps the file unless another page
// reads it clearly better, and the locale's own page is preferred among near equals.
class TagCodePageDetector {
  public:
    // The pages tried besides the fallback, all of them on the code page list: the Windows
    // pages of Europe, the Middle East and Asia, KOI8-R, and UTF-8 where the text is valid UTF-8.
    static const std::vector<uint32_t>& Candidates();

    // Every candidate with its cost for the texts, likeliest first. Priors for the fallback
    // and the locale's page are included. Empty when no text holds a byte above 0x7F.
    static std::vector<CodePageCost> Costs(const std::vector<std::string_view>& texts,
                                           uint32_t fallbackCodePage);
    // The page that the costs choose; the fallback when the evidence is weak.
    static DetectedCodePage Choose(const std::vector<CodePageCost>& costs,
                                   uint32_t fallbackCodePage);
    static DetectedCodePage Detect(const std::vector<std::string_view>& texts,
                                   uint32_t fallbackCodePage);

    // How much better a page must read than the fallback and than the runner-up to count as
    // clear.
    static constexpr double ClearMargin = 2.0;
};

} // namespace control
