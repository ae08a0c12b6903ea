/*
 * Converts text between Windows code page numbers and UTF-16 through ICU, plus UTF-8 and the
 * locale's character set. Code page 0 is resolved to a page chosen from the locale's language.
 * Pages on the non-8-bit list are refused before ICU is asked. A converter is opened by trying
 * several ICU names, then set to use fallbacks, a "?" substitute and a best-fit callback that
 * writes an accented letter as its base letter. Converters are cached per thread by effective page
 * and reset before each use. UTF-8 conversions skip converters entirely and take an ASCII fast
 * path.
 */
#include "platform/CodePage.h"

#include "platform/LocaleName.h"

#include <algorithm>
#include <langinfo.h>
#include <map>
#include <memory>
#include <mutex>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <vector>

namespace platform {

// The UTF-16 and UTF-32 forms and the EBCDIC pages are not 8-bit text as tags and reports
// carry it: decoded with them every tag shows as garbage, and encoding with them would store
// UTF-16 bytes behind an 8-bit marker.
bool IsEightBitCodePage(uint32_t codePage) {
    // A linear scan: a number in this list is refused, and every other number, known or not,
    // passes. Whether a converter exists is decided later, in OpenConverter.
    static constexpr uint32_t NotEightBit[] = {
        1200,  1201,  12000, 12001, 37,    500,   870,   875,   1026,  1047,  1140,  1141,
        1142,  1143,  1144,  1145,  1146,  1147,  1148,  1149,  20273, 20277, 20278, 20280,
        20284, 20285, 20290, 20297, 20420, 20423, 20424, 20833, 20838, 20871, 20880, 20905,
        20924, 21025, 50930, 50931, 50933, 50935, 50936, 50937, 50939};
    return std::find(std::begin(NotEightBit), std::end(NotEightBit), codePage) ==
           std::end(NotEightBit);
}

namespace {

// Deleter for ConverterPtr, so a converter is closed whenever its owning pointer goes away,
// including on exceptions.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// ICU names to try for a Windows code page number, best first.
std::vector<std::string> IcuNamesFor(uint32_t codePage) {
    // Pages whose ICU names break the windows-/cp-/ibm- pattern are listed here. Where several
    // names are given, OpenConverter tries them in order.
    switch (codePage) {
    case 65001:
        return {"UTF-8"};
    case 20127:
        return {"US-ASCII"};
    case 20866:
        return {"KOI8-R"};
    case 21866:
        return {"KOI8-U"};
    case 10000:
        return {"macintosh"};
    case 932:
        return {"windows-31j", "cp932"};
    case 936:
        return {"windows-936", "GBK"};
    case 949:
        return {"windows-949"};
    case 950:
        return {"windows-950"};
    case 54936:
        return {"GB18030"};
    default:
        break;
    }
    std::string number = std::to_string(codePage);
    // ISO pages map by offset: 28592 gives "ISO-8859-2", and 28605 gives 28605-28590 = 15,
    // "ISO-8859-15".
    if (codePage >= 28591 && codePage <= 28606)
        return {"ISO-8859-" + std::to_string(codePage - 28590)};
    // For example, 1252 yields "windows-1252", "cp1252", then "ibm-1252".
    return {"windows-" + number, "cp" + number, "ibm-" + number};
}

// The letter an accented letter is built on (A for Ā), or 0 when there is none.
UChar BaseLetter(UChar32 codePoint) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* decomposition = unorm2_getNFDInstance(&status);
    UChar parts[8];
    // A character with no raw decomposition yields a length below 2, and a decomposition longer
    // than 8 units sets an overflow error; both return 0 below.
    int32_t length = U_SUCCESS(status)
                         ? unorm2_getRawDecomposition(decomposition, codePoint, parts, 8, &status)
                         : 0;
    // The base must be one non-surrogate unit, because the callback writes exactly one UChar.
    // Every later unit must be a nonspacing mark: Ā decomposes to A plus U+0304 and gives 'A'.
    if (U_FAILURE(status) || length < 2 || U16_IS_SURROGATE(parts[0]))
        return 0;
    for (int32_t i = 1; i < length; ++i)
        if (u_charType(parts[i]) != U_NON_SPACING_MARK)
            return 0;
    return parts[0];
}

// Best fit for characters the code page lacks: an accented letter is written as its base
// letter, as the system's best-fit tables do (Ā as A, ő as o); anything else becomes the
// substitution character.
void BestFitCallback(const void* context, UConverterFromUnicodeArgs* args, const UChar* units,
                     int32_t length, UChar32 codePoint, UConverterCallbackReason reason,
                     UErrorCode* status) {
    // Only unassigned characters look for a base letter; illegal or irregular input and other
    // callback reasons go straight to substitution.
    UChar base = reason == UCNV_UNASSIGNED ? BaseLetter(codePoint) : 0;
    if (base) {
        *status = U_ZERO_ERROR;
        const UChar* source = &base;
        ucnv_cbFromUWriteUChars(args, &source, source + 1, 0, status);
        return;
    }
    // Everything else falls to ICU's standard substitution, which writes the "?" set in
    // OpenConverter.
    UCNV_FROM_U_CALLBACK_SUBSTITUTE(context, args, units, length, codePoint, reason, status);
}

ConverterPtr OpenConverter(uint32_t codePage) {
    // Errors report the caller's number, so 0 stays 0 in messages while lookups use the resolved
    // page.
    uint32_t effective = codePage == CP_ACP ? AnsiCodePage() : codePage;
    // Checked before any ICU lookup, so a listed page fails even where ICU could open it.
    if (!IsEightBitCodePage(effective))
        throw ConversionError(codePage,
                              "Code page " + std::to_string(codePage) + " is not 8-bit text");
    for (const std::string& name : IcuNamesFor(effective)) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(name.c_str(), &status);
        if (U_SUCCESS(status) && converter) {
            ucnv_setFallback(converter, true);
            UErrorCode ignored = U_ZERO_ERROR;
            // Setup errors are ignored; a converter whose setup step failed keeps ICU's default
            // for that setting.
            ucnv_setSubstChars(converter, "?", 1, &ignored);
            ucnv_setFromUCallBack(converter, BestFitCallback, nullptr, nullptr, nullptr, &ignored);
            return ConverterPtr(converter);
        }
    }
    // Reached only after every candidate name failed to open.
    throw ConversionError(codePage, "No converter for code page " + std::to_string(codePage));
}

