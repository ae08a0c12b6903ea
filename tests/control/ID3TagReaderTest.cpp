/*
 * Tests how ReadID3 turns tag bytes into a record's text fields. The helpers from TagTestBytes
 * build the input: ID3v2Tag wraps frames made by TextFrame, CommentFrame or Frame, and Cat joins
 * byte runs. The tests cover text encodings, the 255-byte cut, comment choice, frame sizes of tag
 * versions 2.2 to 2.4, genre references, ID3v1, extended headers and unsynchronisation. Each test
 * checks the returned record's fields as UTF-8, and some also check the byte count in result and
 * the id3v2Size the reading reports.
 */
#include "control/tags/TagReaders.h"
#include "platform/CodePage.h"
#include "tests/control/TagTestBytes.h"

#include <gtest/gtest.h>

using namespace tagtest;
using testsupport::U8;

namespace {

// These are the ID3v2 text encoding byte values: ISO-8859-1, UTF-16 with a byte-order mark, UTF-16
// big-endian without a mark, and UTF-8.
constexpr uint8_t Latin1 = 0, Utf16Bom = 1, Utf16BigEndian = 2, Utf8 = 3;

// This is the little-endian byte-order mark.
Bytes Bom() {
    return {0xFF, 0xFE};
}
// This is the big-endian byte-order mark, used to check that a UTF-16 frame honours the mark it
// carries.
Bytes BomBE() {
    return {0xFE, 0xFF};
}

// Wraps the body in a tag of the given version, 3 unless stated, and reads it with the given code
// page. It returns only the title, as UTF-8.
std::string TitleOf(const Bytes& tagBody, uint8_t version = 3, uint32_t codePage = 0) {
    return U8(ReadID3(ID3v2Tag(version, tagBody), codePage).record.Title);
}

TEST(ID3TagReaderTest, TextFramesAreDecodedWholeInEveryEncoding) {
    // The codePage field stays 0 except where a case sets 1251 to decode 8-bit Cyrillic. Cases
    // with encoding byte 0 that still hold UTF-16 show that the reader detects a mark, or the
    // writer's trailing single zero, despite the byte.
    struct Case {
        const char* name;
        uint8_t encoding;
        Bytes text;
        std::string expected;
        uint32_t codePage = 0;
    } cases[] = {
        {"8-bit", Latin1, Text("Hello"), "Hello"},
        {"8-bit with code page 1251", Latin1, Text("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет", 1251},
        {"UTF-16 little-endian mark", Utf16Bom, Cat({Bom(), Utf16LE(u"Привет, мир")}),
         "Привет, мир"},
        {"UTF-16 big-endian mark", Utf16Bom, Cat({BomBE(), Utf16BE(u"日本語のタイトル")}),
         "日本語のタイトル"},
        {"UTF-16 without mark", Utf16Bom, Utf16LE(u"Ωmega"), "Ωmega"},
        {"UTF-16 surrogate pair", Utf16Bom, Cat({Bom(), Utf16LE(u"\U0001D11E clef")}),
         "\U0001D11E clef"},
        {"UTF-16 with terminator and a second value", Utf16Bom,
         Cat({Bom(), Utf16LE(u"First"), Bytes{0, 0}, Bom(), Utf16LE(u"Second")}), "First"},
        {"UTF-16BE", Utf16BigEndian, Utf16BE(u"Ελληνικά"), "Ελληνικά"},
        {"UTF-8", Utf8, Text("夜に駆ける"), "夜に駆ける"},
        {"UTF-8 with mark", Utf8, Text("\xEF\xBB\xBFTitel"), "Titel"},
        {"UTF-8 second value", Utf8, Cat({Text("Один"), Bytes{0}, Text("Два")}), "Один"},
        {"8-bit byte with a UTF-16 mark", Latin1, Cat({Bom(), Utf16LE(u"Кино")}), "Кино"},
        // The tag writer's Unicode form: UTF-16LE without mark behind an encoding byte of 0.
        {"Unicode form of the writer", Latin1, Cat({Utf16LE(u"Hi"), Bytes{0}}), "Hi"},
        {"Unicode form, Cyrillic", Latin1, Cat({Utf16LE(u"Звезда по имени Солнце"), Bytes{0}}),
         "Звезда по имени Солнце"},
        {"empty frame", Latin1, Bytes{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is stored as a TIT2 frame in a version 3 tag, so only the encoding handling
        // differs between cases.
        EXPECT_EQ(c.expected, TitleOf(TextFrame("TIT2", c.encoding, c.text), 3, c.codePage));
    }
    SCOPED_TRACE("frame without even the encoding byte");
    // The frame has a size of zero, so not even the encoding byte exists, and the title must stay
    // empty.
    EXPECT_EQ("", TitleOf(Frame("TIT2", {}, SizeStyle::SyncSafe)));
}

TEST(ID3TagReaderTest, LongTextsAreCutAt255BytesOnACharacterBoundary) {
    // This holds 200 two-byte characters, so the 255-byte cut keeps 127 of them (254 bytes),
    // because a 128th would need 256.
    const std::string cyrillic200 = U8(std::u16string(200, u'ж')); // 400 UTF-8 bytes
    // At three UTF-8 bytes each, 85 characters make exactly 255 bytes. The ASCII case below keeps
    // 255 characters, so for UTF-16 frames the cut counts UTF-8 output bytes, not source units.
    const std::u16string japanese300(300, u'語');                  // 900 UTF-8 bytes
    std::u16string longCyrillic;
    for (int i = 0; i < 6; ++i)
        longCyrillic += u"Звезда по имени Солнце. "; // 144 characters
    struct Case {
        const char* name;
        Bytes frame;
        std::string expected;
    } cases[] = {
        {"UTF-8, two-byte characters", TextFrame("TIT2", Utf8, Text(cyrillic200)),
         U8(std::u16string(127, u'ж'))},
        {"UTF-16, three-byte characters in UTF-8",
         TextFrame("TIT2", Utf16Bom, Cat({Bom(), Utf16LE(japanese300)})),
         U8(std::u16string(85, u'語'))},
        {"UTF-16, ASCII: more than 127 characters fit",
         TextFrame("TIT2", Utf16Bom, Cat({Bom(), Utf16LE(std::u16string(300, u'a'))})),
         std::string(255, 'a')},
        {"8-bit", TextFrame("TIT2", Latin1, Repeat("b", 300)), std::string(255, 'b')},
        {"Unicode form keeps whole units",
         TextFrame("TIT2", Latin1, Cat({Utf16LE(longCyrillic), Bytes{0}})),
         U8(longCyrillic.substr(0, 127))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame after the long one is still found.
        const Bytes body = Cat({c.frame, TextFrame("TPE1", Latin1, Text("After"))});
        // Only the title frame is long; the TPE1 frame after it is short.
        const auto reading = ReadID3(ID3v2Tag(3, body));
        EXPECT_EQ(c.expected, U8(reading.record.Title));
        // Artist is read only if the reader moves past the long frame by its full declared size
        // rather than by the cut length.
        EXPECT_EQ("After", U8(reading.record.Artist));
    }
}

TEST(ID3TagReaderTest, CommentIsTheTextAfterLanguageAndDescription) {
    // This is player data as stored under the iTunNORM description.
    const Bytes itunes = Text(" 00000A3C 00000B1F");
    // From the cases below: a comment with an empty description beats iTunNORM data in either
    // order, and of two such comments the later one wins. iTunNORM text is used only when nothing
    // else exists. A description without its terminator, or a frame shorter than the three
    // language bytes, gives an empty comment.
    struct Case {
        const char* name;
        Bytes frames;
        std::string expected;
    } cases[] = {
        {"8-bit, empty description", CommentFrame(Latin1, {}, Text("Nice")), "Nice"},
        {"8-bit, with description", CommentFrame(Latin1, Text("desc"), Text("Nice")), "Nice"},
        {"empty text", CommentFrame(Latin1, {}, {}), ""},
        {"UTF-16 with marks",
         CommentFrame(Utf16Bom, Bom(), Cat({Bom(), Utf16LE(u"Комментарий по-русски")})),
         "Комментарий по-русски"},
        {"UTF-16 with a description",
         CommentFrame(Utf16Bom, Cat({Bom(), Utf16LE(u"desc")}), Cat({Bom(), Utf16LE(u"Текст")})),
         "Текст"},
        {"UTF-16BE", CommentFrame(Utf16BigEndian, {}, Utf16BE(u"コメント")), "コメント"},
        {"UTF-8", CommentFrame(Utf8, Text("описание"), Text("Привет")), "Привет"},
        {"the user's comment wins over player data after it",
         Cat({CommentFrame(Latin1, {}, Text("mine")),
              CommentFrame(Latin1, Text("iTunNORM"), itunes)}),
         "mine"},
        {"the user's comment wins over player data before it",
         Cat({CommentFrame(Latin1, Text("iTunNORM"), itunes),
              CommentFrame(Utf16Bom, Bom(), Cat({Bom(), Utf16LE(u"mine")}))}),
         "mine"},
        {"only player data", CommentFrame(Latin1, Text("iTunNORM"), itunes), " 00000A3C 00000B1F"},
        {"of two user comments the last wins",
         Cat({CommentFrame(Latin1, {}, Text("first")), CommentFrame(Latin1, {}, Text("second"))}),
         "second"},
        {"Unicode form of the writer", CommentFrame(Latin1, {}, Utf16LE(u"Hello world")),
         "Hello world"},
        {"Unicode form, Cyrillic", CommentFrame(Latin1, {}, Utf16LE(u"Отличная песня")),
         "Отличная песня"},
        {"description without terminator",
         Frame("COMM", Cat({Bytes{0}, Text("engdesc")}), SizeStyle::SyncSafe), ""},
        {"shorter than the language", Frame("COMM", Bytes{0, 'e', 'n'}, SizeStyle::SyncSafe), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reads a version 3 tag with the default code page.
        EXPECT_EQ(c.expected, U8(ReadID3(ID3v2Tag(3, c.frames)).record.Comment));
    }
}

// Version 3 frames have plain sizes, version 4 frames 7-bit groups; writers mix them up, and
// the reading that lands on the next frame, the padding or the tag's end wins.
TEST(ID3TagReaderTest, FrameSizesOfBothVersionsAndTheirMixUps) {
    // The encoding byte, MIME type, terminator, picture type, empty description and 192 bytes of
    // data come to 205 bytes. That size needs more than 7 bits, so its plain form (00 00 00 CD)
    // and its 7-bit-group form (00 00 01 4D) differ, and a wrong reading of it misses the title.
    const Bytes cover200 =
        Cat({Bytes{0}, Text("image/png"), Bytes{0, 3, 0}, Repeat("\x89PNG", 48)});
    // At 300,000 bytes the size fills three of its four bytes in either form.
    const Bytes cover300k = Repeat("\x01\x81\xFF\x7F", 75000);
    // The title frame's size is 6, which is the same in both size forms, so only the frame before
    // it tests the choice.
    const Bytes title = TextFrame("TIT2", Latin1, Text("Found"), SizeStyle::Plain);
    struct Case {
        const char* name;
        uint8_t version;
        Bytes body;
    } cases[] = {
        {"3, plain", 3, Cat({Frame("APIC", cover200, SizeStyle::Plain), title})},
        {"4, 7-bit groups", 4, Cat({Frame("APIC", cover200, SizeStyle::SyncSafe), title})},
        {"3 written in 7-bit groups", 3,
         Cat({Frame("APIC", cover200, SizeStyle::SyncSafe), title})},
        {"4 written plain", 4, Cat({Frame("APIC", cover200, SizeStyle::Plain), title})},
        {"3, plain, 300,000 bytes", 3, Cat({Frame("APIC", cover300k, SizeStyle::Plain), title})},
        {"4, 7-bit groups, 300,000 bytes", 4,
         Cat({Frame("APIC", cover300k, SizeStyle::SyncSafe), title})},
        // The plain reading of the first size lands inside the padding, the other one on a frame.
        {"3 in 7-bit groups, then padding", 3,
         Cat({Frame("APIC", cover200, SizeStyle::SyncSafe), title, Bytes(300, 0)})},
        {"3, a long comment before", 3,
         Cat({CommentFrame(Latin1, {}, Repeat("long comment ", 20), SizeStyle::Plain), title})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever size form the first frame uses, the reader must land on the title frame.
        EXPECT_EQ("Found", TitleOf(c.body, c.version));
    }
    SCOPED_TRACE("the last frame ends at the tag's end");
    const auto reading = ReadID3(ID3v2Tag(
        3, Cat({title, TextFrame("TPE1", Latin1, Repeat("x", 200), SizeStyle::SyncSafe)})));
    EXPECT_EQ(std::string(200, 'x'), U8(reading.record.Artist));
}

TEST(ID3TagReaderTest, TagSizeUsesAll28Bits) {
    // Over 2 MiB of cover art before the texts, as real taggers write it.
    const Bytes cover = Repeat("\xFF\xD8\xFF\xE0", 600000);
    const Bytes body =
        Cat({Frame("APIC", cover, SizeStyle::Plain),
             TextFrame("TIT2", Utf16Bom, Cat({Bom(), Utf16LE(u"Большая")})), Bytes(1000, 0)});
    // The four bytes appended after the tag stand for audio and must not be counted as tag bytes.
    const auto reading = ReadID3(Cat({ID3v2Tag(3, body), Bytes{0xFF, 0xFB, 0x90, 0x44}}));
    // The result counts the tag body without the 10-byte header, and id3v2Size adds that header.
    EXPECT_EQ(body.size(), static_cast<size_t>(reading.result));
    EXPECT_EQ(body.size() + 10, reading.id3v2Size);
    // Anything over 2 MiB (2^21 bytes) needs the top 7-bit group of the size, so a reader using
    // fewer bits would lose the title.
    EXPECT_GT(reading.id3v2Size, 2u * 1024 * 1024);
    EXPECT_EQ("Большая", U8(reading.record.Title));
}

TEST(ID3TagReaderTest, GenreReferences) {
    struct Case {
        const char* name;
        Bytes frame;
        std::string expected;
        // A parenthesised number is replaced by its genre name, and text after the reference
        // replaces the name. Reference 0, negative numbers, bare numbers and an unclosed
        // parenthesis stay as written. Reference 255 gives an empty genre, and with code page 1251
        // reference 148 gives a Cyrillic name.
        uint32_t codePage = 0;
    } cases[] = {
        {"(17)", TextFrame("TCON", Latin1, Text("(17)")), "Rock"},
        {"(17) and text", TextFrame("TCON", Latin1, Text("(17)Rock Music")), "Rock Music"},
        {"(0) stays", TextFrame("TCON", Latin1, Text("(0)")), "(0)"},
        {"(255) is unknown", TextFrame("TCON", Latin1, Text("(255)")), ""},
        {"plain text", TextFrame("TCON", Latin1, Text("Trance")), "Trance"},
        {"bare number", TextFrame("TCON", Latin1, Text("17")), "17"},
        {"negative", TextFrame("TCON", Latin1, Text("(-3)")), "(-3)"},
        {"no closing parenthesis", TextFrame("TCON", Latin1, Text("(17")), "(17"},
        {"changed spellings", TextFrame("TCON", Latin1, Text("(40)")), "Alternative Rock"},
        {"(148) with code page 1251", TextFrame("TCON", Latin1, Text("(148)")), "Авторская песня",
         1251},
        {"UTF-16 reference", TextFrame("TCON", Utf16Bom, Cat({Bom(), Utf16LE(u"(17)")})), "Rock"},
        {"UTF-8 reference and text", TextFrame("TCON", Utf8, Text("(9)Металл")), "Металл"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Genres are checked in a version 3 tag with the case's code page.
        EXPECT_EQ(c.expected, U8(ReadID3(ID3v2Tag(3, c.frame), c.codePage).record.Genre));
    }
}

TEST(ID3TagReaderTest, ID3v1OnlyFile) {
    // These 1000 bytes stand in for audio before the ID3v1 tag at the end of the file.
    const Bytes audio(1000, 0x55);
    struct Case {
        uint8_t genre;
        std::string expected;
        uint32_t codePage = 0;
    } cases[] = {{17, "Rock"}, {0, "Blues"}, {146, "Jpop"}, {148, "Авторская песня", 1251},
                 {149, ""},    {200, ""},    {255, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.genre);
        // The title is exactly 30 bytes, so it fills its field without a terminator and must still
        // be read whole.
        Bytes tag = ID3v1Tag("Title of thirty characters!!!!", "Artist", "Album", "1999", "Comment",
                             c.genre);
        tag[125] = 0; // ID3v1.1: a zero, then the track number
        tag[126] = 7;
        const auto reading = ReadID3(Cat({audio, tag}), c.codePage);
        // The result is the ID3v1 tag's 128 bytes, since there is no ID3v2 tag.
        EXPECT_EQ(128, reading.result);
        EXPECT_EQ(0u, reading.id3v2Size);
        EXPECT_EQ("Title of thirty characters!!!!", U8(reading.record.Title));
        EXPECT_EQ("Artist", U8(reading.record.Artist));
        EXPECT_EQ("Album", U8(reading.record.Album));
        EXPECT_EQ("1999", U8(reading.record.Year));
        EXPECT_EQ("Comment", U8(reading.record.Comment));
        EXPECT_EQ(c.expected, U8(reading.record.Genre));
        EXPECT_EQ("7", U8(reading.record.TrackNum));
    }
    // Version 1.0: the comment takes all 30 bytes, and a zero last byte is no track.
    Bytes full = ID3v1Tag("", "", "", "", "Comment of exactly thirty byte", 0);
    EXPECT_EQ("Comment of exactly thirty byte", U8(ReadID3(Cat({audio, full})).record.Comment));
    // A zero in the last comment byte means the tag is version 1.0, so it has no track number.
    EXPECT_EQ("", U8(ReadID3(Cat({audio, full})).record.TrackNum));
    Bytes trackZero = ID3v1Tag("", "", "", "", "Short", 0);
    // A track byte of zero also gives no track number.
    EXPECT_EQ("", U8(ReadID3(Cat({audio, trackZero})).record.TrackNum));
    trackZero[126] = 255;
    // The track byte is read unsigned, so 255 gives "255".
    EXPECT_EQ("255", U8(ReadID3(Cat({audio, trackZero})).record.TrackNum));
}

// Version 2.2 frames: three-character ids and 24-bit sizes, the same text and comment layout.
Bytes V2Frame(const std::string& id, const Bytes& data) {
    Bytes out = Text(id);
    // This is a 24-bit big-endian size, and no flag bytes follow it, unlike frame headers of
    // versions 3 and 4.
    testsupport::PutBE(out, data.size(), 3);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(ID3TagReaderTest, Version2FramesFillTheFields) {
    const Bytes body = Cat({V2Frame("TT2", Cat({Bytes{0}, Text("Title 2.2")})),
                            V2Frame("TP1", Cat({Bytes{1}, Bom(), Utf16LE(u"Артист")})),
                            V2Frame("TAL", Cat({Bytes{0}, Text("Album")})),
                            V2Frame("TYE", Cat({Bytes{0}, Text("1998")})),
                            V2Frame("TCO", Cat({Bytes{0}, Text("(17)")})),
                            V2Frame("COM", Cat({Bytes{0}, Text("eng"), Bytes{0}, Text("Said")})),
                            V2Frame("TRK", Cat({Bytes{0}, Text("3/12")})),
                            V2Frame("TIT2", Cat({Bytes{0}, Text("not a 2.2 id")}))});
    // The 200 bytes after the tag are audio, and the ID3v1 check at the file's end must find
    // nothing in them.
    const auto r = ReadID3(Cat({ID3v2Tag(2, body), Bytes(200, 0x55)})).record;
    EXPECT_EQ("Title 2.2", U8(r.Title));
    EXPECT_EQ("Артист", U8(r.Artist));
    EXPECT_EQ("Album", U8(r.Album));
    EXPECT_EQ("1998", U8(r.Year));
    EXPECT_EQ("Rock", U8(r.Genre));
    EXPECT_EQ("Said", U8(r.Comment));
    EXPECT_EQ("3/12", U8(r.TrackNum));
    // Version 3 tags do not take the three-character ids.
    EXPECT_EQ("", U8(ReadID3(ID3v2Tag(3, TextFrame("TT2", 0, Text("x")))).record.Title));
}

// The recording time of version 2.4 gives the year where no year frame does.
TEST(ID3TagReaderTest, RecordingTimeGivesTheYearWithoutAYearFrame) {
    struct Case {
        const char* what;
        Bytes body;
        // The cases show that TDRC gives the leading four-digit year of a time stamp, that text
        // which is not a time stamp is kept whole, that a TYER frame wins in either order, and
        // that the first TDRC is kept.
        const char* year;
    } cases[] = {
        {"time stamp", TextFrame("TDRC", 3, Text("2004-05-06T07:08")), "2004"},
        {"year alone in UTF-16", TextFrame("TDRC", 1, Cat({Bom(), Utf16LE(u"1987")})), "1987"},
        {"text that is no time stamp stays", TextFrame("TDRC", 0, Text("circa 1920")),
         "circa 1920"},
        {"a year frame wins, before",
         Cat({TextFrame("TYER", 0, Text("1999")), TextFrame("TDRC", 3, Text("2004"))}), "1999"},
        {"a year frame wins, after",
         Cat({TextFrame("TDRC", 3, Text("2004")), TextFrame("TYER", 0, Text("1999"))}), "1999"},
        {"the first recording time",
         Cat({TextFrame("TDRC", 3, Text("2004")), TextFrame("TDRC", 3, Text("2005"))}), "2004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.year, U8(ReadID3(ID3v2Tag(4, c.body)).record.Year));
    }
}

TEST(ID3TagReaderTest, ID3v1CountsOnlyBesideAnEmptyID3v2Tag) {
    const Bytes v1 = ID3v1Tag("Old title", "Old artist", "", "", "", 17);
    const Bytes v2 = ID3v2Tag(3, TextFrame("TIT2", Latin1, Text("New title")));
    auto both = ReadID3(Cat({v2, Bytes(500, 0x55), v1}));
    // The result counts both tags' bytes (body plus 128) even though the ID3v1 fields are not
    // used.
    EXPECT_EQ(static_cast<int32_t>(v2.size() - 10 + 128), both.result);
    EXPECT_EQ("New title", U8(both.record.Title));
    EXPECT_EQ("", U8(both.record.Artist));
    // ID3v1 fields are not merged into a non-empty ID3v2 reading, so the artist and genre stay
    // empty.
    EXPECT_EQ("", U8(both.record.Genre));

    auto emptyV2 = ReadID3(Cat({ID3v2Tag(3, {}), Bytes(500, 0x55), v1}));
    // An empty ID3v2 tag contributes no body bytes, so only the ID3v1 tag's 128 are counted, while
    // its 10 header bytes still appear in id3v2Size.
    EXPECT_EQ(128, emptyV2.result);
    EXPECT_EQ(10u, emptyV2.id3v2Size);
    EXPECT_EQ("Old title", U8(emptyV2.record.Title));
    EXPECT_EQ("Rock", U8(emptyV2.record.Genre));
}

TEST(ID3TagReaderTest, ShortFilesMeanNoTag) {
    // Fewer than 10 bytes: nothing is read and nothing written.
    control::AnalysisRecord record;
    record.Title = u"untouched";
    platform::InputFile file;
    // The file holds only four bytes, so even an ID3v2 header cannot fit.
    file.OpenMemory(Text("ID3\x03"), "short.mp3");
    uint64_t size = 99;
    EXPECT_EQ(0, control::ReadID3Tags(file, size, record));
    // The size starts at 99 so that the test shows the reader sets it to 0.
    EXPECT_EQ(0u, size);
    EXPECT_EQ(u"untouched", record.Title);

    // 10 to 127 bytes: no ID3v1 tag can be there; no error either.
    for (size_t length : {10u, 50u, 127u}) {
        SCOPED_TRACE(length);
        Bytes bytes(length, 'T');
        // These bytes carry neither the ID3 nor the TAG signature.
        EXPECT_EQ(0, ReadID3(bytes).result);
    }
    // A tag that claims more than the file holds gives what is there.
    Bytes truncated = ID3v2Tag(3, Cat({TextFrame("TIT2", Latin1, Text("Cut")),
                                       TextFrame("TPE1", Latin1, Repeat("y", 500))}));
    // After 60 bytes the tag is cut partway through the TPE1 text.
    truncated.resize(60);
    const auto reading = ReadID3(truncated);
    EXPECT_EQ("Cut", U8(reading.record.Title));
    // 60 bytes less the 10-byte tag header, the 14-byte title frame (10 of header, 1 encoding byte
    // and "Cut") and the 11 bytes of TPE1 header and encoding byte leaves 25 'y' bytes.
    EXPECT_EQ(std::string(60 - 10 - 14 - 11, 'y'), U8(reading.record.Artist));
}

// Code pages that cannot hold 8-bit text (UTF-16, UTF-32, EBCDIC) count as unsupported.
TEST(ID3TagReaderTest, UnsupportedCodePageFallsBackToTheAnsiCodePage) {
    for (uint32_t codePage : {4242u, 1200u, 1201u, 12000u, 37u}) {
        const auto reading =
            ReadID3(ID3v2Tag(3, TextFrame("TIT2", Latin1, Text("Hello"))), codePage);
        // Plain ASCII reads correctly once the fallback code page is used, and the code page is
        // printed if the check fails.
        EXPECT_EQ("Hello", U8(reading.record.Title)) << codePage;
    }
}

TEST(ID3TagReaderTest, FramesFollowAnExtendedHeader) {
    const Bytes title = TextFrame("TIT2", Latin1, Text("After the extended header"));
    // Version 3 counts the extended header without its size field, version 4 with it.
    const Bytes v3 = ID3v2Tag(3, Cat({Bytes{0, 0, 0, 6, 0, 0, 0, 0, 0, 0}, title}), 0x40);
    // In version 4 the size 6 includes the size field itself, leaving a flag-byte count of 1 and
    // one flag byte.
    const Bytes v4 = ID3v2Tag(4, Cat({Bytes{0, 0, 0, 6, 1, 0}, title}), 0x40);
    EXPECT_EQ("After the extended header", U8(ReadID3(v3).record.Title));
    EXPECT_EQ("After the extended header", U8(ReadID3(v4).record.Title));
    // A size beyond the tag is no extended header.
    const Bytes bogus = ID3v2Tag(4, Cat({title, Bytes(10, 0)}), 0x40);
    EXPECT_EQ("After the extended header", U8(ReadID3(bogus).record.Title));
}

TEST(ID3TagReaderTest, UnsynchronisationAndExtraFrameBytesAreUndoneBeforeTheTextIsRead) {
    // FF FE, the byte-order mark, is what unsynchronisation breaks up.
    const Bytes title = Cat({Bytes{Utf16Bom}, Bom(), Utf16LE(u"Title"), Bytes{0, 0}});
    const Bytes artist = Cat({Bytes{Latin1}, Text("Old")});
    const Bytes frames =
        Cat({Frame("TIT2", title, SizeStyle::Plain), Frame("TPE1", artist, SizeStyle::Plain)});
    Bytes grouped = TextFrame("TIT2", Latin1, Text("Grouped"));
    // Frame flag byte 0x41 sets grouping (0x40) and the data-length indicator (0x01) of version
    // 2.4.
    grouped[9] = 0x41; // a group byte and the data length in front of the text
    // These are the group byte 7 and a data length of 8, the encoding byte plus "Grouped".
    grouped.insert(grouped.begin() + 10, {0x07, 0, 0, 0, 8});
    // The frame size grows by the five inserted bytes, and the last size byte has room for them.
    grouped[7] = static_cast<uint8_t>(grouped[7] + 5);
    struct Case {
        const char* name;
        Bytes tag;
        const char* title;
        const char* artist;
    } cases[] = {
        {"version 2.3, whole tag", ID3v2Tag(3, Unsynchronised(frames), 0x80), "Title", "Old"},
        {"version 2.3, extended header inside the unsynchronised body",
         ID3v2Tag(3, Unsynchronised(Cat({Bytes{0, 0, 0, 6, 0, 0, 0, 0, 0, 0}, frames})), 0xC0),
         "Title", "Old"},
        {"version 2.4, per frame",
         ID3v2Tag(4,
                  Cat({UnsynchronisedFrame("TIT2", title), UnsynchronisedFrame("TPE1", artist)})),
         "Title", "Old"},
        {"version 2.4, all frames by the tag's flag",
         ID3v2Tag(4,
                  Cat({Frame("TIT2", Unsynchronised(title), SizeStyle::SyncSafe),
                       Frame("TPE1", Unsynchronised(artist), SizeStyle::SyncSafe)}),
                  0x80),
         "Title", "Old"},
        {"version 2.4, group and data length", ID3v2Tag(4, grouped), "Grouped", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reading = ReadID3(c.tag);
        EXPECT_EQ(c.title, U8(reading.record.Title));
        EXPECT_EQ(c.artist, U8(reading.record.Artist));
    }
}

TEST(ID3TagReaderTest, DocumentedLimits) {
    // Frames outside the field map are not read.
    const auto reading = ReadID3(ID3v2Tag(4, TextFrame("TPE2", Utf8, Text("Band"))));
    // TPE2 is not mapped to the artist, so the artist stays empty.
    EXPECT_EQ("", U8(reading.record.Artist));
}

TEST(ID3TagReaderTest, HostileTagsNeverReadOutsideTheFile) {
    // A fixed seed makes every round repeatable.
    ByteNoise noise(12345);
    const char* ids[] = {"COMM", "TCON", "TIT2"};
    for (int round = 0; round < 3000; ++round) {
        const size_t length = noise.Next() * 4 + noise.Next() % 4;
        // Each round gets the ID3 signature, a version from 2 to 4 in turn, a zero revision and
        // flags, four random size bytes and a random body.
        Bytes bytes = Cat({Text("ID3"), Bytes{static_cast<uint8_t>(2 + round % 3), 0, 0},
                           noise.Take(4), noise.Take(length)});
        // Plausible frame ids now and then, so that the walk goes deep.
        for (size_t at = 10; at + 4 < bytes.size(); at += 37)
            if (noise.Next() < 96)
                std::copy_n(ids[noise.Next() % 3], 4, bytes.begin() + static_cast<long>(at));
        // Every other round adds an ID3v1 tag with a random genre byte, so that the end-of-file
        // path is also exercised.
        if (round % 2)
            bytes = Cat({bytes, ID3v1Tag("t", "a", "b", "y", "c", noise.Next())});
        // The reading's values are not checked; each round only has to finish.
        ReadID3(bytes);
    }
}

} // namespace
