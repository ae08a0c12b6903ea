/*
 * Ranks candidate code pages for a set of tag texts by decoding every text in each page and adding
 * up character costs, costs of neighbouring characters inside a word, and whole-word costs, lower
 * meaning likelier. Costs keeps only texts holding a byte of 0x80 or above, drops a page as soon
 * as one text fails to decode in it, takes priors off the fallback and locale pages and sorts the
 * rest ascending. Choose reports a page other than the fallback only when it is ClearMargin ahead
 * of the fallback, and marks its answer clear when it is also ClearMargin ahead of the runner-up.
 * Within one page a LatinFit gathers the accented letters of all texts before any cost is summed,
 * so every field is judged against the same alphabet.
 */
#include "control/tags/TagCodePageDetector.h"

#include "control/tags/LetterStatistics.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

namespace control {
namespace {

// Costs of single characters.
constexpr double InvalidCost = 15;       // undefined byte, control character, private use
// Printable ASCII costs nothing in CharacterCost, so only the characters that tell pages apart add
// to a page's sum.
constexpr double FittingLatinCost = 1.5; // an accented letter of the text's language
constexpr double StrayLatinCost = 6;     // an accented letter no language of the rest uses
constexpr double ScriptLetterCost = 1.3; // Greek, Hebrew, Arabic, Thai letters
constexpr double FrequentCjkCost = 1.2;  // frequent Han character or Hangul syllable
constexpr double CommonCjkCost = 3.0;    // in the common part of the page's character set
constexpr double RareCjkCost = 6.0;      // in the extensions and rare parts
constexpr double KanaCost = 1.0;
constexpr double HalfwidthKanaCost = 4.0;
constexpr double CommonSymbolCost = 1.5; // quotes, dashes, ©, «», °
constexpr double SymbolCost = 5;
constexpr double OtherScriptCost = 6; // letters of scripts no candidate is for
constexpr double MarkCost = 1.0;
// Charged once per pair of neighbouring words in one text whose scripts differ, when either word
// has a character beyond ASCII.
constexpr double WordScriptChangeCost = 2; // words of two scripts side by side in one field
// Also charged for a Thai leading vowel with no consonant after it.
constexpr double StrayMarkCost = 8;        // a combining mark on nothing of its script
// Costs of shapes.
constexpr double ScriptChangeCost = 5; // two scripts inside one word
// Charged only when one of the two characters is beyond ASCII, so an ASCII word with an inner
// capital costs nothing.
constexpr double CaseChangeCost = 3;   // lower case followed by upper case inside a word
// Charged for each non-ASCII Latin letter whose predecessor is one too: two in a row cost it once,
// three twice.
constexpr double AccentRunCost = 2;    // an accented Latin letter after another
constexpr double SymbolInWordCost = 4;
// Also charged for ь, ъ or ы at the start of a word.
constexpr double CyrillicShapeCost = 3.5; // ь after a vowel, й after a consonant, word on ы
// Charged for ς anywhere but a word's end, and for σ ending a word of two or more characters.
constexpr double MisplacedSigmaCost = 4;
constexpr double GreekAccentCost = 3; // a Greek word without its one accent
// Priors.
constexpr double FallbackPrior = 1.0;
// Costs subtracts both priors independently, so a page that is fallback and locale at once gains
// 1.5.
constexpr double LocalePrior = 0.5;

// Tried in this order; the stable sort in Costs keeps this order among equal costs, so on a tie
// 1252 ranks first and an appended fallback last.
const std::vector<uint32_t> CandidatePages = {1252, 1250, 1251, 1253, 1254, 1255,  1256, 1257,
                                              874,  932,  936,  949,  950,  20866, 65001};

// Only these pages get byte facts from WithBytes; every other candidate is judged on its
// characters alone.
bool IsMultiByte(uint32_t page) {
    return page == 932 || page == 936 || page == 949 || page == 950;
}

// One decoded character with the bytes that made it, where a multi-byte page's bytes line up.
struct DecodedChar {
    char32_t code;
    // Zero for single-byte pages and when the bytes did not line up; trail is also zero for a
    // one-byte character of a multi-byte page. CjkCost treats a zero lead as rare.
    uint8_t lead = 0;
    uint8_t trail = 0;
};

// Only the lead ranges are checked: 932 has two, the other multi-byte pages one; the trail byte is
// taken as it comes.
bool IsLeadByte(uint32_t page, uint8_t byte) {
    if (page == 932)
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    return byte >= 0x81 && byte <= 0xFE;
}

// Joins each surrogate pair into one code point; a surrogate without its partner is kept as its
// own unit.
std::vector<char32_t> CodePoints(const std::u16string& text) {
    std::vector<char32_t> points;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (U16_IS_LEAD(unit) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
            points.push_back(static_cast<char32_t>(U16_GET_SUPPLEMENTARY(unit, text[i + 1])));
            ++i;
        } else {
            points.push_back(unit);
        }
    }
    return points;
}

// For UTF-8 any U+FFFD in the result rejects the text, even one the bytes spell out; for other
// pages only a thrown ConversionError does. Either way PageCost then drops the whole page.
std::optional<std::u16string> Decode(std::string_view bytes, uint32_t page) {
    if (page == platform::CP_UTF8) {
        std::u16string text = platform::Utf8ToUtf16(bytes);
        if (text.find(u'\uFFFD') != std::u16string::npos)
            return std::nullopt; // not UTF-8: no candidate at all
        return text;
    }
    try {
        return platform::DecodeCodePage(bytes, page);
    } catch (const platform::ConversionError&) {
        return std::nullopt;
    }
}

// Walks the bytes taking one character per lead-and-trail pair or per other byte; e.g. 936 bytes
// B0 A1 41 give two steps for two characters, so each gets its bytes.
std::vector<DecodedChar> WithBytes(std::string_view bytes, uint32_t page,
                                   const std::vector<char32_t>& points) {
    std::vector<DecodedChar> chars;
    chars.reserve(points.size());
    for (char32_t point : points)
        chars.push_back({point});
    if (!IsMultiByte(page))
        return chars;
    std::vector<DecodedChar> lined;
    size_t at = 0;
    for (size_t i = 0; i < bytes.size(); ++at) {
        const auto lead = static_cast<uint8_t>(bytes[i]);
        if (at >= chars.size())
            return chars; // the units do not line up (invalid bytes): no byte facts
        // A lead byte at the very end of the text counts as a single byte.
        if (IsLeadByte(page, lead) && i + 1 < bytes.size()) {
            lined.push_back({chars[at].code, lead, static_cast<uint8_t>(bytes[i + 1])});
            i += 2;
        } else {
            lined.push_back({chars[at].code, lead, 0});
            ++i;
        }
    }
    // Byte facts survive only when the walk yields exactly as many characters as the decoder did.
    return at == chars.size() ? lined : chars;
}

// CJ joins Han, hiragana and katakana; None stands for ICU's Common and Inherited scripts, such as
// digits, punctuation and generic marks.
enum class Script { None, Latin, Cyrillic, Greek, Hebrew, Arabic, Thai, CJ, Hangul, Other };

Script ScriptOf(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    switch (uscript_getScript(static_cast<UChar32>(c), &status)) {
    case USCRIPT_LATIN:
        return Script::Latin;
    case USCRIPT_CYRILLIC:
        return Script::Cyrillic;
    case USCRIPT_GREEK:
        return Script::Greek;
    case USCRIPT_HEBREW:
        return Script::Hebrew;
    case USCRIPT_ARABIC:
        return Script::Arabic;
    case USCRIPT_THAI:
        return Script::Thai;
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
        return Script::CJ;
    case USCRIPT_HANGUL:
        return Script::Hangul;
    case USCRIPT_COMMON:
    case USCRIPT_INHERITED:
        return Script::None;
    default:
        return Script::Other;
    }
}

// Replacement character, C0 and C1 controls, DEL, private use in the basic plane, and any code
// point ICU has unassigned.
bool IsInvalid(char32_t c) {
    return c == 0xFFFD || c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF) ||
           u_charType(static_cast<UChar32>(c)) == U_UNASSIGNED;
}

