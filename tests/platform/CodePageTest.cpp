/*
 * Checks the platform layer's conversions between 8-bit code pages and UTF-16, how it picks a code
 * page and a number format from the locale environment, and its UTF-8 helpers. Decoding and
 * encoding are compared against the same fixed byte strings, so each table is pinned from both
 * directions. Code page 0 and FormatLocaleNumber read the environment. Those tests first clear the
 * variables that outrank LANG, then set only the ones they mean to test.
 */
#include "platform/CodePage.h"
#include "platform/NumberFormat.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using platform::DecodeCodePage;
using platform::EncodeCodePage;
using testsupport::ScopedEnvironment;

namespace {

// Leaves only LANG deciding the locale.
std::unique_ptr<ScopedEnvironment> LocaleFromLang(const char* lang) {
    // A null value unsets a variable, so LC_ALL, LC_CTYPE and LC_NUMERIC, which would outrank
    // LANG, are cleared. The object is returned on the heap so a caller can hold it for one loop
    // iteration or for the rest of a test.
    return std::make_unique<ScopedEnvironment>(
        std::initializer_list<std::pair<const char*, const char*>>{
            {"LC_ALL", nullptr}, {"LC_CTYPE", nullptr}, {"LC_NUMERIC", nullptr}, {"LANG", lang}});
}

} // namespace

TEST(CodePage, DecodesWindowsCodePages) {
    // Each case pairs bytes in one code page with the UTF-16 text they must yield. Single-byte
    // pages give one character per byte.
    EXPECT_EQ(DecodeCodePage("\xCF\xF0\xE8\xE2\xE5\xF2", 1251), u"Привет");
    EXPECT_EQ(DecodeCodePage("Caf\xE9 \x80\x93\x94", 1252), u"Café €“”");
    // In this multibyte page each character here takes two bytes: six bytes in, three characters
    // out.
    EXPECT_EQ(DecodeCodePage("\x93\xFA\x96\x7B\x8C\xEA", 932), u"日本語");
    EXPECT_EQ(DecodeCodePage("\xE0\xE1", 1250), u"ŕá");
    // 65001 is accepted like any other code page number; each Cyrillic letter here takes two
    // bytes.
    EXPECT_EQ(DecodeCodePage("\xD0\x9F\xD1\x80", 65001), u"Пр");
    // Empty input with a valid code page gives empty text rather than an error.
    EXPECT_EQ(DecodeCodePage("", 1251), u"");
}

