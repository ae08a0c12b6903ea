#include "tagger/naming/NameFormat.h"

#include <gtest/gtest.h>

using tagger::NameFields;
using tagger::NameFormat;

namespace {

struct ParseCase {
    const char16_t* format;
    const char16_t* name;
    bool found;
    NameFields expected;
};

NameFields Fields(std::u16string title, std::u16string artist = {}, std::u16string album = {},
                  std::u16string track = {}, std::u16string genre = {}, std::u16string year = {},
                  std::u16string comment = {}) {
    return {title, artist, album, track, genre, year, comment};
}

} // namespace

TEST(NameFormatTest, ParsesFieldsOutOfNames) {
    const ParseCase cases[] = {
        {u"<#T> - <#A> - <#N>", u"07 - Band - Song", true, Fields(u"Song", u"Band", {}, u"07")},
        // The separator ends a value at its first occurrence; the last token takes the rest.
        {u"<#A> - <#N>", u"Band - Song - Live", true, Fields(u"Song - Live", u"Band")},
        {u"<#N>", u"any name", true, Fields(u"any name")},
        {u"<#T>. <#N>", u"Song", false, Fields({})},
        // The rest begins with the separator: the value takes the whole rest, and the tokens
        // after it find nothing.
        {u"<#T> <#A> - <#N>", u" Band - Song", true, Fields({}, {}, {}, u" Band - Song")},
        {u"<#B> (<#Y>) <#G> [<#C>]", u"Disc (1999) Rock [live]", true,
         Fields({}, {}, u"Disc", {}, u"Rock", u"1999", u"live")},
        // The literal text before the first token is skipped by its length, not compared.
        {u"CD1 <#N>", u"xyz Song", true, Fields(u"Song")},
        // A missing separator stops the parse; what was found before it stays.
        {u"<#A> - <#B> - <#N>", u"Band - Album", true, Fields({}, u"Band")},
        // Unknown letters take their part of the name but assign nothing.
        {u"<#X> - <#N>", u"skip - Song", true, Fields(u"Song")},
        {u"<#X>", u"skip", false, Fields({})},
        {u"no tokens", u"name", false, Fields({})},
        {u"", u"name", false, Fields({})},
        {u"<#N", u"name", false, Fields({})},
        {u"<#N)", u"name", false, Fields({})},
        // Tokens are case-sensitive.
        {u"<#n>", u"name", false, Fields({})},
        {u"<#N>", u"", true, Fields({})},
        {u"<#N> - <#A>", u"Ünïcödé - Группа", true, Fields(u"Ünïcödé", u"Группа")},
    };
    for (const ParseCase& c : cases) {
        NameFields fields = Fields(u"old", u"old", u"old", u"old", u"old", u"old", u"old");
        NameFormat format(c.format);
        SCOPED_TRACE(
            std::string(c.format, c.format + std::char_traits<char16_t>::length(c.format)));
        EXPECT_EQ(c.found, format.ParseFileName(c.name, fields));
        EXPECT_EQ(c.expected, fields);
    }
}

TEST(NameFormatTest, BuildsNamesFromFields) {
    const NameFields fields = Fields(u"Song", u"Band", u"Disc", u"07", u"Rock", u"1999", u"live");
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"<#T> - <#A> - <#N>", u"07 - Band - Song"},
        {u"<#B> (<#Y>) <#G> <#C>", u"Disc (1999) Rock live"},
        {u"<#N><#N>", u"SongSong"},
        {u"plain", u"plain"},
        {u"", u""},
        {u"<#n> <#X>", u"<#n> <#X>"},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(std::u16string(expected), NameFormat(format).BuildFileName(fields));
}

TEST(NameFormatTest, BuildReplacesInOrderSoFieldsMayBringInLaterTokens) {
    // The title brings in "<#A>", which the later artist replacement fills; the artist brings in
    // "<#N>", which was replaced before and stays.
    NameFields fields = Fields(u"by <#A>", u"<#N> Band");
    EXPECT_EQ(u"by <#N> Band", NameFormat(u"<#N>").BuildFileName(fields));
    // Nothing in the result is examined: a slash stays and points into a subfolder.
    EXPECT_EQ(u"03 AC/DC", NameFormat(u"<#T> <#N>").BuildFileName(Fields(u"AC/DC", {}, {}, u"03")));
}

TEST(NameFormatTest, ABuiltNameParsesBackWithTheSameFormat) {
    NameFormat format(u"<#T> - <#A> - <#B> - <#N>");
    NameFields fields = Fields(u"Song", u"Band", u"Disc", u"07");
    NameFields parsed;
    ASSERT_TRUE(format.ParseFileName(format.BuildFileName(fields), parsed));
    EXPECT_EQ(fields, parsed);
}
