/*
 * Checks the ID3v2 tag writer end to end on real files. Each test builds file bytes in a TempDir,
 * calls the support Write helper with the seven texts, then reads the file back. It splits the new
 * tag into frames with Version3Frames and compares ids, data and flags, and compares what follows
 * the tag with AfterTag. Several tests also run the analysis on the written file, so what the
 * writer produces must read back as the texts it was given. Failure tests check that the file, the
 * folder listing and the message boxes stay as they were.
 */
#include "control/writer/ID3v2TagWriter.h"
#include "control/analysis/AnalysisDriver.h"
#include "control/tags/TagTextBuffers.h"
#include "platform/CodePage.h"
#include "platform/InputFile.h"
#include "tests/control/ID3v2WriterTestSupport.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tagtest;
using namespace writertest;
using testsupport::MessageBoxCapture;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::U8;

namespace {

// The seven field frames in the order the writer puts them first in every tag it writes; the tests
// compare the leading frames of each written tag against this list.
const std::vector<std::string> SevenIds = {"TPE1", "TALB", "TIT2", "TRCK", "TCON", "TYER", "COMM"};

// Every UTF-16 string in the expected frame data starts with this little-endian byte order mark.
Bytes Bom() {
    return {0xFF, 0xFE};
}

// A frame with flags; the size in the given style.
Bytes FlaggedFrame(const std::string& id, const Bytes& data, SizeStyle style, uint8_t status,
                   uint8_t format) {
    // Bytes 8 and 9 of the 10-byte ID3v2 frame header are the status and format flags; setting
    // them after Frame keeps the size that Frame already wrote.
    Bytes frame = Frame(id, data, style);
    frame[8] = status;
    frame[9] = format;
    return frame;
}

Bytes TagWithFlags(uint8_t version, uint8_t flags, const Bytes& body) {
    Bytes tag = ID3v2Tag(version, body);
    // Byte 5 of the tag header, after "ID3" and the two version bytes, is the tag's flags byte.
    tag[5] = flags;
    return tag;
}

// Keeps file order, so comparing these lists checks both which frames exist and their sequence.
std::vector<std::string> IdsOf(const std::vector<FrameBytes>& frames) {
    std::vector<std::string> ids;
    for (const FrameBytes& frame : frames)
        ids.push_back(frame.id);
    return ids;
}

// Returns the first frame with the id, or null; the pointer is into the given vector and lives
// only as long as it.
const FrameBytes* Find(const std::vector<FrameBytes>& frames, const std::string& id) {
    for (const FrameBytes& frame : frames)
        if (frame.id == id)
            return &frame;
    return nullptr;
}

// The content of a regular file; nothing for a folder or a missing file.
Bytes ContentIfFile(const std::string& path) {
    // Gives the failure tests a before-and-after comparison for every prepared path, including
    // folders and paths that do not exist, which both give empty bytes.
    return std::filesystem::is_regular_file(path) ? ReadFileBytes(path) : Bytes{};
}

// Runs the analysis with the path as UTF-16 and the code page used for 8-bit tag texts; the result
// code goes into Result and the fields read back into the record's text members.
control::AnalysisRecord Analyse(const std::string& path, uint32_t codePage = 0) {
    control::AnalysisRecord record;
    record.FilePath = platform::Utf8ToUtf16(path);
    record.CodePage = codePage;
    record.Result = control::AnalyseFile(record);
    return record;
}

TEST(ID3v2TagWriterTest, UnicodeFormWritesStandardUtf16FramesInTheirOrder) {
    TempDir dir;
    const Bytes audio = MpegAudio(3);
    const std::string path = dir.Write("a.mp3", audio);
    Texts texts = SampleTexts();
    texts.title = u"Hi";
    texts.comment = u"Да";
    ASSERT_TRUE(Write(path, texts));

    const Bytes file = ReadFileBytes(path);
    // The header starts with "ID3" and major version 3; bytes 4 and 5, checked next, are the
    // revision and the flags byte, both zero.
    ASSERT_EQ(Text("ID3\x03"), Bytes(file.begin(), file.begin() + 4));
    EXPECT_EQ(0, file[4]);
    EXPECT_EQ(0, file[5]);
    const std::vector<FrameBytes> frames = Version3Frames(file);
    EXPECT_EQ(SevenIds, IdsOf(frames));
    // A text frame is encoding byte 1, the mark, the UTF-16LE text, then two zero bytes ending the
    // string.
    EXPECT_EQ(Cat({Bytes{1}, Bom(), Utf16LE(u"Hi"), Bytes{0, 0}}), Find(frames, "TIT2")->data);
    EXPECT_EQ(Cat({Bytes{1}, Bom(), Utf16LE(u"Artist"), Bytes{0, 0}}), Find(frames, "TPE1")->data);
    // The comment frame holds encoding, language "eng", an empty description ended by two zero
    // bytes, then the text with no terminator after it.
    EXPECT_EQ(Cat({Bytes{1}, Text("eng"), Bom(), Bytes{0, 0}, Bom(), Utf16LE(u"Да")}),
              Find(frames, "COMM")->data);
    for (const FrameBytes& frame : frames)
        EXPECT_EQ(0, frame.statusFlags | frame.formatFlags) << frame.id;
    // The audio behind the new tag must be unchanged byte for byte.
    EXPECT_EQ(audio, AfterTag(file));
}

// An empty text makes a frame only where the old tag had one for its field: a field the user
// emptied stays empty, while a file that never had the field gets no empty frame of it.
TEST(ID3v2TagWriterTest, EmptyTextsWriteFramesOnlyWhereTheOldTagHadThem) {
    // The data an emptied text frame must have: encoding, mark and terminator, no characters.
    const Bytes emptyUnicode = Cat({Bytes{1}, Bom(), Bytes{0, 0}});
    const Bytes oldTag = ID3v2Tag(3, Cat({TextFrame("TIT2", 0, Text("Old"), SizeStyle::Plain),
                                          TextFrame("TRCK", 0, Text("2"), SizeStyle::Plain)}));
    struct Case {
        const char* name;
        Bytes oldTag;
        std::u16string genre;
        std::u16string trackNum;
        std::vector<std::string> ids;
    } cases[] = {
        {"no old tag, no text: no tag at all", {}, u"", u"", {}},
        {"no old tag, a genre: that frame alone", {}, u"Rock", u"", {"TCON"}},
        {"old title emptied, old track kept", oldTag, u"", u"2", {"TIT2", "TRCK"}},
        {"old track emptied too", oldTag, u"", u"", {"TIT2", "TRCK"}},
    };
    // Texts is default-constructed in each case, so every field but genre and track is empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Bytes audio = MpegAudio(1);
        const std::string path = dir.Write("a.mp3", Cat({c.oldTag, audio}));
        Texts texts;
        texts.genre = c.genre;
        texts.trackNum = c.trackNum;
        ASSERT_TRUE(Write(path, texts));
        const Bytes file = ReadFileBytes(path);
        // With no frame to write the writer puts no tag at all in front of the audio, not even an
        // empty one.
        if (c.ids.empty()) {
            EXPECT_EQ(audio, file);
            continue;
        }
        const std::vector<FrameBytes> frames = Version3Frames(file);
        EXPECT_EQ(c.ids, IdsOf(frames));
        // Where a TIT2 exists its data must be the empty text, so the old title "Old" is not kept;
        // where there is none the comparison passes by itself.
        EXPECT_EQ(emptyUnicode, Find(frames, "TIT2") ? Find(frames, "TIT2")->data : emptyUnicode);
        EXPECT_EQ(audio, AfterTag(file));
    }
}