TEST(CodePage, EncodesWithBestFit) {
    // Encoding must give back exactly the bytes that decoding accepted above.
    EXPECT_EQ(EncodeCodePage(u"Привет", 1251), "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(EncodeCodePage(u"“quotes” €", 1252), "\x93quotes\x94 \x80");
    EXPECT_EQ(EncodeCodePage(u"日本語", 932), "\x93\xFA\x96\x7B\x8C\xEA");
    // No such letter in the code page: the nearest one, else the default character.
    EXPECT_EQ(EncodeCodePage(u"Ā", 1252), "A");
    // Ten characters in, ten bytes out: Ł has no near letter and becomes '?', ó exists in the page
    // and is kept, and ź and ő lose their marks.
    EXPECT_EQ(EncodeCodePage(u"Łódź Erdős", 1252), "?\xF3"
                                                   "dz Erdos");
    EXPECT_EQ(EncodeCodePage(u"ǖ", 1252), "\xFC"); // ü with macron: the ü is there
    // Best fit also works toward a Cyrillic page, where the nearest letter is the ASCII A.
    EXPECT_EQ(EncodeCodePage(u"Ā", 1251), "A");
    // A CJK character has no near letter in this page, so only the default '?' remains.
    EXPECT_EQ(EncodeCodePage(u"日", 1252), "?");
}

TEST(CodePage, UnknownCodePageIsRefused) {
    // An unknown number is reported as unsupported rather than silently mapped to some default
    // page.
    EXPECT_FALSE(platform::IsCodePageSupported(12345));
    EXPECT_TRUE(platform::IsCodePageSupported(1251));
    try {
        DecodeCodePage("abc", 12345);
        // Reached only if decoding did not throw.
        FAIL() << "no error";
    } catch (const platform::ConversionError& error) {
        // The error carries the refused code page number.
        EXPECT_EQ(error.codePage(), 12345u);
    }
    EXPECT_THROW(EncodeCodePage(u"abc", 12345), platform::ConversionError);
    // Even empty input throws, so the code page is checked before the text is looked at.
    EXPECT_THROW(DecodeCodePage("", 12345), platform::ConversionError);
}

// UTF-16, UTF-32 and EBCDIC cannot be 8-bit tag text: decoding with them showed every tag as
// CJK garbage, encoding stored UTF-16 behind an 8-bit marker. They count as unconvertible.
TEST(CodePage, CodePagesThatAreNotEightBitTextAreRefused) {
    // Each listed page must fail all four checks; SCOPED_TRACE labels any failure with its number.
    for (uint32_t codePage : {1200u, 1201u, 12000u, 12001u, 37u, 500u, 1047u, 1140u, 20924u}) {
        SCOPED_TRACE(codePage);
        EXPECT_FALSE(platform::IsEightBitCodePage(codePage));
        EXPECT_FALSE(platform::IsCodePageSupported(codePage));
        EXPECT_THROW(DecodeCodePage("Title", codePage), platform::ConversionError);
        EXPECT_THROW(EncodeCodePage(u"Title", codePage), platform::ConversionError);
    }
    // Code page 0 also counts as 8-bit, since it is resolved through the locale.
    for (uint32_t codePage : {0u, 437u, 1251u, 1252u, 932u, 20866u, 28591u, 65001u})
        EXPECT_TRUE(platform::IsEightBitCodePage(codePage)) << codePage;
}

TEST(CodePage, CodePageZeroFollowsTheLocale) {
    struct Case {
        const char* lang;
        uint32_t codePage;
    };
    // Each case gives a LANG value and the code page it must select. An unset LANG behaves like
    // "C".
    for (const Case& c :
         {Case{"ru_RU.UTF-8", 1251}, Case{"uk_UA", 1251}, Case{"pl_PL.UTF-8", 1250},
          Case{"de_DE.UTF-8", 1252}, Case{"C", 1252}, Case{nullptr, 1252}, Case{"ja_JP.UTF-8", 932},
          Case{"zh_TW.UTF-8", 950}, Case{"zh_CN.UTF-8", 936}, Case{"el_GR", 1253}}) {
        // Replaced on each iteration, so each case sees only its own LANG.
        auto env = LocaleFromLang(c.lang);
        EXPECT_EQ(platform::AnsiCodePage(), c.codePage) << (c.lang ? c.lang : "unset");
    }
    auto env = LocaleFromLang("ru_RU.UTF-8");
    // With code page 0 and a Russian LANG, the same bytes decode as the Cyrillic case above.
    EXPECT_EQ(DecodeCodePage("\xCF\xF0\xE8", 0), u"При");
    EXPECT_EQ(EncodeCodePage(u"При", 0), "\xCF\xF0\xE8");
    // Set while env is still alive, so LC_ALL is the only thing that differs from the Russian
    // setup.
    ScopedEnvironment all{{"LC_ALL", "de_DE.UTF-8"}};
    EXPECT_EQ(DecodeCodePage("\xE9", 0), u"é"); // LC_ALL wins over LANG
}

TEST(CodePage, Utf8AndLocaleOutput) {
    // The musical note lies outside the BMP, so the round trip also covers a surrogate pair.
    const std::u16string text = u"Привет, \U0001F3B5 мир";
    EXPECT_EQ(platform::Utf8ToUtf16(platform::Utf16ToUtf8(text)), text);
    EXPECT_EQ(platform::Utf16ToUtf8(u"Я"), "\xD0\xAF");
    // This process never called setlocale: a C locale, which counts as UTF-8.
    EXPECT_EQ(platform::ToLocaleCharset(u"Я"), "\xD0\xAF");
}

TEST(NumberFormat, GroupsDigitsAsTheLocaleDoes) {
    struct Case {
        const char* lang;
        const char16_t* expected;
    };
    for (const Case& c :
         {Case{"C", u"10,584,044.00"}, Case{nullptr, u"10,584,044.00"},
          Case{"en_US.UTF-8", u"10,584,044.00"}, Case{"de_DE.UTF-8", u"10.584.044,00"}}) {
        auto env = LocaleFromLang(c.lang);
        EXPECT_EQ(platform::FormatLocaleNumber(u"10584044"), c.expected)
            << (c.lang ? c.lang : "unset");
    }
    auto env = LocaleFromLang("C");
    {
        // LC_NUMERIC alone, over a C LANG, decides grouping and the decimal mark.
        ScopedEnvironment numeric{{"LC_NUMERIC", "de_DE.UTF-8"}};
        EXPECT_EQ(platform::FormatLocaleNumber(u"1234"), u"1.234,00");
    }
    // The inner scope has ended, so the C format applies again.
    EXPECT_EQ(platform::FormatLocaleNumber(u"0"), u"0.00");
    // Twenty digits are grouped like any other number.
    EXPECT_EQ(platform::FormatLocaleNumber(u"18446744073709551615"),
              u"18,446,744,073,709,551,615.00");
    // Sixty digits get (60 - 1) / 3 = 19 separators plus ".00", which makes 82 characters. Digit
    // strings longer than any integer type are still formatted.
    EXPECT_EQ(platform::FormatLocaleNumber(std::u16string(60, u'9')).size(), 60u + 19u + 3u);
    // Only a non-empty run of digits is formatted. A letter, a minus sign or empty input gives an
    // empty result.
    EXPECT_EQ(platform::FormatLocaleNumber(u"12a"), u"");
    EXPECT_EQ(platform::FormatLocaleNumber(u"-5"), u"");
    EXPECT_EQ(platform::FormatLocaleNumber(u""), u"");
}