// Letters and combining marks only, so digits, apostrophes and spaces end a word.
bool IsWordPart(char32_t c) {
    return u_isalpha(static_cast<UChar32>(c)) ||
           u_charType(static_cast<UChar32>(c)) == U_NON_SPACING_MARK ||
           u_charType(static_cast<UChar32>(c)) == U_COMBINING_SPACING_MARK;
}

bool IsCommonSymbol(char32_t c) {
    static constexpr std::u32string_view Common =
        U"\u00A0©®°«»·–—‘’‚“”„…•´¡¿™€×½¼¾²³ºª№№、。・「」『』【】〜～　";
    return Common.find(c) != std::u32string_view::npos;
}

char32_t Lower(char32_t c) {
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

bool IsCyrillicVowel(char32_t lower) {
    return std::u32string_view(U"аеёиоуыэюяіїє").find(lower) != std::u32string_view::npos;
}

// The accented Latin letters of all texts fit one language's alphabet, or some stray.
class LatinFit {
  public:
    void Add(char32_t lower) { letters_.insert(lower); }
    // After all letters are in: the alphabet that leaves the fewest out.
    void Settle() {
        // fewestOut starts above any possible count, so the first alphabet is always taken at
        // least once; with no letters it leaves none out and wins.
        size_t count = 0;
        const std::u32string_view* alphabets = LetterStatistics::LatinAlphabets(count);
        size_t fewestOut = letters_.size() + 1;
        for (size_t i = 0; i < count; ++i) {
            size_t out = 0;
            for (char32_t letter : letters_)
                out += alphabets[i].find(letter) == std::u32string_view::npos ? 1u : 0u;
            // Strictly fewer: ties keep the earlier alphabet. Letters {é, ñ} leave ñ out of French
            // (1) and nothing out of Spanish (0), so Spanish wins.
            if (out < fewestOut) {
                fewestOut = out;
                best_ = alphabets[i];
            }
        }
    }
    // Before Settle best_ is empty and nothing fits; PageCost settles before costing.
    bool Fits(char32_t lower) const { return best_.find(lower) != std::u32string_view::npos; }

  private:
    std::set<char32_t> letters_;
    std::u32string_view best_;
};

// Letters that real words have only in some places; elsewhere they are what another page's
// letter becomes in 1252 and fit no alphabet (or only the one that has them there).
constexpr char32_t ThornInsideWord = 0x10FFF0;    // Icelandic þ begins words; Turkish ş is þ
// LatinKey returns these codes in place of the letter in the place named, so they fit only an
// alphabet listing them; of the tables only Estonian lists 0x10FFF2.
constexpr char32_t StrayOe = 0x10FFF1;            // French œ comes before u, i, e; Polish ś is œ
constexpr char32_t OTildeInsideWord = 0x10FFF2;   // Portuguese õ ends words (õe, ões); ő is õ
constexpr char32_t AshAfterVowelAtEnd = 0x10FFF3; // -ić is -iæ in 1252
constexpr char32_t TCedillaBeforeConsonant = 0x10FFF4; // Romanian ţ comes before vowels

bool IsLatinVowel(char32_t lower) {
    return std::u32string_view(U"aeiouyăâîáéíóúàèìòùäëïöüy").find(lower) !=
           std::u32string_view::npos;
}

// Gives the key a letter is judged by in both LatinFit passes; neighbours are lowered and a
// missing neighbour reads as 0.
char32_t LatinKey(const std::vector<DecodedChar>& chars, size_t i) {
    const char32_t lower = Lower(chars[i].code);
    const char32_t before = i > 0 ? Lower(chars[i - 1].code) : 0;
    const char32_t after = i + 1 < chars.size() ? Lower(chars[i + 1].code) : 0;
    const bool letterBefore = i > 0 && IsWordPart(chars[i - 1].code);
    const bool letterAfter = i + 1 < chars.size() && IsWordPart(chars[i + 1].code);
    if (lower == U'þ' && letterBefore)
        return ThornInsideWord;
    // œ before u, i or e keeps its key; anywhere else, end of text included, it becomes StrayOe,
    // as in "œ " but not "œu".
    if (lower == U'œ' && std::u32string_view(U"uie").find(after) == std::u32string_view::npos)
        return StrayOe;
    if (lower == U'õ' && letterAfter && after != U'e' && after != U's')
        return OTildeInsideWord;
    if (lower == U'ţ' && letterAfter && !IsLatinVowel(after))
        return TCedillaBeforeConsonant;
    // Only the plain vowels a, e, i, o, u count: "iæ" ending a word gives AshAfterVowelAtEnd, "ýæ"
    // keeps æ.
    if (lower == U'æ' && !letterAfter &&
        std::u32string_view(U"aeiou").find(before) != std::u32string_view::npos)
        return AshAfterVowelAtEnd;
    return lower;
}

bool IsNonAsciiLatinLetter(char32_t c) {
    return c >= 0x80 && ScriptOf(c) == Script::Latin && u_isalpha(static_cast<UChar32>(c));
}

bool IsThaiToneMark(char32_t c) {
    return c >= 0x0E48 && c <= 0x0E4B;
}

bool IsThaiConsonant(char32_t c) {
    return c >= 0x0E01 && c <= 0x0E2E;
}

// A combining mark sits on a letter of its own script; only a Thai tone mark may sit on a
// vowel sign that sits on a consonant.
bool IsMarkOnLetter(const std::vector<DecodedChar>& chars, size_t i, Script script) {
    // A mark at the start of a text has nothing to sit on.
    if (i == 0)
        return false;
    const char32_t before = chars[i - 1].code;
    // Thai: any mark on a consonant fits; a tone mark also fits on a non-spacing vowel sign that
    // sits on a consonant, but not on another tone mark.
    if (script == Script::Thai) {
        if (IsThaiConsonant(before))
            return true;
        return IsThaiToneMark(chars[i].code) && i >= 2 && !IsThaiToneMark(before) &&
               u_charType(static_cast<UChar32>(before)) == U_NON_SPACING_MARK &&
               IsThaiConsonant(chars[i - 2].code);
    }
    return u_isalpha(static_cast<UChar32>(before)) && ScriptOf(before) == script;
}

// Thai vowels written before their consonant (เ แ โ ใ ไ) need one after them.
double ThaiLeadingVowelCost(const std::vector<DecodedChar>& chars, size_t i) {
    const char32_t c = chars[i].code;
    // Characters outside these leading vowels cost nothing here; a leading vowel at the end of the
    // text has no consonant after it and costs StrayMarkCost.
    if (c < 0x0E40 || c > 0x0E44)
        return 0;
    const bool consonantAfter = i + 1 < chars.size() && IsThaiConsonant(chars[i + 1].code);
    return consonantAfter ? 0 : StrayMarkCost;
}

double CjkCost(const DecodedChar& c, uint32_t page, Script script) {
    const uint8_t lead = c.lead;
    const uint8_t trail = c.trail;
    // Hangul costs FrequentCjkCost or CommonCjkCost only in 949 with lead 0xB0–0xC8 and trail 0xA1
    // or above; in any other page, or without byte facts, it is rare.
    if (script == Script::Hangul) {
        if (page == 949 && lead >= 0xB0 && lead <= 0xC8 && trail >= 0xA1)
            return LetterStatistics::IsFrequentHangul(c.code) ? FrequentCjkCost : CommonCjkCost;
        return RareCjkCost;
    }
    // Kana are cheap only in 932; halfwidth katakana cost the same in every page.
    if (c.code >= 0x3040 && c.code <= 0x30FF)
        return page == 932 ? KanaCost : RareCjkCost;
    if (c.code >= 0xFF61 && c.code <= 0xFF9F)
        return HalfwidthKanaCost;
    // Han counts as common only inside each page's lead ranges below (and trail range for 936);
    // 949 has none, so its Han, like any character with a zero lead, costs RareCjkCost.
    bool common = false;
    switch (page) {
    case 932:
        common = lead >= 0x88 && lead <= 0x98;
        break;
    case 936:
        common = lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1;
        break;
    case 950:
        common = lead >= 0xA4 && lead <= 0xC6;
        break;
    default:
        break;
    }
    if (!common)
        return RareCjkCost;
    return LetterStatistics::IsFrequentHan(c.code) ? FrequentCjkCost : CommonCjkCost;
}

double CharacterCost(const std::vector<DecodedChar>& chars, size_t i, uint32_t page,
                     const LatinFit& latin) {
    const char32_t c = chars[i].code;
    // ASCII is settled first: controls and DEL are invalid, every other ASCII character costs
    // nothing.
    if (c < 0x80)
        return c < 0x20 || c == 0x7F ? InvalidCost : 0;
    if (IsInvalid(c))
        return InvalidCost;
    const auto type = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
    const Script script = ScriptOf(c);
    if (type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK) {
        return IsMarkOnLetter(chars, i, script) ? MarkCost : StrayMarkCost;
    }
    // Non-letters beyond ASCII, digits and punctuation included, are symbols.
    if (!u_isalpha(static_cast<UChar32>(c)))
        return IsCommonSymbol(c) ? CommonSymbolCost : SymbolCost;
    switch (script) {
    case Script::Latin:
        // Judged by the same key LatinFit was filled with, so a letter in a telling place fits
        // only the alphabet listing that key.
        return latin.Fits(LatinKey(chars, i)) ? FittingLatinCost : StrayLatinCost;
    case Script::Cyrillic:
        return LetterStatistics::CyrillicCost(Lower(c));
    case Script::Greek:
        return LetterStatistics::GreekCost(Lower(c));
    case Script::Hebrew:
    case Script::Arabic:
    case Script::Thai:
        return ScriptLetterCost;
    case Script::CJ:
    case Script::Hangul:
        return CjkCost(chars[i], page, script);
    default:
        return OtherScriptCost;
    }
}

// ASCII letters are Latin and other ASCII is None, so digits and punctuation never count as a
// script change.
Script LetterScript(char32_t c) {
    return c < 0x80 ? (u_isalpha(static_cast<UChar32>(c)) ? Script::Latin : Script::None)
                    : ScriptOf(c);
}

// A symbol stuck to a letter: only quotes, apostrophes and marks such as ™ stand so.
double AttachedSymbolCost(const std::vector<DecodedChar>& chars, size_t i) {
    // Either may touch letters on both sides, Opening may precede a letter, Closing may follow
    // one; each other side that touches a letter adds SymbolInWordCost, so "a•b" costs 8 and "a™"
    // nothing.
    static constexpr std::u32string_view Either = U"’‘´·";
    static constexpr std::u32string_view Opening = U"¿¡„«‚“";
    static constexpr std::u32string_view Closing = U"”»…™®©";
    const char32_t c = chars[i].code;
    const bool letterBefore = i > 0 && u_isalpha(static_cast<UChar32>(chars[i - 1].code));
    const bool letterAfter =
        i + 1 < chars.size() && u_isalpha(static_cast<UChar32>(chars[i + 1].code));
    const bool either = Either.find(c) != std::u32string_view::npos;
    double cost = 0;
    if (letterBefore && !either && Closing.find(c) == std::u32string_view::npos)
        cost += SymbolInWordCost;
    if (letterAfter && !either && Opening.find(c) == std::u32string_view::npos)
        cost += SymbolInWordCost;
    return cost;
}

// Costs of what neighbouring characters inside one word say.
double ShapeCost(const std::vector<DecodedChar>& chars, size_t i) {
    const char32_t c = chars[i].code;
    // Word edges use IsWordPart, so a letter after an apostrophe or digit starts a new word here.
    const bool wordStart = i == 0 || !IsWordPart(chars[i - 1].code);
    const bool wordEnd = i + 1 == chars.size() || !IsWordPart(chars[i + 1].code);
    double cost = 0;
    if (!wordStart) {
        const char32_t before = chars[i - 1].code;
        const Script a = LetterScript(before);
        const Script b = LetterScript(c);
        // Needs a character beyond ASCII and two known scripts, e.g. a Latin letter directly
        // followed by a Cyrillic one costs 5; marks, as None, never do.
        if ((c >= 0x80 || before >= 0x80) && a != Script::None && b != Script::None && a != b)
            cost += ScriptChangeCost;
        if ((c >= 0x80 || before >= 0x80) && u_isupper(static_cast<UChar32>(c)) &&
            u_islower(static_cast<UChar32>(before)))
            cost += CaseChangeCost;
        if (IsNonAsciiLatinLetter(c) && IsNonAsciiLatinLetter(before))
            cost += AccentRunCost;
        if (b == Script::Cyrillic) {
            const char32_t lower = Lower(c);
            const char32_t lowerBefore = Lower(before);
            // ь or ъ after a vowel costs 3.5, as does й after a Cyrillic non-vowel: "мй" is
            // charged, "ай" is not.
            if ((lower == U'ь' || lower == U'ъ') && IsCyrillicVowel(lowerBefore))
                cost += CyrillicShapeCost;
            if (lower == U'й' && a == Script::Cyrillic && !IsCyrillicVowel(lowerBefore))
                cost += CyrillicShapeCost;
        }
    }
    if (wordStart && LetterScript(c) == Script::Cyrillic) {
        const char32_t lower = Lower(c);
        if (lower == U'ь' || lower == U'ъ' || lower == U'ы')
            cost += CyrillicShapeCost;
    }
    if (c == U'ς' && !wordEnd)
        cost += MisplacedSigmaCost;
    // Only for characters beyond ASCII that are not word parts; ASCII punctuation stuck to letters
    // is free.
    if (c >= 0x80 && !IsWordPart(c))
        cost += AttachedSymbolCost(chars, i);
    cost += ThaiLeadingVowelCost(chars, i);
    // wordStart excludes a lone σ, which stays free.
    if (c == U'σ' && wordEnd && !wordStart)
        cost += MisplacedSigmaCost;
    return cost;
}

// Greek words of several syllables carry one accent: a lower-case word without one, or with
// two, is no Greek word.
double GreekWordCost(const std::vector<DecodedChar>& chars, size_t begin, size_t end) {
    size_t accents = 0;
    bool lower = false;
    for (size_t i = begin; i < end; ++i) {
        const char32_t c = chars[i].code;
        // A word with any non-Greek letter is left to the script-change costs.
        if (LetterScript(c) != Script::Greek)
            return 0;
        lower = lower || u_islower(static_cast<UChar32>(c));
        accents += std::u32string_view(U"άέήίόύώΐΰΆΈΉΊΌΎΏ").find(c) != std::u32string_view::npos;
    }
    // All-capital words and words under four characters often carry no accent, so only two or more
    // accents cost; "λογος" costs 3, "λόγος" nothing.
    if (!lower || end - begin < 4)
        return accents > 1 ? GreekAccentCost : 0;
    return accents == 1 ? 0 : GreekAccentCost;
}

// The script of a word's first letter, and whether it has letters beyond ASCII.
struct WordScript {
    Script script = Script::None;
    bool beyondAscii = false;
};

// Takes the first script that is not None, so leading marks are skipped; beyondAscii looks at
// every character.
WordScript ScriptOfWord(const std::vector<DecodedChar>& chars, size_t begin, size_t end) {
    WordScript word;
    for (size_t i = begin; i < end; ++i) {
        const Script script = LetterScript(chars[i].code);
        if (word.script == Script::None)
            word.script = script;
        word.beyondAscii = word.beyondAscii || chars[i].code >= 0x80;
    }
    return word;
}

// Costs of whole words: Greek accents, and words of one field changing script.
double WordCosts(const std::vector<DecodedChar>& chars) {
    double cost = 0;
    WordScript previous;
    // A word is a maximal run of word parts; other characters are stepped over one at a time.
    for (size_t begin = 0; begin < chars.size();) {
        size_t end = begin;
        while (end < chars.size() && IsWordPart(chars[end].code))
            ++end;
        if (end > begin) {
            cost += GreekWordCost(chars, begin, end);
            const WordScript word = ScriptOfWord(chars, begin, end);
            // "Love песня" costs 2, since the second word is beyond ASCII; "Love Song" costs
            // nothing. previous skips words with no script and starts anew for each text.
            if (previous.script != Script::None && word.script != Script::None &&
                previous.script != word.script && (previous.beyondAscii || word.beyondAscii))
                cost += WordScriptChangeCost;
            if (word.script != Script::None)
                previous = word;
        }
        begin = end == begin ? begin + 1 : end;
    }
    return cost;
}

std::optional<double> PageCost(const std::vector<std::string_view>& texts, uint32_t page) {
    std::vector<std::vector<DecodedChar>> decoded;
    LatinFit latin;
    // First pass decodes every text and feeds LatinFit, so the alphabet is chosen from all fields
    // before any cost; one failing text drops the whole page.
    for (std::string_view text : texts) {
        std::optional<std::u16string> wide = Decode(text, page);
        if (!wide)
            return std::nullopt;
        decoded.push_back(WithBytes(text, page, CodePoints(*wide)));
        const std::vector<DecodedChar>& chars = decoded.back();
        for (size_t i = 0; i < chars.size(); ++i)
            if (IsNonAsciiLatinLetter(chars[i].code))
                latin.Add(LatinKey(chars, i));
    }
    // Must come before the costing pass, since Fits matches nothing until the alphabet is chosen.
    latin.Settle();
    double cost = 0;
    for (const std::vector<DecodedChar>& chars : decoded) {
        for (size_t i = 0; i < chars.size(); ++i)
            cost += CharacterCost(chars, i, page, latin) + ShapeCost(chars, i);
        // Sums add up over texts; every page sees the same texts, so the sums compare.
        cost += WordCosts(chars);
    }
    return cost;
}

bool HasEightBitByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
}

