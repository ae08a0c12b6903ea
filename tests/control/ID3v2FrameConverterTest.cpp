/*
 * Checks how ID3v2FrameConverter turns the frames of an old ID3v2 tag body into the version 2.3
 * frames that a rewritten tag keeps. Each test builds frames as raw bytes with the tagtest
 * helpers. It converts the byte vectors to the std::string the converter takes, converts the
 * result back, and compares whole byte sequences. Most cases go through KeptFrames, which takes
 * the tag's major version, its header flags, the body after the header and the set of fields left
 * unchanged. KeptFrames either refuses the tag or returns the kept frames and the fields carried
 * over. ToVersion3 and ID3v2FrameWalker::Resynchronise are also tested on their own, for single
 * frames and byte runs.
 */
#include "control/writer/ID3v2FrameConverter.h"
#include "tests/control/TagTestBytes.h"

#include <gtest/gtest.h>

using control::ID3v2Frame;
using control::ID3v2FrameConverter;
using namespace tagtest;
using namespace std::string_literals;

namespace {

// Copies each byte into a std::string so byte vectors can go where the converter wants strings;
// zero bytes inside stay, because the range constructor counts by iterators and not by a
// terminator.
std::string S(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The inverse of S, so converter output can be compared with expected Bytes.
Bytes B(const std::string& bytes) {
    return Bytes(bytes.begin(), bytes.end());
}

// Builds a plain frame, then overwrites the two flag bytes of its 10-byte header after the 4-byte
// id and 4-byte size: byte 8 holds the status flags and byte 9 the format flags. The size field
// stays as Frame computed it, so it counts only the given data.
Bytes FlaggedFrame(const std::string& id, const Bytes& data, SizeStyle style, uint8_t status,
                   uint8_t format) {
    Bytes frame = Frame(id, data, style);
    frame[8] = status;
    frame[9] = format;
    return frame;
}

// The kept frames when every field was changed, or the given ones were not; "(refused)" when
// the tag cannot be carried over.
Bytes Kept(uint8_t version, uint8_t flags, const Bytes& body,
           const control::TagFieldSet& unchanged = {}) {
    // A refusal becomes the bytes of the text "(refused)", so expected values of either kind
    // compare with a single EXPECT_EQ against Bytes.
    const auto kept = ID3v2FrameConverter::KeptFrames(version, flags, S(body), unchanged);
    return kept ? B(kept->frames) : Text("(refused)");
}

// Sets the entry at each field's enum index; an empty list gives the all-false set in which every
// field counts as changed, and a field listed twice is simply set again.
control::TagFieldSet Unchanged(std::initializer_list<control::TagField> fields) {
    control::TagFieldSet set{};
    for (control::TagField field : fields)
        set[static_cast<size_t>(field)] = true;
    return set;
}

// Each 0xFF followed by 0x00 loses just that one zero: FF 00 00 keeps its second zero, a zero
// after any other byte stays, and an FF at the very end stays as it is.
TEST(ID3v2FrameConverterTest, ResynchronisingDropsTheZeroAfterEachFF) {
    struct Case {
        Bytes in, out;
    } cases[] = {
        {{}, {}},
        {{0xFF, 0x00, 0xE0}, {0xFF, 0xE0}},
        {{0xFF, 0x00, 0x00}, {0xFF, 0x00}},
        {{0xFF, 0xFF, 0x00, 0x01}, {0xFF, 0xFF, 0x01}},
        {{0x00, 0xFF}, {0x00, 0xFF}},
        {{0x12, 0x00, 0xFF, 0x00}, {0x12, 0x00, 0xFF}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, B(control::ID3v2FrameWalker::Resynchronise(S(c.in))));
}

// The version 2.4 flags move to their version 2.3 places and the extra data bytes are rewritten.
// Status 0x70 becomes 0xE0. Format 0x09 is compression plus a data length indicator, whose
// 7-bit-group size 00 00 01 00 is 1×128, stored as the plain number 00 00 00 80. In the 0x4D case,
// group byte 0x11, method 0x22 and size are reordered to size, method, group. Cases expecting
// nullopt are refusals: compression without a size, too few extra bytes, or a group flag with no
// group byte.
TEST(ID3v2FrameConverterTest, Version4FramesGetVersion3FlagsAndExtraBytes) {
    const Bytes data = Text("payload");
    struct Case {
        const char* name;
        uint8_t status, format;
        Bytes frameData;
        std::optional<Bytes> expected; // a whole version 2.3 frame
    } cases[] = {
        {"status flags move", 0x70, 0, data, FlaggedFrame("ABCD", data, SizeStyle::Plain, 0xE0, 0)},
        {"data length indicator dropped", 0, 0x01, Cat({Bytes{0, 0, 0, 7}, data}),
         Frame("ABCD", data, SizeStyle::Plain)},
        {"unsynchronisation undone", 0, 0x02, Bytes{0xFF, 0x00, 0xFB},
         Frame("ABCD", Bytes{0xFF, 0xFB}, SizeStyle::Plain)},
        {"compressed keeps its decompressed size, now a plain number", 0, 0x09,
         Cat({Bytes{0, 0, 0x01, 0x00}, data}),
         FlaggedFrame("ABCD", Cat({Bytes{0, 0, 0, 0x80}, data}), SizeStyle::Plain, 0, 0x80)},
        {"group, encryption method and size in version 2.3 order", 0, 0x4D,
         Cat({Bytes{0x11, 0x22, 0, 0, 0, 0x10}, data}),
         FlaggedFrame("ABCD", Cat({Bytes{0, 0, 0, 0x10, 0x22, 0x11}, data}), SizeStyle::Plain, 0,
                      0xE0)},
        {"compressed without its size", 0, 0x08, data, std::nullopt},
        {"cut short inside the extra bytes", 0, 0x01, Bytes{0, 0}, std::nullopt},
        {"grouped without the group byte", 0, 0x40, Bytes{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string frameData = S(c.frameData);
        const ID3v2Frame frame{"ABCD", c.status, c.format, frameData};
        // The second argument says whether the whole tag was unsynchronised; it is false here, so
        // only the frame's own 0x02 flag asks for the undoing.
        const std::optional<std::string> converted = ID3v2FrameConverter::ToVersion3(frame, false);
        // Presence is asserted first, so the dereference below never touches an empty optional.
        ASSERT_EQ(c.expected.has_value(), converted.has_value());
        if (c.expected) {
            EXPECT_EQ(*c.expected, B(*converted));
        }
    }
    SCOPED_TRACE("a tag marked unsynchronised as a whole");
    const std::string unsynchronised = S(Bytes{0xFF, 0x00, 0xE0});
    // With the tag-wide flag true, FF 00 E0 is resynchronised to FF E0 even though the frame's own
    // format flags are zero.
    EXPECT_EQ(Frame("ABCD", Bytes{0xFF, 0xE0}, SizeStyle::Plain),
              B(*ID3v2FrameConverter::ToVersion3({"ABCD", 0, 0, unsynchronised}, true)));
}

// Every case feeds KeptFrames a whole tag body with no field left unchanged. APIC, USLT and PRIV
// are not replaced fields, so they come back as plain-sized version 2.3 frames. The expected bytes
// therefore show which frames the walk found and where it stopped.
TEST(ID3v2FrameConverterTest, TheFramesOfAnyReadableTagAreFound) {
    // APIC data in version 2.3 layout: encoding 0, the MIME type, its zero terminator, picture
    // type 3, an empty description ended by zero, then 300 picture bytes.
    const Bytes picture = Cat({Bytes{0}, Text("image/png"), Bytes{0, 3, 0}, Bytes(300, 0xA5)});
    // Picture bytes that look like a frame id where a size in 7-bit groups would end.
    const Bytes idLikePicture = Cat({Bytes{0}, Text("image/png"), Bytes{0, 3, 0}, Bytes(300, '3')});
    const Bytes plainPicture = Frame("APIC", picture, SizeStyle::Plain);
    // A version 2.3 extended header: size 6, which leaves out its own four size bytes, then two
    // flag bytes and four padding-size bytes, 10 bytes in all.
    const Bytes extendedHeader3 = {0, 0, 0, 6, 0, 0, 0, 0, 0, 0};
    // A version 2.4 extended header: size 6 in 7-bit groups, which counts the size bytes
    // themselves, then a flag-byte count of 1 and that one zero flag byte, 6 bytes in all; header
    // flag 0x40 below marks either kind as present.
    const Bytes extendedHeader4 = {0, 0, 0, 6, 1, 0};
    struct Case {
        const char* name;
        uint8_t version, flags;
        Bytes body;
        Bytes expected;
    } cases[] = {
        {"version 2.3", 3, 0, plainPicture, plainPicture},
        {"version 2.3 with sizes in 7-bit groups, as older writers made them", 3, 0,
         Cat({Frame("APIC", picture, SizeStyle::SyncSafe),
              Frame("USLT", Bytes(200, 'l'), SizeStyle::SyncSafe)}),
         Cat({plainPicture, Frame("USLT", Bytes(200, 'l'), SizeStyle::Plain)})},
        {"version 2.4 with plain sizes, as some writers make them", 4, 0,
         Frame("APIC", picture, SizeStyle::Plain), plainPicture},
        // The sizes count the bytes after unsynchronisation was undone.
        {"version 2.3 unsynchronised as a whole", 3, 0x80,
         Cat({Text("PRIV"), Bytes{0, 0, 0, 4, 0, 0}, Bytes{0xFF, 0x00, 0xE0, 0xFF, 0x00, 0x00}}),
         Frame("PRIV", Bytes{0xFF, 0xE0, 0xFF, 0x00}, SizeStyle::Plain)},
        {"version 2.3 with id-like data before padding", 3, 0,
         Cat({Frame("APIC", idLikePicture, SizeStyle::Plain), Bytes(50, 0)}),
         Frame("APIC", idLikePicture, SizeStyle::Plain)},
        {"version 2.3 extended header", 3, 0x40, Cat({extendedHeader3, plainPicture}),
         plainPicture},
        {"version 2.4 extended header", 4, 0x40,
         Cat({extendedHeader4, Frame("APIC", picture, SizeStyle::SyncSafe)}), plainPicture},
        {"extended header larger than the tag", 4, 0x40, Bytes{0, 0, 0x7F, 0x7F, 1, 0}, Bytes{}},
        {"padding and garbage end the walk", 3, 0, Cat({plainPicture, Bytes(20, 0), plainPicture}),
         plainPicture},
        {"a frame running past the end is cut there", 3, 0,
         Cat({plainPicture, Bytes(plainPicture.begin(), plainPicture.end() - 1)}),
         Cat({plainPicture,
              Frame("APIC", Bytes(picture.begin(), picture.end() - 1), SizeStyle::Plain)})},
        {"lower-case ids are no frames", 3, 0, Frame("apic", picture, SizeStyle::Plain), Bytes{}},
        {"an unknown version", 5, 0, plainPicture, Text("(refused)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In "extended header larger than the tag", 00 00 7F 7F read in 7-bit groups is
        // 127×128+127 = 16383 bytes against a 6-byte body, which yields an empty frame list rather
        // than a refusal. In the unsynchronised PRIV case, size 4 matches the four bytes left once
        // FF 00 E0 FF 00 00 is resynchronised.
        EXPECT_EQ(c.expected, Kept(c.version, c.flags, c.body));
    }
}

// With every field changed, the frames the new tag writes itself are dropped: title, artist,
// album, track, genre, the TYER, TDAT and TDRC date frames, and comments with an empty
// description, whether 8-bit, UTF-16 or grouped. XSUM goes as well, because its status flag 0x80
// asks for removal when the tag changes. A comment described as "d" stays, and so does the
// compressed comment, whose text cannot be read.
TEST(ID3v2FrameConverterTest, OnlyWhatTheNewTagReplacesIsLeftOut) {
    // Encoding 1, "eng", an empty description written as mark FF FE plus a two-byte zero, then the
    // text "H" in UTF-16LE.
    const Bytes userComment16 =
        Frame("COMM", Cat({Bytes{1}, Text("eng"), Bytes{0xFF, 0xFE, 0, 0, 0xFF, 0xFE, 'H', 0}}),
              SizeStyle::Plain);
    // The same layout, but with the description "d", so this comment is not the one the user
    // edits.
    const Bytes playerComment16 = Frame(
        "COMM", Cat({Bytes{1}, Text("eng"), Bytes{0xFF, 0xFE, 'd', 0, 0, 0, 0xFF, 0xFE, 'H', 0}}),
        SizeStyle::Plain);
    // Format flag 0x80 is version 2.3 compression; the first four data bytes hold the decompressed
    // size 9.
    const Bytes compressedComment =
        FlaggedFrame("COMM", Cat({Bytes{0, 0, 0, 9}, Bytes(9, 0x78)}), SizeStyle::Plain, 0, 0x80);
    // Format flag 0x20 is version 2.3 grouping: the data opens with group byte 5, then encoding 0,
    // "eng", an empty description and the text "x".
    const Bytes groupedUserComment = FlaggedFrame(
        "COMM", Cat({Bytes{5, 0}, Text("eng"), Bytes{0}, Text("x")}), SizeStyle::Plain, 0, 0x20);
    const Bytes kept = Cat({Frame("TIT3", Text("\0sub"), SizeStyle::Plain),
                            Frame("TPE2", Text("\0band"), SizeStyle::Plain)});
    const Bytes replaced = Cat(
        {Frame("TIT2", Text("\0t"), SizeStyle::Plain), Frame("TPE1", Text("\0a"), SizeStyle::Plain),
         Frame("TALB", Text("\0b"), SizeStyle::Plain),
         Frame("TRCK",
               Text("\0"
                    "1"),
               SizeStyle::Plain),
         Frame("TCON", Text("\0g"), SizeStyle::Plain), Frame("TYER", Text("\0y"), SizeStyle::Plain),
         Frame("TDAT",
               Text("\0"
                    "0101"),
               SizeStyle::Plain),
         Frame("TDRC",
               Text("\0"
                    "2001"),
               SizeStyle::Plain),
         CommentFrame(0, {}, Text("user"), SizeStyle::Plain), userComment16, groupedUserComment,
         FlaggedFrame("XSUM", Text("x"), SizeStyle::Plain, 0x80, 0)});
    // The replaced frames come first, so the check also shows that the kept frames keep their
    // order once earlier frames are dropped.
    const Bytes body = Cat({replaced, playerComment16, kept, compressedComment});
    EXPECT_EQ(Cat({playerComment16, kept, compressedComment}), Kept(3, 0, body));
}

// Version 2.2 three-letter ids become their version 2.3 successors, and the TT2 title goes because
// no field is unchanged. The whole tag is refused for any of these: a frame without a successor,
// an unknown id, a PIC too short for its layout, or tag flag 0x40, which marks a compressed
// version 2.2 tag.
TEST(ID3v2FrameConverterTest, Version2FramesGetTheirVersion3Ids) {
    // Version 2.2 frame header: a 3-byte id and a 3-byte big-endian size whose top byte is always
    // zero here, so only data under 65536 bytes can be built.
    auto frame2 = [](const std::string& id, const Bytes& data) {
        return Cat(
            {Text(id),
             Bytes{0, static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size())},
             data});
    };
    // PIC layout: encoding 0, the three-letter image format "PNG" with no terminator, picture type
    // 3, the description "cover" with its terminator, then the image bytes; in APIC the format
    // becomes a zero-ended MIME type.
    const Bytes picture =
        Cat({Bytes{0}, Text("PNG"), Bytes{3}, Text("cover"), Bytes{0}, Bytes(300, 0x89)});
    const Bytes title = Cat({Bytes{1, 0xFF, 0xFE}, Utf16LE(u"Заголовок"), Bytes{0, 0}});
    const Bytes lyrics = Cat({Bytes{0}, Text("eng"), Bytes{0}, Text("la la")});
    struct Case {
        const char* name;
        uint8_t flags;
        Bytes body;
        Bytes expected;
    } cases[] = {
        {"a picture gets a MIME type", 0, frame2("PIC", picture),
         Frame("APIC",
               Cat({Bytes{0}, Text("image/png"), Bytes{0, 3}, Text("cover"), Bytes{0},
                    Bytes(300, 0x89)}),
               SizeStyle::Plain)},
        {"a JPEG picture", 0, frame2("PIC", Cat({Bytes{0}, Text("JPG"), Bytes{0, 0, 1}})),
         Frame("APIC", Cat({Bytes{0}, Text("image/jpeg"), Bytes{0, 0, 0, 1}}), SizeStyle::Plain)},
        {"texts, lyrics, composer, disc and sort names, padding after them", 0,
         Cat({frame2("TT2", title), frame2("ULT", lyrics), frame2("TCM", Text("\0Bach"s)),
              frame2("TPA", Text("\0"
                                 "1/2"s)),
              frame2("TSP", Text("\0Beatles, The"s)), Bytes(30, 0)}),
         Cat({Frame("USLT", lyrics, SizeStyle::Plain),
              Frame("TCOM", Text("\0Bach"s), SizeStyle::Plain),
              Frame("TPOS",
                    Text("\0"
                         "1/2"s),
                    SizeStyle::Plain),
              Frame("TSOP", Text("\0Beatles, The"s), SizeStyle::Plain)})},
        // The size counts the bytes after unsynchronisation was undone.
        {"unsynchronised as a whole", 0x80, Cat({Text("TEN"), Bytes{0, 0, 3, 0, 0xFF, 0x00, 0xE0}}),
         Frame("TENC", Bytes{0, 0xFF, 0xE0}, SizeStyle::Plain)},
        {"a frame without successor refuses the tag", 0,
         Cat({frame2("TT2", title), frame2("CRM", Bytes(20, 1))}), Text("(refused)")},
        {"an unknown id refuses the tag", 0, frame2("XYZ", Bytes(4, 1)), Text("(refused)")},
        {"a picture too short for its layout", 0, frame2("PIC", Bytes{0, 'P', 'N'}),
         Text("(refused)")},
        {"a compressed tag is refused", 0x40, frame2("TT2", title), Text("(refused)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The title changed and goes; the rest stays in its order.
        EXPECT_EQ(c.expected, Kept(2, c.flags, c.body));
    }
    SCOPED_TRACE("an unchanged title keeps its version 2.2 frame");
    // With Title unchanged, the TT2 frame is kept, renamed TIT2, with its UTF-16 data exactly as
    // it was.
    EXPECT_EQ(Frame("TIT2", title, SizeStyle::Plain),
              Kept(2, 0, frame2("TT2", title), Unchanged({control::TagField::Title})));
}

// Version 2.3 has only encodings 0 (Latin-1) and 1 (UTF-16 with a mark). Frames in UTF-16BE (2) or
// UTF-8 (3) are rewritten as encoding 1, with FF FE before every string and a two-byte zero
// between values. Parts that are always Latin-1 (MIME types, URLs, language codes) and binary
// parts stay byte for byte.
TEST(ID3v2FrameConverterTest, TextInEncodingsThatVersion3LacksBecomesUtf16) {
    // A UTF-16 string as written: the little-endian mark FF FE, then the text in UTF-16LE, with no
    // terminator.
    auto utf16 = [](const std::u16string& text) { return Cat({Bytes{0xFF, 0xFE}, Utf16LE(text)}); };
    // The two-byte zero that ends or separates UTF-16 strings.
    const Bytes z2 = {0, 0};
    struct Case {
        const char* name;
        Bytes frame;    // a version 2.3 frame as found in the old tag
        Bytes expected; // its data in the new one
    } cases[] = {
        {"a UTF-8 text with two values",
         Frame("TPE2", Cat({Bytes{3}, Text("Кино\0Би-2"s)}), SizeStyle::Plain),
         Cat({Bytes{1}, utf16(u"Кино"), z2, utf16(u"Би-2")})},
        {"a UTF-16BE text with its terminator",
         Frame("TCOM", Cat({Bytes{2}, Utf16BE(u"Чайковский"), z2}), SizeStyle::Plain),
         Cat({Bytes{1}, utf16(u"Чайковский"), z2})},
        {"a user text", Frame("TXXX", Cat({Bytes{3}, Text("Ключ\0значение"s)}), SizeStyle::Plain),
         Cat({Bytes{1}, utf16(u"Ключ"), z2, utf16(u"значение")})},
        {"a link keeps its Latin-1 address",
         Frame("WXXX", Cat({Bytes{3}, Text("сайт\0http://x/"s)}), SizeStyle::Plain),
         Cat({Bytes{1}, utf16(u"сайт"), z2, Text("http://x/")})},
        {"lyrics", Frame("USLT", Cat({Bytes{3}, Text("rus"), Text("\0Строка"s)}), SizeStyle::Plain),
         Cat({Bytes{1}, Text("rus"), utf16(u""), z2, utf16(u"Строка")})},
        {"a picture keeps its MIME type, type and bytes",
         Frame("APIC",
               Cat({Bytes{3}, Text("image/png\0"s), Bytes{3}, Text("Обложка\0"s),
                    Bytes{0x89, 0, 0, 0xFF}}),
               SizeStyle::Plain),
         Cat({Bytes{1}, Text("image/png\0"s), Bytes{3}, utf16(u"Обложка"), z2,
              Bytes{0x89, 0, 0, 0xFF}})},
        {"an object",
         Frame("GEOB", Cat({Bytes{3}, Text("a/b\0"s), Text("файл\0"s), Text("d\0"s), Bytes{0, 1}}),
               SizeStyle::Plain),
         Cat({Bytes{1}, Text("a/b\0"s), utf16(u"файл"), z2, utf16(u"d"), z2, Bytes{0, 1}})},
        {"synchronised lyrics with their time stamps",
         Frame("SYLT",
               Cat({Bytes{3}, Text("eng"), Bytes{2, 1}, Text("\0"s), Text("Раз\0"s),
                    Bytes{0, 0, 0, 9}, Text("Два\0"s), Bytes{0, 0, 1, 0}}),
               SizeStyle::Plain),
         Cat({Bytes{1}, Text("eng"), Bytes{2, 1}, utf16(u""), z2, utf16(u"Раз"), z2,
              Bytes{0, 0, 0, 9}, utf16(u"Два"), z2, Bytes{0, 0, 1, 0}})},
        {"a grouped frame keeps its group byte",
         FlaggedFrame("TPE3", Cat({Bytes{7, 3}, Text("Дирижёр")}), SizeStyle::Plain, 0, 0x20),
         Cat({Bytes{7, 1}, utf16(u"Дирижёр")})},
        {"8-bit and UTF-16 text stays as it is",
         Frame("TPE4", Cat({Bytes{0}, Text("Remix")}), SizeStyle::Plain),
         Cat({Bytes{0}, Text("Remix")})},
        {"a frame of unknown layout stays as it is",
         Frame("PRIV", Cat({Bytes{3}, Text("x")}), SizeStyle::Plain), Cat({Bytes{3}, Text("x")})},
        {"a compressed frame cannot be looked into",
         FlaggedFrame("TPE2", Cat({Bytes{0, 0, 0, 9}, Bytes{3, 1, 2}}), SizeStyle::Plain, 0, 0x80),
         Cat({Bytes{0, 0, 0, 9}, Bytes{3, 1, 2}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only id, flags and data are compared byte by byte; the size bytes 4 to 7 are covered
        // through the total length below.
        const Bytes kept = Kept(3, 0, c.frame);
        ASSERT_GE(kept.size(), 10u);
        EXPECT_EQ(Bytes(c.frame.begin(), c.frame.begin() + 4),
                  Bytes(kept.begin(), kept.begin() + 4));
        EXPECT_EQ(Bytes(c.frame.begin() + 8, c.frame.begin() + 10),
                  Bytes(kept.begin() + 8, kept.begin() + 10));
        EXPECT_EQ(c.expected, Bytes(kept.begin() + 10, kept.end()));
        // The id "XXXX" plays no part; the call only gives the length that a 10-byte header plus
        // the expected data has.
        EXPECT_EQ(Frame("XXXX", c.expected, SizeStyle::Plain).size(), kept.size());
    }
}

// The carried set lists the unchanged fields whose old frames were kept. For an unchanged year, a
// TDRC recording time is split into TYER, TDAT (day then month) and TIME (hour then minute),
// leaving out any of these the tag already has. For example, "2004-07-15T21:30:05" gives 2004,
// 1507 and 2130, and the seconds are dropped.
TEST(ID3v2FrameConverterTest, UnchangedFieldsKeepTheirFramesAndAYearItsRecordingTime) {
    using control::TagField;
    const Bytes title = Frame("TIT2", Cat({Bytes{0}, Repeat("t", 300)}), SizeStyle::Plain);
    const Bytes userComment = CommentFrame(0, {}, Text("mine"), SizeStyle::Plain);
    // A comment described "iTunNORM" is a player's comment; it is kept even when the comment field
    // changes, and it still counts as the comment when shown.
    const Bytes playerComment = CommentFrame(0, Text("iTunNORM"), Text(" 0A"), SizeStyle::Plain);
    auto recorded = [](const std::string& time) {
        return Frame("TDRC", Cat({Bytes{3}, Text(time)}), SizeStyle::Plain);
    };
    auto ascii = [](const std::string& id, const std::string& text) {
        return Frame(id, Cat({Bytes{0}, Text(text)}), SizeStyle::Plain);
    };
    struct Case {
        const char* name;
        Bytes body;
        control::TagFieldSet unchanged;
        Bytes expected;
        control::TagFieldSet carried;
    } cases[] = {
        {"an unchanged title keeps its whole frame", Cat({title, ascii("TALB", "a")}),
         Unchanged({TagField::Title}), title, Unchanged({TagField::Title})},
        {"an unchanged comment keeps the user's and the player's",
         Cat({userComment, playerComment}), Unchanged({TagField::Comment}),
         Cat({userComment, playerComment}), Unchanged({TagField::Comment})},
        {"a changed comment keeps only the player's",
         Cat({userComment, playerComment}),
         {},
         playerComment,
         {}},
        {"a player's comment shown as the comment", playerComment, Unchanged({TagField::Comment}),
         playerComment, Unchanged({TagField::Comment})},
        {"a recording time becomes year, date and time", recorded("2004-07-15T21:30:05"),
         Unchanged({TagField::Year}),
         Cat({ascii("TYER", "2004"), ascii("TDAT", "1507"), ascii("TIME", "2130")}),
         Unchanged({TagField::Year})},
        {"a recording time of a year only", recorded("1989"), Unchanged({TagField::Year}),
         ascii("TYER", "1989"), Unchanged({TagField::Year})},
        {"a date the tag has already", Cat({ascii("TDAT", "0101"), recorded("2004-07-15")}),
         Unchanged({TagField::Year}), Cat({ascii("TDAT", "0101"), ascii("TYER", "2004")}),
         Unchanged({TagField::Year})},
        {"a year frame beside the recording time wins",
         Cat({ascii("TYER", "2003"), recorded("2004-07-15")}), Unchanged({TagField::Year}),
         Cat({ascii("TYER", "2003"), ascii("TDAT", "1507")}), Unchanged({TagField::Year})},
        {"a recording time that is no date stays as it is", ascii("TDRC", "circa 1990"),
         Unchanged({TagField::Year}), ascii("TDRC", "circa 1990"), Unchanged({TagField::Year})},
        {"a changed year supersedes the recording time", recorded("2004-07-15"), {}, Bytes{}, {}},
        {"a changed year drops the old year's date, time and recording dates",
         Cat({ascii("TYER", "2004"), ascii("TDAT", "1507"), ascii("TIME", "2130"),
              ascii("TRDA", "July 15"), ascii("TPE2", "Band")}),
         {},
         ascii("TPE2", "Band"),
         {}},
        {"an unchanged year keeps them",
         Cat({ascii("TYER", "2004"), ascii("TDAT", "1507"), ascii("TIME", "2130"),
              ascii("TRDA", "July 15")}),
         Unchanged({TagField::Year}),
         Cat({ascii("TYER", "2004"), ascii("TDAT", "1507"), ascii("TIME", "2130"),
              ascii("TRDA", "July 15")}),
         Unchanged({TagField::Year})},
        {"a frame that asks to go when the tag changes goes",
         FlaggedFrame("TIT2", Text("\0x"s), SizeStyle::Plain, 0x80, 0),
         Unchanged({TagField::Title}),
         Bytes{},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case shows that a frame flagged 0x80 goes even when its title is unchanged, and
        // Title then is missing from the carried set.
        const auto kept = ID3v2FrameConverter::KeptFrames(3, 0, S(c.body), c.unchanged);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(c.expected, B(kept->frames));
        EXPECT_EQ(c.carried, kept->carried);
    }
}

TEST(ID3v2FrameConverterTest, HostileFramesGiveAnAnswerAndNoException) {
    // Flags that promise extra bytes the frame does not have.
    const Bytes cases[] = {
        FlaggedFrame("COMM", Bytes{}, SizeStyle::Plain, 0, 0x20),
        FlaggedFrame("COMM", Bytes{}, SizeStyle::Plain, 0, 0xE0),
        FlaggedFrame("TPE2", Bytes{}, SizeStyle::Plain, 0, 0x20),
        FlaggedFrame("TDRC", Bytes{}, SizeStyle::Plain, 0, 0),
        Frame("APIC", Bytes{3}, SizeStyle::Plain),
        Frame("SYLT", Cat({Bytes{2}, Text("en")}), SizeStyle::Plain),
        Frame("TPE2", Bytes{2, 0x04}, SizeStyle::Plain),
    };
    for (const Bytes& frame : cases)
        for (uint8_t version : {uint8_t{3}, uint8_t{4}})
            EXPECT_NO_THROW(ID3v2FrameConverter::KeptFrames(version, 0, S(frame),
                                                            Unchanged({control::TagField::Year})));
}

} // namespace