// In the 8-bit form each text that fits the code page is written with encoding 0, one byte per
// character and a single zero terminator, while a text outside the page becomes a Unicode frame.
TEST(ID3v2TagWriterTest, EightBitFormWritesTheCodePagesBytes) {
    TempDir dir;
    const std::string path = dir.Write("a.mp3", MpegAudio(1));
    Texts texts = SampleTexts();
    texts.title = u"Привет";
    texts.artist = u"日本"; // not in code page 1251: a Unicode frame
    texts.comment = u"Да";
    texts.album = std::u16string(300, u'ж');
    ASSERT_TRUE(Write(path, texts, false, 1251));

    const std::vector<FrameBytes> frames = Version3Frames(ReadFileBytes(path));
    EXPECT_EQ(SevenIds, IdsOf(frames));
    // The title's six characters give six code page bytes between encoding byte 0 and the zero
    // terminator.
    EXPECT_EQ((Bytes{0, 0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, 0}), Find(frames, "TIT2")->data);
    EXPECT_EQ(Cat({Bytes{1}, Bom(), Utf16LE(u"日本"), Bytes{0, 0}}), Find(frames, "TPE1")->data);
    // The 8-bit comment: encoding 0, "eng", an empty description ended by one zero byte, then the
    // text with no terminator.
    EXPECT_EQ((Bytes{0, 'e', 'n', 'g', 0, 0xC4, 0xE0}), Find(frames, "COMM")->data);
    // Longer than the 255 bytes a tag text of the reader holds: written whole all the same.
    EXPECT_EQ(Cat({Bytes{0}, Bytes(300, 0xE6), Bytes{0}}), Find(frames, "TALB")->data);
}

TEST(ID3v2TagWriterTest, FrameSizesArePlainNumbersAndTheTagSizeIs7BitGroups) {
    TempDir dir;
    const std::string path = dir.Write("a.mp3", MpegAudio(1));
    Texts texts = SampleTexts();
    // The worked size: 1 encoding byte + 2 for the mark + 400 for the text + 2 for the terminator
    // = 405 = 0x195.
    texts.title = std::u16string(200, u'x'); // 405 bytes of frame data
    ASSERT_TRUE(Write(path, texts));

    const Bytes file = ReadFileBytes(path);
    // Finds the first "TIT2" anywhere in the file, which is the frame id because it comes before
    // any matching bytes in the frame data.
    const auto tit2 = std::search(file.begin(), file.end(), SevenIds[2].begin(), SevenIds[2].end());
    ASSERT_NE(file.end(), tit2);
    // Version 2.3 frame sizes are plain big-endian numbers: 405 is 00 00 01 95, where the
    // 7-bit-group form would give 00 00 03 15.
    EXPECT_EQ((Bytes{0x00, 0x00, 0x01, 0x95}), Bytes(tit2 + 4, tit2 + 8));
    uint32_t frameBytes = 0;
    for (const FrameBytes& frame : Version3Frames(file))
        frameBytes += 10 + static_cast<uint32_t>(frame.data.size());
    // The tag size splits into 7-bit groups for bits 21–27, 14–20, 7–13 and 0–6; for example 500
    // becomes 00 00 03 74.
    const Bytes expectedSize = {static_cast<uint8_t>(frameBytes >> 21 & 0x7F),
                                static_cast<uint8_t>(frameBytes >> 14 & 0x7F),
                                static_cast<uint8_t>(frameBytes >> 7 & 0x7F),
                                static_cast<uint8_t>(frameBytes & 0x7F)};
    // Above 0x7F the two encodings differ, so the next check can tell them apart.
    EXPECT_GT(frameBytes, 0x7Fu);
    // Header bytes 6 to 9 hold the tag size; it equals the frame total only if no padding follows
    // the frames.
    EXPECT_EQ(expectedSize, Bytes(file.begin() + 6, file.begin() + 10));
    EXPECT_EQ(MpegAudio(1), AfterTag(file));
}