// Opening a converter costs more than most conversions, so each thread keeps the ones it has
// opened, keyed by the effective code page, and resets one before lending it out.
UConverter* CachedConverter(uint32_t codePage) {
    // Per-thread, so no lock is needed; entries live until the thread ends. Code page 0 and its
    // resolved number share one entry.
    thread_local std::map<uint32_t, ConverterPtr> converters;
    const uint32_t effective = codePage == CP_ACP ? AnsiCodePage() : codePage;
    auto found = converters.find(effective);
    if (found == converters.end())
        found = converters.emplace(effective, OpenConverter(effective)).first;
    // Clears state left by the previous conversion on this converter, such as a half-read
    // multibyte sequence.
    ucnv_reset(found->second.get());
    return found->second.get();
}

struct LanguageCodePage {
    const char* language;
    uint32_t codePage;
};

// Language codes matched exactly against the locale's prefix; the first matching row wins.
constexpr LanguageCodePage LanguageCodePages[] = {
    {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"sr", 1251}, {"mk", 1251},
    {"cs", 1250}, {"pl", 1250}, {"hu", 1250}, {"sk", 1250}, {"sl", 1250}, {"hr", 1250},
    {"ro", 1250}, {"bs", 1250}, {"sq", 1250}, {"el", 1253}, {"tr", 1254}, {"az", 1254},
    {"he", 1255}, {"iw", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"lt", 1257},
    {"lv", 1257}, {"et", 1257}, {"vi", 1258}, {"th", 874},  {"ja", 932},  {"ko", 949},
};

} // namespace

uint32_t AnsiCodePage() {
    std::string locale = LocaleName("LC_CTYPE");
    // The language is the text before the first '_': "ru_RU.UTF-8" gives "ru", so 1251. "C" has no
    // '_', stays whole, matches no row and gives 1252.
    std::string language = locale.substr(0, locale.find('_'));
    if (language == "zh") {
        // For example, "zh_TW.UTF-8" gives 950 and "zh_CN.UTF-8" gives 936.
        bool traditional = locale.find("TW") != std::string::npos ||
                           locale.find("HK") != std::string::npos ||
                           locale.find("MO") != std::string::npos;
        return traditional ? 950 : 936;
    }
    for (const LanguageCodePage& row : LanguageCodePages)
        if (language == row.language)
            return row.codePage;
    return 1252;
}