// Lets CP_ACP compare equal to the numbered page it stands for.
uint32_t Effective(uint32_t page) {
    return page == platform::CP_ACP ? platform::AnsiCodePage() : page;
}

} // namespace

// The fixed list only; Costs may also try an unlisted fallback.
const std::vector<uint32_t>& TagCodePageDetector::Candidates() {
    return CandidatePages;
}

std::vector<CodePageCost> TagCodePageDetector::Costs(const std::vector<std::string_view>& texts,
                                                     uint32_t fallbackCodePage) {
    // With no text holding such a byte the result is empty, which Choose turns into the fallback,
    // not clear.
    std::vector<std::string_view> eightBit;
    for (std::string_view text : texts)
        if (HasEightBitByte(text))
            eightBit.push_back(text);
    if (eightBit.empty())
        return {};
    const uint32_t fallback = Effective(fallbackCodePage);
    const uint32_t locale = platform::AnsiCodePage();
    std::vector<uint32_t> pages = CandidatePages;
    // An unlisted fallback is tried only if the platform supports it, and is tried last.
    if (std::find(pages.begin(), pages.end(), fallback) == pages.end() &&
        platform::IsCodePageSupported(fallback))
        pages.push_back(fallback);
    std::vector<CodePageCost> costs;
    for (uint32_t page : pages) {
        std::optional<double> cost = PageCost(eightBit, page);
        if (!cost)
            continue;
        // Costs can go below zero: a page summing 10.0 that is both fallback and locale ends at
        // 8.5.
        if (page == fallback)
            *cost -= FallbackPrior;
        if (page == locale)
            *cost -= LocalePrior;
        costs.push_back({page, *cost});
    }
    // Stable, so equal costs keep the candidate order.
    std::stable_sort(costs.begin(), costs.end(),
                     [](const CodePageCost& a, const CodePageCost& b) { return a.cost < b.cost; });
    return costs;
}