// Round trip through the analysis: every field written in either form must read back unchanged,
// for Latin, Cyrillic and Japanese texts. The Texts members are, in order, title, artist, album,
// year, genre, comment and track.
TEST(ID3v2TagWriterTest, TheAnalysisReadsBackWhatWasWritten) {
    struct Case {
        const char* name;
        Texts texts;
        bool useUnicode;
        uint32_t codePage;
    } cases[] = {
        {"Unicode, Latin",
         {u"Café del Mar", u"Ånnika Öberg", u"Été", u"2003", u"Chillout", u"Très bien", u"4/10"},
         true,
         0},
        {"Unicode, Cyrillic",
         {u"Звезда по имени Солнце", u"Кино", u"Звезда", u"1989", u"Рок", u"Последний альбом",
          u"1/8"},
         true,
         0},
        {"Unicode, Japanese",
         {u"夜に駆ける", u"YOASOBI", u"THE BOOK", u"2020", u"J-Pop", u"とても良い曲", u"7"},
         true,
         0},
        {"8-bit, code page 1251",
         {u"Группа крови", u"Кино", u"Группа крови", u"1988", u"Рок", u"Хороший альбом", u"1"},
         false,
         1251},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Write("song.mp3", MpegAudio(4));
        ASSERT_TRUE(Write(path, c.texts, c.useUnicode, c.codePage));
        const control::AnalysisRecord record = Analyse(path, c.codePage);
        // Result 0 is a successful analysis; the error text is printed otherwise.
        EXPECT_EQ(0, record.Result) << U8(record.LastError);
        EXPECT_EQ(U8(c.texts.title), U8(record.Title));
        EXPECT_EQ(U8(c.texts.artist), U8(record.Artist));
        EXPECT_EQ(U8(c.texts.album), U8(record.Album));
        EXPECT_EQ(U8(c.texts.year), U8(record.Year));
        EXPECT_EQ(U8(c.texts.genre), U8(record.Genre));
        EXPECT_EQ(U8(c.texts.comment), U8(record.Comment));
        EXPECT_EQ(U8(c.texts.trackNum), U8(record.TrackNum));
    }
}