bool IsCodePageSupported(uint32_t codePage) {
    try {
        // Opening the converter also caches it for later conversions. Exceptions other than
        // ConversionError propagate.
        CachedConverter(codePage);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

std::u16string DecodeCodePage(std::string_view bytes, uint32_t codePage) {
    // Fetched before the empty check, so even empty input throws for an unsupported page.
    UConverter* converter = CachedConverter(codePage);
    if (bytes.empty())
        return {};
    // Two units per byte plus two spare: 10 bytes give a 22-unit buffer.
    std::u16string text(bytes.size() * 2 + 2, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_toUChars(converter, text.data(), static_cast<int32_t>(text.size()),
                                   bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    // Any failure, a too-small buffer included, throws and discards the partial output.
    if (U_FAILURE(status))
        throw ConversionError(codePage, std::string("Conversion failed: ") + u_errorName(status));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string EncodeCodePage(std::u16string_view text, uint32_t codePage) {
    UConverter* converter = CachedConverter(codePage);
    if (text.empty())
        return {};
    // Four bytes per unit plus four spare: 5 units give a 24-byte buffer.
    std::string bytes(text.size() * 4 + 4, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_fromUChars(converter, bytes.data(), static_cast<int32_t>(bytes.size()),
                                     text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status))
        throw ConversionError(codePage, std::string("Conversion failed: ") + u_errorName(status));
    bytes.resize(static_cast<size_t>(length));
    return bytes;
}

// Malformed input becomes U+FFFD. Straight into the result: paths and report fields pass here
// several times for every file.
std::u16string Utf8ToUtf16(std::string_view bytes) {
    // Most texts here (numbers, codecs, paths) are ASCII: they are widened as they are.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        return std::u16string(bytes.begin(), bytes.end());
    // ICU takes int32_t lengths, so longer input would not fit its arguments.
    if (bytes.size() > INT32_MAX)
        throw ConversionError(CP_UTF8, "Text too long");
    std::u16string text(bytes.size(), u'\0'); // never more UTF-16 units than UTF-8 bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Invalid sequences become U+FFFD; the substitution count is not requested.
    u_strFromUTF8WithSub(text.data(), static_cast<int32_t>(text.size()), &length, bytes.data(),
                         static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        throw ConversionError(CP_UTF8, std::string("Conversion failed: ") + u_errorName(status));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    // Every unit below 0x80 is one identical byte in UTF-8.
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; }))
        return std::string(text.begin(), text.end());
    // Keeps size * 3 within int32_t for the buffer length passed to ICU.
    if (text.size() > INT32_MAX / 3)
        throw ConversionError(CP_UTF8, "Text too long");
    std::string bytes(text.size() * 3, '\0'); // three bytes at most for each UTF-16 unit
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Lone surrogates become U+FFFD, which is three bytes; a surrogate pair is four bytes from two
    // units, so the bound holds.
    u_strToUTF8WithSub(bytes.data(), static_cast<int32_t>(bytes.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        throw ConversionError(CP_UTF8, std::string("Conversion failed: ") + u_errorName(status));
    bytes.resize(static_cast<size_t>(length));
    return bytes;
}

std::string ToLocaleCharset(std::u16string_view text) {
    const char* codeset = nl_langinfo(CODESET);
    std::string name = codeset ? codeset : "";
    // An empty name, a UTF-8 name or the C locale's ASCII name all take the UTF-8 path.
    if (name.empty() || name == "UTF-8" || name == "utf8" || name == "ANSI_X3.4-1968")
        return Utf16ToUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    // Opened fresh on each call and closed by ConverterPtr. Every failure here falls back to UTF-8
    // rather than throwing.
    ConverterPtr converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !converter)
        return Utf16ToUtf8(text);
    // Fallbacks only: no best-fit callback is set, so unmappable characters get ICU's default
    // substitution.
    ucnv_setFallback(converter.get(), true);
    std::string bytes(text.size() * 4 + 4, '\0');
    int32_t length =
        ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                        text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status))
        return Utf16ToUtf8(text);
    bytes.resize(static_cast<size_t>(length));
    return bytes;
}

} // namespace platform