DetectedCodePage TagCodePageDetector::Choose(const std::vector<CodePageCost>& costs,
                                             uint32_t fallbackCodePage) {
    if (costs.empty())
        return {fallbackCodePage, false};
    const uint32_t fallback = Effective(fallbackCodePage);
    const CodePageCost& best = costs.front();
    // A sole page is treated as exactly ClearMargin ahead, so it counts as clear.
    const double runnerUp = costs.size() > 1 ? costs[1].cost : best.cost + ClearMargin;
    const bool clearOfRest = runnerUp - best.cost >= ClearMargin;
    // Returns fallbackCodePage as passed, so CP_ACP stays CP_ACP for the caller.
    if (best.codePage == fallback)
        return {fallbackCodePage, clearOfRest};
    auto fallbackCost = std::find_if(costs.begin(), costs.end(), [&](const CodePageCost& row) {
        return row.codePage == fallback;
    });
    // A fallback missing from costs, because it failed to decode or is unsupported, is beaten by
    // any page.
    const bool beatsFallback =
        fallbackCost == costs.end() || fallbackCost->cost - best.cost >= ClearMargin;
    // With 1251 at 10 and fallback 1252 at 13, 1251 is returned only if 3 is at least ClearMargin;
    // otherwise 1252, not clear.
    if (!beatsFallback)
        return {fallbackCodePage, false};
    return {best.codePage, clearOfRest};
}

// Costs and Choose with the same fallback, for callers that do not keep the cost list.
DetectedCodePage TagCodePageDetector::Detect(const std::vector<std::string_view>& texts,
                                             uint32_t fallbackCodePage) {
    return Choose(Costs(texts, fallbackCodePage), fallbackCodePage);
}

} // namespace control