// A leading ID3v2 tag of any size or version is replaced, while everything behind it stays,
// including trailing APE and ID3v1 tags. More frames than the seven may follow, carried from the
// old tag.
TEST(ID3v2TagWriterTest, TheOldTagGoesAndEverythingBehindItStays) {
    const Bytes audio = MpegAudio(3);
    const Bytes trailer = Cat({ApeTag(ApeItem("Title", Text("Ape title")), true),
                               ID3v1Tag("v1 title", "v1 artist", "", "1990", "", 17)});
    // A version 2.4 footer repeats the header under "3DI"; it belongs to the old tag, so it must
    // go with it and only the audio may follow the new tag.
    const Bytes v24Footer = Cat({Text("3DI"), Bytes{4, 0, 0x10, 0, 0, 0, 12}});
    struct Case {
        const char* name;
        Bytes file;
        Bytes rest;
    } cases[] = {
        {"no tag", Cat({audio, trailer}), Cat({audio, trailer})},
        {"a tag of 4,096 bytes",
         Cat({ID3v2Tag(3, Cat({TextFrame("TIT2", 0, Text("Old")), Bytes(4086 - 14, 0)})), audio}),
         audio},
        {"a version 2.2 tag",
         Cat({ID3v2Tag(2, Cat({Text("TT2"), Bytes{0, 0, 4, 0}, Text("Old"), Text("PIC"),
                               Bytes{0, 0, 8, 0}, Text("PNG"), Bytes{3, 0, 0x89, 0x50}})),
              audio}),
         audio},
        {"a version 2.4 tag with footer",
         Cat({TagWithFlags(4, 0x10, TextFrame("TIT2", 3, Text("Old"))), v24Footer, audio}), audio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Write("a.mp3", c.file);
        ASSERT_TRUE(Write(path, SampleTexts()));
        const Bytes file = ReadFileBytes(path);
        const std::vector<std::string> ids = IdsOf(Version3Frames(file));
        ASSERT_GE(ids.size(), SevenIds.size());
        EXPECT_EQ(SevenIds, std::vector<std::string>(ids.begin(), ids.begin() + 7));
        EXPECT_EQ(c.rest, AfterTag(file));
        // No temporary or backup file may remain beside the written one.
        EXPECT_EQ(std::vector<std::string>{"a.mp3"}, FolderEntries(dir.path()));
    }
}

TEST(ID3v2TagWriterTest, FilesInWhichTheAnalysisFindsNoMpegAudioAreLeftAlone) {
    const Bytes flac = ReadFileBytes(std::string(SONO_SOURCE_DIR) + "/samples/tone.flac");
    struct Case {
        const char* name;
        Bytes content;
    } cases[] = {
        {"a.flac", flac},
        {"flac.mp3", flac},
        {"notes.mp3", Text("Shopping list: milk, eggs, bread and a new pair of headphones.\n")},
        {"empty.mp3", Bytes{}},
        {"short.mp3", Text("abc")},
        {"tagged-text.mp3", Cat({ID3v2Tag(3, TextFrame("TIT2", 0, Text("Old"))), Text("hello")})},
        {"mpeg-named.wav", MpegAudio(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Write(c.name, c.content);
        MessageBoxCapture boxes;
        EXPECT_FALSE(Write(path, SampleTexts()));
        EXPECT_EQ(c.content, ReadFileBytes(path));
        EXPECT_EQ(std::vector<std::string>{c.name}, FolderEntries(dir.path()));
        // The refusal is silent: no message box was shown.
        EXPECT_TRUE(boxes.shown().empty());
    }
}

// Frames of an old version 2.3 tag other than the fields are kept after the seven new frames, in
// their old order, with flags and data unchanged. The old title, artist, year, TDAT and the
// comment with an empty description are dropped along with the padding. XSUM goes too, since
// status 0x80 in version 2.3 asks for the frame to be discarded once the tag is altered. The
// player's comment under its own description stays.
TEST(ID3v2TagWriterTest, FramesOfAVersion3TagAreKeptByteForByte) {
    const Bytes picture = Cat({Bytes{0}, Text("image/png"), Bytes{0, 3}, Text("cover"), Bytes{0},
                               Bytes{0x89, 'P', 'N', 'G'}, Bytes(3000, 0xFF), Bytes{0, 0xFF}});
    const Bytes lyrics = Cat({Bytes{1}, Text("eng"), Bom(), Bytes{0, 0}, Bom(),
                              Utf16LE(u"Первый куплет\nВторой куплет")});
    const Bytes userText =
        Cat({Bytes{0}, Text("MusicBrainz Album Id"), Bytes{0}, Text("89ad4ac3")});
    const Bytes playerComment =
        Cat({Bytes{0}, Text("eng"), Text("iTunNORM"), Bytes{0}, Text(" 00000A3C 00000B1F")});
    const Bytes grouped = Cat({Bytes{7}, Text("grouped private data")});
    const Bytes body = Cat({
        TextFrame("TIT2", 0, Text("Old title"), SizeStyle::Plain),
        Frame("APIC", picture, SizeStyle::Plain),
        TextFrame("TPE1", 0, Text("Old artist"), SizeStyle::Plain),
        Frame("USLT", lyrics, SizeStyle::Plain), Frame("TXXX", userText, SizeStyle::Plain),
        CommentFrame(0, {}, Text("Old user comment"), SizeStyle::Plain),
        Frame("COMM", playerComment, SizeStyle::Plain),
        TextFrame("TYER", 0, Text("1970"), SizeStyle::Plain),
        TextFrame("TDAT", 0, Text("0105"), SizeStyle::Plain), // of 1970: goes with the new year
        FlaggedFrame("PRIV", grouped, SizeStyle::Plain, 0x40, 0x20),
        FlaggedFrame("XSUM", Text("checksum of the tag"), SizeStyle::Plain, 0x80, 0),
        Bytes(100, 0), // padding
    });
    TempDir dir;
    const Bytes audio = MpegAudio(2);
    const std::string path = dir.Write("a.mp3", Cat({ID3v2Tag(3, body), audio}));
    ASSERT_TRUE(Write(path, SampleTexts()));

    const Bytes file = ReadFileBytes(path);
    const std::vector<FrameBytes> frames = Version3Frames(file);
    // The carried frames are everything after the seven new ones.
    const std::vector<FrameBytes> kept(frames.begin() + 7, frames.end());
    const std::vector<FrameBytes> expected = {{"APIC", picture},
                                              {"USLT", lyrics},
                                              {"TXXX", userText},
                                              {"COMM", playerComment},
                                              {"PRIV", grouped, 0x40, 0x20}};
    ASSERT_EQ(frames.size(), 7 + expected.size());
    EXPECT_EQ(SevenIds, IdsOf(std::vector<FrameBytes>(frames.begin(), frames.begin() + 7)));
    EXPECT_EQ(expected, kept);
    EXPECT_EQ(audio, AfterTag(file));
    // The user's comment is the new one, not the player's.
    EXPECT_EQ("A comment", U8(Analyse(path).Comment));
}

// Frames of a version 2.4 tag get 2.3 headers with plain sizes. Their data has the length
// indicator (format 0x01) removed, unsynchronisation (0x02) undone and UTF-8 texts turned into
// UTF-16. Flags move to their 2.3 positions: status 0x20 becomes 0x40, status 0x10 becomes 0x20
// and grouping 0x40 becomes 0x20. XSUM, whose 2.4 status 0x40 asks for discarding on a tag change,
// and the old TDRC are dropped.
TEST(ID3v2TagWriterTest, FramesOfAVersion4TagGetVersion3HeadersAndDecodedData) {
    const Bytes picture = Cat({Bytes{3}, Text("image/jpeg"), Bytes{0, 3}, Text("обложка"), Bytes{0},
                               Bytes{0xFF, 0xD8, 0xFF, 0xE0}, Bytes(200, 0xAB), Bytes{0xFF}});
    // Unsynchronised: FF 00 after every FF whose next byte could pass for a sync.
    const Bytes pictureUnsynchronised =
        Cat({Bytes{3}, Text("image/jpeg"), Bytes{0, 3}, Text("обложка"), Bytes{0},
             Bytes{0xFF, 0x00, 0xD8, 0xFF, 0x00, 0xE0}, Bytes(200, 0xAB), Bytes{0xFF, 0x00}});
    const Bytes lyrics = Cat({Bytes{3}, Text("eng"), Bytes{0}, Text("Строка песни")});
    const Bytes userText =
        Cat({Bytes{3}, Text("REPLAYGAIN_TRACK_GAIN"), Bytes{0}, Text("-6.5 dB")});
    // The data length indicator in 7-bit groups; for userText, 1 + 21 + 1 + 7 = 30 bytes, it is 00
    // 00 00 1E.
    auto dataLength = [](size_t length) {
        return Bytes{static_cast<uint8_t>(length >> 21 & 0x7F),
                     static_cast<uint8_t>(length >> 14 & 0x7F),
                     static_cast<uint8_t>(length >> 7 & 0x7F), static_cast<uint8_t>(length & 0x7F)};
    };
    const Bytes body = Cat({
        TextFrame("TIT2", 3, Text("Old")),
        TextFrame("TDRC", 3, Text("2001-05-12")),
        FlaggedFrame("APIC", Cat({dataLength(picture.size()), pictureUnsynchronised}),
                     SizeStyle::SyncSafe, 0, 0x03),
        Frame("USLT", lyrics, SizeStyle::SyncSafe),
        FlaggedFrame("TXXX", Cat({dataLength(userText.size()), userText}), SizeStyle::SyncSafe,
                     0x20, 0x01),
        FlaggedFrame("GRP1", Cat({Bytes{9}, Text("group")}), SizeStyle::SyncSafe, 0x10, 0x40),
        FlaggedFrame("XSUM", Text("checksum"), SizeStyle::SyncSafe, 0x40, 0),
    });
    TempDir dir;
    const Bytes audio = MpegAudio(2);
    const std::string path = dir.Write("a.mp3", Cat({ID3v2Tag(4, body), audio}));
    ASSERT_TRUE(Write(path, SampleTexts()));

    const Bytes file = ReadFileBytes(path);
    const std::vector<FrameBytes> frames = Version3Frames(file);
    ASSERT_GE(frames.size(), 7u);
    // Their UTF-8 texts (encoding 3, unknown to version 2.3) as UTF-16 (encoding 1).
    const Bytes picture3 =
        Cat({Bytes{1}, Text("image/jpeg"), Bytes{0, 3}, Bom(), Utf16LE(u"обложка"), Bytes{0, 0},
             Bytes{0xFF, 0xD8, 0xFF, 0xE0}, Bytes(200, 0xAB), Bytes{0xFF}});
    const Bytes lyrics3 =
        Cat({Bytes{1}, Text("eng"), Bom(), Bytes{0, 0}, Bom(), Utf16LE(u"Строка песни")});
    const Bytes userText3 = Cat({Bytes{1}, Bom(), Utf16LE(u"REPLAYGAIN_TRACK_GAIN"), Bytes{0, 0},
                                 Bom(), Utf16LE(u"-6.5 dB")});
    const std::vector<FrameBytes> expected = {{"APIC", picture3},
                                              {"USLT", lyrics3},
                                              {"TXXX", userText3, 0x40, 0},
                                              {"GRP1", Cat({Bytes{9}, Text("group")}), 0x20, 0x20}};
    EXPECT_EQ(expected, std::vector<FrameBytes>(frames.begin() + 7, frames.end()));
    EXPECT_EQ(audio, AfterTag(file));
    // The new year replaces the recording time 2001 of the old TDRC.
    EXPECT_EQ("1999", U8(Analyse(path).Year));
}

// Writing the same texts twice gives byte-identical files. Replacing a tag the writer itself
// wrote, with its carried APIC and the trailing ID3v1 tag, must neither add frames nor grow the
// tag.
TEST(ID3v2TagWriterTest, WritingTheSameTextsTwiceGivesIdenticalFiles) {
    const Bytes oldTag = ID3v2Tag(4, Cat({TextFrame("TIT2", 3, Text("Old")),
                                          Frame("APIC", Bytes(500, 0x5A), SizeStyle::SyncSafe),
                                          TextFrame("TDRC", 3, Text("2001"))}));
    for (bool useUnicode : {true, false}) {
        SCOPED_TRACE(useUnicode ? "Unicode" : "8-bit");
        TempDir dir;
        const std::string path =
            dir.Write("a.mp3", Cat({oldTag, MpegAudio(2), ID3v1Tag("t", "a", "", "", "", 1)}));
        ASSERT_TRUE(Write(path, SampleTexts(), useUnicode, 1252));
        const Bytes first = ReadFileBytes(path);
        ASSERT_TRUE(Write(path, SampleTexts(), useUnicode, 1252));
        EXPECT_EQ(first, ReadFileBytes(path));
    }
}

// Each failure case must return false, leave the file's content and the folder listing as they
// were and show no message box.
TEST(ID3v2TagWriterTest, FailuresLeaveTheFileAsItWasAndNoTemporaryFile) {
    const Bytes content = Cat({ID3v2Tag(3, TextFrame("TIT2", 0, Text("Old"))), MpegAudio(2)});
    struct Case {
        const char* name;
        // Prepares the folder and returns the path to write.
        std::function<std::string(const TempDir&)> prepare;
    } cases[] = {
        {"missing file", [](const TempDir& dir) { return dir.path() + "/missing.mp3"; }},
        {"folder that does not exist",
         [](const TempDir& dir) { return dir.path() + "/no such folder/a.mp3"; }},
        {"folder named like the file",
         [](const TempDir& dir) {
             std::filesystem::create_directory(dir.path() + "/folder.mp3");
             return dir.path() + "/folder.mp3";
         }},
        {"read-only file",
         [&](const TempDir& dir) {
             const std::string path = dir.Write("a.mp3", content);
             ::chmod(path.c_str(), 0444);
             return path;
         }},
        {"old tag claims more than the file holds",
         [&](const TempDir& dir) {
             Bytes claiming = content;
             // Byte 7 of the tag header is the size group for bits 14 to 20; 0x7F there claims
             // 0x7F << 14 = 2,080,768 bytes more than the small file holds.
             claiming[7] = 0x7F;
             return dir.Write("a.mp3", claiming);
         }},
        {"empty path", [](const TempDir&) { return std::string(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The listing and content are taken after preparing, so only changes made by Write count.
        const std::string path = c.prepare(dir);
        const std::vector<std::string> entries = FolderEntries(dir.path());
        const Bytes before = ContentIfFile(path);
        MessageBoxCapture boxes;
        EXPECT_FALSE(Write(path, SampleTexts()));
        EXPECT_EQ(before, ContentIfFile(path));
        EXPECT_EQ(entries, FolderEntries(dir.path()));
        EXPECT_TRUE(boxes.shown().empty());
    }
}

TEST(ID3v2TagWriterTest, AFileHeldByAnotherOpenIsNotWritten) {
    TempDir dir;
    const Bytes content = MpegAudio(2);
    const std::string path = dir.Write("a.mp3", content);
    {
        // Another writer holds it exclusively.
        const int fd = ::open(path.c_str(), O_RDONLY);
        // The lock is held on a separate read-only descriptor for the whole Write call and
        // released only after it.
        ASSERT_EQ(0, ::flock(fd, LOCK_EX));
        EXPECT_FALSE(Write(path, SampleTexts()));
        ::close(fd);
    }
    {
        // An analysis has it open.
        platform::InputFile analysed;
        ASSERT_TRUE(analysed.Open(path));
        EXPECT_FALSE(Write(path, SampleTexts()));
    }
    EXPECT_EQ(content, ReadFileBytes(path));
    EXPECT_EQ(std::vector<std::string>{"a.mp3"}, FolderEntries(dir.path()));
    // Once both are closed the same file is written, so the refusals came from the open handles
    // and not from the file.
    EXPECT_TRUE(Write(path, SampleTexts()));
}

TEST(ID3v2TagWriterTest, ACodePageWithoutConverterFailsBeforeTheFileIsTouched) {
    TempDir dir;
    const Bytes content = MpegAudio(1);
    const std::string path = dir.Write("a.mp3", content);
    // UTF-16, UTF-32 and EBCDIC pages too: their bytes behind an 8-bit marker were garbage.
    for (uint32_t codePage : {54321u, 1200u, 1201u, 12000u, 37u}) {
        SCOPED_TRACE(codePage);
        // Makes sure the platform reports each page as unsupported, so the expected exception
        // comes from that alone.
        ASSERT_FALSE(platform::IsCodePageSupported(codePage));
        EXPECT_THROW(Write(path, SampleTexts(), false, codePage), platform::ConversionError);
        // The exception leaves the file and the folder untouched.
        EXPECT_EQ(content, ReadFileBytes(path));
        EXPECT_EQ(std::vector<std::string>{"a.mp3"}, FolderEntries(dir.path()));
    }
    // The Unicode form does not use the code page.
    EXPECT_TRUE(Write(path, SampleTexts(), true, 54321));
}

// Writing through a symbolic link replaces the target's content while the link stays a link and
// the target keeps mode 0640. Owner and group are set and checked only when running as root, since
// only root can give a file to other ids.
TEST(ID3v2TagWriterTest, TheReplacementKeepsPermissionsOwnerAndSymbolicLinks) {
    TempDir dir;
    const std::string path = dir.Write("a.mp3", MpegAudio(1));
    ASSERT_EQ(0, ::chmod(path.c_str(), 0640));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(0, ::chown(path.c_str(), 1234, 5678));
    }
    const std::string link = dir.path() + "/link.mp3";
    ASSERT_EQ(0, ::symlink("a.mp3", link.c_str()));

    ASSERT_TRUE(Write(link, SampleTexts()));
    struct stat info {};
    // lstat looks at the link itself, stat at the file it points to.
    ASSERT_EQ(0, ::lstat(link.c_str(), &info));
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    // The mask keeps the permission bits and the setuid, setgid and sticky bits, dropping the file
    // type.
    EXPECT_EQ(0640u, info.st_mode & 07777);
    if (root) {
        EXPECT_EQ(1234u, info.st_uid);
        EXPECT_EQ(5678u, info.st_gid);
    }
    EXPECT_EQ("Title", U8(Analyse(path).Title));
    // No temporary file remains, only the target and the link.
    EXPECT_EQ((std::vector<std::string>{"a.mp3", "link.mp3"}), FolderEntries(dir.path()));
}

// The 8-bit form falls back to Unicode frame by frame. Per the cases, the Cyrillic title and
// Japanese album leave page 1252, the artist and comment leave page 1251, and the genre with a
// character beyond 16 bits leaves both; year and track stay 8-bit in each.
TEST(ID3v2TagWriterTest, EightBitFormWritesUnicodeFramesForTextsTheCodePageCannotHold) {
    const Texts texts{u"Звезда",          u"Beyoncé",   u"夜に駆ける", u"1999",
                      u"Rock \U0001F3B8", u"Très bien", u"1"};
    struct Case {
        uint32_t codePage;
        std::vector<std::string> unicodeIds; // the other frames are 8-bit
    } cases[] = {
        {1252, {"TIT2", "TALB", "TCON"}},
        {1251, {"TPE1", "TALB", "TCON", "COMM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        TempDir dir;
        const std::string path = dir.Write("a.mp3", MpegAudio(2));
        ASSERT_TRUE(Write(path, texts, false, c.codePage));
        for (const FrameBytes& frame : Version3Frames(ReadFileBytes(path))) {
            const bool unicode =
                std::find(c.unicodeIds.begin(), c.unicodeIds.end(), frame.id) != c.unicodeIds.end();
            ASSERT_FALSE(frame.data.empty());
            // The first data byte is the text encoding: 1 for UTF-16, 0 for the code page.
            EXPECT_EQ(unicode ? 1 : 0, frame.data[0]) << frame.id;
        }
        const control::AnalysisRecord record = Analyse(path, c.codePage);
        EXPECT_EQ(U8(texts.title), U8(record.Title));
        EXPECT_EQ(U8(texts.artist), U8(record.Artist));
        EXPECT_EQ(U8(texts.album), U8(record.Album));
        EXPECT_EQ(U8(texts.genre), U8(record.Genre));
    }
}

// The frames the fields were read from (version 2.2 ids, a recording time standing for the
// year) are replaced by the written ones: never a second title or year beside the new one.
TEST(ID3v2TagWriterTest, ChangedFieldsReplaceTheFramesTheyWereReadFrom) {
    // A version 2.2 frame: a 3-character id, a 3-byte big-endian size counting the encoding byte,
    // encoding 0, then the text.
    auto v22Frame = [](const std::string& id, const std::string& text) {
        Bytes out = Text(id);
        testsupport::PutBE(out, text.size() + 1, 3);
        return Cat({out, Bytes{0}, Text(text)});
    };
    const struct {
        const char* what;
        Bytes tag;
    } cases[] = {
        {"version 2.2", ID3v2Tag(2, Cat({v22Frame("TT2", "Old title"), v22Frame("TYE", "1990"),
                                         v22Frame("TP1", "Kept artist")}))},
        {"recording time", ID3v2Tag(4, Cat({TextFrame("TIT2", 3, Text("Old title")),
                                            TextFrame("TDRC", 3, Text("1990-02-03")),
                                            TextFrame("TPE1", 3, Text("Kept artist"))}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.Write("a.mp3", Cat({c.tag, MpegAudio(2)}));
        const control::AnalysisRecord shown = Analyse(path);
        ASSERT_EQ(u"Old title", shown.Title);
        ASSERT_EQ(u"1990", shown.Year);
        // Builds the texts as the analysis showed them, with only title and year changed, the way
        // a user would save them back.
        Texts texts{u"New title", shown.Artist,  shown.Album,   u"2024",
                    shown.Genre,  shown.Comment, shown.TrackNum};
        ASSERT_TRUE(Write(path, texts, false, 1252));
        const std::vector<std::string> ids = IdsOf(Version3Frames(ReadFileBytes(path)));
        // The 2.2 frames and the TDRC the fields were read from are gone: exactly one TIT2 and one
        // TYER, and no TDRC or TDAT.
        EXPECT_EQ(1, std::count(ids.begin(), ids.end(), "TIT2"));
        EXPECT_EQ(1, std::count(ids.begin(), ids.end(), "TYER"));
        EXPECT_EQ(0, std::count(ids.begin(), ids.end(), "TDRC"));
        EXPECT_EQ(0, std::count(ids.begin(), ids.end(), "TDAT"));
        const control::AnalysisRecord saved = Analyse(path);
        EXPECT_EQ(u"New title", saved.Title);
        EXPECT_EQ(u"2024", saved.Year);
        // The unchanged artist, read from TP1 or TPE1, is written back under its 2.3 id.
        EXPECT_EQ(u"Kept artist", saved.Artist);
    }
}

// Fields written back as the analysis showed them keep the old tag's full content instead of the
// shortened text. The 300-character title, longer than what the analysis returns, is taken whole
// from the old frame. The year taken from the recording time keeps its day and month in a TDAT
// frame.
TEST(ID3v2TagWriterTest, FieldsWrittenBackAsShownKeepWhatTheReadingCutOrLeftOut) {
    const std::u16string longTitle(300, u'ж');
    const Bytes oldTag = ID3v2Tag(
        4, Cat({TextFrame("TIT2", 3, Text(U8(longTitle))), TextFrame("TDRC", 3, Text("2004-07-15")),
                TextFrame("TPE1", 0, Text("Old artist"))}));
    TempDir dir;
    const std::string path = dir.Write("a.mp3", Cat({oldTag, MpegAudio(2)}));
    const control::AnalysisRecord shown = Analyse(path);
    ASSERT_LT(shown.Title.size(), longTitle.size());
    ASSERT_EQ(u"2004", shown.Year); // the recording time's year
    Texts texts{shown.Title, u"New artist", shown.Album,   shown.Year,
                shown.Genre, shown.Comment, shown.TrackNum};
    ASSERT_TRUE(Write(path, texts, false, 1251));

    const std::vector<FrameBytes> frames = Version3Frames(ReadFileBytes(path));
    // Album, track and genre stay empty where the old tag had no frame: they get none.
    EXPECT_EQ((std::vector<std::string>{"TPE1", "TIT2", "TYER", "TDAT"}), IdsOf(frames));
    // Carried from the UTF-8 frame as UTF-16 with no terminator, the old frame having none, even
    // though the form is 8-bit.
    EXPECT_EQ(Cat({Bytes{1}, Bom(), Utf16LE(longTitle)}), Find(frames, "TIT2")->data);
    // The literal is split so that "\0" is not read together with the following digits as one
    // octal escape; the length 5 keeps the leading encoding byte.
    EXPECT_EQ(Text(std::string("\0"
                               "2004",
                               5)),
              Find(frames, "TYER")->data);
    // TDAT is day then month: 15 July from "2004-07-15" gives "1507".
    EXPECT_EQ(Text(std::string("\0"
                               "1507",
                               5)),
              Find(frames, "TDAT")->data);
    // The changed artist is written anew in the 8-bit form, with its terminator.
    EXPECT_EQ(Cat({Bytes{0}, Text("New artist"), Bytes{0}}), Find(frames, "TPE1")->data);
    EXPECT_EQ(u"2004", Analyse(path).Year);
}

TEST(ID3v2TagWriterTest, ATagThatCannotBeCarriedOverIsNotWritten) {
    // A version 2.2 frame whose size fits the last of its three size bytes, so the data must stay
    // below 256 bytes.
    auto frame2 = [](const std::string& id, const Bytes& data) {
        return Cat({Text(id), Bytes{0, 0, static_cast<uint8_t>(data.size())}, data});
    };
    // A 2.2 tag holding a CRM frame, and a tag with major version 5: in each case Write returns
    // false and the file and folder stay unchanged.
    const Bytes tags[] = {
        ID3v2Tag(2,
                 Cat({frame2("TT2", Text(std::string("\0Old", 4))), frame2("CRM", Bytes(8, 1))})),
        ID3v2Tag(5, Frame("TIT2", Text(std::string("\0Old", 4)), SizeStyle::Plain)),
    };
    for (const Bytes& tag : tags) {
        TempDir dir;
        const Bytes old = Cat({tag, MpegAudio(2)});
        const std::string path = dir.Write("a.mp3", old);
        EXPECT_FALSE(Write(path, SampleTexts()));
        EXPECT_EQ(old, ReadFileBytes(path));
        EXPECT_EQ(std::vector<std::string>{"a.mp3"}, FolderEntries(dir.path()));
    }
}

// Puts a known text into the shared title store before writing. Write reads an old title "Old"
// from the file, and the store must still hold the known text afterwards.
TEST(ID3v2TagWriterTest, ReadingTheOldTagLeavesTheAnalysisTextsAlone) {
    // The tagger writes on a worker thread while the window may analyse another file.
    control::ModuleTagTexts().StoreBytes(control::TagField::Title, "an analysis under way");
    TempDir dir;
    const std::string path =
        dir.Write("a.mp3", Cat({ID3v2Tag(3, TextFrame("TIT2", 0, Text("Old"))), MpegAudio(2)}));
    ASSERT_TRUE(Write(path, SampleTexts()));
    EXPECT_EQ("an analysis under way", control::ModuleTagTexts().Text(control::TagField::Title));
}

// A file with three hard-linked names, one of them in a subfolder, is not replaced, since that
// would split the names apart. Every name keeps the old content and a link count of 3. Exactly one
// message is shown; it names the other link in the same folder and counts the one in another
// folder.
TEST(ID3v2TagWriterTest, AFileWithOtherNamesIsNotSplitAndTheMessageNamesThem) {
    TempDir dir;
    const Bytes content = Cat({ID3v2Tag(3, TextFrame("TIT2", 0, Text("Old"))), MpegAudio(2)});
    const std::string path = dir.Write("a.mp3", content);
    std::filesystem::create_directory(dir.path() + "/backup");
    const std::vector<std::string> names = {path, dir.path() + "/b.mp3",
                                            dir.path() + "/backup/a.mp3"};
    for (size_t i = 1; i < names.size(); ++i)
        ASSERT_EQ(0, ::link(path.c_str(), names[i].c_str()));
    MessageBoxCapture boxes;
    EXPECT_FALSE(Write(path, SampleTexts()));
    for (const std::string& name : names) {
        EXPECT_EQ(content, ReadFileBytes(name)) << name;
        struct stat status {};
        ASSERT_EQ(0, ::stat(name.c_str(), &status));
        EXPECT_EQ(3u, status.st_nlink) << name;
    }
    EXPECT_EQ((std::vector<std::string>{"a.mp3", "b.mp3", "backup"}), FolderEntries(dir.path()));
    ASSERT_EQ(1u, boxes.shown().size());
    const std::string text = U8(boxes.shown()[0].text);
    EXPECT_NE(std::string::npos, text.find(dir.path() + "/b.mp3")) << text;
    EXPECT_NE(std::string::npos, text.find("1 in another folder")) << text;
}

} // namespace
